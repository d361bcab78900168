#include "platform/port_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class PortMap : public testing::Test {
protected:
    void SetUp() override {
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
    const Case cases[] = {
        {"COM1", "/dev/ttyS0"},     {"com4", "/dev/ttyS3"},     {"COM32", "/dev/ttyS31"},
        {"COM33", "/dev/ttyUSB0"},  {"COM64", "/dev/ttyUSB31"}, {"COM65", "/dev/ttyACM0"},
        {"COM70", "/dev/ttyACM5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(portmap::resolve(c.com), c.device) << c.com;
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
        out << "# comment\r\nCOM7 = /dev/pts/5\r\nbroken line\r\n";
    }
    EXPECT_EQ(portmap::resolve("COM7"), "/dev/pts/5");
    ASSERT_TRUE(portmap::registerPort("com3", "/dev/pts/9"));
    EXPECT_EQ(portmap::resolve("COM3"), "/dev/pts/9");
    EXPECT_EQ(portmap::resolve("COM7"), "/dev/pts/5");
    EXPECT_FALSE(portmap::registerPort("COM3", "/dev/pts/1\nCOM1=/x"));
    ASSERT_TRUE(portmap::unregisterPort("COM3"));
    EXPECT_EQ(portmap::resolve("COM3"), "/dev/ttyS2");
    bool listed = false;
    for (const auto& [com, dev] : portmap::list()) listed |= (com == "COM7" && dev == "/dev/pts/5");
    EXPECT_TRUE(listed);
}

}  // namespace
