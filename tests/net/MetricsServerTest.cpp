// The HTTP server of celdara-monitor, in this process, asked through Qt's HTTP client on
// 127.0.0.1: its routes, status codes and content types, and what it shows before and after
// a cycle.
#include "net/MetricsServer.h"

#include "net/HttpTestSupport.h"
#include "records/RecordSamples.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace celdara {
namespace {

using nettests::Request;

constexpr const char* kTextType = "text/plain; charset=utf-8";

TMetricsInput CycleInput(int cycles) {
    TMetricsInput input;
    input.Port = "ttyUSB2";
    input.Up = true;
    input.Cycles = static_cast<std::uint64_t>(cycles);
    input.Last = recordtests::FullRecord();
    return input;
}

class MetricsServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server_.Listen({"127.0.0.1", 0}, error)) << error;
        port_ = server_.Port();
        ASSERT_NE(port_, 0);
    }
    TMetricsServer server_;
    quint16 port_ = 0;
};

TEST_F(MetricsServerTest, RoutesMethodsAndStatusCodes) {
    server_.Publish(CycleInput(3));
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        int status;
        const char* contentType;
    };
    const Case cases[] = {
        {"the page", "GET", "/metrics", 200, kMetricsContentType},
        {"the page, a query ignored", "GET", "/metrics?name[]=up", 200, kMetricsContentType},
        {"the record", "GET", "/record.json", 200, "application/json"},
        {"the root", "GET", "/", 404, kTextType},
        {"another path", "GET", "/status", 404, kTextType},
        {"a longer path", "GET", "/metrics/x", 404, kTextType},
        {"a trailing slash", "GET", "/metrics/", 404, kTextType},
        {"letter case", "GET", "/METRICS", 404, kTextType},
        {"POST to the page", "POST", "/metrics", 405, kTextType},
        {"PUT to the record", "PUT", "/record.json", 405, kTextType},
        {"DELETE of the record", "DELETE", "/record.json", 405, kTextType},
        {"OPTIONS of the page", "OPTIONS", "/metrics", 405, kTextType},
        {"POST elsewhere", "POST", "/other", 404, kTextType},
    };
    for (const Case& c : cases) {
        const auto reply = Request(port_, QString::fromLatin1(c.path), c.method);
        EXPECT_EQ(reply.Status, c.status) << c.name;
        EXPECT_EQ(reply.ContentType, c.contentType) << c.name;
        EXPECT_EQ(reply.Allow, c.status == 405 ? "GET" : "") << c.name;
        EXPECT_EQ(reply.Body.isEmpty(), false) << c.name;
    }
}

TEST_F(MetricsServerTest, BeforeTheFirstCycleThePageSaysDownAndTheRecordIsUnavailable) {
    TMetricsInput input;
    input.Port = "ttyUSB2";
    server_.Publish(input);
    const auto page = Request(port_, "/metrics");
    EXPECT_EQ(page.Status, 200);
    EXPECT_EQ(page.Body.toStdString(), MetricsText(input));
    EXPECT_TRUE(page.Body.contains("celdara_up{port=\"ttyUSB2\"} 0\n")) << page.Body.data();

    const auto record = Request(port_, "/record.json");
    EXPECT_EQ(record.Status, 503);
    EXPECT_EQ(record.ContentType, kTextType);
}

TEST_F(MetricsServerTest, EachPublishedCycleIsServedAndReplacesTheOneBefore) {
    for (int cycles : {1, 2, 7}) {
        TMetricsInput input = CycleInput(cycles);
        input.Last->Status.OperatorName = "Operator " + std::to_string(cycles);
        server_.Publish(input);
        // Asked twice: the second answer must not be a stale copy of another cycle.
        for (int ask = 0; ask < 2; ++ask) {
            const auto page = Request(port_, "/metrics");
            EXPECT_EQ(page.Body.toStdString(), MetricsText(input)) << cycles;
            EXPECT_TRUE(page.Body.contains(QByteArray("celdara_cycles_total{port=\"ttyUSB2\"} ") +
                                           QByteArray::number(cycles) + "\n"))
                << page.Body.data();

            const auto record = Request(port_, "/record.json");
            EXPECT_EQ(record.Body.toStdString(),
                      FormatRecord(TRecordFormat::JsonLines, *input.Last) + "\n");
            QJsonParseError error;
            const QJsonDocument json = QJsonDocument::fromJson(record.Body, &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << record.Body.data();
            EXPECT_EQ(json.object().value("operator_name").toString().toStdString(),
                      "Operator " + std::to_string(cycles));
        }
    }
}

TEST(MetricsServer, APortInUseIsAClearError) {
    TMetricsServer first;
    std::string error;
    ASSERT_TRUE(first.Listen({"127.0.0.1", 0}, error)) << error;
    TMetricsServer second;
    EXPECT_FALSE(second.Listen({"127.0.0.1", first.Port()}, error));
    const std::string where = "cannot listen on 127.0.0.1:" + std::to_string(first.Port()) + ": ";
    EXPECT_EQ(error.substr(0, where.size()), where) << error;
    EXPECT_GT(error.size(), where.size()) << "the system's reason follows";
}

TEST(MetricsServer, LocalhostIsTheLoopbackAddress) {
    TMetricsServer server;
    std::string error;
    ASSERT_TRUE(server.Listen({"localhost", 0}, error)) << error;
    EXPECT_EQ(Request(server.Port(), "/metrics").Status, 200);
}

} // namespace
} // namespace celdara
