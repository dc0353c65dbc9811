// The broker settings of --mqtt, --mqtt-ca and --mqtt-password-file: what is taken, what is
// refused and with which words, and where the password comes from.
#include "net/MqttSettings.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace celdara {
namespace {

TEST(MqttSettings, UrlsTheUserMayWrite) {
    struct Case {
        const char* name;
        const char* url;
        bool tls;
        const char* host;
        int port;
        const char* user;
        const char* prefix;
    };
    const Case cases[] = {
        {"host alone", "mqtt://broker", false, "broker", 1883, "", "celdara"},
        {"mqtts default port", "mqtts://broker.example.net", true, "broker.example.net", 8883, "",
         "celdara"},
        {"port", "mqtt://10.0.0.2:1884", false, "10.0.0.2", 1884, "", "celdara"},
        {"user", "mqtt://roof@10.0.0.2", false, "10.0.0.2", 1883, "roof", "celdara"},
        {"prefix", "mqtt://h/modems", false, "h", 1883, "", "modems"},
        {"prefix with levels", "mqtt://u@h:2000/home/modems/", false, "h", 2000, "u",
         "home/modems"},
        {"empty prefix", "mqtt://h/", false, "h", 1883, "", "celdara"},
        {"IPv6", "mqtt://[::1]:1885/x", false, "::1", 1885, "", "x"},
        {"IPv6 default port", "mqtts://[fd00::2]", true, "fd00::2", 8883, "", "celdara"},
        {"highest port", "mqtt://h:65535", false, "h", 65535, "", "celdara"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto settings = ParseMqttUrl(c.url, error);
        ASSERT_TRUE(settings) << c.name << ": " << error;
        EXPECT_EQ(settings->Tls, c.tls) << c.name;
        EXPECT_EQ(settings->Host, c.host) << c.name;
        EXPECT_EQ(settings->Port, c.port) << c.name;
        EXPECT_EQ(settings->User, c.user) << c.name;
        EXPECT_EQ(settings->Prefix, c.prefix) << c.name;
        EXPECT_EQ(error, "") << c.name;
    }
}

TEST(MqttSettings, BadUrlsSayWhatIsWrong) {
    struct Case {
        const char* name;
        const char* url;
        const char* words; // part of the message
    };
    const Case cases[] = {
        {"password", "mqtt://roof:secret@h", "--mqtt-password-file"},
        {"empty password", "mqtt://roof:@h", "CELDARA_MQTT_PASSWORD"},
        {"other scheme", "http://h", "mqtt://[USER@]HOST[:PORT][/PREFIX]"},
        {"no scheme", "broker:1883", "mqtt://[USER@]HOST[:PORT][/PREFIX]"},
        {"capital scheme", "MQTT://h", "mqtt://[USER@]HOST[:PORT][/PREFIX]"},
        {"no host", "mqtt://", "no broker host"},
        {"no host before port", "mqtt://:1883", "no broker host"},
        {"empty user", "mqtt://@h", "user name before '@' is empty"},
        {"port 0", "mqtt://h:0", "from 1 to 65535, not \"0\""},
        {"port too high", "mqtt://h:65536", "from 1 to 65535"},
        {"port not a number", "mqtt://h:mqtt", "from 1 to 65535"},
        {"colon without port", "mqtt://h:", "from 1 to 65535, not \"\""},
        {"negative port", "mqtt://h:-1", "from 1 to 65535"},
        {"bad host", "mqtt://bro_ker", "\"bro_ker\" is not a host name"},
        {"IPv6 without brackets", "mqtt://fe80::1", "from 1 to 65535"},
        {"unclosed bracket", "mqtt://[::1:1883", "not an IPv6 address in brackets"},
        {"junk after bracket", "mqtt://[::1]x", "not an IPv6 address in brackets"},
        {"plus in prefix", "mqtt://h/a/+/b", "may not hold '+', '#' or empty levels"},
        {"hash in prefix", "mqtt://h/a#", "query, a fragment"},
        {"empty level", "mqtt://h/a//b", "empty levels"},
        {"leading slash", "mqtt://h//a", "empty levels"},
        {"query", "mqtt://h/p?x=1", "query, a fragment or blanks"},
        {"blank", "mqtt://h /p", "blanks"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseMqttUrl(c.url, error)) << c.name;
        EXPECT_NE(error.find(c.words), std::string::npos) << c.name << ": " << error;
        // The password never comes back in a message.
        EXPECT_EQ(error.find("secret"), std::string::npos) << c.name;
    }
}

class MqttPasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() /
            ("celdara-mqtt-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(MqttPasswordTest, TheFirstLineOfTheFileOrTheEnvironment) {
    struct Case {
        const char* name;
        const char* url;
        const char* fileBytes; // null: no --mqtt-password-file
        const char* environment;
        const char* password;
    };
    const Case cases[] = {
        {"line end dropped", "mqtt://u@h", "s3cret\n", nullptr, "s3cret"},
        {"CR LF dropped", "mqtt://u@h", "s3cret\r\n", nullptr, "s3cret"},
        {"no line end", "mqtt://u@h", "s3cret", nullptr, "s3cret"},
        {"only the first line", "mqtt://u@h", "s3cret\nsecond\n", nullptr, "s3cret"},
        {"blanks kept", "mqtt://u@h", " a b \n", nullptr, " a b "},
        {"the file wins", "mqtt://u@h", "fromfile\n", "fromenv", "fromfile"},
        {"environment", "mqtt://u@h", nullptr, "fromenv", "fromenv"},
        {"neither", "mqtt://u@h", nullptr, nullptr, ""},
        {"environment without user", "mqtt://h", nullptr, "fromenv", ""},
    };
    for (const Case& c : cases) {
        const std::string file = c.fileBytes ? File("password", c.fileBytes) : "";
        std::string error;
        const auto settings = MqttSettingsOf(c.url, "", file, c.environment, error);
        ASSERT_TRUE(settings) << c.name << ": " << error;
        EXPECT_EQ(settings->Password, c.password) << c.name;
    }
}

TEST_F(MqttPasswordTest, BadCombinationsAndFilesSayWhatIsWrong) {
    const std::string ca = File("ca.pem", "-----BEGIN CERTIFICATE-----\n");
    struct Case {
        const char* name;
        std::string url;
        std::string caFile;
        std::string passwordFile;
        std::string words;
    };
    const Case cases[] = {
        {"CA without --mqtt", "", ca, "", "--mqtt-ca needs --mqtt"},
        {"password file without --mqtt", "", "", File("p", "x\n"),
         "--mqtt-password-file needs --mqtt"},
        {"CA for plain MQTT", "mqtt://h", ca, "", "--mqtt-ca is for an mqtts:// broker"},
        {"password without user", "mqtt://h", "", File("p", "x\n"), "needs a user in the URL"},
        {"missing file", "mqtt://u@h", "", (folder_ / "none").string(),
         "cannot read " + (folder_ / "none").string() + ": No such file or directory"},
        {"folder", "mqtt://u@h", "", folder_.string(), "is not a regular file"},
        {"empty file", "mqtt://u@h", "", File("empty", ""), "is empty"},
        {"empty first line", "mqtt://u@h", "", File("blank", "\nsecond\n"), "is empty"},
        {"bad URL", "mqtt://u:pw@h", "", "", "--mqtt-password-file"},
        {"missing CA", "mqtts://h", (folder_ / "none.pem").string(), "",
         "--mqtt-ca: cannot read " + (folder_ / "none.pem").string()},
        {"CA folder", "mqtts://h", folder_.string(), "",
         "--mqtt-ca: " + folder_.string() + " is not a regular file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(MqttSettingsOf(c.url, c.caFile, c.passwordFile, "env", error)) << c.name;
        EXPECT_NE(error.find(c.words), std::string::npos) << c.name << ": " << error;
    }
    // Without any of the three options there is simply no MQTT, and nothing is wrong.
    std::string error;
    EXPECT_FALSE(MqttSettingsOf("", "", "", "env", error));
    EXPECT_EQ(error, "");
}

TEST_F(MqttPasswordTest, ACaFileForMqttsIsKept) {
    const std::string ca = File("ca.pem", "x");
    std::string error;
    const auto settings = MqttSettingsOf("mqtts://u@h", ca, "", nullptr, error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->CaFile, ca);
}

TEST(MqttSettings, TextForMessagesNeverShowsThePassword) {
    TMqttSettings settings;
    settings.Tls = true;
    settings.Host = "::1";
    settings.Port = 8884;
    settings.User = "roof";
    settings.Password = "s3cret";
    settings.Prefix = "home/modems";
    EXPECT_EQ(MqttSettingsText(settings), "mqtts://roof@[::1]:8884/home/modems");
    settings.Tls = false;
    settings.Host = "broker";
    settings.User.clear();
    EXPECT_EQ(MqttSettingsText(settings), "mqtt://broker:8884/home/modems");
}

} // namespace
} // namespace celdara
