#include "sim/server.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <asio.hpp>
#include <deque>
#include <future>
#include <optional>
#include <thread>

#include "platform/port_map.h"
#include "sim/controller.h"

namespace sim {
namespace {

using asio::ip::tcp;

// A line a caller would not mistake for a reply of any command.
constexpr const char* kGarbageLine = "#%&~garbage~&%#\r";
constexpr auto kTickPeriod = std::chrono::milliseconds(2);

std::optional<speed_t> speedOf(int baud) {
    static const std::pair<int, speed_t> table[] = {
        {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
        {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
    };
    for (const auto& [n, s] : table) {
        if (n == baud) return s;
    }
    return std::nullopt;
}

struct TcpClient {
    explicit TcpClient(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    std::array<char, 1024> buffer{};
};

enum class Link { None, Tcp, Pty };

}  // namespace

struct Server::Impl {
    Impl(ServerOptions o, NowFn n) : options(std::move(o)), now(std::move(n)) {}

    ServerOptions options;
    NowFn now;
    asio::io_context io;
    asio::steady_timer timer{io};
    tcp::acceptor acceptor{io};
    std::shared_ptr<TcpClient> client;
    asio::posix::stream_descriptor ptyMaster{io};
    std::array<char, 1024> ptyBuffer{};
    int ptySlave = -1;
    std::string ptyPath;
    std::unique_ptr<Controller> controller;
    std::thread thread;
    int boundPort = -1;
    bool stopping = false;

    // State of the current connection.
    Link active = Link::None;
    int commands = 0;
    bool lineHasText = false;
    bool garbageSent = false;
    bool dropPending = false;
    bool ptyDropped = false;
    std::deque<std::pair<TimePoint, std::string>> outbox;

    bool openTcp(std::string* error);
    bool openPty(std::string* error);
    void acceptNext();
    void readTcp(std::shared_ptr<TcpClient> c);
    void readPty();
    void newConnection();
    bool ptyBaudMatches();
    void received(Link link, std::string_view bytes);
    void collectOutput();
    void sendDue();
    void write(const std::string& text);
    void drop();
    void scheduleTick();
    void shutdown();
};

bool Server::Impl::openTcp(std::string* error) {
    asio::error_code ec;
    const tcp::endpoint ep(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(options.port));
    acceptor.open(ep.protocol(), ec);
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(ep, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        *error = "cannot listen on port " + std::to_string(options.port) + ": " + ec.message();
        return false;
    }
    boundPort = acceptor.local_endpoint().port();
    acceptNext();
    return true;
}

bool Server::Impl::openPty(std::string* error) {
    int master = -1;
    char name[256] = {};
    if (::openpty(&master, &ptySlave, name, nullptr, nullptr) != 0) {
        *error = "cannot open a pseudo-terminal";
        return false;
    }
    // Raw until a client sets its own mode; the slave stays open here so the
    // master never reads end-of-file between clients.
    termios t{};
    ::tcgetattr(ptySlave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(ptySlave, TCSANOW, &t);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(ptySlave, F_SETFD, FD_CLOEXEC);
    ptyMaster.assign(master);
    ptyPath = name;
    if (!portmap::registerPort(options.pty, ptyPath)) {
        *error = "cannot register " + options.pty + " in " + portmap::mapFilePath();
        return false;
    }
    readPty();
    return true;
}

void Server::Impl::acceptNext() {
    acceptor.async_accept([this](asio::error_code ec, tcp::socket s) {
        if (ec) return;
        if (client) {
            asio::error_code ignored;
            client->socket.close(ignored);
        }
        client = std::make_shared<TcpClient>(std::move(s));
        asio::error_code ignored;
        client->socket.set_option(tcp::no_delay(true), ignored);
        newConnection();
        active = Link::Tcp;
        readTcp(client);
        acceptNext();
    });
}

void Server::Impl::readTcp(std::shared_ptr<TcpClient> c) {
    c->socket.async_read_some(asio::buffer(c->buffer), [this, c](asio::error_code ec, std::size_t n) {
        if (c != client) return;
        if (ec) {
            // The client hung up: nobody is left to hear replies or status lines.
            client.reset();
            if (active == Link::Tcp) active = Link::None;
            return;
        }
        received(Link::Tcp, std::string_view(c->buffer.data(), n));
        readTcp(c);
    });
}

void Server::Impl::readPty() {
    ptyMaster.async_read_some(asio::buffer(ptyBuffer), [this](asio::error_code ec, std::size_t n) {
        if (ec == asio::error::operation_aborted || stopping) return;
        if (!ec) received(Link::Pty, std::string_view(ptyBuffer.data(), n));
        readPty();
    });
}

void Server::Impl::newConnection() {
    controller->dropInput();
    commands = 0;
    lineHasText = false;
    garbageSent = false;
    dropPending = false;
    outbox.clear();
}

// On Linux the master of a pseudo-terminal reports the line settings the client
// made on its side, so a client at another baud rate can be ignored like a
// controller that does not understand it.
bool Server::Impl::ptyBaudMatches() {
    if (options.baud == 0) return true;
    termios t{};
    if (::tcgetattr(ptyMaster.native_handle(), &t) != 0) return false;
    const auto want = speedOf(options.baud);
    return want && ::cfgetospeed(&t) == *want;
}

void Server::Impl::received(Link link, std::string_view bytes) {
    if (link == Link::Pty && (ptyDropped || !ptyBaudMatches())) return;
    if (link != active) {
        if (link == Link::Pty) newConnection();
        active = link;
    }
    if (options.silent || dropPending) return;
    // Commands are handed over one line at a time so a dropped connection ends
    // exactly after the n-th one.
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r') {
            if (c != '\n' && c != ' ') lineHasText = true;
            continue;
        }
        controller->input(bytes.substr(start, i + 1 - start));
        start = i + 1;
        if (lineHasText) ++commands;
        lineHasText = false;
        if (options.dropAfter > 0 && commands >= options.dropAfter) {
            dropPending = true;
            break;
        }
    }
    if (!dropPending && start < bytes.size()) controller->input(bytes.substr(start));
    collectOutput();
    sendDue();
}

void Server::Impl::collectOutput() {
    std::string out = controller->takeOutput();
    if (out.empty()) return;
    if (options.garbage && !garbageSent) {
        out = kGarbageLine + out;
        garbageSent = true;
    }
    outbox.emplace_back(now() + std::chrono::milliseconds(options.delayMs), std::move(out));
}

void Server::Impl::sendDue() {
    const TimePoint t = now();
    while (!outbox.empty() && outbox.front().first <= t) {
        write(outbox.front().second);
        outbox.pop_front();
    }
    if (dropPending && outbox.empty()) drop();
}

void Server::Impl::write(const std::string& text) {
    asio::error_code ignored;
    if (active == Link::Tcp && client) asio::write(client->socket, asio::buffer(text), ignored);
    if (active == Link::Pty) asio::write(ptyMaster, asio::buffer(text), ignored);
}

// A pseudo-terminal cannot be hung up from this side without losing its name, so
// a dropped serial link simply stops answering.
void Server::Impl::drop() {
    dropPending = false;
    if (active == Link::Pty) {
        ptyDropped = true;
        return;
    }
    if (client) {
        asio::error_code ignored;
        client->socket.shutdown(tcp::socket::shutdown_both, ignored);
        client->socket.close(ignored);
        client.reset();
    }
    active = Link::None;
}

void Server::Impl::scheduleTick() {
    timer.expires_after(kTickPeriod);
    timer.async_wait([this](asio::error_code ec) {
        if (ec || stopping) return;
        controller->tick();
        collectOutput();
        sendDue();
        scheduleTick();
    });
}

void Server::Impl::shutdown() {
    stopping = true;
    asio::error_code ignored;
    timer.cancel();
    acceptor.close(ignored);
    if (client) client->socket.close(ignored);
    ptyMaster.close(ignored);
}

Server::Server(ServerOptions options, NowFn now)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(now))) {}

Server::~Server() {
    stop();
}

bool Server::start(std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    const Profile* profile = findProfile(impl_->options.profile);
    if (!profile) {
        *error = "unknown profile: " + impl_->options.profile;
        return false;
    }
    impl_->controller = std::make_unique<Controller>(*profile, impl_->now);
    for (const auto& [kw, err] : impl_->options.refuse) impl_->controller->refuseKeyword(kw, err);
    if (impl_->options.port >= 0 && !impl_->openTcp(error)) return false;
    if (!impl_->options.pty.empty() && !impl_->openPty(error)) return false;
    impl_->scheduleTick();
    impl_->thread = std::thread([this] { impl_->io.run(); });
    return true;
}

void Server::stop() {
    if (impl_->thread.joinable()) {
        asio::post(impl_->io, [this] { impl_->shutdown(); });
        impl_->thread.join();
    }
    if (!impl_->ptyPath.empty()) {
        portmap::unregisterPort(impl_->options.pty);
        impl_->ptyPath.clear();
    }
    if (impl_->ptySlave >= 0) {
        ::close(impl_->ptySlave);
        impl_->ptySlave = -1;
    }
}

void Server::powerCycle() {
    std::promise<void> done;
    asio::post(impl_->io, [&] {
        impl_->controller->powerCycle();
        done.set_value();
    });
    done.get_future().wait();
}

int Server::port() const {
    return impl_->boundPort;
}

std::string Server::ptyDevice() const {
    return impl_->ptyPath;
}

}  // namespace sim
