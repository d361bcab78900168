#pragma once
// One driver id: its connection, the queue of reply lines and the rules of who may talk
// to the controller when.
//
// One exchange runs at a time: a call takes the session's gate for its whole exchange.
// TVQ_SetAbortFlag ends every call in progress at that moment with 4009 (a call waiting
// for the gate as well); later calls are unaffected. TVQ_StopAxes only writes, under the
// write lock, so a waiting call never holds it up.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "link.h"
#include "protocol_log.h"

namespace morva {

class Session;

// The exclusive use of a session's connection for one call.
class Exchange {
  public:
    Exchange(Session& session, std::shared_ptr<Link> link, std::uint64_t generation)
        : s_(session), link_(std::move(link)), generation_(generation) {}

    // Writes the text as given: 0, 4008.
    int send(std::string_view text);
    // Takes the oldest reply line, waiting up to timeoutMs: 0, 4004, 4007, 4009.
    // With skipStatusLines automatic status lines ("@@@@.") met on the way are dropped.
    int readLine(std::string* line, long long timeoutMs, bool skipStatusLines = false);
    // send, then the next line that is not an automatic status line.
    int query(std::string_view text, std::string& reply, long long timeoutMs);
    // Sends the text followed by "?err\r" and returns the controller's error number, or a
    // driver code when the exchange failed.
    int judge(std::string_view text);
    // Waits, ending early with 4009 on an abort; 0 otherwise.
    int pause(long long ms);
    // Takes in whatever input has arrived without waiting.
    void takeInAvailable();
    // Drops queued and partial lines and input that has arrived.
    void flush();
    // Drops the queued automatic status lines and keeps the rest.
    void dropStatusLines();
    bool aborted() const;
    Session& session() { return s_; }

  private:
    void takeIn();

    Session& s_;
    std::shared_ptr<Link> link_;
    std::uint64_t generation_;
};

class Session {
  public:
    static constexpr long long kQueryTimeoutMs = 500;

    explicit Session(int id);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int id() const { return id_; }
    int connect(int type, const char* port, int baud, int protocolLevel);
    int disconnect();
    int sendString(const char* command, char* reply, int size, int read, int timeoutMs);
    int flush();
    int abort();
    int stopAxes();

    // Runs f(Exchange&) with the session's connection to itself; 4006 when not connected,
    // 4009 when aborted while waiting for another call to end.
    template <class F>
    int exchange(F&& f) {
        const std::uint64_t generation = abortGeneration_.load();
        if (!acquire(generation)) return logged(kLogEvents, "aborted", 4009);
        Release release(*this);
        auto link = currentLink();
        if (!link) return 4006;
        Exchange x(*this, std::move(link), generation);
        return f(x);
    }

    void setProtocolLevel(int level);
    int protocolLevel() const { return protocolLevel_.load(); }
    bool logs(int minLevel) const { return protocolLevel_.load() >= minLevel; }
    void log(int minLevel, std::string_view text) const;
    int logged(int minLevel, std::string_view text, int result) const;

    int axisCount() const { return axisCount_.load(); }
    void setAxisCount(int count);

    // Values the driver keeps for the controller (distances of TVQ_MoveRelShort, the
    // arguments of TVQ_SetJoystickOn); used only inside an exchange.
    double distance[4] = {0, 0, 0, 0};
    int joystickArgs[2] = {0, 0};

  private:
    friend class Exchange;
    struct Release {
        explicit Release(Session& s) : s_(s) {}
        ~Release() { s_.release(); }
        Session& s_;
    };

    bool acquire(std::uint64_t generation);
    void release();
    std::shared_ptr<Link> currentLink();
    void dropLink();
    int probeController(Exchange& x);
    void readAxisCount(Exchange& x);
    void wakeWaiters();
    void consumeWake();

    const int id_;
    int wakeFd_ = -1;
    std::atomic<std::uint64_t> abortGeneration_{0};
    std::atomic<int> protocolLevel_{0};
    std::atomic<int> axisCount_{4};
    std::atomic<bool> broken_{false};

    std::mutex gateMutex_;
    std::condition_variable gateFree_;
    bool busy_ = false;

    std::mutex linkMutex_;
    std::shared_ptr<Link> link_;
    std::mutex writeMutex_;

    // Touched only by the holder of the gate.
    std::deque<std::string> lines_;
    std::string partial_;
};

// Sessions by driver id.
int createSession();
void freeSession(int id);
std::shared_ptr<Session> findSession(int id);

}  // namespace morva
