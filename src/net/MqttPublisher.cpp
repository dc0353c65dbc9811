#include "net/MqttPublisher.h"

#include "serial/PortSource.h"

#include <algorithm>
#include <mosquitto.h>

namespace celdara {

namespace {

constexpr int kKeepAliveSeconds = 30;
// How long a connection may go without the broker's CONNACK: a peer that accepts and then
// sends nothing, or half a packet of garbage, would otherwise hold us until the keep-alive.
constexpr auto kConnectTimeout = std::chrono::seconds(10);
// How long a clean stop waits for the broker to take "offline".
constexpr auto kStopWait = std::chrono::seconds(2);
constexpr auto kFirstRetry = std::chrono::seconds(1);
constexpr auto kLastRetry = std::chrono::seconds(60);
// The loop wakes at least this often to check the keep-alive and the connect timeout; a
// publish from the main thread wakes it at once.
constexpr int kLoopMs = 1000;

void InitialiseLibrary() {
    static const int done = mosquitto_lib_init();
    (void)done;
}

std::string ErrorText(int code) {
    std::string text = mosquitto_strerror(code);
    while (!text.empty() && (text.back() == '.' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// The /dev/serial/by-id/ link of the port the user named, by its node, short or by-id name.
std::string ByIdOf(const std::string& port) {
    for (const TPortInfo& info : ListPorts())
        if (info.Node == port || info.ById == port || PortShortName(info) == port)
            return info.ById;
    return {};
}

int Send(mosquitto* client, const std::string& topic, const std::string& payload, int qos,
         bool retain, int* mid = nullptr) {
    return mosquitto_publish(client, mid, topic.c_str(), static_cast<int>(payload.size()),
                             payload.data(), qos, retain);
}

} // namespace

TMqttPublisher::TMqttPublisher(TMqttSettings settings, TSay say)
    : settings_(std::move(settings)), say_(std::move(say)) {}

TMqttPublisher::~TMqttPublisher() {
    Stop();
    if (client_)
        mosquitto_destroy(client_);
}

void TMqttPublisher::Publish(const TPollRecord& record) {
    if (!begun_) {
        begun_ = true;
        Begin(record);
    }
    if (!client_)
        return;
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    lastState_ = StatePayload(record);
    if (connected_)
        Send(client_, stateTopic_, *lastState_, 0, false);
}

// The key, the topics and the client, from the first record; then the thread that connects.
void TMqttPublisher::Begin(const TPollRecord& record) {
    InitialiseLibrary();
    const std::string key =
        DeviceKey(record.Imei, record.Imei.empty() ? ByIdOf(record.Port) : "", record.Port);
    stateTopic_ = StateTopic(settings_.Prefix, key);
    availabilityTopic_ = AvailabilityTopic(settings_.Prefix, key);
    discovery_ = DiscoveryMessages(record, key, settings_.Prefix);
    mosquitto* client = mosquitto_new(("celdara-" + key).c_str(), true, this);
    if (!client) {
        say_("MQTT: cannot create the client; nothing is published");
        return;
    }
    mosquitto_threaded_set(client, true);
    mosquitto_connect_callback_set(client, &ConnectCallback);
    mosquitto_disconnect_callback_set(client, &DisconnectCallback);
    mosquitto_publish_callback_set(client, &PublishCallback);
    mosquitto_log_callback_set(client, &LogCallback);
    const std::string offline = kNotAvailableText;
    int rc = mosquitto_will_set(client, availabilityTopic_.c_str(),
                                static_cast<int>(offline.size()), offline.data(), 1, true);
    if (rc == MOSQ_ERR_SUCCESS && !settings_.User.empty())
        rc = mosquitto_username_pw_set(client, settings_.User.c_str(),
                                       settings_.Password.empty() ? nullptr
                                                                  : settings_.Password.c_str());
    if (rc == MOSQ_ERR_SUCCESS && settings_.Tls)
        rc = settings_.CaFile.empty() ? mosquitto_int_option(client, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                                      : mosquitto_tls_set(client, settings_.CaFile.c_str(), nullptr,
                                                          nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        say_("MQTT: cannot set up the client (" + ErrorText(rc) + "); nothing is published");
        mosquitto_destroy(client);
        return;
    }
    client_ = client;
    thread_ = std::thread([this] { Run(); });
}

// Connects, serves the connection until it ends, waits and tries again, until the stop.
void TMqttPublisher::Run() {
    auto delay = std::chrono::seconds(kFirstRetry);
    bool first = true;
    while (!Stopping()) {
        const int rc = first ? mosquitto_connect_async(client_, settings_.Host.c_str(),
                                                       settings_.Port, kKeepAliveSeconds)
                             : mosquitto_reconnect_async(client_);
        first = false;
        std::string reason = rc == MOSQ_ERR_SUCCESS ? "" : FailureText(rc);
        if (rc == MOSQ_ERR_SUCCESS && Serve(reason))
            delay = kFirstRetry;
        if (Stopping())
            break;
        if (!away_)
            say_("MQTT: broker " + MqttSettingsText(settings_) + " unreachable (" + reason +
                 "); retrying");
        away_ = true;
        Backoff(delay);
        delay = std::min(delay * 2, std::chrono::seconds(kLastRetry));
    }
}

// Runs one connection until it ends, or the stop has been given time to say "offline" and
// disconnect. True when the broker accepted the connection and kept it a while: one that
// closes each connection at once still gets the growing wait. `reason` says why it ended.
bool TMqttPublisher::Serve(std::string& reason) {
    const auto began = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> acceptedAt;
    for (;;) {
        const int rc = mosquitto_loop(client_, kLoopMs, 1);
        const auto now = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex_);
        if (connected_ && !acceptedAt)
            acceptedAt = now;
        const bool steady = acceptedAt && now - *acceptedAt >= kConnectTimeout;
        if (steady && away_) {
            lock.unlock();
            SayBack();
            continue;
        }
        if (stopping_ && (!connected_ || rc != MOSQ_ERR_SUCCESS || now > stopDeadline_))
            return steady;
        if (rc != MOSQ_ERR_SUCCESS) {
            reason = refusal_.empty() ? FailureText(rc) : refusal_;
            refusal_.clear();
            connected_ = false;
            return steady;
        }
        if (!acceptedAt && now - began > kConnectTimeout) {
            reason = "no answer to the connection within " +
                     std::to_string(kConnectTimeout.count()) + " s";
            return false;
        }
    }
}

// The library's word for a failure; for TLS, OpenSSL's reason, which the library only logs
// ("OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed").
std::string TMqttPublisher::FailureText(int code) {
    std::lock_guard lock(logMutex_);
    std::string text = ErrorText(code);
    if (code == MOSQ_ERR_TLS && !tlsError_.empty())
        text += ": " + tlsError_.substr(tlsError_.rfind(':') + 1);
    tlsError_.clear();
    return text;
}

void TMqttPublisher::Backoff(std::chrono::seconds delay) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, delay, [this] { return stopping_; });
}

bool TMqttPublisher::Stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

// On every connection: online, the discovery configs and the latest state, so that a broker
// that lost its retained messages (restarted without persistence) has them again.
void TMqttPublisher::Announce() {
    Send(client_, availabilityTopic_, kAvailableText, 1, true);
    for (const TRetainedMessage& message : discovery_)
        Send(client_, message.Topic, message.Payload, 1, true);
    if (lastState_)
        Send(client_, stateTopic_, *lastState_, 0, false);
}

void TMqttPublisher::OnConnect(int code) {
    {
        std::lock_guard lock(mutex_);
        if (code != 0) {
            refusal_ = std::string("refused: ") + mosquitto_connack_string(code);
            return;
        }
        connected_ = true;
        if (stopping_)
            return;
        Announce();
    }
    if (!everConnected_)
        say_("MQTT: publishing to " + MqttSettingsText(settings_));
    everConnected_ = true;
}

// An outage ends when a connection has held a while, so that a broker that accepts and
// then fails at once is said to be away once, not back and away at every try.
void TMqttPublisher::SayBack() {
    away_ = false;
    say_("MQTT: broker back; publishing to " + MqttSettingsText(settings_));
}

void TMqttPublisher::OnDisconnect() {
    std::lock_guard lock(mutex_);
    connected_ = false;
    changed_.notify_all();
}

void TMqttPublisher::OnPublish(int mid) {
    std::lock_guard lock(mutex_);
    if (offlineMid_ && *offlineMid_ == mid) {
        offlineDelivered_ = true;
        changed_.notify_all();
    }
}

void TMqttPublisher::Stop() {
    if (!client_ || !thread_.joinable())
        return;
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        stopDeadline_ = std::chrono::steady_clock::now() + 2 * kStopWait;
        if (connected_) {
            int mid = 0;
            if (Send(client_, availabilityTopic_, kNotAvailableText, 1, true, &mid) ==
                MOSQ_ERR_SUCCESS) {
                offlineMid_ = mid;
                changed_.wait_for(lock, kStopWait,
                                  [this] { return offlineDelivered_ || !connected_; });
            }
            // A clean DISCONNECT, so that the broker does not send the last will as well.
            mosquitto_disconnect(client_);
        }
        changed_.notify_all();
    }
    thread_.join();
}

void TMqttPublisher::ConnectCallback(mosquitto*, void* self, int code) {
    static_cast<TMqttPublisher*>(self)->OnConnect(code);
}

void TMqttPublisher::DisconnectCallback(mosquitto*, void* self, int) {
    static_cast<TMqttPublisher*>(self)->OnDisconnect();
}

void TMqttPublisher::LogCallback(mosquitto*, void* self, int level, const char* text) {
    auto* publisher = static_cast<TMqttPublisher*>(self);
    if (level != MOSQ_LOG_ERR || std::string_view(text).find("OpenSSL") == std::string_view::npos)
        return;
    std::lock_guard lock(publisher->logMutex_);
    publisher->tlsError_ = text;
}

void TMqttPublisher::PublishCallback(mosquitto*, void* self, int mid) {
    static_cast<TMqttPublisher*>(self)->OnPublish(mid);
}

} // namespace celdara
