// celdara-monitor's MQTT client for real: the built program polls virtual-lte-modem and
// publishes to a mosquitto broker of Debian's package on a free port of 127.0.0.1, read back
// by a libmosquitto subscriber; and to fake brokers that talk nonsense or hang up, which must
// never stop the records.
#include "records/JsonTree.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace celdara::nettests {
namespace {

using namespace std::chrono_literals;
using recordtests::ParseJson;
using recordtests::TJson;

const char* const kBroker = "/usr/sbin/mosquitto";
const char* const kSensors[] = {"rsrp",     "rsrq",       "sinr",  "rssi",    "signal",
                                "operator", "technology", "bands", "cell_id", "registration"};

quint16 FreePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool Accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

// Waits up to `limit` for `done`, checking every 50 ms.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// A mosquitto broker on `port` with its configuration in `folder`: anonymous, or what
// `settings` say of the listener and who may connect. Its log goes to its standard error
// (unbuffered), read with Log().
class TBroker {
public:
    TBroker(quint16 port, const QString& folder, const QString& settings = "allow_anonymous true\n")
        : port_(port), folder_(folder), settings_(settings) {}
    ~TBroker() { Stop(); }

    // Empty when the broker accepts connections, else what went wrong.
    std::string Start() {
        if (!QFile::exists(kBroker))
            return std::string(kBroker) + " is missing: run scripts/deps.sh (package mosquitto)";
        QFile config(folder_ + "/mosquitto.conf");
        config.open(QIODevice::WriteOnly);
        // As root the broker would change to the user "mosquitto", who cannot read our folder;
        // "user" with our own name keeps it as it was started.
        config.write(QStringLiteral("user %1\nlistener %2 127.0.0.1\npersistence false\n"
                                    "log_dest stderr\nlog_type all\n")
                         .arg(QString::fromLocal8Bit(getpwuid(getuid())->pw_name))
                         .arg(port_)
                         .toUtf8());
        config.write(settings_.toUtf8());
        config.close();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(kBroker, {"-c", config.fileName()});
        if (!process_.waitForStarted(5000))
            return "mosquitto does not start: " + process_.errorString().toStdString();
        if (!WaitUntil([this] { return Accepts(port_); }, 5s))
            return "mosquitto does not accept on its port: " + Log();
        return {};
    }

    void Stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }

    std::string Log() {
        process_.waitForReadyRead(0);
        log_ += process_.readAll().toStdString();
        return log_;
    }

    // The log reaches us a moment after the broker acted.
    bool LogSays(const std::string& words) {
        return WaitUntil([&] { return Log().find(words) != std::string::npos; }, 5s);
    }

private:
    quint16 port_;
    QString folder_;
    QString settings_;
    QProcess process_;
    std::string log_;
};

struct TMessage {
    std::string Topic;
    std::string Payload;
    bool Retained = false;
};

// A client of the test that subscribes to `filter` and keeps what arrives.
class TSubscriber {
public:
    TSubscriber(quint16 port, const char* filter) : filter_(filter) {
        static const int init = mosquitto_lib_init();
        (void)init;
        client_ = mosquitto_new(nullptr, true, this);
        mosquitto_connect_callback_set(client_, [](mosquitto* m, void* self, int) {
            mosquitto_subscribe(m, nullptr, static_cast<TSubscriber*>(self)->filter_.c_str(), 1);
        });
        mosquitto_message_callback_set(client_,
                                       [](mosquitto*, void* self, const mosquitto_message* m) {
                                           static_cast<TSubscriber*>(self)->Keep(m);
                                       });
        mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
            static_cast<TSubscriber*>(self)->subscribed_ = true;
        });
        connected_ = mosquitto_connect(client_, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS &&
                     mosquitto_loop_start(client_) == MOSQ_ERR_SUCCESS &&
                     WaitUntil([this] { return subscribed_.load(); }, 5s);
    }
    ~TSubscriber() {
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, false);
        mosquitto_destroy(client_);
    }

    bool Connected() const { return connected_; }

    std::vector<TMessage> Messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

    // The messages whose topic ends with `suffix`.
    std::vector<TMessage> On(const std::string& suffix) {
        std::vector<TMessage> found;
        for (const TMessage& m : Messages())
            if (m.Topic.size() >= suffix.size() &&
                m.Topic.compare(m.Topic.size() - suffix.size(), suffix.size(), suffix) == 0)
                found.push_back(m);
        return found;
    }

    bool WaitFor(const std::string& suffix, std::size_t count, std::chrono::milliseconds limit) {
        return WaitUntil([&] { return On(suffix).size() >= count; }, limit);
    }

private:
    void Keep(const mosquitto_message* m) {
        std::lock_guard lock(mutex_);
        messages_.push_back({m->topic,
                             std::string(static_cast<const char*>(m->payload),
                                         static_cast<std::size_t>(m->payloadlen)),
                             m->retain});
    }

    std::string filter_;
    mosquitto* client_ = nullptr;
    std::atomic<bool> subscribed_ = false;
    bool connected_ = false;
    std::mutex mutex_;
    std::vector<TMessage> messages_;
};

// The built celdara-monitor on virtual-lte-modem, its errors kept in a file.
class TMonitor {
public:
    // `password` goes into CELDARA_MQTT_PASSWORD; none leaves the variable out.
    TMonitor(const QString& folder, QStringList args, const QString& password = {})
        : errors_(folder + "/errors-" + QString::number(++count_) + ".txt") {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("CELDARA_MQTT_PASSWORD");
        if (!password.isEmpty())
            env.insert("CELDARA_MQTT_PASSWORD", password);
        process_.setProcessEnvironment(env);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(errors_);
        args << "virtual-lte-modem";
        process_.start(CELDARA_MONITOR_PATH, args);
        process_.waitForStarted(5000);
    }
    ~TMonitor() {
        process_.kill();
        process_.waitForFinished(5000);
    }

    QProcess& Process() { return process_; }

    std::string Errors() const {
        QFile file(errors_);
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    }

    // Ends with SIGTERM; the exit code, or -1 when it did not end within 10 s.
    int Terminate() {
        process_.terminate();
        if (!process_.waitForFinished(10000))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

private:
    static inline int count_ = 0;
    QString errors_;
    QProcess process_;
};

std::size_t Occurrences(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// "celdara/<key>/state" gives "<key>".
std::string KeyOf(const std::string& stateTopic) {
    const std::size_t first = stateTopic.find('/');
    const std::size_t last = stateTopic.rfind('/');
    return stateTopic.substr(first + 1, last - first - 1);
}

// The times of the JSON-lines records in `path`, in the order written.
std::vector<QDateTime> RecordTimes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    std::vector<QDateTime> times;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const auto json = ParseJson(line.toStdString());
        const TJson* time = json ? json->Member("time") : nullptr;
        times.push_back(
            time ? QDateTime::fromString(QString::fromStdString(time->Text), Qt::ISODateWithMs)
                 : QDateTime());
    }
    return times;
}

// With --interval 1 a record comes every second: every record readable, the times rising,
// and no second without one.
void ExpectRecordsWithoutGap(const QString& path, std::size_t atLeast) {
    const std::vector<QDateTime> times = RecordTimes(path);
    EXPECT_GE(times.size(), atLeast);
    for (std::size_t i = 0; i < times.size(); ++i) {
        ASSERT_TRUE(times[i].isValid()) << "record " << i;
        if (i == 0)
            continue;
        const qint64 step = times[i - 1].msecsTo(times[i]);
        EXPECT_GT(step, 0) << "record " << i;
        EXPECT_LT(step, 1500) << "a cycle is missing before record " << i;
    }
}

// A "broker" that accepts every connection and then says `reply` and keeps silent, or hangs
// up at once when `reply` is empty. It counts the connections.
class TFakeBroker {
public:
    explicit TFakeBroker(std::string reply) : reply_(std::move(reply)) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        listen(listener_, 16);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TFakeBroker() {
        stop_ = true;
        thread_.join();
        for (int peer : peers_)
            close(peer);
        close(listener_);
    }

    quint16 Port() const { return port_; }
    int Connections() const { return connections_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd wait{listener_, POLLIN, 0};
            if (poll(&wait, 1, 100) <= 0)
                continue;
            const int peer = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            ++connections_;
            if (reply_.empty()) {
                close(peer);
                continue;
            }
            (void)!write(peer, reply_.data(), reply_.size());
            peers_.push_back(peer);
        }
    }

    std::string reply_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::atomic<int> connections_ = 0;
    std::vector<int> peers_;
};

// Runs the openssl program in `folder`; empty when it succeeded, else what it said.
std::string OpenSsl(const QString& folder, const QStringList& args) {
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start("openssl", args);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0)
        return "openssl " + args.join(' ').toStdString() + ": " +
               openssl.errorString().toStdString() + openssl.readAll().toStdString();
    return {};
}

// In `folder`: a certificate authority "<ca>.pem" with its key, and, when `server` is given,
// "<server>.pem" and "<server>.key" for 127.0.0.1 signed by it. Empty when done.
std::string MakeCertificates(const QString& folder, const QString& ca, const QString& server = {}) {
    std::string failure =
        OpenSsl(folder, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca + ".key",
                         "-out", ca + ".pem", "-days", "2", "-subj", "/CN=" + ca});
    if (!failure.empty() || server.isEmpty())
        return failure;
    QFile extensions(folder + "/" + server + ".ext");
    extensions.open(QIODevice::WriteOnly);
    extensions.write("subjectAltName=IP:127.0.0.1\n");
    extensions.close();
    failure = OpenSsl(folder, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", server + ".key",
                               "-out", server + ".csr", "-subj", "/CN=127.0.0.1"});
    if (!failure.empty())
        return failure;
    return OpenSsl(folder, {"x509", "-req", "-in", server + ".csr", "-CA", ca + ".pem", "-CAkey",
                            ca + ".key", "-CAcreateserial", "-out", server + ".pem", "-days", "2",
                            "-extfile", extensions.fileName()});
}

class MqttBrokerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        port_ = FreePort();
        url_ = QStringLiteral("mqtt://127.0.0.1:%1").arg(port_);
    }

    QString Path(const char* name) const { return folder_.filePath(name); }

    QTemporaryDir folder_;
    quint16 port_ = 0;
    QString url_;
};

// What a subscriber that comes after the announcement gets: the retained "online" and the ten
// discovery configs, each strict JSON naming the state and availability topics.
void ExpectRetainedAnnouncement(quint16 port, const std::string& key) {
    TSubscriber late(port, "#");
    ASSERT_TRUE(late.Connected());
    ASSERT_TRUE(late.WaitFor("/config", std::size(kSensors), 5s));
    const auto online = late.On(key + "/availability");
    ASSERT_EQ(online.size(), 1u);
    EXPECT_EQ(online[0].Payload, "online");
    EXPECT_TRUE(online[0].Retained);
    std::set<std::string> topics;
    for (const TMessage& config : late.On("/config")) {
        SCOPED_TRACE(config.Topic);
        topics.insert(config.Topic);
        EXPECT_TRUE(config.Retained);
        const auto json = ParseJson(config.Payload);
        ASSERT_TRUE(json) << config.Payload;
        ASSERT_TRUE(json->Member("state_topic"));
        EXPECT_EQ(json->Member("state_topic")->Text, "celdara/" + key + "/state");
        ASSERT_TRUE(json->Member("availability_topic"));
        EXPECT_EQ(json->Member("availability_topic")->Text, "celdara/" + key + "/availability");
        ASSERT_TRUE(json->Member("device"));
    }
    std::set<std::string> expected;
    for (const char* sensor : kSensors)
        expected.insert("homeassistant/sensor/celdara_" + key + "/" + sensor + "/config");
    EXPECT_EQ(topics, expected);
}

TEST_F(MqttBrokerTest, StatesDiscoveryAndOfflineOnACleanStop) {
    TBroker broker(port_, folder_.path());
    const std::string failure = broker.Start();
    ASSERT_EQ(failure, "");
    TSubscriber live(port_, "celdara/#");
    ASSERT_TRUE(live.Connected());
    TMonitor monitor(folder_.path(), {"--mqtt", url_, "--format", "jsonl"});

    ASSERT_TRUE(live.WaitFor("/state", 3, 30s)) << monitor.Errors() << broker.Log();
    const auto states = live.On("/state");
    const std::string key = KeyOf(states[0].Topic);
    for (const TMessage& state : states) {
        EXPECT_EQ(state.Topic, "celdara/" + key + "/state");
        EXPECT_FALSE(state.Retained);
        const auto json = ParseJson(state.Payload);
        ASSERT_TRUE(json) << state.Payload;
        ASSERT_TRUE(json->Member("port"));
        EXPECT_EQ(json->Member("port")->Text, "virtual-lte-modem");
        EXPECT_TRUE(json->Member("time"));
        // The simulated modem has an IMEI, and that is the key.
        ASSERT_TRUE(json->Member("imei"));
        EXPECT_EQ(json->Member("imei")->Text, key);
        EXPECT_EQ(json->Member("imei")->Text.size(), 15u);
    }
    ExpectRetainedAnnouncement(port_, key);

    EXPECT_EQ(monitor.Terminate(), 0) << monitor.Errors();
    ASSERT_TRUE(live.WaitFor(key + "/availability", 2, 5s));
    EXPECT_EQ(live.On(key + "/availability").back().Payload, "offline");
    // A clean DISCONNECT, not a dropped socket that the broker answers with the will.
    EXPECT_TRUE(broker.LogSays("Client celdara-" + key + " disconnected.")) << broker.Log();
    EXPECT_EQ(monitor.Errors().find("unreachable"), std::string::npos) << monitor.Errors();
}

TEST_F(MqttBrokerTest, TheLastWillSaysOfflineWhenTheProgramIsKilled) {
    TBroker broker(port_, folder_.path());
    ASSERT_EQ(broker.Start(), "");
    TSubscriber live(port_, "celdara/#");
    ASSERT_TRUE(live.Connected());
    TMonitor monitor(folder_.path(), {"--mqtt", url_});
    ASSERT_TRUE(live.WaitFor("/state", 1, 30s)) << monitor.Errors();
    const std::string key = KeyOf(live.On("/state")[0].Topic);
    ASSERT_EQ(live.On(key + "/availability").size(), 1u);

    monitor.Process().kill();
    ASSERT_TRUE(live.WaitFor(key + "/availability", 2, 5s)) << broker.Log();
    EXPECT_EQ(live.On(key + "/availability").back().Payload, "offline");
    // And it stays so for whoever comes later.
    TSubscriber late(port_, "celdara/+/availability");
    ASSERT_TRUE(late.WaitFor("/availability", 1, 5s));
    EXPECT_EQ(late.Messages()[0].Payload, "offline");
    EXPECT_TRUE(late.Messages()[0].Retained);
}

TEST_F(MqttBrokerTest, ABrokerThatComesLateGetsEverythingAndNoRecordIsLostMeanwhile) {
    const QString records = Path("records.jsonl");
    TMonitor monitor(folder_.path(),
                     {"--mqtt", url_, "--output", records, "--format", "jsonl", "--interval", "1"});
    QThread::sleep(5);
    TBroker broker(port_, folder_.path());
    ASSERT_EQ(broker.Start(), "");
    const auto started = std::chrono::steady_clock::now();
    TSubscriber live(port_, "#");
    ASSERT_TRUE(live.Connected());
    ASSERT_TRUE(live.WaitFor("/availability", 1, 10s)) << monitor.Errors();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(live.On("/availability")[0].Payload, "online");
    EXPECT_TRUE(live.WaitFor("/config", std::size(kSensors), 5s));
    // The latest state at once, then one a cycle; the outage is over once the connection holds.
    EXPECT_TRUE(live.WaitFor("/state", 3, 5s));
    EXPECT_TRUE(
        WaitUntil([&] { return monitor.Errors().find("broker back") != std::string::npos; }, 15s));
    EXPECT_EQ(monitor.Terminate(), 0);

    ExpectRecordsWithoutGap(records, 7);
    const std::string errors = monitor.Errors();
    EXPECT_EQ(Occurrences(errors, "unreachable"), 1u) << errors;
    EXPECT_EQ(Occurrences(errors, "broker back"), 1u) << errors;
}

TEST_F(MqttBrokerTest, ABrokerRestartedWithoutItsMessagesGetsTheAnnouncementAgain) {
    const QString records = Path("records.jsonl");
    TMonitor monitor(folder_.path(),
                     {"--mqtt", url_, "--output", records, "--format", "jsonl", "--interval", "1"});
    std::string key;
    {
        TBroker first(port_, folder_.path());
        ASSERT_EQ(first.Start(), "");
        TSubscriber live(port_, "celdara/#");
        ASSERT_TRUE(live.WaitFor("/state", 1, 30s)) << monitor.Errors();
        key = KeyOf(live.On("/state")[0].Topic);
    }
    QThread::sleep(2);
    // Without persistence the new broker knows nothing of the retained messages of the first.
    TBroker second(port_, folder_.path());
    ASSERT_EQ(second.Start(), "");
    ASSERT_TRUE(
        WaitUntil([&] { return second.Log().find("as celdara-") != std::string::npos; }, 10s))
        << monitor.Errors();
    ExpectRetainedAnnouncement(port_, key);
    EXPECT_TRUE(
        WaitUntil([&] { return monitor.Errors().find("broker back") != std::string::npos; }, 15s));
    EXPECT_EQ(monitor.Terminate(), 0);
    ExpectRecordsWithoutGap(records, 13);
    const std::string errors = monitor.Errors();
    EXPECT_EQ(Occurrences(errors, "unreachable"), 1u) << errors;
    EXPECT_EQ(Occurrences(errors, "broker back"), 1u) << errors;
}

TEST_F(MqttBrokerTest, BrokersThatTalkNonsenseOrHangUpAreRetriedAndNeverStopTheRecords) {
    struct Case {
        const char* name;
        std::string reply;
        int fewest; // connections in the time: retried, with a growing wait between
        int most;
    };
    const Case cases[] = {
        // Half a packet: waits for the rest until the connection times out.
        {"an HTTP answer", "HTTP/1.0 400 Bad Request\r\n\r\n", 2, 2},
        {"a malformed length", std::string(8, '\xff'), 3, 6},
        // A CONNACK that accepts, then nonsense: away once, not back and away at every try.
        {"accepts, then nonsense", std::string("\x20\x02\x00\x00", 4) + std::string(8, '\xff'), 3,
         6},
        {"hangs up at once", "", 3, 6},
    };
    std::vector<std::unique_ptr<TFakeBroker>> fakes;
    std::vector<std::unique_ptr<TMonitor>> monitors;
    for (const Case& c : cases) {
        fakes.push_back(std::make_unique<TFakeBroker>(c.reply));
        const QString records = Path("records.jsonl") + QString::number(fakes.size());
        monitors.push_back(std::make_unique<TMonitor>(
            folder_.path(),
            QStringList{"--mqtt", QStringLiteral("mqtt://127.0.0.1:%1").arg(fakes.back()->Port()),
                        "--output", records, "--format", "jsonl", "--interval", "1"}));
    }
    // Tries at about 0, 1, 3, 7 and 15 s; one that answers half a packet is given up after 10 s.
    QThread::sleep(13);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_GE(fakes[i]->Connections(), cases[i].fewest);
        EXPECT_LE(fakes[i]->Connections(), cases[i].most);
        EXPECT_EQ(monitors[i]->Terminate(), 0);
        ExpectRecordsWithoutGap(Path("records.jsonl") + QString::number(i + 1), 11);
        const std::string errors = monitors[i]->Errors();
        EXPECT_EQ(Occurrences(errors, "unreachable"), 1u) << errors;
        EXPECT_EQ(errors.find("broker back"), std::string::npos) << errors;
    }
}

TEST_F(MqttBrokerTest, AUserWithThePasswordOfAFileOrTheEnvironment) {
    const QString passwords = Path("passwords");
    ASSERT_EQ(QProcess::execute("mosquitto_passwd", {"-c", "-b", passwords, "roof", "s3cret"}), 0);
    QFile file(Path("password"));
    file.open(QIODevice::WriteOnly);
    file.write("s3cret\n");
    file.close();
    TBroker broker(port_, folder_.path(),
                   "allow_anonymous false\npassword_file " + passwords + "\n");
    ASSERT_EQ(broker.Start(), "");
    const QString url = QStringLiteral("mqtt://roof@127.0.0.1:%1").arg(port_);
    const std::string accepted = "k30, u'roof')"; // the broker's log of a user it let in
    TMonitor fromFile(folder_.path(), {"--mqtt", url, "--mqtt-password-file", file.fileName()});
    EXPECT_TRUE(broker.LogSays(accepted)) << fromFile.Errors() << broker.Log();
    EXPECT_EQ(fromFile.Terminate(), 0);
    TMonitor fromEnvironment(folder_.path(), {"--mqtt", url}, "s3cret");
    EXPECT_TRUE(WaitUntil([&] { return Occurrences(broker.Log(), accepted) == 2; }, 10s))
        << fromEnvironment.Errors() << broker.Log();
    EXPECT_EQ(broker.Log().find("not authorised"), std::string::npos);
}

TEST_F(MqttBrokerTest, AWrongPasswordIsSaidOnceAndTheRecordsGoOn) {
    const QString passwords = Path("passwords");
    ASSERT_EQ(QProcess::execute("mosquitto_passwd", {"-c", "-b", passwords, "roof", "s3cret"}), 0);
    TBroker broker(port_, folder_.path(),
                   "allow_anonymous false\npassword_file " + passwords + "\n");
    ASSERT_EQ(broker.Start(), "");
    const QString records = Path("records.jsonl");
    TMonitor monitor(folder_.path(),
                     {"--mqtt", QStringLiteral("mqtt://roof@127.0.0.1:%1").arg(port_), "--output",
                      records, "--format", "jsonl", "--interval", "1"},
                     "wrong");
    QThread::sleep(5);
    EXPECT_EQ(monitor.Terminate(), 0);
    const std::string errors = monitor.Errors();
    EXPECT_EQ(Occurrences(errors, "unreachable (refused: "), 1u) << errors;
    EXPECT_EQ(errors.find("wrong"), std::string::npos) << errors;
    ExpectRecordsWithoutGap(records, 4);
}

TEST_F(MqttBrokerTest, AnMqttsBrokerIsTrustedThroughItsCaAndNoOtherOne) {
    ASSERT_EQ(MakeCertificates(folder_.path(), "ca", "server"), "");
    ASSERT_EQ(MakeCertificates(folder_.path(), "stranger"), "");
    // The program speaks TLS on the broker's first port; the test listens on a plain one.
    const quint16 plain = FreePort();
    TBroker broker(port_, folder_.path(),
                   QStringLiteral("cafile %1/ca.pem\ncertfile %1/server.pem\nkeyfile "
                                  "%1/server.key\nlistener %2 127.0.0.1\nallow_anonymous true\n")
                       .arg(folder_.path())
                       .arg(plain));
    ASSERT_EQ(broker.Start(), "");
    // The broker is ready once its first listener accepts; the second may follow a moment later.
    ASSERT_TRUE(WaitUntil([&] { return Accepts(plain); }, 5s));
    TSubscriber live(plain, "celdara/#");
    ASSERT_TRUE(live.Connected());
    const QString url = QStringLiteral("mqtts://127.0.0.1:%1").arg(port_);

    TMonitor trusting(folder_.path(), {"--mqtt", url, "--mqtt-ca", Path("ca.pem")});
    EXPECT_TRUE(live.WaitFor("/state", 2, 30s)) << trusting.Errors() << broker.Log();
    EXPECT_EQ(trusting.Terminate(), 0);
    // "offline" comes after the last state of that connection.
    ASSERT_TRUE(live.WaitFor("/availability", 2, 5s));
    EXPECT_EQ(live.On("/availability").back().Payload, "offline");

    const std::size_t states = live.On("/state").size();
    TMonitor doubting(folder_.path(), {"--mqtt", url, "--mqtt-ca", Path("stranger.pem")});
    EXPECT_TRUE(
        WaitUntil([&] { return doubting.Errors().find("unreachable") != std::string::npos; }, 10s));
    EXPECT_EQ(doubting.Terminate(), 0);
    EXPECT_EQ(live.On("/state").size(), states);
    EXPECT_EQ(Occurrences(doubting.Errors(), "unreachable"), 1u) << doubting.Errors();
    EXPECT_NE(doubting.Errors().find("certificate verify failed"), std::string::npos);
}

TEST_F(MqttBrokerTest, ABadCommandLineEndsWithCodeTwoAndSaysWhy) {
    struct Case {
        const char* name;
        QStringList args;
        const char* words;
    };
    const Case cases[] = {
        {"password in the URL", {"--mqtt", "mqtt://roof:s3cret@127.0.0.1"}, "--mqtt-password-file"},
        {"CA for plain MQTT", {"--mqtt", "mqtt://h", "--mqtt-ca", "/etc/hosts"}, "mqtts://"},
        {"CA without --mqtt", {"--mqtt-ca", "/etc/hosts"}, "--mqtt-ca needs --mqtt"},
        {"missing password file",
         {"--mqtt", "mqtt://roof@h", "--mqtt-password-file", "/nonexistent/p"},
         "cannot read /nonexistent/p"},
        {"empty URL", {"--mqtt="}, "--mqtt needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMonitor monitor(folder_.path(), c.args);
        ASSERT_TRUE(monitor.Process().waitForFinished(10000));
        EXPECT_EQ(monitor.Process().exitCode(), 2);
        EXPECT_NE(monitor.Errors().find(c.words), std::string::npos) << monitor.Errors();
        EXPECT_EQ(monitor.Errors().find("s3cret"), std::string::npos);
    }
}

} // namespace
} // namespace celdara::nettests
