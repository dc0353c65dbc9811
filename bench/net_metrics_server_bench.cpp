// celdara-monitor --listen polling the built-in LTE modem, as built, while this process
// loads its HTTP server: not at all, with a scrape storm (many clients asking /metrics back
// to back on kept connections), and with 200 connections held open and opened again as soon
// as they are refused or closed. The server runs in the poll's event loop, so the poll cycles
// per second of the three runs are what to compare; the storm's answered requests per second
// and the monitor's CPU share and resident memory are given beside them.
//   CELDARA_HTTP_BENCH_SECONDS=30 build/release/bench/net_metrics_server_bench
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

void RunEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// User and system CPU seconds (fields 14 and 15 of the stat line) and the resident memory.
double CpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() < 13 ? -1
                              : (fields[11].toDouble() + fields[12].toDouble()) /
                                    static_cast<double>(sysconf(_SC_CLK_TCK));
}
double ResidentMegabytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// The program with one JSON line per completed cycle on its standard output.
class Monitor {
public:
    explicit Monitor(quint16 port) {
        process_.start(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../src/monitor/celdara-monitor"),
                       {QStringLiteral("--listen"), QString::number(port),
                        QStringLiteral("--format"), QStringLiteral("jsonl"),
                        QStringLiteral("virtual-lte-modem")});
        QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                         [this] { cycles_ += process_.readAllStandardOutput().count('\n'); });
    }
    ~Monitor() {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(3000);
    }
    bool Running() const { return process_.state() == QProcess::Running; }
    qint64 Pid() const { return process_.processId(); }
    long Cycles() const { return cycles_; }

private:
    QProcess process_;
    long cycles_ = 0;
};

// Clients that ask /metrics again as soon as each answer is in; Qt's client keeps six
// connections per manager, so `managers` of them keep 6 × `managers` connections busy.
class ScrapeStorm {
public:
    ScrapeStorm(quint16 port, int managers)
        : url_(QStringLiteral("http://127.0.0.1:%1/metrics").arg(port)) {
        for (int m = 0; m < managers; ++m) {
            managers_.push_back(std::make_unique<QNetworkAccessManager>());
            for (int i = 0; i < 6; ++i)
                Ask(*managers_.back());
        }
    }
    ~ScrapeStorm() { stopped_ = true; }
    long Answered() const { return answered_; }

private:
    void Ask(QNetworkAccessManager& manager) {
        QNetworkReply* reply = manager.get(QNetworkRequest(url_));
        QObject::connect(reply, &QNetworkReply::finished, [this, reply, &manager] {
            if (reply->error() == QNetworkReply::NoError)
                ++answered_;
            reply->deleteLater();
            if (!stopped_)
                Ask(manager);
        });
    }
    QUrl url_;
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers_;
    long answered_ = 0;
    bool stopped_ = false;
};

// `count` connections that say nothing; each one refused or closed is opened again.
class HeldConnections {
public:
    HeldConnections(quint16 port, int count) : port_(port) {
        for (int i = 0; i < count; ++i) {
            sockets_.push_back(std::make_unique<QTcpSocket>());
            QTcpSocket* socket = sockets_.back().get();
            QObject::connect(socket, &QTcpSocket::disconnected, [this, socket] { Open(socket); });
            QObject::connect(socket, &QTcpSocket::errorOccurred, [this, socket] {
                QTimer::singleShot(100, socket, [this, socket] { Open(socket); });
            });
            Open(socket);
        }
    }

private:
    void Open(QTcpSocket* socket) {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->connectToHost(QHostAddress::LocalHost, port_);
    }
    quint16 port_;
    std::vector<std::unique_ptr<QTcpSocket>> sockets_;
};

enum class TLoad { None, Storm, Held };

void ServeUnderLoad(benchmark::State& state, TLoad load) {
    const QByteArray seconds = qgetenv("CELDARA_HTTP_BENCH_SECONDS");
    const int duration = seconds.isEmpty() ? 10 : seconds.toInt();
    for (auto _ : state) {
        const quint16 port = FreePort();
        Monitor monitor(port);
        RunEventLoop(3000); // the modem prepared and its radio queries learnt
        if (!monitor.Running()) {
            state.SkipWithError("celdara-monitor did not start");
            return;
        }
        std::unique_ptr<ScrapeStorm> storm;
        std::unique_ptr<HeldConnections> held;
        if (load == TLoad::Storm)
            storm = std::make_unique<ScrapeStorm>(port, 4);
        else if (load == TLoad::Held)
            held = std::make_unique<HeldConnections>(port, 200);
        RunEventLoop(1000);
        const long cyclesStart = monitor.Cycles();
        const long answeredStart = storm ? storm->Answered() : 0;
        const double cpuStart = CpuSeconds(monitor.Pid());
        RunEventLoop(duration * 1000);
        state.counters["cycles_per_s"] =
            static_cast<double>(monitor.Cycles() - cyclesStart) / duration;
        state.counters["scrapes_per_s"] =
            storm ? static_cast<double>(storm->Answered() - answeredStart) / duration : 0;
        state.counters["monitor_cpu_percent"] =
            100.0 * (CpuSeconds(monitor.Pid()) - cpuStart) / duration;
        state.counters["monitor_rss_MB"] = ResidentMegabytes(monitor.Pid());
    }
}

BENCHMARK_CAPTURE(ServeUnderLoad, no_scraping, TLoad::None)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ServeUnderLoad, scrape_storm, TLoad::Storm)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ServeUnderLoad, held_200, TLoad::Held)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
