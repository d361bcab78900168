/*
 * Checks how COM names turn into device paths and back, first by built-in numbering and then
 * through a map file whose entries take precedence. The tests set KELVANE_PORT_MAP before calling
 * portmap, so lookups and changes go to a file in a temporary folder and not to the user's own
 * map. Names without an entry fall back to the numbering, which the tests use to tell whether the
 * map was read.
 */
#include "platform/port_map.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// SetUp names a map file but does not create it, so a test that writes none sees only the default
// numbering.
class PortMap : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test runs at the same time from sharing a folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("kelvane-portmap-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "ports.map").string();
        setenv("KELVANE_PORT_MAP", file_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KELVANE_PORT_MAP");
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    std::string file_;
};

TEST_F(PortMap, DefaultNumbering) {
    struct Case {
        const char* com;
        const char* device;
    };
    // The cases sit on the edges of the ranges: 1 to 32 give ttyS0 to ttyS31, 33 to 64 give
    // ttyUSB0 to ttyUSB31, and ttyACM0 starts at 65, so COM70 is ttyACM5.
    const Case cases[] = {
        {"COM1", "/dev/ttyS0"},     {"com4", "/dev/ttyS3"},     {"COM32", "/dev/ttyS31"},
        {"COM33", "/dev/ttyUSB0"},  {"COM64", "/dev/ttyUSB31"}, {"COM65", "/dev/ttyACM0"},
        {"COM70", "/dev/ttyACM5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(portmap::resolve(c.com), c.device) << c.com;
        // The way back gives the upper-case name: "com4" resolves to /dev/ttyS3, which must give
        // "COM4".
        EXPECT_EQ(portmap::defaultComName(c.device), "COM" + std::to_string(portmap::comNumber(c.com)));
    }
}

TEST_F(PortMap, NotAComName) {
    for (const char* name : {"", "COM", "COM0", "192.168.1.2", "COMX", "LPT1", "COM1x"}) {
        EXPECT_EQ(portmap::resolve(name), "") << name;
    }
    EXPECT_EQ(portmap::defaultComName("/dev/pts/3"), "");
    EXPECT_EQ(portmap::defaultComName("/dev/ttyS"), "");
}

TEST_F(PortMap, MapFileWinsAndRegistersAtomically) {
    {
        std::ofstream out(file_);
        // CR LF ends, blanks around '=' and a line without '=' must neither hide COM7 nor end up
        // in its path.
        out << "# comment\r\nCOM7 = /dev/pts/5\r\nbroken line\r\n";
    }
    EXPECT_EQ(portmap::resolve("COM7"), "/dev/pts/5");
    ASSERT_TRUE(portmap::registerPort("com3", "/dev/pts/9"));
    EXPECT_EQ(portmap::resolve("COM3"), "/dev/pts/9");
    EXPECT_EQ(portmap::resolve("COM7"), "/dev/pts/5");
    // Written as it stands, the line break would add a second entry, for COM1, to the map.
    EXPECT_FALSE(portmap::registerPort("COM3", "/dev/pts/1\nCOM1=/x"));
    ASSERT_TRUE(portmap::unregisterPort("COM3"));
    // With its entry gone COM3 is numbered again: 3 - 1 gives ttyS2.
    EXPECT_EQ(portmap::resolve("COM3"), "/dev/ttyS2");
    bool listed = false;
    for (const auto& [com, dev] : portmap::list()) listed |= (com == "COM7" && dev == "/dev/pts/5");
    EXPECT_TRUE(listed);
}

// A map that is no regular file is read as none, at once (a pipe would have every resolve wait
// for a writer for ever, /dev/zero be read until memory runs out), and never replaced; nor is a
// map that cannot be read whole, whose entries a change would lose. A good map beside them
// resolves and changes as ever.
TEST(PortMapFile, AMapThatIsNoFileOrCannotBeReadIsNoneAndStaysAsItIs) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kelvane-portmap-kinds-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string good = "COM7=/dev/pts/5\r\n";
    const auto write = [](const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        bool readable;
    } cases[] = {
        {"pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        {"zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         false},
        {"large",
         [&](const std::filesystem::path& p) {
             // A comment line of 2 << 20 (2097152) characters stands between two valid entries.
             // Neither may be used, not even COM7, which comes before it.
             write(p, good + std::string(2 << 20, '#') + "\nCOM9=/dev/pts/7\n");
         },
         false},
        {"good", [&](const std::filesystem::path& p) { write(p, good); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path map = dir / (std::string(c.name) + ".map");
        c.make(map);
        setenv("KELVANE_PORT_MAP", map.c_str(), 1);
        // symlink_status does not follow links, so "zero" counts as a link here and the check
        // after the changes notices if the link itself was replaced.
        const auto before = std::filesystem::symlink_status(map).type();
        const auto size = before == std::filesystem::file_type::regular ? std::filesystem::file_size(map) : 0;
        EXPECT_EQ(portmap::resolve("COM7"), c.readable ? "/dev/pts/5" : "/dev/ttyS6");
        EXPECT_EQ(portmap::resolve("COM9"), "/dev/ttyS8");
        bool listed = false;
        for (const auto& [com, dev] : portmap::list()) listed |= (com == "COM7" && dev == "/dev/pts/5");
        EXPECT_EQ(listed, c.readable);
        EXPECT_EQ(portmap::registerPort("COM8", "/dev/pts/6"), c.readable);
        EXPECT_EQ(portmap::resolve("COM8"), c.readable ? "/dev/pts/6" : "/dev/ttyS7");
        EXPECT_EQ(portmap::unregisterPort("COM7"), c.readable);
        EXPECT_EQ(std::filesystem::symlink_status(map).type(), before);
        // The good map is left out, since its entries do change.
        if (!c.readable && before == std::filesystem::file_type::regular) {
            EXPECT_EQ(std::filesystem::file_size(map), size);
        }
    }
    unsetenv("KELVANE_PORT_MAP");
    std::filesystem::remove_all(dir);
}

}  // namespace
