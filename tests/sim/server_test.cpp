#include "sim/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/port_map.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

int connectTcp(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void send(int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), (ssize_t)text.size());
}

struct ReadResult {
    std::string data;
    bool closed = false;
};

// Reads until `lines` CRs arrived, the peer closed or the time is up.
ReadResult readLines(int fd, std::size_t lines, std::chrono::milliseconds wait) {
    ReadResult r;
    const auto end = Clock::now() + wait;
    while (static_cast<std::size_t>(std::count(r.data.begin(), r.data.end(), '\r')) < lines) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) {
            r.closed = true;
            break;
        }
        r.data.append(buf, static_cast<std::size_t>(n));
    }
    return r;
}

std::unique_ptr<sim::Server> startTcp(sim::ServerOptions o = {}) {
    o.port = 0;
    auto server = std::make_unique<sim::Server>(o);
    std::string error;
    EXPECT_TRUE(server->start(&error)) << error;
    EXPECT_GT(server->port(), 0);
    return server;
}

TEST(SimServer, TcpRoundTrip) {
    const auto server = startTcp();
    const Fd c(connectTcp(server->port()));
    ASSERT_GE(c.get(), 0);
    send(c.get(), "?err\r");
    EXPECT_EQ(readLines(c.get(), 1, 2000ms).data, "0\r");
    send(c.get(), "nn\r?readsn\r");
    EXPECT_EQ(readLines(c.get(), 1, 2000ms).data.size(), 10u);
}

TEST(SimServer, NewClientReplacesTheOldOne) {
    const auto server = startTcp();
    const Fd first(connectTcp(server->port()));
    send(first.get(), "?err\r");
    EXPECT_EQ(readLines(first.get(), 1, 2000ms).data, "0\r");
    const Fd second(connectTcp(server->port()));
    send(second.get(), "?err\r");
    EXPECT_EQ(readLines(second.get(), 1, 2000ms).data, "0\r");
    EXPECT_TRUE(readLines(first.get(), 1, 2000ms).closed);
}

TEST(SimServer, MotionStatusLineArrivesUnasked) {
    const auto server = startTcp();
    const Fd c(connectTcp(server->port()));
    send(c.get(), "mor x1.5\r");
    EXPECT_EQ(readLines(c.get(), 1, 3000ms).data, "@@@@.\r");
}

TEST(SimServer, SilentNeverAnswers) {
    sim::ServerOptions o;
    o.silent = true;
    const auto server = startTcp(o);
    const Fd c(connectTcp(server->port()));
    send(c.get(), "?err\r?version\r");
    EXPECT_EQ(readLines(c.get(), 1, 300ms).data, "");
}

TEST(SimServer, DelayHoldsEveryReply) {
    sim::ServerOptions o;
    o.delayMs = 300;
    const auto server = startTcp(o);
    const Fd c(connectTcp(server->port()));
    const auto start = Clock::now();
    send(c.get(), "?err\r");
    EXPECT_EQ(readLines(c.get(), 1, 150ms).data, "");
    EXPECT_EQ(readLines(c.get(), 1, 2000ms).data, "0\r");
    EXPECT_GE(Clock::now() - start, 300ms);
}

TEST(SimServer, GarbageLineComesBeforeTheFirstReply) {
    sim::ServerOptions o;
    o.garbage = true;
    const auto server = startTcp(o);
    const Fd c(connectTcp(server->port()));
    send(c.get(), "?err\r");
    const std::string out = readLines(c.get(), 2, 2000ms).data;
    const auto cr = out.find('\r');
    ASSERT_NE(cr, std::string::npos);
    EXPECT_NE(out.substr(0, cr), "0");
    EXPECT_EQ(out.substr(cr + 1), "0\r");
    send(c.get(), "?err\r");
    EXPECT_EQ(readLines(c.get(), 1, 2000ms).data, "0\r");
}

TEST(SimServer, DropAfterClosesTheConnection) {
    sim::ServerOptions o;
    o.dropAfter = 2;
    const auto server = startTcp(o);
    const Fd c(connectTcp(server->port()));
    send(c.get(), "?err\r");
    EXPECT_EQ(readLines(c.get(), 1, 2000ms).data, "0\r");
    send(c.get(), "?err\r?err\r");
    const ReadResult r = readLines(c.get(), 2, 2000ms);
    EXPECT_EQ(r.data, "0\r");
    EXPECT_TRUE(r.closed || readLines(c.get(), 1, 2000ms).closed);
}

TEST(SimServer, RefusedKeywordsSetTheirError) {
    sim::ServerOptions o;
    o.refuse = {{"vel", 4}, {"save", 72}};
    const auto server = startTcp(o);
    const Fd c(connectTcp(server->port()));
    send(c.get(), "?vel x\r?err\r!save\r?err\r?accel x\r");
    const std::string out = readLines(c.get(), 3, 2000ms).data;
    EXPECT_EQ(out.substr(0, 6), "4\r72\r0");
}

class SimPty : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("sim-pty-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        ::setenv("KELVANE_PORT_MAP", (dir_ / "ports.map").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KELVANE_PORT_MAP");
        std::filesystem::remove_all(dir_);
    }

    // Opens the device the port map gives for the name, at that baud rate.
    static int openPort(const std::string& com, speed_t speed) {
        const std::string dev = portmap::resolve(com);
        const int fd = ::open(dev.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) return -1;
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        ::tcsetattr(fd, TCSANOW, &t);
        return fd;
    }

    std::filesystem::path dir_;
};

TEST_F(SimPty, RoundTripThroughThePortMap) {
    sim::ServerOptions o;
    o.pty = "COM47";
    std::string device;
    {
        sim::Server server(o);
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        device = server.ptyDevice();
        EXPECT_EQ(portmap::resolve("COM47"), device);
        const Fd port(openPort("COM47", B57600));
        ASSERT_GE(port.get(), 0);
        send(port.get(), "?err\r");
        EXPECT_EQ(readLines(port.get(), 1, 2000ms).data, "0\r");
    }
    EXPECT_NE(portmap::resolve("COM47"), device);
}

TEST_F(SimPty, ClientAtAnotherBaudRateGetsNoAnswer) {
    sim::ServerOptions o;
    o.pty = "COM48";
    o.baud = 57600;
    sim::Server server(o);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    {
        const Fd slow(openPort("COM48", B9600));
        send(slow.get(), "?err\r");
        EXPECT_EQ(readLines(slow.get(), 1, 300ms).data, "");
    }
    const Fd right(openPort("COM48", B57600));
    send(right.get(), "?err\r");
    EXPECT_EQ(readLines(right.get(), 1, 2000ms).data, "0\r");
}

TEST(SimServerStart, UnknownProfileIsReported) {
    sim::ServerOptions o;
    o.port = 0;
    o.profile = "no-such-controller";
    sim::Server server(o);
    std::string error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_NE(error.find("no-such-controller"), std::string::npos);
}

}  // namespace
