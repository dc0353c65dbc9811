// The bounds of the HTTP server against clients that would make it hold memory or
// connections: an oversized header, a header without end, connections held open in numbers
// and silent ones. Each case ends with a normal request that is still answered.
#include "net/HttpTestSupport.h"
#include "net/MetricsServer.h"
#include "records/RecordSamples.h"

#include <QTcpSocket>
#include <QtTest/QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace celdara {
namespace {

using nettests::Request;

constexpr qint64 kMegabyte = 1024 * 1024;

class HttpGuardTest : public ::testing::Test {
protected:
    void Start(const THttpLimits& limits) {
        server_ = std::make_unique<TMetricsServer>(limits);
        std::string error;
        ASSERT_TRUE(server_->Listen({"127.0.0.1", 0}, error)) << error;
        TMetricsInput input;
        input.Port = "ttyUSB2";
        server_->Publish(input);
    }
    void ExpectAnswered() { EXPECT_EQ(Request(server_->Port(), "/metrics").Status, 200); }
    std::unique_ptr<QTcpSocket> Connect() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server_->Port());
        return socket;
    }
    std::unique_ptr<TMetricsServer> server_;
};

// Writes `head`, then filler header bytes as fast as the server takes them, until the server
// closes the connection or `limit` bytes have gone; gives what was written and read.
struct TFlood {
    qint64 Written = 0;
    QByteArray Received;
    bool Closed = false;
    double MostResidentMegabytes = 0; // of this process while it lasted
};
TFlood FloodHeader(QTcpSocket& socket, const QByteArray& head, qint64 limit) {
    TFlood flood;
    const QByteArray filler(16 * 1024, 'a');
    socket.write(head);
    flood.Written = head.size();
    QObject::connect(&socket, &QTcpSocket::bytesWritten, [&](qint64) {
        flood.MostResidentMegabytes =
            std::max(flood.MostResidentMegabytes, nettests::ResidentMegabytes());
        if (socket.bytesToWrite() < filler.size() && flood.Written < limit) {
            socket.write(filler);
            flood.Written += filler.size();
        }
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { flood.Received += socket.readAll(); });
    flood.Closed =
        QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 30000);
    return flood;
}

TEST_F(HttpGuardTest, AOneMegabyteHeaderIsCutOffUnanswered) {
    Start({});
    auto socket = Connect();
    ASSERT_TRUE(socket->waitForConnected(5000));
    QByteArray request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: ";
    request += QByteArray(kMegabyte, 'a');
    request += "\r\n\r\n";
    const TFlood flood = FloodHeader(*socket, request, request.size());
    EXPECT_TRUE(flood.Closed);
    EXPECT_FALSE(flood.Received.contains("200")) << flood.Received.left(200).data();
    EXPECT_EQ(server_->Guard().CutForSize(), 1);
    ExpectAnswered();
}

TEST_F(HttpGuardTest, AHeaderWithoutEndIsCutAtTheBoundAndMemoryStaysSmall) {
    Start({});
    const double before = nettests::ResidentMegabytes();
    auto socket = Connect();
    ASSERT_TRUE(socket->waitForConnected(5000));
    // Far more than the kernel's buffers on both ends can take in for the server.
    const qint64 limit = 256 * kMegabyte;
    const TFlood flood =
        FloodHeader(*socket, "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: ", limit);
    EXPECT_TRUE(flood.Closed);
    EXPECT_LT(flood.Written, limit);
    EXPECT_EQ(server_->Guard().CutForSize(), 1);
    EXPECT_FALSE(flood.Received.contains("200"));
    // The whole process, Qt's GUI library included, is measured by the test of the program
    // (monitor_http_test.py); here what the flood added while it lasted.
    EXPECT_LT(flood.MostResidentMegabytes - before, 2.0)
        << before << " MB before, " << flood.MostResidentMegabytes << " MB at most";
    ExpectAnswered();
}

TEST_F(HttpGuardTest, ABodyPastTheBoundIsCutLikeAHeader) {
    Start({});
    auto socket = Connect();
    ASSERT_TRUE(socket->waitForConnected(5000));
    QByteArray request = "POST /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                         QByteArray::number(kMegabyte) + "\r\n\r\n";
    request += QByteArray(kMegabyte, 'b');
    const TFlood flood = FloodHeader(*socket, request, request.size());
    EXPECT_TRUE(flood.Closed);
    EXPECT_EQ(server_->Guard().CutForSize(), 1);
    ExpectAnswered();
}

TEST_F(HttpGuardTest, RequestsUnderTheBoundAreAnsweredOnOneKeptConnection) {
    Start({});
    auto socket = Connect();
    ASSERT_TRUE(socket->waitForConnected(5000));
    // Each request is large, but each is under the bound on its own: the count starts
    // again with each answer, so a long-lived Prometheus connection is never cut.
    const QByteArray filler(40 * 1024, 'c');
    QByteArray received;
    for (int i = 1; i <= 4; ++i) {
        socket->write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: " + filler +
                      "\r\n\r\n");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                received += socket->readAll();
                return received.count("HTTP/1.1 200") == i;
            },
            5000))
            << "request " << i << ": " << received.left(200).data();
    }
    EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(server_->Guard().CutForSize(), 0);
}

TEST_F(HttpGuardTest, AClientThatAsksWithoutReadingIsCutBeforeTheAnswersPileUp) {
    Start({});
    TMetricsInput input;
    input.Port = "ttyUSB2";
    input.Up = true;
    input.Last = recordtests::FullRecord();
    server_->Publish(input);
    const double before = nettests::ResidentMegabytes();
    auto socket = Connect();
    ASSERT_TRUE(socket->waitForConnected(5000));
    // One small request after the other, each under the bound and each answered, but no
    // answer read: without a bound on them they would wait in the server to be sent.
    socket->setReadBufferSize(1);
    const QByteArray request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    int asked = 0;
    double most = before;
    while (asked < 20000 && socket->state() == QAbstractSocket::ConnectedState) {
        socket->write(request);
        ++asked;
        QTest::qWait(1);
        most = std::max(most, nettests::ResidentMegabytes());
    }
    EXPECT_LT(asked, 20000);
    EXPECT_EQ(server_->Guard().CutForSize(), 1);
#ifndef __SANITIZE_ADDRESS__ // which keeps the freed write buffers of every answer resident
    EXPECT_LT(most - before, 8.0) << before << " MB before, " << most << " MB at most";
#endif
    ExpectAnswered();
}

TEST_F(HttpGuardTest, TwoHundredHeldConnectionsAreRefusedBeyondTheLimit) {
    THttpLimits limits;
    limits.IdleTimeout = std::chrono::minutes(1); // none is closed for silence here
    Start(limits);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < limits.MaxConnections; ++i)
        held.push_back(Connect());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server_->Guard().Connections() == limits.MaxConnections; }, 5000));
    // While they are held, one more is refused rather than kept waiting...
    auto turnedAway = Connect();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return turnedAway->state() == QAbstractSocket::UnconnectedState; }, 2000));
    EXPECT_EQ(turnedAway->bytesAvailable(), 0);
    const long refusedBefore = server_->Guard().Refused();
    EXPECT_EQ(refusedBefore, 1);
    // In groups the listening socket's queue in the kernel can take (50), so that each
    // connection reaches the server rather than waiting in a full queue.
    int most = 0;
    while (held.size() < 200) {
        for (int i = 0; i < 25 && held.size() < 200; ++i)
            held.push_back(Connect());
        const long expected =
            refusedBefore + static_cast<long>(held.size()) - limits.MaxConnections;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                most = std::max(most, server_->Guard().Connections());
                return server_->Guard().Refused() == expected;
            },
            5000))
            << server_->Guard().Refused() << " refused, " << expected << " expected";
    }
    EXPECT_EQ(most, limits.MaxConnections);
    EXPECT_EQ(server_->Guard().Accepted(), limits.MaxConnections);
    for (int i = limits.MaxConnections; i < 200; ++i)
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return held[i]->state() == QAbstractSocket::UnconnectedState; }, 1000))
            << "connection " << i;
    // ...until they are let go.
    held.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->Guard().Connections() == 0; }, 5000));
    ExpectAnswered();
}

TEST_F(HttpGuardTest, SilentConnectionsAreClosed) {
    THttpLimits limits;
    limits.IdleTimeout = std::chrono::milliseconds(1000);
    Start(limits);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < limits.MaxConnections; ++i)
        held.push_back(Connect());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server_->Guard().Accepted() == limits.MaxConnections; }, 5000));
    for (const auto& socket : held)
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return socket->state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_EQ(server_->Guard().CutForIdle(), limits.MaxConnections);
    EXPECT_EQ(server_->Guard().Refused(), 0);
    ExpectAnswered();
}

TEST_F(HttpGuardTest, AClientThatSendsByteByByteIsClosedWhenItsTimeIsUp) {
    THttpLimits limits;
    limits.IdleTimeout = std::chrono::milliseconds(1000);
    Start(limits);
    auto socket = Connect();
    ASSERT_TRUE(socket->waitForConnected(5000));
    const QByteArray request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: aaaaaaaaaaaa";
    int sent = 0;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (sent < request.size())
            socket->write(request.mid(sent++, 1));
    });
    drip.start(50);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return socket->state() == QAbstractSocket::UnconnectedState; }, 4000));
    EXPECT_EQ(server_->Guard().CutForIdle(), 1);
    ExpectAnswered();
}

} // namespace
} // namespace celdara
