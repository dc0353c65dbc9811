// What the HTTP server tests share: a request through Qt's own HTTP client on 127.0.0.1, and
// the resident memory of the test process.
#pragma once

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <string>

namespace celdara::nettests {

struct THttpReply {
    int Status = 0; // 0: no reply at all
    QByteArray ContentType;
    QByteArray Allow;
    QByteArray Body;
};

// One request, waited for at most 5 s on a local event loop (the server runs in the same one).
inline THttpReply Request(quint16 port, const QString& path, const QByteArray& method = "GET") {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    QNetworkReply* reply = manager.sendCustomRequest(request, method);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    THttpReply result;
    if (reply->isFinished()) {
        result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.ContentType = reply->rawHeader("Content-Type");
        result.Allow = reply->rawHeader("Allow");
        result.Body = reply->readAll();
    }
    reply->deleteLater();
    return result;
}

inline double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

} // namespace celdara::nettests
