#include "link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <asio.hpp>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "morva_exports.h"
#include "platform/port_map.h"
#include "platform/tcp_port.h"

namespace morva {
namespace {

constexpr int kConnectTimeoutMs = 3000;
constexpr int kMaxComNumber = 255;

// Reads and writes through one Asio stream; the io_context only has to outlive it.
template <class Stream>
class AsioLink : public Link {
  public:
    AsioLink() : stream_(io_) {}
    bool write(std::string_view bytes) override {
        asio::error_code ec;
        asio::write(stream_, asio::buffer(bytes.data(), bytes.size()), ec);
        return !ec;
    }
    int handle() override { return stream_.native_handle(); }

    asio::io_context io_;
    Stream stream_;
};

// A port that is never read blocking: another program may have it open as well (one that
// takes no lock, such as a terminal program), and bytes a wait saw arrive may be gone by
// the time they are read.
class SerialLink : public AsioLink<asio::serial_port> {
  public:
    ~SerialLink() override { letGo(); }
    // One call, also when nothing has arrived: the descriptor does not block.
    long readArrived(char* buffer, std::size_t size) override {
        const ssize_t n = ::read(handle(), buffer, size);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kNothingArrived : 0;
        return static_cast<long>(n);
    }
    // The exclusive mark stays on a terminal that another process still holds open; once
    // let go, the mark may be the next holder's.
    void letGo() override {
        if (!claimed_ || !stream_.is_open()) return;
        claimed_ = false;
        ::ioctl(handle(), TIOCNXCL);
        ::flock(handle(), LOCK_UN);
    }

  private:
    bool claimed_ = true;
};
// A connection whose every wait for a reply is a single call: a read that blocks for a
// slice of the wait at most, after which the caller looks at its abort flag and waits on.
class TcpLink : public AsioLink<asio::ip::tcp::socket> {
  public:
    // How long a call waits at most before the caller looks again (a STOP ends a waiting
    // call within this time).
    static constexpr long long kSliceMs = 10;

    // One call, also when nothing has arrived: the question of every exchange asks it.
    long readArrived(char* buffer, std::size_t size) override {
        const ssize_t n = ::recv(handle(), buffer, size, MSG_DONTWAIT);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kNothingArrived : 0;
        return static_cast<long>(n);
    }

    Arrival receive(char* buffer, std::size_t size, int, long long timeoutMs) override {
        const long long slice = std::min(std::max(timeoutMs, 0LL), kSliceMs);
        if (slice == 0) {
            const long n = readArrived(buffer, size);
            if (n == kNothingArrived) return {Arrival::TimedOut};
            return n == 0 ? Arrival{Arrival::Closed} : Arrival{Arrival::Bytes, static_cast<std::size_t>(n)};
        }
        if (!waitAtMost(slice)) return {Arrival::Closed};
        const ssize_t n = ::recv(handle(), buffer, size, 0);
        if (n > 0) return {Arrival::Bytes, static_cast<std::size_t>(n)};
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return {Arrival::Closed};
        return {slice < timeoutMs || errno == EINTR ? Arrival::LookAgain : Arrival::TimedOut};
    }

  private:
    // A blocking read gives up after ms: set only when it changes.
    bool waitAtMost(long long ms) {
        if (ms == readTimeoutMs_) return true;
        const timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
        if (::setsockopt(handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return false;
        readTimeoutMs_ = ms;
        return true;
    }

    long long readTimeoutMs_ = 0;
};

// The line as a serial port is used: raw bytes, receiver on, modem lines ignored.
bool makeRaw(int fd) {
    termios mode{};
    if (::tcgetattr(fd, &mode) != 0) return false;
    ::cfmakeraw(&mode);
    mode.c_iflag |= IGNPAR;
    mode.c_cflag |= CREAD | CLOCAL;
    return ::tcsetattr(fd, TCSANOW, &mode) == 0;
}

std::string withoutDevicePrefix(const std::string& name) {
    const std::string prefix = "\\\\.\\";
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

bool looksLikeComName(const std::string& name) {
    return name.size() >= 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'C' &&
           std::toupper(static_cast<unsigned char>(name[1])) == 'O' &&
           std::toupper(static_cast<unsigned char>(name[2])) == 'M';
}

int openSerial(const std::string& comName, int baud, std::unique_ptr<Link>& link) {
    const int number = portmap::comNumber(comName);
    if (number < 1 || number > kMaxComNumber || baud <= 0) return MORVA_ERR_RANGE;
    // A serial port belongs to one program at a time, as on the controller's home platform:
    // the lock comes first, so that a port another program holds keeps its rate and mode.
    const int fd = portmap::openLocked(portmap::resolve(comName));
    if (fd < 0) return MORVA_ERR_OPEN;
    auto serial = std::make_unique<SerialLink>();
    asio::error_code ec;
    serial->stream_.assign(fd, ec);
    if (ec) {
        ::close(fd);
        return MORVA_ERR_OPEN;
    }
    // The terminal's exclusive mode besides keeps out the programs of other users that
    // take no lock. Its reads never block (see SerialLink).
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return MORVA_ERR_OPEN;
    if (::ioctl(fd, TIOCEXCL) != 0 || !makeRaw(fd)) return MORVA_ERR_OPEN;
    using base = asio::serial_port_base;
    serial->stream_.set_option(base::baud_rate(static_cast<unsigned>(baud)), ec);
    if (ec) return MORVA_ERR_RANGE;
    serial->stream_.set_option(base::character_size(8), ec);
    serial->stream_.set_option(base::parity(base::parity::none), ec);
    serial->stream_.set_option(base::stop_bits(base::stop_bits::one), ec);
    serial->stream_.set_option(base::flow_control(base::flow_control::none), ec);
    if (ec) return MORVA_ERR_OPEN;
    // Bytes the port holds from before it was opened (a pseudo-terminal keeps what came
    // while nobody listened) belong to nobody's question.
    ::tcflush(serial->handle(), TCIOFLUSH);
    link = std::move(serial);
    return MORVA_OK;
}

int openTcp(const std::string& address, std::unique_ptr<Link>& link) {
    asio::error_code ec;
    const auto ip = asio::ip::make_address_v4(address, ec);
    if (ec) return MORVA_ERR_RANGE;
    const int port = tcpPort();
    if (port == 0) return MORVA_ERR_RANGE;
    auto tcp = std::make_unique<TcpLink>();
    asio::error_code connectError = asio::error::timed_out;
    tcp->stream_.async_connect({ip, static_cast<unsigned short>(port)},
                               [&](const asio::error_code& e) { connectError = e; });
    tcp->io_.run_for(std::chrono::milliseconds(kConnectTimeoutMs));
    if (connectError) return MORVA_ERR_OPEN;
    tcp->stream_.set_option(asio::ip::tcp::no_delay(true), ec);
    // Its reads block (for a slice of a wait at most).
    tcp->stream_.native_non_blocking(false, ec);
    if (ec) return MORVA_ERR_OPEN;
    link = std::move(tcp);
    return MORVA_OK;
}

}  // namespace

int tcpPort() {
    return tcpport::fromEnvironment();
}

int openLink(const std::string& name, int baud, std::unique_ptr<Link>& link) {
    const std::string plain = withoutDevicePrefix(name);
    if (looksLikeComName(plain)) return openSerial(plain, baud, link);
    return openTcp(plain, link);
}

Link::~Link() {
    if (waitSet_ >= 0) ::close(waitSet_);
}

Arrival Link::receive(char* buffer, std::size_t size, int wakeFd, long long timeoutMs) {
    switch (waitReadable(wakeFd, timeoutMs)) {
        case Wait::Readable: {
            const long n = readArrived(buffer, size);
            // Taken by another reader of the port meanwhile: the wait goes on while it has time.
            if (n == kNothingArrived) return {timeoutMs > 0 ? Arrival::LookAgain : Arrival::TimedOut};
            return n == 0 ? Arrival{Arrival::Closed} : Arrival{Arrival::Bytes, static_cast<std::size_t>(n)};
        }
        case Wait::Woken:
            return {Arrival::LookAgain};
        case Wait::TimedOut:
            break;
    }
    return {Arrival::TimedOut};
}

Wait Link::waitReadable(int wakeFd, long long timeoutMs) {
    if (waitSet_ < 0 || waitSetWake_ != wakeFd) {
        if (waitSet_ >= 0) ::close(waitSet_);
        waitSet_ = ::epoll_create1(EPOLL_CLOEXEC);
        waitSetWake_ = wakeFd;
        epoll_event link{EPOLLIN, {}};
        link.data.u32 = 0;
        epoll_event wake{EPOLLIN, {}};
        wake.data.u32 = 1;
        if (waitSet_ >= 0 && (::epoll_ctl(waitSet_, EPOLL_CTL_ADD, handle(), &link) != 0 ||
                              (wakeFd >= 0 && ::epoll_ctl(waitSet_, EPOLL_CTL_ADD, wakeFd, &wake) != 0))) {
            ::close(waitSet_);
            waitSet_ = -1;
        }
    }
    if (waitSet_ < 0) return morva::waitReadable(handle(), wakeFd, timeoutMs);
    epoll_event events[2];
    const int n = ::epoll_wait(waitSet_, events, 2, static_cast<int>(timeoutMs));
    if (n < 0) return Wait::Woken;  // interrupted: the caller looks again
    if (n == 0) return Wait::TimedOut;
    for (int i = 0; i < n; ++i) {
        if (events[i].data.u32 == 0) return Wait::Readable;
    }
    return Wait::Woken;
}

Wait waitReadable(int fd, int wakeFd, long long timeoutMs) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int n = ::poll(fds, 2, static_cast<int>(timeoutMs));
    if (n < 0) return Wait::Woken;  // interrupted: the caller looks again
    if (n == 0) return Wait::TimedOut;
    if (fds[0].revents != 0) return Wait::Readable;
    return Wait::Woken;
}

}  // namespace morva
