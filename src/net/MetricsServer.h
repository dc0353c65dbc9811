// celdara-monitor's HTTP endpoint: GET /metrics, the page a Prometheus server scrapes, and
// GET /record.json, the last record as its JSON line. It runs in the poll's event loop, so
// a request costs a lookup and a copy: the page is built once per change, on the first
// request after it, and the listening socket bounds what a client can make it hold.
#pragma once

#include "net/GuardedTcpServer.h"
#include "net/ListenAddress.h"
#include "records/MetricsText.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <optional>
#include <string>

namespace celdara {

class TMetricsServer : public QAbstractHttpServer {
public:
    explicit TMetricsServer(const THttpLimits& limits = {}, QObject* parent = nullptr);

    // Starts listening; false with the reason, for the user, in `error`.
    bool Listen(const TListenAddress& address, std::string& error);
    // The port listened on (the one the system chose when asked for port 0 by a test).
    quint16 Port() const;

    // What the next request shows, and what it is now.
    void Publish(TMetricsInput input);
    const TMetricsInput& Shown() const { return input_; }

    const TGuardedTcpServer& Guard() const { return *tcp_; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    const QByteArray& Page();
    const QByteArray& RecordLine();

    TGuardedTcpServer* tcp_;
    TMetricsInput input_;
    std::optional<QByteArray> page_;
    std::optional<QByteArray> recordLine_;
};

} // namespace celdara
