#include "sim/server.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <future>
#include <optional>
#include <set>
#include <string_view>
#include <thread>

#include "platform/port_map.h"

namespace sim {
namespace {

using asio::ip::tcp;

constexpr auto kTickPeriod = std::chrono::milliseconds(2);
// Output a client has not read yet; beyond it more output is dropped, as a
// controller's transmit buffer would overflow, so a client that never reads holds
// neither memory nor the serving thread.
constexpr std::size_t kMaxQueuedBytes = 64 * 1024;
constexpr std::size_t kMaxControlLine = 4096;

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

using Steady = std::chrono::steady_clock;

// A paced wake-up comes this much early and waits out the rest on the processor, since
// the system's timers are late by about as much as a byte lasts at 115200 baud.
constexpr auto kSpinMargin = std::chrono::microseconds(200);

// Ten bit times a byte: start bit, eight data bits, stop bit.
std::chrono::nanoseconds byteTimeAt(int baud) {
    return std::chrono::nanoseconds(10'000'000'000LL / baud);
}

// One direction of a serial line: bytes leave it one after the other, each once its ten
// bit times on the line are over. A byte starts when the one before it has ended, or
// when it is handed in, whichever is later.
class PacedWire {
  public:
    explicit PacedWire(asio::io_context& io) : timer(io) {}

    // Bytes handed in now at the line's rate; their time on the line.
    std::chrono::nanoseconds add(std::string_view bytes, std::chrono::nanoseconds byteTime) {
        const Steady::time_point start = std::max(Steady::now(), end_);
        pieces_.push_back({std::string(bytes), start, byteTime});
        const auto took = byteTime * static_cast<long long>(bytes.size());
        end_ = start + took;
        bytes_ += bytes.size();
        return took;
    }

    // The bytes whose time on the line is over, in order; `late` grows by how long after
    // the end of the last of them they were taken.
    std::string take(std::chrono::microseconds& late) {
        const Steady::time_point now = Steady::now();
        std::string out;
        Steady::time_point lastEnd{};
        while (!pieces_.empty()) {
            Piece& p = pieces_.front();
            const auto done = now < p.start ? 0 : static_cast<std::size_t>((now - p.start) / p.byteTime);
            const std::size_t n = std::min(done, p.bytes.size());
            if (n == 0) break;
            out.append(p.bytes, 0, n);
            p.bytes.erase(0, n);
            p.start += p.byteTime * static_cast<long long>(n);
            lastEnd = p.start;
            if (!p.bytes.empty()) break;
            pieces_.pop_front();
        }
        bytes_ -= out.size();
        if (!out.empty()) late += std::chrono::duration_cast<std::chrono::microseconds>(now - lastEnd);
        return out;
    }

    // When the next piece worth handing on is through: the end of the next line (its CR)
    // or of the bytes there are; nothing when none wait.
    std::optional<Steady::time_point> nextDue() const {
        if (pieces_.empty()) return std::nullopt;
        for (const Piece& p : pieces_) {
            const auto cr = p.bytes.find('\r');
            if (cr != std::string::npos) return p.start + p.byteTime * static_cast<long long>(cr + 1);
        }
        return end_;
    }

    std::size_t bytes() const { return bytes_; }

    asio::steady_timer timer;
    bool armed = false;

  private:
    struct Piece {
        std::string bytes;
        Steady::time_point start;  // when bytes[0] begins on the line
        std::chrono::nanoseconds byteTime;
    };
    std::deque<Piece> pieces_;
    Steady::time_point end_{};
    std::size_t bytes_ = 0;
};

// Bytes waiting for a link, written one piece after the other.
struct Outgoing {
    std::deque<std::string> queue;
    std::size_t bytes = 0;
    bool writing = false;
};

// Writes the queue without ever blocking; `keep` holds the stream's owner alive
// while a write is under way.
template <class Stream, class Keep>
void pump(Stream& stream, Outgoing& out, Keep keep) {
    if (out.writing || out.queue.empty()) return;
    out.writing = true;
    asio::async_write(stream, asio::buffer(out.queue.front()),
                      [&stream, &out, keep](asio::error_code ec, std::size_t) {
                          out.writing = false;
                          if (ec) return;
                          out.bytes -= out.queue.front().size();
                          out.queue.pop_front();
                          pump(stream, out, keep);
                      });
}

struct TcpClient {
    explicit TcpClient(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    std::array<char, 1024> buffer{};
    Outgoing out;
};

struct ControlClient {
    explicit ControlClient(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    std::array<char, 1024> buffer{};
    std::string partial;
    std::string reply;
};

// False once the peer has hung up, even when its end has not been read yet.
bool peerStillThere(tcp::socket& socket) {
    char c = 0;
    const ssize_t n = ::recv(socket.native_handle(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

// Control characters and the backslash as \xNN, so a journal line stays one line.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f && c != '\\') {
            out += c;
            continue;
        }
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", u);
        out += buf;
    }
    return out;
}

double ms(std::chrono::microseconds us) {
    return static_cast<double>(us.count()) / 1000.0;
}

enum class Link { None, Tcp, Pty };

// The older fault flags in the written form.
std::vector<std::string> faultsOf(const ServerOptions& o) {
    std::vector<std::string> specs;
    if (o.silent) specs.push_back("*:none");
    if (o.delayMs > 0) specs.push_back("*:late=" + std::to_string(o.delayMs));
    if (o.garbage) specs.push_back("*@1:garbage");
    if (o.dropAfter > 0) specs.push_back("*@" + std::to_string(o.dropAfter) + ":lost");
    for (const auto& [keyword, error] : o.refuse)
        specs.push_back(keyword + ":error=" + std::to_string(error));
    specs.insert(specs.end(), o.faults.begin(), o.faults.end());
    return specs;
}

}  // namespace

struct Server::Impl {
    Impl(ServerOptions o, NowFn n) : options(std::move(o)), now(std::move(n)) {}

    ServerOptions options;
    NowFn now;
    asio::io_context io;
    asio::steady_timer timer{io};
    tcp::acceptor acceptor{io};
    tcp::acceptor controlAcceptor{io};
    std::shared_ptr<TcpClient> client;
    std::set<std::shared_ptr<ControlClient>> controlClients;
    asio::posix::stream_descriptor ptyMaster{io};
    std::array<char, 1024> ptyBuffer{};
    Outgoing ptyOut;
    // The pseudo-terminal's two directions when it is paced.
    PacedWire ptyIn{io};
    PacedWire ptyOutWire{io};
    int ptySlave = -1;
    std::string ptyPath;
    std::unique_ptr<Controller> controller;
    std::thread thread;
    int boundPort = -1;
    int boundControlPort = -1;
    bool stopping = false;
    Counters counters;

    // State of the current connection.
    Link active = Link::None;
    bool ptyDropped = false;
    std::deque<std::pair<TimePoint, Reply>> outbox;

    bool listen(tcp::acceptor& a, int port, int& bound, std::string* error);
    bool openPty(std::string* error);
    void acceptNext();
    void take(tcp::socket s);
    void readTcp(std::shared_ptr<TcpClient> c);
    void readPty();
    std::chrono::nanoseconds ptyByteTime() const;
    void arm(PacedWire& wire, void (Impl::*handOn)(std::string));
    void ptyInputDue(std::string bytes);
    void ptyOutputDue(std::string bytes);
    void newConnection();
    bool ptyBaudMatches();
    void received(Link link, std::string_view bytes);
    void deliver();
    void sendDue();
    void write(const std::string& text);
    void writePty(const std::string& text);
    void drop();
    void scheduleTick();
    void acceptControl();
    void readControl(std::shared_ptr<ControlClient> c);
    std::string control(const std::string& command);
    std::string snapshotControl(const std::vector<std::string>& words);
    void shutdown();

    // Runs f on the serving thread and returns its result.
    template <class F>
    auto onIo(F f) -> decltype(f()) {
        if (!thread.joinable() || std::this_thread::get_id() == thread.get_id()) return f();
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        asio::post(io, [&task] { task(); });
        return result.get();
    }
};

bool Server::Impl::listen(tcp::acceptor& a, int port, int& bound, std::string* error) {
    asio::error_code ec;
    if (port > 65535) {
        *error = "port " + std::to_string(port) + " lies outside 0-65535";
        return false;
    }
    const tcp::endpoint ep(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
    a.open(ep.protocol(), ec);
    if (!ec) a.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) a.bind(ep, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        *error = "cannot listen on port " + std::to_string(port) + ": " + ec.message();
        return false;
    }
    bound = a.local_endpoint().port();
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

// One connection at a time, as the controller allows: a newcomer is turned away
// while the connected client is still there.
void Server::Impl::acceptNext() {
    acceptor.async_accept([this](asio::error_code ec, tcp::socket s) {
        if (ec) return;
        if (client && peerStillThere(client->socket)) {
            asio::error_code ignored;
            s.close(ignored);
        } else {
            take(std::move(s));
        }
        acceptNext();
    });
}

void Server::Impl::take(tcp::socket s) {
    asio::error_code ignored;
    if (client) client->socket.close(ignored);
    client = std::make_shared<TcpClient>(std::move(s));
    client->socket.set_option(tcp::no_delay(true), ignored);
    newConnection();
    active = Link::Tcp;
    readTcp(client);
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
        if (!ec) {
            const std::string_view bytes(ptyBuffer.data(), n);
            if (options.pace > 0) {
                counters.wireTime += ptyIn.add(bytes, ptyByteTime());
                arm(ptyIn, &Impl::ptyInputDue);
            } else {
                received(Link::Pty, bytes);
            }
        }
        readPty();
    });
}

// The paced line runs at the controller's own rate once it switched one (the boot loader).
std::chrono::nanoseconds Server::Impl::ptyByteTime() const {
    return byteTimeAt(controller->linkBaud() != 0 ? controller->linkBaud() : options.pace);
}

// Wakes when the wire's next piece is through and hands it on; one wake-up at a time, and
// each arms the next.
void Server::Impl::arm(PacedWire& wire, void (Impl::*handOn)(std::string)) {
    const auto due = wire.nextDue();
    if (wire.armed || !due) return;
    wire.armed = true;
    wire.timer.expires_at(*due - kSpinMargin);
    wire.timer.async_wait([this, &wire, handOn, due = *due](asio::error_code ec) {
        wire.armed = false;
        if (ec || stopping) return;
        while (Steady::now() < due) {
        }
        std::string bytes = wire.take(counters.wireLateness);
        if (!bytes.empty()) (this->*handOn)(std::move(bytes));
        arm(wire, handOn);
    });
}

void Server::Impl::ptyInputDue(std::string bytes) {
    received(Link::Pty, bytes);
}

void Server::Impl::ptyOutputDue(std::string bytes) {
    writePty(bytes);
}

void Server::Impl::newConnection() {
    controller->newConnection();
    outbox.clear();
}

// On Linux the master of a pseudo-terminal reports the line settings the client
// made on its side, so a client at another baud rate can be ignored like a
// controller that does not understand it.
bool Server::Impl::ptyBaudMatches() {
    const int baud = controller->linkBaud() != 0 ? controller->linkBaud() : options.baud;
    if (baud == 0) return true;
    termios t{};
    if (::tcgetattr(ptyMaster.native_handle(), &t) != 0) return false;
    const auto want = speedOf(baud);
    return want && ::cfgetospeed(&t) == *want;
}

void Server::Impl::received(Link link, std::string_view bytes) {
    if (link == Link::Pty && (ptyDropped || !ptyBaudMatches())) return;
    if (link != active) {
        if (link == Link::Pty) newConnection();
        active = link;
    }
    counters.bytesIn += static_cast<long long>(bytes.size());
    controller->input(bytes);
    deliver();
}

void Server::Impl::deliver() {
    for (Reply& r : controller->takeReplies()) outbox.emplace_back(now() + r.delay, std::move(r));
    sendDue();
}

// Replies leave in the order they arose: a late one holds back those behind it.
// Those due together leave in one write, as the controller sends what it has.
void Server::Impl::sendDue() {
    const TimePoint t = now();
    std::string text;
    bool lost = false;
    while (!outbox.empty() && outbox.front().first <= t && !lost) {
        const Reply reply = std::move(outbox.front().second);
        outbox.pop_front();
        text += reply.text;
        lost = reply.linkLostAfter;
        if (!reply.answersLine) continue;
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(t - reply.asked);
        ++counters.replies;
        counters.replyTimeTotal += took;
        counters.replyTimeMax = std::max(counters.replyTimeMax, took);
    }
    if (!text.empty()) write(text);
    if (lost) drop();
}

namespace {

// What waits behind a write under way joins the next one.
void enqueue(Outgoing& out, const std::string& text) {
    if (out.queue.size() > 1 || (!out.queue.empty() && !out.writing)) {
        out.queue.back() += text;
    } else {
        out.queue.push_back(text);
    }
    out.bytes += text.size();
}

}  // namespace

void Server::Impl::write(const std::string& text) {
    const bool tcp = active == Link::Tcp && client;
    const bool pty = active == Link::Pty && !ptyDropped;
    if (!tcp && !pty) return;
    const std::size_t waiting = tcp ? client->out.bytes : ptyOut.bytes + ptyOutWire.bytes();
    if (waiting + text.size() > kMaxQueuedBytes) {
        counters.bytesDiscarded += static_cast<long long>(text.size());
        return;
    }
    counters.bytesOut += static_cast<long long>(text.size());
    if (tcp) {
        enqueue(client->out, text);
        return pump(client->socket, client->out, client);
    }
    if (options.pace == 0) return writePty(text);
    counters.wireTime += ptyOutWire.add(text, ptyByteTime());
    arm(ptyOutWire, &Impl::ptyOutputDue);
}

void Server::Impl::writePty(const std::string& text) {
    enqueue(ptyOut, text);
    pump(ptyMaster, ptyOut, nullptr);
}

// A pseudo-terminal cannot be hung up from this side without losing its name, so
// a lost serial link simply stops answering.
void Server::Impl::drop() {
    outbox.clear();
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
        deliver();
        scheduleTick();
    });
}

void Server::Impl::acceptControl() {
    controlAcceptor.async_accept([this](asio::error_code ec, tcp::socket s) {
        if (ec) return;
        auto c = std::make_shared<ControlClient>(std::move(s));
        controlClients.insert(c);
        readControl(c);
        acceptControl();
    });
}

// Commands are lines ended by LF; all the replies to one read leave together
// before the next read, so a client that pipelines commands gets them in order.
void Server::Impl::readControl(std::shared_ptr<ControlClient> c) {
    c->socket.async_read_some(asio::buffer(c->buffer), [this, c](asio::error_code ec, std::size_t n) {
        if (ec) {
            controlClients.erase(c);
            return;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const char ch = c->buffer[i];
            if (ch == '\n') {
                c->reply += control(std::exchange(c->partial, {}));
            } else if (ch != '\r' && c->partial.size() < kMaxControlLine) {
                c->partial += ch;
            }
        }
        if (c->reply.empty()) return readControl(c);
        asio::async_write(c->socket, asio::buffer(c->reply), [this, c](asio::error_code wec, std::size_t) {
            c->reply.clear();
            if (wec) {
                controlClients.erase(c);
                return;
            }
            readControl(c);
        });
    });
}

// "snapshot add X [Y Z A]", "snapshot configured 0|1", "snapshots".
std::string Server::Impl::snapshotControl(const std::vector<std::string>& words) {
    if (words[0] == "snapshots" && words.size() == 1) {
        std::string out;
        for (const std::string& row : controller->snapshots()) out += row + "\n";
        return out + "ok\n";
    }
    const std::string what = words.size() > 1 ? words[1] : "";
    if (words[0] == "snapshot" && what == "add" && words.size() >= 3 && words.size() <= 6) {
        std::string row;
        for (std::size_t i = 2; i < words.size(); ++i) row += (i > 2 ? " " : "") + words[i];
        controller->addSnapshot(row);
        return "ok\n";
    }
    if (words[0] == "snapshot" && what == "configured" && words.size() == 3 &&
        (words[2] == "0" || words[2] == "1")) {
        controller->setSnapshotsConfigured(words[2] == "1");
        return "ok\n";
    }
    return "error: snapshot commands are snapshot add X [Y Z A], snapshot configured 0|1, snapshots\n";
}

std::string Server::Impl::control(const std::string& command) {
    const auto words = splitWords(command);
    const std::string verb = words.empty() ? "" : words[0];
    if (verb == "snapshot" || verb == "snapshots") return snapshotControl(words);
    if (verb == "encoder") return controller->encoderSignals().control(words);
    if (auto reply = controller->areaControl(words)) return *reply;
    if (verb == "fault" && words.size() > 1) {
        // A replaced reply may hold blanks: the fault is the rest of the line.
        const std::string spec = command.substr(command.find_first_not_of(" \t", command.find("fault") + 5));
        if (spec == "clear") {
            controller->clearFaults();
            return "ok\n";
        }
        std::string error;
        return controller->addFault(spec, &error) ? "ok\n" : "error: " + error + "\n";
    }
    const std::string arg = words.size() == 2 ? words[1] : "";
    if (words.size() > 2) return "error: one argument at most\n";
    if (verb == "faults" && arg.empty()) {
        std::string out;
        for (const std::string& f : controller->faults()) out += f + "\n";
        return out + "ok\n";
    }
    if (verb == "journal" && arg == "clear") {
        controller->clearJournal();
        return "ok\n";
    }
    if (verb == "journal" && arg.empty()) {
        std::string out;
        char at[32];
        for (const JournalEntry& e : controller->journal()) {
            std::snprintf(at, sizeof at, "%.3f ", ms(e.at));
            out += at + escaped(e.line) + "\n";
        }
        return out + "ok\n";
    }
    if (verb == "counters" && arg == "clear") {
        counters = {};
        return "ok\n";
    }
    if (verb == "counters" && arg.empty()) {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "bytes-in %lld\nbytes-out %lld\nbytes-discarded %lld\nreplies %lld\n"
                      "reply-ms-total %.3f\nreply-ms-max %.3f\nwire-ms %.3f\nwire-late-ms %.3f\nok\n",
                      counters.bytesIn, counters.bytesOut, counters.bytesDiscarded, counters.replies,
                      ms(counters.replyTimeTotal), ms(counters.replyTimeMax),
                      std::chrono::duration<double, std::milli>(counters.wireTime).count(),
                      ms(counters.wireLateness));
        return buf;
    }
    if (verb == "params" && arg.empty()) {
        std::string out;
        for (const std::string& line : controller->parameters().dump()) out += escaped(line) + "\n";
        return out + "ok\n";
    }
    if (verb == "stored" && arg.empty()) {
        std::string out;
        for (const std::string& line : controller->storedParameters().dump()) out += escaped(line) + "\n";
        return out + "ok\n";
    }
    if (verb == "power-cycle" && arg.empty()) {
        controller->powerCycle();
        return "ok\n";
    }
    return "error: commands are fault SPEC, fault clear, faults, journal, journal clear, counters, "
           "counters clear, params, stored, power-cycle, snapshot add X [Y Z A], snapshot configured 0|1, "
           "snapshots, encoder AXIS ...\n";
}

void Server::Impl::shutdown() {
    stopping = true;
    asio::error_code ignored;
    timer.cancel();
    ptyIn.timer.cancel();
    ptyOutWire.timer.cancel();
    acceptor.close(ignored);
    controlAcceptor.close(ignored);
    if (client) client->socket.close(ignored);
    for (const auto& c : controlClients) c->socket.close(ignored);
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
    Impl& d = *impl_;
    const Profile* profile = findProfile(d.options.profile);
    if (!profile) {
        *error = "unknown profile: " + d.options.profile;
        return false;
    }
    d.controller = std::make_unique<Controller>(*profile, d.now);
    for (const std::string& spec : faultsOf(d.options)) {
        if (!d.controller->addFault(spec, error)) return false;
    }
    if (d.options.port >= 0) {
        if (!d.listen(d.acceptor, d.options.port, d.boundPort, error)) return false;
        d.acceptNext();
    }
    if (d.options.controlPort >= 0) {
        if (!d.listen(d.controlAcceptor, d.options.controlPort, d.boundControlPort, error)) return false;
        d.acceptControl();
    }
    if (!d.options.pty.empty() && !d.openPty(error)) return false;
    d.scheduleTick();
    d.thread = std::thread([this] { impl_->io.run(); });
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

int Server::port() const {
    return impl_->boundPort;
}

int Server::controlPort() const {
    return impl_->boundControlPort;
}

std::string Server::ptyDevice() const {
    return impl_->ptyPath;
}

void Server::powerCycle() {
    impl_->onIo([this] { impl_->controller->powerCycle(); });
}

void Server::pushLine(const std::string& line) {
    impl_->onIo([&] { impl_->controller->pushLine(line); });
}

bool Server::addFault(const std::string& spec, std::string* error) {
    return impl_->onIo([&] { return impl_->controller->addFault(spec, error); });
}

void Server::clearFaults() {
    impl_->onIo([this] { impl_->controller->clearFaults(); });
}

std::vector<JournalEntry> Server::journal() {
    return impl_->onIo([this] {
        const auto& j = impl_->controller->journal();
        return std::vector<JournalEntry>(j.begin(), j.end());
    });
}

void Server::clearJournal() {
    impl_->onIo([this] { impl_->controller->clearJournal(); });
}

Counters Server::counters() {
    return impl_->onIo([this] { return impl_->counters; });
}

void Server::clearCounters() {
    impl_->onIo([this] { impl_->counters = {}; });
}

void Server::addSnapshot(const std::string& positions) {
    impl_->onIo([&] { impl_->controller->addSnapshot(positions); });
}

std::vector<std::string> Server::snapshots() {
    return impl_->onIo([this] { return impl_->controller->snapshots(); });
}

void Server::setSnapshotsConfigured(bool configured) {
    impl_->onIo([&] { impl_->controller->setSnapshotsConfigured(configured); });
}

void Server::setHdiKey(int key, bool down) {
    impl_->onIo([&] { impl_->controller->setHdiKey(key, down); });
}

void Server::setAuxInput(int input, bool on) {
    impl_->onIo([&] { impl_->controller->setAuxInput(input, on); });
}

std::string Server::control(const std::string& command) {
    return impl_->onIo([&] { return impl_->control(command); });
}

}  // namespace sim
