// celdara-monitor's MQTT client: each record to "<prefix>/<key>/state", the modem's
// availability with "offline" as the last will, and the Home Assistant discovery configs,
// through libmosquitto.
//
// The connection lives on a thread of its own, so that a broker that is slow, down, refuses
// or talks nonsense never holds up the poll or the other outputs: the main thread only hands
// over records. The key of the topics is the IMEI, known only once the modem is identified,
// so the first record fixes it and starts the connection; until then nothing is sent. A
// modem without an IMEI is known by its port's /dev/serial/by-id/ name, or the port's name.
// A lost or refused connection is tried again after 1 s, doubling up to 60 s.
#pragma once

#include "net/MqttSettings.h"
#include "records/HomeAssistant.h"
#include "records/PollRecord.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct mosquitto;

namespace celdara {

class TMqttPublisher {
public:
    // Says one line for the user (an outage, its end); called on the publisher's thread.
    using TSay = std::function<void(const std::string&)>;

    TMqttPublisher(TMqttSettings settings, TSay say);
    ~TMqttPublisher();
    TMqttPublisher(const TMqttPublisher&) = delete;
    TMqttPublisher& operator=(const TMqttPublisher&) = delete;

    // Publishes the record as the state; the first one also fixes the key and connects. A
    // record that finds the broker away is kept as the one to send on reconnection.
    void Publish(const TPollRecord& record);

    // Publishes "offline", waits a moment for the broker to take it, disconnects and ends the
    // thread. Called on a clean stop; the last will covers the others.
    void Stop();

private:
    void Begin(const TPollRecord& record);
    void Run();
    bool Serve(std::string& reason);
    void Backoff(std::chrono::seconds delay);
    void Announce();
    void SayBack();
    bool Stopping();

    void OnConnect(int code);
    void OnDisconnect();
    void OnPublish(int mid);
    static void ConnectCallback(mosquitto*, void* self, int code);
    static void DisconnectCallback(mosquitto*, void* self, int code);
    static void PublishCallback(mosquitto*, void* self, int mid);
    static void LogCallback(mosquitto*, void* self, int level, const char* text);
    std::string FailureText(int code);

    const TMqttSettings settings_;
    const TSay say_;
    mosquitto* client_ = nullptr;
    bool begun_ = false;
    std::thread thread_;
    // The publisher's thread alone: whether an outage has been said and its end not yet.
    bool away_ = false;
    bool everConnected_ = false;

    // Shared by the main thread and the publisher's, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string stateTopic_;
    std::string availabilityTopic_;
    std::vector<TRetainedMessage> discovery_;
    std::optional<std::string> lastState_;
    bool connected_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point stopDeadline_{};
    std::optional<int> offlineMid_; // the "offline" publish a clean stop waits for
    bool offlineDelivered_ = false;
    std::string refusal_; // why the broker refused the last connection, if it did

    // The library logs from whichever thread calls it, the main thread's publish too, which
    // holds mutex_; so what it logs has a lock of its own.
    std::mutex logMutex_;
    std::string tlsError_; // OpenSSL's last complaint
};

} // namespace celdara
