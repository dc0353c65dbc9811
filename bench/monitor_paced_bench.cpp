// celdara-monitor paced with --interval against celdara-modem-sim on a pseudo-terminal, both
// the built programs as a user runs them. Counts the status commands the modem hears
// (AT+CSQ, from the simulator's trace) and the records written, and reads the monitor's CPU
// time and the wake-ups of its main thread and of all its threads from /proc, over the whole
// run, start-up included.
// With --interval 5 a minute brings 12 status commands and 12 records.
//   CELDARA_PACED_SECONDS=60 build/release/bench/monitor_paced_bench
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

QString Beside(const char* relative) {
    return QCoreApplication::applicationDirPath() + QLatin1String(relative);
}

void RunEventLoop(int ms) {
    QEventLoop loop;
    // A coarse timer may end a minute 3 s early.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void Stop(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(3000);
}

// User and system CPU seconds of a running process (fields 14 and 15 of its stat line).
double CpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The times a thread was switched out, from its status file: each is a wake-up that followed.
double Switches(const QString& statusPath) {
    QFile status(statusPath);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    double switches = 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.contains("ctxt_switches:"))
            switches += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    return switches;
}

// The same for every thread of the process: the serial port's reader and writer too.
double AllThreadSwitches(qint64 pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    double switches = 0;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        switches += Switches(tasks + QLatin1Char('/') + task + QStringLiteral("/status"));
    return switches;
}

// The bytes the modem heard, from the "> " lines of the simulator's trace.
int StatusCommandsHeard(const QByteArray& trace) {
    QByteArray heard;
    for (const QByteArray& line : trace.split('\n'))
        if (line.startsWith("> "))
            heard += line.mid(2);
    return static_cast<int>(heard.count("AT+CSQ"));
}

// `simOptions` of celdara-modem-sim, apart by blanks.
void PacedMonitor(benchmark::State& state, const char* simOptions) {
    const QByteArray seconds = qgetenv("CELDARA_PACED_SECONDS");
    const int duration = seconds.isEmpty() ? 60 : seconds.toInt();
    for (auto _ : state) {
        QProcess sim;
        sim.start(Beside("/../tools/celdara-modem-sim"),
                  QString::fromLatin1(simOptions).split(QLatin1Char(' ')) +
                      QStringList{QStringLiteral("--trace")});
        if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
            state.SkipWithError("celdara-modem-sim did not start");
            return;
        }
        const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QProcess monitor;
        monitor.start(Beside("/../src/monitor/celdara-monitor"),
                      {QStringLiteral("--interval"), QStringLiteral("5"),
                       QStringLiteral("--format"), QStringLiteral("jsonl"), path});
        if (!monitor.waitForStarted(5000)) {
            Stop(sim);
            state.SkipWithError("celdara-monitor did not start");
            return;
        }
        RunEventLoop(duration * 1000);
        const double cpu = CpuSeconds(monitor.processId());
        const double mainSwitches =
            Switches(QStringLiteral("/proc/%1/status").arg(monitor.processId()));
        const double allSwitches = AllThreadSwitches(monitor.processId());
        Stop(monitor);
        Stop(sim);
        state.counters["status_commands"] = StatusCommandsHeard(sim.readAllStandardError());
        state.counters["records"] =
            static_cast<double>(monitor.readAllStandardOutput().count('\n'));
        state.counters["cpu_s"] = cpu;
        state.counters["main_wakeups_per_s"] = mainSwitches / duration;
        state.counters["all_wakeups_per_s"] = allSwitches / duration;
        state.counters["seconds"] = duration;
    }
}

BENCHMARK_CAPTURE(PacedMonitor, interval_5_gsm, "--dialect gsm")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PacedMonitor, interval_5_quectel_ca,
                  "--dialect quectel --model RM500Q-GL --timetable nsa:86400")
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
