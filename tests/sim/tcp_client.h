#pragma once
// A bare TCP client of the simulator for its own tests: connect, send, and read
// with a time limit, never blocking past it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

namespace simtest {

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

// A socket connected to the port on the loopback address; -1 when refused. The
// receive buffer is set before connecting when `receiveBuffer` is given.
inline int connectTcp(int port, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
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

inline void send(int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Sends everything unless the peer takes nothing for the whole time.
inline bool sendAll(int fd, const std::string& text, std::chrono::milliseconds wait) {
    std::size_t done = 0;
    const auto until = Clock::now() + wait;
    while (done < text.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{fd, POLLOUT, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN) return false;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    return true;
}

struct ReadResult {
    std::string data;
    bool closed = false;
};

// Reads until `done(data)` holds, the peer closed or the time is up.
template <class Done>
ReadResult readUntil(int fd, Done done, std::chrono::milliseconds wait) {
    ReadResult r;
    const auto end = Clock::now() + wait;
    while (!done(r.data)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) {
            r.closed = true;
            break;
        }
        r.data.append(buf, static_cast<std::size_t>(n));
    }
    return r;
}

// Reads until `lines` CRs arrived, the peer closed or the time is up.
inline ReadResult readLines(int fd, std::size_t lines, std::chrono::milliseconds wait) {
    return readUntil(
        fd,
        [lines](const std::string& d) {
            return static_cast<std::size_t>(std::count(d.begin(), d.end(), '\r')) >= lines;
        },
        wait);
}

// Everything that arrives within the time, whatever its line ends.
inline std::string readFor(int fd, std::chrono::milliseconds wait) {
    return readUntil(
               fd, [](const std::string&) { return false; }, wait)
        .data;
}

}  // namespace simtest
