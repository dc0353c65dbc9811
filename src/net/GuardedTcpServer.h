// The listening socket of the HTTP server, with the bounds Qt's HTTP server (6.4) does not
// set itself: it buffers a request of any size until it is complete, keeps every connection
// open as long as the client likes and accepts as many as come. Each accepted socket is
// watched here before the HTTP server sees it, without reading a byte of it, so the HTTP
// parsing stays Qt's.
#pragma once

#include <QTcpServer>
#include <QTimer>
#include <chrono>
#include <unordered_map>

class QTcpSocket;

namespace celdara {

struct THttpLimits {
    // What a request may take until it is complete, header and body; a connection past it
    // is cut. The socket's read buffer is held to the same size, so memory stays bounded
    // even between two reads of the count.
    qint64 MaxRequestBytes = 64 * 1024;
    // Answers a client has not taken yet; a client that asks again past it is cut, rather
    // than its answers piling up unsent.
    qint64 MaxUnsentBytes = 256 * 1024;
    // Connections open at once; one more is closed as soon as it is accepted.
    int MaxConnections = 32;
    // A connection that completes no request for this long is closed (a slow or silent
    // client, or a kept-alive one that has gone quiet).
    std::chrono::milliseconds IdleTimeout{5000};
};

class TGuardedTcpServer : public QTcpServer {
public:
    explicit TGuardedTcpServer(const THttpLimits& limits, QObject* parent = nullptr);

    // A request on `socket` is complete: its count of bytes and its idle time start again.
    // False when the client has left the earlier answers unread past the bound: the
    // connection is then cut, and the request is not to be answered.
    bool RequestComplete(QTcpSocket* socket);

    int Connections() const { return static_cast<int>(connections_.size()); }
    // Since the start: connections accepted, closed for a request past the bound or answers
    // left unread, closed for silence, and refused as one too many.
    long Accepted() const { return accepted_; }
    long CutForSize() const { return cutForSize_; }
    long CutForIdle() const { return cutForIdle_; }
    long Refused() const { return refused_; }

protected:
    void incomingConnection(qintptr handle) override;

private:
    struct TConnection {
        qint64 Bytes = 0;
        std::chrono::steady_clock::time_point Since;
    };

    void Watch(QTcpSocket* socket);
    void CountReceived(QTcpSocket* socket);
    void CloseIdle();

    THttpLimits limits_;
    std::unordered_map<QTcpSocket*, TConnection> connections_;
    // Runs only while a connection is open, so an idle server never wakes the process.
    QTimer sweep_;
    // After a refusal, accepting waits a moment: clients that come back at once are then
    // turned away a queue at a time, not one by one.
    QTimer refusalPause_;
    long accepted_ = 0;
    long cutForSize_ = 0;
    long cutForIdle_ = 0;
    long refused_ = 0;
};

} // namespace celdara
