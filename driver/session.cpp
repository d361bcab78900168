#include "session.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "morva_exports.h"
#include "number_text.h"
#include "platform/clock.h"

namespace morva {
namespace {

constexpr long long kProbeTimeoutMs = 300;
// A line without CR that grows beyond this is handed over as it is.
constexpr std::size_t kMaxLineLength = 65536;

// The end-of-motion line the controller sends on its own: one character per axis and '.'.
bool isStatusLine(const std::string& line) {
    return line.size() == 5 && line[4] == '.';
}

// A version reply: printable text with a number in it. Bytes received at a wrong baud
// rate rarely look like that.
bool isVersionAnswer(const std::string& line) {
    const bool printable = std::all_of(line.begin(), line.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F;
    });
    return printable && std::any_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void copyReply(const std::string& line, char* reply, int size) {
    if (reply == nullptr || size <= 0) return;
    const std::size_t n = std::min(line.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(reply, line.data(), n);
    reply[n] = '\0';
}

}  // namespace

// ---- Exchange ----

bool Exchange::aborted() const {
    return s_.abortGeneration_.load() != generation_;
}

int Exchange::send(std::string_view text) {
    if (s_.broken_.load()) return s_.logged(kLogEvents, "send failed: connection lost", MORVA_ERR_SEND);
    if (s_.logs(kLogExchange)) s_.log(kLogExchange, std::string("> ") + std::string(text));
    std::lock_guard lock(s_.writeMutex_);
    if (link_->write(text)) return 0;
    s_.broken_ = true;
    return s_.logged(kLogEvents, "send failed", MORVA_ERR_SEND);
}

void Exchange::takeIn() {
    char buffer[4096];
    const std::size_t n = link_->read(buffer, sizeof buffer);
    if (n == 0) {
        s_.broken_ = true;
        s_.log(kLogEvents, "connection lost");
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const char c = buffer[i];
        if (c == '\n') continue;
        if (c != '\r' && s_.partial_.size() < kMaxLineLength) {
            s_.partial_ += c;
            continue;
        }
        s_.lines_.push_back(std::move(s_.partial_));
        s_.partial_.clear();
        if (c != '\r') s_.partial_ += c;
    }
}

void Exchange::takeInAvailable() {
    while (!s_.broken_.load() && waitReadable(link_->handle(), -1, 0) == Wait::Readable) takeIn();
}

int Exchange::readLine(std::string* line, long long timeoutMs, bool skipStatusLines) {
    const steady::Deadline deadline(std::max(0LL, timeoutMs));
    for (;;) {
        while (!s_.lines_.empty()) {
            std::string next = std::move(s_.lines_.front());
            s_.lines_.pop_front();
            if (skipStatusLines && isStatusLine(next)) {
                if (s_.logs(kLogDiscarded)) s_.log(kLogDiscarded, "< " + next + " (status line, skipped)");
                continue;
            }
            if (s_.logs(kLogExchange)) s_.log(kLogExchange, "< " + next);
            if (line != nullptr) *line = std::move(next);
            return 0;
        }
        if (aborted()) return s_.logged(kLogEvents, "aborted", MORVA_ERR_ABORTED);
        if (s_.broken_.load()) return s_.logged(kLogEvents, "no reply: connection lost", MORVA_ERR_COMM);
        switch (waitReadable(link_->handle(), s_.wakeFd_, deadline.remainingMs())) {
            case Wait::Readable:
                takeIn();
                break;
            case Wait::Woken:
                s_.consumeWake();
                break;
            case Wait::TimedOut:
                return s_.logged(kLogEvents, "time-out", MORVA_ERR_TIMEOUT);
        }
    }
}

int Exchange::query(std::string_view text, std::string& reply, long long timeoutMs) {
    if (const int r = send(text); r != 0) return r;
    return readLine(&reply, timeoutMs, true);
}

int Exchange::judge(std::string_view text) {
    std::string reply;
    const int r = query(std::string(text) + "?err\r", reply, Session::kQueryTimeoutMs);
    if (r != 0) return r;
    int error = 0;
    return parseInt(reply, error) ? error : MORVA_ERR_COMM;
}

int Exchange::pause(long long ms) {
    const steady::Deadline deadline(ms);
    while (!aborted()) {
        if (waitReadable(-1, s_.wakeFd_, deadline.remainingMs()) == Wait::TimedOut) return 0;
        s_.consumeWake();
    }
    return s_.logged(kLogEvents, "aborted", MORVA_ERR_ABORTED);
}

void Exchange::flush() {
    takeInAvailable();
    if (s_.logs(kLogDiscarded)) {
        for (const auto& l : s_.lines_) s_.log(kLogDiscarded, "< " + l + " (flushed)");
    }
    s_.lines_.clear();
    s_.partial_.clear();
}

void Exchange::dropStatusLines() {
    takeInAvailable();
    auto& lines = s_.lines_;
    lines.erase(std::remove_if(lines.begin(), lines.end(), isStatusLine), lines.end());
}

// ---- Session ----

Session::Session(int id) : id_(id), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Session::~Session() {
    dropLink();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void Session::log(int minLevel, std::string_view text) const {
    if (logs(minLevel)) writeProtocol(id_, text);
}

int Session::logged(int minLevel, std::string_view text, int result) const {
    log(minLevel, text);
    return result;
}

void Session::setProtocolLevel(int level) {
    protocolLevel_ = std::clamp(level % 10, 0, 3);
}

void Session::setAxisCount(int count) {
    if (count >= 1 && count <= 4) axisCount_ = count;
}

bool Session::acquire(std::uint64_t generation) {
    std::unique_lock lock(gateMutex_);
    gateFree_.wait(lock, [&] { return !busy_ || abortGeneration_.load() != generation; });
    if (busy_) return false;
    busy_ = true;
    return true;
}

void Session::release() {
    {
        std::lock_guard lock(gateMutex_);
        busy_ = false;
    }
    gateFree_.notify_all();
}

std::shared_ptr<Link> Session::currentLink() {
    std::lock_guard lock(linkMutex_);
    return link_;
}

void Session::dropLink() {
    std::shared_ptr<Link> old;
    std::lock_guard lock(linkMutex_);
    old.swap(link_);
}

void Session::wakeWaiters() {
    {
        std::lock_guard lock(gateMutex_);
        ++abortGeneration_;
    }
    gateFree_.notify_all();
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
}

void Session::consumeWake() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto n = ::read(wakeFd_, &count, sizeof count);
}

int Session::abort() {
    wakeWaiters();
    return 0;
}

int Session::stopAxes() {
    auto link = currentLink();
    if (!link) return MORVA_ERR_NOT_CONNECTED;
    if (broken_.load()) return logged(kLogEvents, "stop failed: connection lost", MORVA_ERR_SEND);
    log(kLogExchange, "> !a\r");
    std::lock_guard lock(writeMutex_);
    return link->write("!a\r") ? 0 : logged(kLogEvents, "send failed", MORVA_ERR_SEND);
}

int Session::probeController(Exchange& x) {
    // "version" is answered in both instruction sets, "?ver" by every native controller,
    // the older family included; neither changes anything in the controller.
    for (const char* probe : {"\rversion\r", "\r?ver\r"}) {
        if (const int r = x.send(probe); r != 0) return r;
        std::string line;
        const steady::Deadline deadline(kProbeTimeoutMs);
        while (x.readLine(&line, deadline.remainingMs()) == 0) {
            if (isVersionAnswer(line)) return 0;
        }
        if (x.aborted()) return MORVA_ERR_ABORTED;
    }
    return MORVA_ERR_TIMEOUT;
}

void Session::readAxisCount(Exchange& x) {
    std::string reply;
    int code = 0;
    if (x.query("?det\r", reply, kQueryTimeoutMs) == 0 && parseInt(reply, code))
        setAxisCount((code >> 4) & 0xF);
}

int Session::connect(int type, const char* port, int baud, int protocolLevel) {
    setProtocolLevel(protocolLevel);
    if (type == 100 || type == 101) return currentLink() ? 0 : MORVA_ERR_NOT_CONNECTED;
    if (type != 1 && type != 2 && type != 5 && type != 6) return MORVA_ERR_UNSUPPORTED;
    if (port == nullptr) return MORVA_ERR_RANGE;
    disconnect();
    std::unique_ptr<Link> opened;
    const std::string name = port;
    if (const int r = openLink(name, baud, opened); r != 0)
        return logged(kLogEvents, "connect " + name + " failed: " + std::to_string(r), r);
    {
        std::lock_guard lock(linkMutex_);
        link_ = std::move(opened);
        broken_ = false;
        axisCount_ = 4;
    }
    log(kLogEvents,
        "connected to " + name + " at " + std::to_string(baud) + " baud, type " + std::to_string(type));
    if (type == 5) return 0;
    const int r = exchange([&](Exchange& x) {
        const int answered = probeController(x);
        if (answered == 0) readAxisCount(x);
        x.flush();
        return answered;
    });
    if (r == 0) return 0;
    log(kLogEvents, "no controller answers on " + name);
    dropLink();
    return r == MORVA_ERR_ABORTED ? r : MORVA_ERR_TIMEOUT;
}

int Session::disconnect() {
    wakeWaiters();
    const std::uint64_t generation = abortGeneration_.load();
    if (!acquire(generation)) return MORVA_ERR_ABORTED;
    Release release(*this);
    if (!currentLink()) return 0;
    log(kLogEvents, "disconnected");
    lines_.clear();
    partial_.clear();
    dropLink();
    return 0;
}

int Session::sendString(const char* command, char* reply, int size, int read, int timeoutMs) {
    return exchange([&](Exchange& x) {
        if (reply != nullptr && size > 0) reply[0] = '\0';
        if (command != nullptr && *command != '\0') {
            if (const int r = x.send(command); r != 0) return r;
        }
        const bool wantsLine = read != 0 || (reply != nullptr && size > 0);
        if (!wantsLine) return 0;
        std::string line;
        const int r = x.readLine(&line, timeoutMs);
        if (r == 0) copyReply(line, reply, size);
        // A send-only call that passes a buffer gets the line when one comes in time.
        if (read == 0 && r != MORVA_ERR_ABORTED) return 0;
        return r;
    });
}

int Session::flush() {
    return exchange([](Exchange& x) {
        x.flush();
        return 0;
    });
}

// ---- Sessions by id ----

namespace {
std::mutex g_sessionsMutex;
std::map<int, std::shared_ptr<Session>> g_sessions;
int g_lastId = 0;
}  // namespace

int createSession() {
    std::lock_guard lock(g_sessionsMutex);
    const int id = ++g_lastId;
    g_sessions[id] = std::make_shared<Session>(id);
    return id;
}

void freeSession(int id) {
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(g_sessionsMutex);
        auto it = g_sessions.find(id);
        if (it == g_sessions.end()) return;
        session = std::move(it->second);
        g_sessions.erase(it);
    }
    session->disconnect();
}

std::shared_ptr<Session> findSession(int id) {
    std::lock_guard lock(g_sessionsMutex);
    auto it = g_sessions.find(id);
    return it == g_sessions.end() ? nullptr : it->second;
}

}  // namespace morva
