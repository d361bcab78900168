#pragma once
// A stand-in controller for driver tests: answers command lines over a TCP socket on
// loopback or over a pseudo-terminal, with knobs for silence, delays, replies that come
// late while the next lines are read, a restart that loses them, and a dropped line.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fake {

// Replies of a small native controller: "?err" -> "0", "version" -> a version line,
// "?det" -> 2 axes, "?statusaxis" -> both axes at rest, other queries -> "1"; settings
// stay silent.
inline std::string nativeReply(const std::string& line) {
    if (line == "version" || line == "?version") return "MORVA-TEST, Version 1.850, Oct 12 2023,\r";
    if (line == "?err") return "0\r";
    if (line == "?det") return "32\r";
    if (line == "?statusaxis") return "@@--.-\r";
    if (!line.empty() && line[0] == '?') return "1\r";
    return {};
}

class Controller {
  public:
    using Handler = std::function<std::string(const std::string&)>;

    enum class Transport { Tcp, Pty };

    // expectedBaud: over a pty the controller answers only while the port is set to it.
    explicit Controller(Transport transport = Transport::Tcp, int expectedBaud = 57600)
        : expectedBaud_(expectedBaud) {
        if (transport == Transport::Tcp) {
            listen();
        } else {
            openPty();
        }
        thread_ = std::thread([this] { run(); });
    }

    ~Controller() {
        stop_ = true;
        thread_.join();
        if (conn_ >= 0 && conn_ != master_) ::close(conn_);
        if (listener_ >= 0) ::close(listener_);
        if (master_ >= 0) ::close(master_);
    }

    int port() const { return port_; }
    const std::string& ptyPath() const { return ptyPath_; }

    void setHandler(Handler h) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(h);
    }
    void setSilent(bool silent) { silent_ = silent; }
    // Each reply waits this long before it goes out, the controller reading on meanwhile.
    void setDelayMs(int ms) { delayMs_ = ms; }
    // How late the reply of each line goes out (ms, by the line), the lines after it read
    // meanwhile; replies keep their order. Empty: at once, or as setDelayMs says.
    using Lateness = std::function<int(const std::string&)>;
    void setLateness(Lateness lateness) {
        std::lock_guard lock(mutex_);
        lateness_ = std::move(lateness);
    }
    // The controller restarts: the replies still on their way are lost.
    void loseRepliesOnTheirWay() {
        std::lock_guard lock(mutex_);
        late_.clear();
    }
    // Closes the connection when the next line arrives.
    void dropOnNextLine() { dropNext_ = true; }
    // Sends bytes unasked.
    void push(const std::string& bytes) {
        std::lock_guard lock(mutex_);
        pending_ += bytes;
    }

    std::vector<std::string> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    void clearReceived() {
        std::lock_guard lock(mutex_);
        received_.clear();
    }

  private:
    void listen() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }

    void openPty() {
        int slave = -1;
        char name[128] = {};
        ::openpty(&master_, &slave, name, nullptr, nullptr);
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        ::close(slave);
        // The driver empties the line when it opens the port: what poll() saw may be gone
        // by the time it is read, and a blocking read would then wait for ever.
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        ptyPath_ = name;
        conn_ = master_;
    }

    bool baudMatches() const {
        if (master_ < 0) return true;
        termios t{};
        // The master reports the settings the driver made on the terminal side.
        if (::tcgetattr(master_, &t) != 0) return false;
        return ::cfgetospeed(&t) == baudConstant(expectedBaud_);
    }

    static speed_t baudConstant(int baud) {
        switch (baud) {
            case 9600:
                return B9600;
            case 19200:
                return B19200;
            case 38400:
                return B38400;
            case 57600:
                return B57600;
            case 115200:
                return B115200;
            default:
                return B0;
        }
    }

    void run() {
        std::string partial;
        while (!stop_) {
            if (conn_ < 0) {
                accept();
                continue;
            }
            flushPending();
            pollfd p{conn_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(conn_, buf, sizeof buf);
            if (n < 0 && errno == EAGAIN) continue;
            if (n <= 0) {
                closeConnection();
                partial.clear();
                continue;
            }
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == '\n') continue;
                if (buf[i] != '\r') {
                    partial += buf[i];
                    continue;
                }
                handleLine(partial);
                partial.clear();
                if (conn_ < 0) break;
            }
        }
    }

    void accept() {
        if (listener_ < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        }
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) return;
        conn_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        int one = 1;
        if (conn_ >= 0) ::setsockopt(conn_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }

    void closeConnection() {
        if (conn_ == master_) {
            // A pty master that loses its terminal side keeps polling readable; wait a little.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        }
        ::close(conn_);
        conn_ = -1;
    }

    void handleLine(const std::string& line) {
        Handler h;
        Lateness lateness;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(line);
            h = handler_;
            lateness = lateness_;
        }
        if (dropNext_.exchange(false)) {
            ::close(conn_ == master_ ? master_ : conn_);
            if (conn_ == master_) master_ = -1;
            conn_ = -1;
            return;
        }
        if (silent_ || line.empty() || !baudMatches()) return;
        const std::string reply = h ? h(line) : nativeReply(line);
        if (reply.empty()) return;
        {
            // A reply never overtakes one still on its way.
            std::lock_guard lock(mutex_);
            if (lateness || !late_.empty()) {
                auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(lateness ? lateness(line) : 0);
                if (!late_.empty() && late_.back().first > due) due = late_.back().first;
                late_.emplace_back(due, reply);
                return;
            }
        }
        if (delayMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_.load()));
        writeAll(reply);
    }

    void flushPending() {
        std::string bytes;
        {
            std::lock_guard lock(mutex_);
            bytes.swap(pending_);
            const auto now = std::chrono::steady_clock::now();
            while (!late_.empty() && late_.front().first <= now) {
                bytes += late_.front().second;
                late_.erase(late_.begin());
            }
        }
        if (!bytes.empty()) writeAll(bytes);
    }

    void writeAll(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const char* data = bytes.data() + done;
            const std::size_t size = bytes.size() - done;
            const ssize_t n =
                conn_ == master_ ? ::write(conn_, data, size) : ::send(conn_, data, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EAGAIN && !stop_) {
                pollfd p{conn_, POLLOUT, 0};
                ::poll(&p, 1, 10);
                continue;
            }
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    const int expectedBaud_;
    int listener_ = -1;
    int master_ = -1;
    int conn_ = -1;
    int port_ = 0;
    std::string ptyPath_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> silent_{false};
    std::atomic<bool> dropNext_{false};
    std::atomic<int> delayMs_{0};
    std::mutex mutex_;
    Handler handler_;
    Lateness lateness_;
    // Replies on their way, each with the moment it goes out.
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> late_;
    std::string pending_;
    std::vector<std::string> received_;
    std::thread thread_;
};

}  // namespace fake
