// The value of --listen: every form a user may write, and what is refused with a reason.
#include "net/ListenAddress.h"

#include <gtest/gtest.h>

namespace celdara {
namespace {

TEST(ListenAddress, TakesEachForm) {
    struct Case {
        const char* name;
        const char* text;
        const char* host;
        int port;
        const char* written; // as ListenAddressText gives it back
    };
    const Case cases[] = {
        {"port alone: loopback", "9100", "127.0.0.1", 9100, "127.0.0.1:9100"},
        {"lowest port", "1", "127.0.0.1", 1, "127.0.0.1:1"},
        {"highest port", "65535", "127.0.0.1", 65535, "127.0.0.1:65535"},
        {"leading zeros", "09100", "127.0.0.1", 9100, "127.0.0.1:9100"},
        {"IPv4 address", "192.168.8.1:9100", "192.168.8.1", 9100, "192.168.8.1:9100"},
        {"every IPv4 interface", "0.0.0.0:9100", "0.0.0.0", 9100, "0.0.0.0:9100"},
        {"localhost", "localhost:9100", "localhost", 9100, "localhost:9100"},
        {"IPv6 loopback", "[::1]:9100", "::1", 9100, "[::1]:9100"},
        {"every IPv6 interface", "[::]:9100", "::", 9100, "[::]:9100"},
        {"IPv6 address", "[fd00::8:1]:80", "fd00::8:1", 80, "[fd00::8:1]:80"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto address = ParseListenAddress(c.text, error);
        ASSERT_TRUE(address) << c.name << ": " << error;
        EXPECT_EQ(address->Host, c.host) << c.name;
        EXPECT_EQ(address->Port, c.port) << c.name;
        EXPECT_EQ(ListenAddressText(*address), c.written) << c.name;
        EXPECT_EQ(error, "") << c.name;
    }
}

TEST(ListenAddress, RefusesWithAReason) {
    struct Case {
        const char* name;
        const char* text;
        const char* reason; // a part of the message
    };
    const Case cases[] = {
        {"empty", "", "a port from 1 to 65535"},
        {"port 0", "0", "a port from 1 to 65535, not \"0\""},
        {"port too high", "65536", "a port from 1 to 65535"},
        {"port far too high", "4294967297", "a port from 1 to 65535"},
        {"negative port", "-1", "a port from 1 to 65535"},
        {"port with a sign", "+80", "a port from 1 to 65535"},
        {"port not a number", "http", "a port from 1 to 65535"},
        {"no port after the address", "127.0.0.1:", "a port from 1 to 65535"},
        {"no port after an IPv6 address", "[::1]", "a port from 1 to 65535"},
        {"port with a blank", "127.0.0.1: 80", "a port from 1 to 65535"},
        {"empty address", ":9100", "\"\" is not an IPv4 address"},
        {"host name", "router.lan:9100", "\"router.lan\" is not an IPv4 address"},
        {"shortened IPv4", "10.1:9100", "\"10.1\" is not an IPv4 address"},
        {"IPv4 as one number", "167772161:9100", "is not an IPv4 address"},
        {"IPv4 part too big", "256.1.1.1:9100", "is not an IPv4 address"},
        {"IPv6 without brackets", "::1:9100", "write an IPv6 address in brackets"},
        {"bare IPv6", "::1", "write an IPv6 address in brackets"},
        {"bad IPv6 in brackets", "[::g]:9100", "\"[::g]\" is not an IPv4 address"},
        {"IPv4 in brackets", "[127.0.0.1]:9100", "is not an IPv4 address"},
        {"URL", "http://127.0.0.1:9100", "write an IPv6 address in brackets"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseListenAddress(c.text, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

} // namespace
} // namespace celdara
