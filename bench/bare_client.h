#pragma once
// A bare client: it replays the exact writes the program made to the controller, on
// the same link, and waits only for as many reply lines as the program had read by its
// next write: none of the program's own work, no time-outs, no pauses. Its time is what
// the same exchanges cost on that link and that machine, so a benchmark that alternates
// it with the program in one run compares the two as the machine is at that moment.
//
// The writes and line counts come from the driver's protocol of a program run, taken
// through the driver's protocol sink (level 3: the texts without times).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "../driver/morva_exports.h"

namespace bench {

// One write of the program, byte for byte, and the reply lines the program had read in
// all (counted from the first write of the recording) when it made its next write.
struct ReplayStep {
    std::string bytes;
    long long linesRead = 0;
};

// The protocol's visible form back to bytes: \r, \n and \xNN.
inline std::string FromVisible(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            bytes += text[i];
        } else if (text[i + 1] == 'r') {
            bytes += '\r';
            ++i;
        } else if (text[i + 1] == 'n') {
            bytes += '\n';
            ++i;
        } else if (text[i + 1] == 'x' && i + 3 < text.size()) {
            bytes += static_cast<char>(std::strtol(std::string(text.substr(i + 2, 2)).c_str(), nullptr, 16));
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// Collects the program's writes and the lines it read from the driver's protocol sink
// while recording is on; the sink may be called from any thread.
class ProtocolRecorder {
  public:
    static void Sink(void* context, int kind, int, const char* text) {
        if (kind == MORVA_PROTOCOL_LINE && text != nullptr)
            static_cast<ProtocolRecorder*>(context)->Take(text);
    }

    // Switched on, a new recording begins.
    void Record(bool on) {
        std::lock_guard lock(mutex_);
        if (on) {
            steps_.clear();
            lines_ = 0;
        }
        on_ = on;
    }

    std::vector<ReplayStep> Steps() const {
        std::lock_guard lock(mutex_);
        return steps_;
    }

  private:
    void Take(std::string_view line) {
        std::lock_guard lock(mutex_);
        if (!on_) return;
        if (line.rfind("> ", 0) == 0) {
            steps_.push_back({FromVisible(line.substr(2)), lines_});
        } else if (line.rfind("< ", 0) == 0 && !steps_.empty()) {
            // Lines read before the first write answered writes before the recording.
            steps_.back().linesRead = ++lines_;
        }
    }

    mutable std::mutex mutex_;
    bool on_ = false;
    std::vector<ReplayStep> steps_;
    long long lines_ = 0;
};

inline long long BytesWritten(const std::vector<ReplayStep>& steps) {
    long long n = 0;
    for (const ReplayStep& s : steps) n += static_cast<long long>(s.bytes.size());
    return n;
}

// The pseudo-terminal (or serial device) raw at the rate; -1 when it cannot be opened.
inline int OpenSerial(const std::string& device, int baud) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    const speed_t speed = baud == 115200 ? B115200 : (baud == 57600 ? B57600 : B9600);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    ::tcsetattr(fd, TCSANOW, &t);
    ::tcflush(fd, TCIOFLUSH);
    return fd;
}

// A TCP connection to the loopback address without Nagle's delay; -1 when refused.
inline int ConnectTcp(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Replays the steps on the open link: each write, then reads until as many lines (CR)
// have come as the program had read by then. Seconds; negative when a write failed or
// an awaited line did not come within lineWaitMs.
inline double Replay(int fd, const std::vector<ReplayStep>& steps, int lineWaitMs = 2000) {
    const auto start = std::chrono::steady_clock::now();
    long long lines = 0;
    char buffer[4096];
    for (const ReplayStep& step : steps) {
        for (std::size_t at = 0; at < step.bytes.size();) {
            const ssize_t n = ::write(fd, step.bytes.data() + at, step.bytes.size() - at);
            if (n <= 0) return -1.0;
            at += static_cast<std::size_t>(n);
        }
        while (lines < step.linesRead) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, lineWaitMs) <= 0) return -1.0;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) return -1.0;
            for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\r' ? 1 : 0;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
