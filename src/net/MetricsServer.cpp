#include "net/MetricsServer.h"

#include "records/RecordFormat.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace celdara {

namespace {

using TStatus = QHttpServerResponder::StatusCode;

QHostAddress HostAddressOf(const std::string& host) {
    if (host == "localhost")
        return QHostAddress(QHostAddress::LocalHost);
    return QHostAddress(QString::fromStdString(host));
}

} // namespace

TMetricsServer::TMetricsServer(const THttpLimits& limits, QObject* parent)
    : QAbstractHttpServer(parent), tcp_(new TGuardedTcpServer(limits, this)) {}

bool TMetricsServer::Listen(const TListenAddress& address, std::string& error) {
    if (!tcp_->listen(HostAddressOf(address.Host), address.Port)) {
        error = "cannot listen on " + ListenAddressText(address) + ": " +
                tcp_->errorString().toStdString();
        return false;
    }
    bind(tcp_);
    return true;
}

quint16 TMetricsServer::Port() const {
    return tcp_->serverPort();
}

void TMetricsServer::Publish(TMetricsInput input) {
    input_ = std::move(input);
    page_.reset();
    recordLine_.reset();
}

const QByteArray& TMetricsServer::Page() {
    if (!page_)
        page_ = QByteArray::fromStdString(MetricsText(input_));
    return *page_;
}

const QByteArray& TMetricsServer::RecordLine() {
    if (!recordLine_)
        recordLine_ =
            QByteArray::fromStdString(FormatRecord(TRecordFormat::JsonLines, *input_.Last) + "\n");
    return *recordLine_;
}

bool TMetricsServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    if (!tcp_->RequestComplete(socket))
        return true;
    const QString path = request.url().path();
    const bool known = path == QLatin1String("/metrics") || path == QLatin1String("/record.json");
    if (!known)
        return false;
    QHttpServerResponder responder = makeResponder(request, socket);
    if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write(QByteArrayLiteral("Only GET is served here.\n"),
                        {{"Content-Type", "text/plain; charset=utf-8"}, {"Allow", "GET"}},
                        TStatus::MethodNotAllowed);
    } else if (path == QLatin1String("/metrics")) {
        responder.write(Page(), kMetricsContentType);
    } else if (!input_.Last) {
        responder.write(QByteArrayLiteral("No poll cycle has completed yet.\n"),
                        "text/plain; charset=utf-8", TStatus::ServiceUnavailable);
    } else {
        responder.write(RecordLine(), "application/json");
    }
    return true;
}

void TMetricsServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket)
        .write(QByteArrayLiteral("Not found. This server has /metrics and /record.json.\n"),
               "text/plain; charset=utf-8", TStatus::NotFound);
}

} // namespace celdara
