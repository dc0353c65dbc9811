#include "net/GuardedTcpServer.h"

#include "net/RefusedSocket.h"

#include <QTcpSocket>
#include <algorithm>
#include <vector>

namespace celdara {

namespace {

// Idle connections are looked for this often; the timeout is thus kept to within a second.
constexpr std::chrono::milliseconds kSweepInterval{1000};
// What the queue of the listening socket waits after a refusal; refusals come in at most
// four batches a second, each at most the length of that queue.
constexpr std::chrono::milliseconds kRefusalPause{250};

} // namespace

TGuardedTcpServer::TGuardedTcpServer(const THttpLimits& limits, QObject* parent)
    : QTcpServer(parent), limits_(limits) {
    sweep_.setInterval(std::min(kSweepInterval, limits_.IdleTimeout));
    connect(&sweep_, &QTimer::timeout, this, &TGuardedTcpServer::CloseIdle);
    refusalPause_.setSingleShot(true);
    refusalPause_.setInterval(kRefusalPause);
    connect(&refusalPause_, &QTimer::timeout, this, &QTcpServer::resumeAccepting);
}

void TGuardedTcpServer::incomingConnection(qintptr handle) {
    if (Connections() >= limits_.MaxConnections) {
        ++refused_;
        RefuseAcceptedSocket(handle);
        // The connections already queued are still taken, and refused, in this round.
        if (!refusalPause_.isActive()) {
            pauseAccepting();
            refusalPause_.start();
        }
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    ++accepted_;
    Watch(socket);
    addPendingConnection(socket);
}

// Connected before the HTTP server takes the socket, so the count sees every chunk before
// Qt's parser reads it: what is available then is what has just come.
void TGuardedTcpServer::Watch(QTcpSocket* socket) {
    socket->setReadBufferSize(limits_.MaxRequestBytes);
    connections_[socket] = TConnection{0, std::chrono::steady_clock::now()};
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { CountReceived(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] {
        connections_.erase(socket);
        if (connections_.empty())
            sweep_.stop();
    });
    if (!sweep_.isActive())
        sweep_.start();
}

void TGuardedTcpServer::CountReceived(QTcpSocket* socket) {
    const auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    found->second.Bytes += socket->bytesAvailable();
    if (found->second.Bytes < limits_.MaxRequestBytes)
        return;
    ++cutForSize_;
    // The HTTP server's own slot would read the closed socket next in this same signal.
    disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    // Aborted, the socket says it is disconnected; the HTTP server then deletes it.
    socket->abort();
}

bool TGuardedTcpServer::RequestComplete(QTcpSocket* socket) {
    if (socket->bytesToWrite() > limits_.MaxUnsentBytes) {
        ++cutForSize_;
        socket->abort();
        return false;
    }
    const auto found = connections_.find(socket);
    if (found != connections_.end())
        found->second = TConnection{0, std::chrono::steady_clock::now()};
    return true;
}

void TGuardedTcpServer::CloseIdle() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<QTcpSocket*> idle;
    for (const auto& [socket, connection] : connections_) {
        // One already cut waits for its deletion; it is not cut again.
        if (socket->state() != QAbstractSocket::UnconnectedState &&
            now - connection.Since >= limits_.IdleTimeout)
            idle.push_back(socket);
    }
    for (QTcpSocket* socket : idle) {
        ++cutForIdle_;
        socket->abort();
    }
}

} // namespace celdara
