// What the Connect page makes of a port text, the failure texts, and the port or
// address named on the command line.
#include "link/connect_target.h"

#include <gtest/gtest.h>

#include "core/language.h"
#include "link/start_port.h"

namespace {

struct PortCase {
    const char* text;
    int result;
    bool address;
    const char* openName;
};

TEST(ConnectTarget, PortTexts) {
    const PortCase cases[] = {
        {"COM3", 0, false, "COM3"},
        {"COM12", 0, false, "\\\\.\\COM12"},
        {"COM123", 0, false, "\\\\.\\COM123"},
        {"COM255", 0, false, "\\\\.\\COM255"},
        {"COM256", -4, false, ""},
        {"COM", -4, false, ""},
        {"COM0", -4, false, ""},
        {"COMx", -4, false, ""},
        {"com3", -3, false, ""},
        {"192.168.0.10", 0, true, "192.168.0.10"},
        {"1.2.3.4", 0, true, "1.2.3.4"},
        {"1.2.34", -3, false, ""},
        {"1234567", -3, false, ""},
        {"Com.1.2.3.4", -3, false, ""},
        {"1234567890.123456", -3, false, ""},
    };
    for (const PortCase& c : cases) {
        const ConnectTarget t = ParsePortText(c.text);
        EXPECT_EQ(t.result, c.result) << c.text;
        EXPECT_EQ(t.address, c.address) << c.text;
        EXPECT_EQ(t.openName, c.openName) << c.text;
    }
}

TEST(ConnectTarget, FailureTextsByResultAndKindOfPort) {
    g_Language = 0;
    EXPECT_EQ(FormatConnectError(4007, "COM5"),
              "COM5: no response (switched off, wrong baud rate, or no MORVA).");
    EXPECT_EQ(FormatConnectError(4002, "COM5"), "COM5 is invalid (port/address out of range).");
    EXPECT_EQ(FormatConnectError(4005, "10.1.1.1"),
              "10.1.1.1 is not reachable (switched off, not present, or network problem).");
    EXPECT_EQ(FormatConnectError(4005, "COM249"), "COM249 does not exist (port not present).");
    EXPECT_EQ(FormatConnectError(4001, "COM5").rfind("Connecting failed.\n\nPossible cause:", 0), 0u);
    g_Language = 1;
    EXPECT_EQ(FormatConnectError(4007, "COM5"),
              "COM5: keine Rückmeldung (ausgeschaltet, falsche Baudrate oder keine MORVA).");
    g_Language = 2;
    EXPECT_EQ(FormatConnectError(4002, "1.2.3.4"), "1.2.3.4 est invalide (port/adresse hors plage).");
    EXPECT_EQ(FormatConnectError(4001, "COM5").rfind("Erreur connexion contrôleur.", 0), 0u);
    g_Language = 0;
}

TEST(StartPort, AddressOrComNameWithoutBatchAction) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(StartPortFromArguments(Args{"127.0.0.1"}), "127.0.0.1");
    EXPECT_EQ(StartPortFromArguments(Args{"COM7"}), "COM7");
    EXPECT_EQ(StartPortFromArguments(Args{"COM3", "192.168.0.10"}), "192.168.0.10");
    EXPECT_EQ(StartPortFromArguments(Args{"COM300"}), "");
    EXPECT_EQ(StartPortFromArguments(Args{"256.1.1.1"}), "");
    EXPECT_EQ(StartPortFromArguments(Args{"1.2.3"}), "");
    EXPECT_EQ(StartPortFromArguments(Args{}), "");
    // A file or batch keyword makes it a batch run, which is not a plain start.
    EXPECT_EQ(StartPortFromArguments(Args{"COM3", "stage.ini"}), "");
    EXPECT_EQ(StartPortFromArguments(Args{"READ", "COM3", "out.ini"}), "");
}

}  // namespace
