// What the Connect page makes of a port text, the failure texts, and the port or
// address named on the command line.
#include "link/connect_target.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "core/language.h"
#include "link/start_port.h"
#include "platform/port_map.h"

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

// The port map (a file of this process's own: the tests of the suite run side by side), the trial open and the device's owner of a test's own: COM9 is
// /dev/ttyUSB8's stand-in, a serial port of Debian (root:dialout 0660) unless a test
// gives a device another owner.
class PortOpenFailure : public testing::Test {
  protected:
    void SetUp() override {
        mapFile_ = testing::TempDir() + "connect_target_ports_" + std::to_string(::getpid()) + ".map";
        setenv("KELVANE_PORT_MAP", mapFile_.c_str(), 1);
        ASSERT_TRUE(portmap::registerPort("COM9", "/dev/ttyUSB8"));
        portmap::setDeviceAccess([this](const std::string& device) {
            const auto it = owners_.find(device);
            return it != owners_.end() ? it->second
                                       : portmap::DeviceAccess{true, "root", "dialout", true, 0660};
        });
    }
    void TearDown() override {
        portmap::setTrialOpen({});
        portmap::setDeviceAccess({});
        std::remove(mapFile_.c_str());
        unsetenv("KELVANE_PORT_MAP");
        g_Language = 0;
    }
    std::string mapFile_;
    std::map<std::string, portmap::DeviceAccess> owners_;
};

TEST_F(PortOpenFailure, TheReasonTheSystemGaveIsSaid) {
    struct Case {
        int error;
        const char* text;
    };
    const Case cases[] = {
        {EACCES,
         "Permission denied on COM9 (/dev/ttyUSB8): this user account may not open serial ports.\n\n"
         "On Debian, join the group \"dialout\" (sudo adduser $USER dialout), then log out and log in "
         "again."},
        {EPERM,
         "Permission denied on COM9 (/dev/ttyUSB8): this user account may not open serial ports.\n\n"
         "On Debian, join the group \"dialout\" (sudo adduser $USER dialout), then log out and log in "
         "again."},
        {EBUSY, "COM9 is already in use (by another application)."},
        {ENOENT, "COM9 does not exist (port not present)."},
        {ENXIO, "COM9 does not exist (port not present)."},
        {EIO, "COM9 could not be opened (not present or in use)."},
        // It opens now: what failed before cannot be told.
        {0, "COM9 could not be opened (not present or in use)."},
    };
    for (const Case& c : cases) {
        portmap::setTrialOpen(
            [&c](const std::string& device) { return device == "/dev/ttyUSB8" ? c.error : ENOENT; });
        EXPECT_EQ(FormatConnectError(4005, "COM9"), c.text) << c.error;
        EXPECT_EQ(PortPermissionDenied("COM9"), c.error == EACCES || c.error == EPERM) << c.error;
    }
}

TEST_F(PortOpenFailure, PermissionTextsInEveryLanguage) {
    portmap::setTrialOpen([](const std::string&) { return EACCES; });
    g_Language = 1;
    EXPECT_EQ(FormatConnectError(4005, "COM9"),
              "Zugriff verweigert auf COM9 (/dev/ttyUSB8): dieses Benutzerkonto darf keine seriellen "
              "Schnittstellen öffnen.\n\nUnter Debian der Gruppe \"dialout\" beitreten (sudo adduser $USER "
              "dialout), dann ab- und wieder anmelden.");
    EXPECT_EQ(PermissionDeniedLine("COM9"), "COM9: Zugriff verweigert");
    EXPECT_EQ(LinkLostText("COM9"),
              "Die Verbindung zu COM9 ist verloren. Trennen und neu verbinden (oder Alt+R).");
    g_Language = 2;
    EXPECT_EQ(
        PermissionDeniedText({"COM1", "COM9"}),
        "Permission refusée sur COM1 (/dev/ttyS0), COM9 (/dev/ttyUSB8) : ce compte utilisateur n'a pas le "
        "droit d'ouvrir les ports série.\n\nSous Debian, rejoindre le groupe \"dialout\" (sudo adduser "
        "$USER dialout), puis fermer la session et se reconnecter.");
    EXPECT_EQ(PermissionDeniedLine("COM9"), "COM9 : permission refusée");
    EXPECT_EQ(LinkLostText("192.168.0.10"),
              "La liaison avec 192.168.0.10 est perdue. Déconnecter et reconnecter (ou Alt+R).");
    g_Language = 0;
    EXPECT_EQ(PermissionDeniedLine("COM9"), "COM9: permission denied");
    EXPECT_EQ(LinkLostText("COM9"), "The link to COM9 was lost. Disconnect and connect again (or Alt+R).");
    EXPECT_EQ(PortWithDevice("COM9"), "COM9 (/dev/ttyUSB8)");
}

// An address the driver refused because MORVA_TCP_PORT holds no port: the variable is the
// reason, in every language; a refused address that is none stays out of range.
TEST(ConnectErrorText, ATcpPortThatIsNoPortIsNamed) {
    setenv("MORVA_TCP_PORT", "70000", 1);
    EXPECT_EQ(FormatConnectError(4002, "10.1.1.1"),
              "10.1.1.1 cannot be reached: MORVA_TCP_PORT is \"70000\", which is no TCP port (1 to 65535).");
    EXPECT_EQ(FormatConnectError(4002, "10.1.1.300"), "10.1.1.300 is invalid (port/address out of range).");
    EXPECT_EQ(FormatConnectError(4002, "COM5"), "COM5 is invalid (port/address out of range).");
    g_Language = 1;
    EXPECT_EQ(FormatConnectError(4002, "10.1.1.1"),
              "10.1.1.1 ist nicht erreichbar: MORVA_TCP_PORT ist \"70000\", kein TCP-Port (1 bis 65535).");
    g_Language = 2;
    EXPECT_EQ(
        FormatConnectError(4002, "10.1.1.1"),
        "10.1.1.1 n'est pas accessible : MORVA_TCP_PORT vaut \"70000\", ce qui n'est pas un port TCP (1 à "
        "65535).");
    g_Language = 0;
    setenv("MORVA_TCP_PORT", "50100", 1);
    EXPECT_EQ(FormatConnectError(4002, "10.1.1.1"), "10.1.1.1 is invalid (port/address out of range).");
    unsetenv("MORVA_TCP_PORT");
}

// The way to the right to a port follows the device's own group: dialout only where the
// group is dialout, another group by its name, and none where no group may open it.
TEST_F(PortOpenFailure, ThePermissionTextNamesTheDevicesOwnGroup) {
    portmap::setTrialOpen([](const std::string&) { return EACCES; });
    ASSERT_TRUE(portmap::registerPort("COM8", "/dev/pts/3"));
    struct Case {
        portmap::DeviceAccess access;
        const char* text;
    };
    const Case cases[] = {
        {{true, "root", "uucp", true, 0660},
         "Permission denied on COM8 (/dev/pts/3): this user account may not open devices of the group "
         "\"uucp\".\n\nJoin the group \"uucp\" (sudo adduser $USER uucp), then log out and log in again."},
        // A pseudo-terminal of another account: only its owner may open it.
        {{true, "root", "root", true, 0600},
         "Permission denied on COM8 (/dev/pts/3): this user account may not open it (owner \"root\", group "
         "\"root\", mode 0600), and joining a group does not help."},
        // The group may write but not read, as the terminal group of a pseudo-terminal.
        {{true, "anna", "tty", true, 0620},
         "Permission denied on COM8 (/dev/pts/3): this user account may not open it (owner \"anna\", group "
         "\"tty\", mode 0620), and joining a group does not help."},
        // A group the system has no name for cannot be joined by name.
        {{true, "root", "4321", false, 0660},
         "Permission denied on COM8 (/dev/pts/3): this user account may not open it (owner \"root\", group "
         "\"4321\", mode 0660), and joining a group does not help."},
        {{}, "Permission denied on COM8 (/dev/pts/3): this user account may not open it."},
    };
    for (const Case& c : cases) {
        owners_["/dev/pts/3"] = c.access;
        EXPECT_EQ(FormatConnectError(4005, "COM8"), c.text) << c.access.group;
    }
    // Several ports: one paragraph per way to the right, dialout's ports together.
    ASSERT_TRUE(portmap::registerPort("COM1", "/dev/ttyS0"));
    owners_["/dev/pts/3"] = {true, "root", "root", true, 0600};
    EXPECT_EQ(
        PermissionDeniedText({"COM1", "COM8", "COM9"}),
        "Permission denied on COM1 (/dev/ttyS0), COM9 (/dev/ttyUSB8): this user account may not open "
        "serial ports.\n\nOn Debian, join the group \"dialout\" (sudo adduser $USER dialout), then log "
        "out and log in again.\n\nPermission denied on COM8 (/dev/pts/3): this user account may not open "
        "it (owner \"root\", group \"root\", mode 0600), and joining a group does not help.");

    owners_["/dev/pts/3"] = {true, "root", "uucp", true, 0660};
    g_Language = 1;
    EXPECT_EQ(FormatConnectError(4005, "COM8"),
              "Zugriff verweigert auf COM8 (/dev/pts/3): dieses Benutzerkonto darf keine Geräte der Gruppe "
              "\"uucp\" öffnen.\n\nDer Gruppe \"uucp\" beitreten (sudo adduser $USER uucp), dann ab- und "
              "wieder anmelden.");
    g_Language = 2;
    EXPECT_EQ(
        FormatConnectError(4005, "COM8"),
        "Permission refusée sur COM8 (/dev/pts/3) : ce compte utilisateur n'a pas le droit d'ouvrir les "
        "périphériques du groupe \"uucp\".\n\nRejoindre le groupe \"uucp\" (sudo adduser $USER uucp), "
        "puis fermer la session et se reconnecter.");
    owners_["/dev/pts/3"] = {true, "root", "root", true, 0600};
    EXPECT_EQ(FormatConnectError(4005, "COM8"),
              "Permission refusée sur COM8 (/dev/pts/3) : ce compte utilisateur n'a pas le droit de l'ouvrir "
              "(propriétaire \"root\", groupe \"root\", mode 0600), et rejoindre un groupe n'y change rien.");
    g_Language = 1;
    EXPECT_EQ(FormatConnectError(4005, "COM8"),
              "Zugriff verweigert auf COM8 (/dev/pts/3): dieses Benutzerkonto darf es nicht öffnen (Besitzer "
              "\"root\", Gruppe \"root\", Modus 0600), und ein Gruppenbeitritt hilft nicht.");
}

// The real look at a device: its owner, group and bits, through a link too.
TEST(DeviceAccess, TheSystemsOwnerGroupAndBits) {
    const std::string file = testing::TempDir() + "device_access_file_" + std::to_string(::getpid());
    const std::string link = testing::TempDir() + "device_access_link_" + std::to_string(::getpid());
    std::remove(file.c_str());
    std::remove(link.c_str());
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    const portmap::DeviceAccess access = portmap::deviceAccess(link);
    EXPECT_TRUE(access.found);
    EXPECT_EQ(access.mode, 0640u);
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(access.owner, user->pw_name);
    const group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(access.group, own->gr_name);
    EXPECT_TRUE(access.groupNamed);
    EXPECT_FALSE(portmap::deviceAccess(file + ".none").found);
    std::remove(link.c_str());
    std::remove(file.c_str());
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
