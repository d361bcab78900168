/*
 * Driver installs small functions in the entries of a CMorvaDriver, and they reach the one
 * Controller through the pointer that Current() holds. A command passes through Send, which cuts
 * it into lines, and Take, which journals a line, notes a refusal and may queue a reply; Send then
 * hands out the oldest queued reply. Typed getters and setters bypass that queue: Four, One and
 * Set journal the call and use the Getter record of its name. The entries dereference Current()
 * unchecked, so a Driver has to be alive whenever one of them is called.
 */
#pragma once
// A controller behind the program's driver binding, without library or connection:
// every command line and getter call is journaled, query lines are answered from a
// table (by exact line or by keyword) into the same first-in first-out reply queue the
// real driver keeps, and every getter has values and a result of its own.
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/controller_identity.h"
#include "link/morva_driver.h"

namespace fake {

// Replies of a four-axis Workbay with its parameters at their defaults, so that a read
// without changes has no failure. Keyed by keyword, or by the exact line.
inline std::map<std::string, std::vector<std::string>> DefaultReplies() {
    // Keys without '?' are compared with the output of Keyword, so they must be lower-case letters
    // only. A key holding a space or digit, such as "?anaout p 0", can match only as a whole line
    // and then wins over the plain "anaout" entry. One reply per key means that a repeated query
    // keeps getting the same answer.
    return {
        {"version", {"MORVA-WORKBAY, Version 1.850, Oct 12 2023,"}},
        {"readsn", {"2412C0457"}},
        {"det", {"64"}},
        {"statusaxis", {"@@@@.-"}},
        {"axis", {"1"}},
        {"dim", {"2"}},
        {"resolution", {"4"}},
        {"baud", {"57600"}},
        {"ipaddr", {"10.0.0.5"}},
        {"netmask", {"255.255.255.0"}},
        {"gateway", {"10.0.0.1"}},
        {"lockstate", {"0000000000000000"}},
        {"gear", {"1"}},
        {"pitch", {"1"}},
        {"swact", {"1 0 1"}},
        {"swpol", {"0 0 0"}},
        {"swtyp", {"1 1 1"}},
        {"swdir", {"0"}},
        {"calrequired", {"0"}},
        {"caldir", {"0 0 0 0"}},
        {"posshift", {"0"}},
        {"nosetlimit", {"0"}},
        {"keeprm", {"0"}},
        {"limmode", {"0"}},
        {"calbspeed", {"50"}},
        {"caltimeout", {"60"}},
        {"calmode", {"0"}},
        {"joycurve", {"0"}},
        {"extmode", {"0"}},
        {"calvel", {"10 0.5"}},
        {"rmvel", {"10 0.5"}},
        {"joyvel", {"20"}},
        {"joytoaxis", {"1"}},
        {"autostatus", {"1"}},
        {"motorsteps", {"200"}},
        {"motortable", {"0"}},
        {"motcp", {"1 2 3 4 5.5"}},
        {"kp", {"2.5"}},
        {"ki", {"0.5"}},
        {"kv", {"0.3"}},
        {"kilim", {"26200"}},
        {"accel", {"0.1"}},
        {"stopaccel", {"0.5"}},
        {"accelfunc", {"0"}},
        {"jerk", {"500"}},
        {"joy", {"2"}},
        {"enctype", {"0 0 0 0"}},
        {"encttl", {"0 0 0 0"}},
        {"encdir", {"0 0 0 0"}},
        {"encnas", {"0 0 0 0"}},
        {"encsearchdir", {"0 0 0 0"}},
        {"secvel", {"10"}},
        {"scanmode", {"0"}},
        {"scanvel", {"1"}},
        {"refdir", {"0 0 0 0"}},
        {"encrefvel", {"5"}},
        {"calrefspeed", {"500"}},
        {"encvel", {"2"}},
        {"encres", {"78.125"}},
        {"encform", {"24"}},
        {"encfreq", {"5"}},
        {"enctout", {"20"}},
        {"encack", {"0"}},
        {"ssishift", {"1"}},
        {"encperiod", {"0.5"}},
        {"twi", {"0.001"}},
        {"ctrf", {"2"}},
        {"ctrff", {"2 2"}},
        {"ctrd", {"250"}},
        {"ctrsm", {"0"}},
        {"hdimode", {"1000000000000000"}},
        {"configaxsel", {"0"}},
        {"hwfactorb", {"14"}},
        {"hwfactor", {"1"}},
        {"tbfactor", {"1"}},
        {"hwfilter", {"1"}},
        {"keymode", {"0"}},
        {"keyspeed", {"1 10"}},
        {"keyfunc", {"0 0"}},
        {"keyfunctext", {"-"}},
        {"keyfunclock", {"0"}},
        {"zwtravel", {"1 1 1"}},
        {"zwaxis", {"z"}},
        {"backlash", {"0"}},
        {"blsmooth", {"0"}},
        {"precdist", {"0"}},
        {"precmode", {"0"}},
        {"anglecorr", {"0"}},
        {"modulomode", {"0"}},
        {"ecomove", {"0"}},
        {"noled", {"0"}},
        {"stout", {"0"}},
        {"stoppol", {"0"}},
        {"adigintyp", {"11111"}},
        {"adiginfunc", {"0 0 1 2 0"}},
        {"anamode", {"0"}},
        {"?anaout p 0", {"0"}},
        {"?anaout p 1", {"0"}},
        {"adigoutpreset", {"0000"}},
        {"digintyp", {"000000"}},
        {"diginpol", {"000000000000000000000000"}},
        {"digoutpreset", {"00000000"}},
        {"digout", {"00000000"}},
        {"edigintyp", {"000000000000"}},
        {"ediginpol", {"000000000000"}},
        {"edigoutpreset", {"00000000"}},
        {"edigout", {"00000000"}},
        {"edigrly", {"0"}},
        {"brake", {"0"}},
        {"vbrake", {"24 24"}},
        {"brakedelay", {"100"}},
        {"brakemode", {"0"}},
        {"maxcur", {"2"}},
        {"anaout", {"0 0"}},
        {"adigout", {"0000"}},
        {"pause", {"0"}},
        {"usteps", {"819200"}},
    };
}

// The lower-case keyword of a command line: the letters after '?' or '!'.
inline std::string Keyword(const std::string& line) {
    // A line without a leading '?' or '!' is read from its first character. Scanning ends at the
    // first non-letter, so "?anaout p 0" gives "anaout", and an empty line gives an empty word.
    std::size_t i = !line.empty() && (line[0] == '?' || line[0] == '!') ? 1 : 0;
    std::string word;
    // The cast to unsigned char is required: isalpha and tolower are undefined for negative char
    // values other than EOF.
    for (; i < line.size() && std::isalpha(static_cast<unsigned char>(line[i])); ++i)
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
    return word;
}

// What a typed call returns and the numbers it hands out, one per axis or parameter. An untouched
// record reports success (0) and 1.0 in each place; calls with int outputs get the value cut to
// its integer part.
struct Getter {
    int result = 0;
    std::array<double, 4> values{1.0, 1.0, 1.0, 1.0};
};

// Holds the scripted behaviour and the record of what was sent. For a journaled line the order is
// refusal, silence, answerer, exact line, then keyword, so a silenced key never reaches the
// answerer.
class Controller {
  public:
    Controller() : replies_(DefaultReplies()) {}

    // The reply of a keyword or an exact line; several replies are given in turn, the
    // last one for good.
    void Reply(const std::string& key, std::vector<std::string> replies) {
        // Replaces the whole list, including replies of an earlier call that were not yet given.
        replies_[key] = std::move(replies);
    }
    void Reply(const std::string& key, const std::string& reply) {
        // The vector is spelled out so that the other overload is chosen; passing the string on
        // would call this function again.
        Reply(key, std::vector<std::string>{reply});
    }
    // A bare keyword silences queries; a setting needs its '!' in the key or the exact line.
    // Nothing removes a key from silent_, so the silence lasts as long as the controller.
    void Silence(const std::string& key) {
        replies_.erase(key);
        silent_.push_back(key);
    }
    // A "!" line (by exact line or keyword) that the controller refuses with this error:
    // the next TVQ_GetError reports it.
    // An error of 0 accepts it again.
    void Refuse(const std::string& key, int error) {
        // Erasing only stops later refusals; an error already queued in errors is still reported.
        if (error == 0) {
            refusals_.erase(key);
            return;
        }
        refusals_[key] = error;
    }
    // Creates a default record on first use. The reference stays valid while other names are
    // added, because std::map does not move its elements.
    Getter& Get(const std::string& name) { return getters_[name]; }
    // A controller of a test's own behind the table: it sees every line first and answers
    // one it knows (a reply), or leaves it to the table (nothing).
    std::function<std::optional<std::string>(const std::string& line)> answerer;
    // Pending errors handed out by TVQ_GetError one by one, then 0.
    std::deque<int> errors;
    // The axis count last passed to TVQ_SetDllNumOfAxes, which is kept here and not journaled.
    int dllAxes = 0;

    // Lines of "?" queries and "!" settings, and "TVQ_Get..." for getter calls.
    std::vector<std::string> journal;
    // Compares the whole journal text, so a query has to be given with its '?' and arguments.
    bool Asked(const std::string& line) const {
        for (const std::string& l : journal)
            if (l == line) return true;
        return false;
    }
    // Matches by beginning only: "TVQ_GetLimit" also counts "TVQ_GetLimitControl 1". Add the
    // following space to tell the two apart.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& l : journal) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    // The time-out each command line was sent with, by its position in the journal.
    std::map<std::size_t, int> timeouts;
    // Looks at the first journal entry with this text, so a line sent twice yields the time-out of
    // its first sending. The result is -1 if the line was not sent, or if the entry is a typed
    // call, which has no time-out.
    int TimeoutOf(const std::string& line) const {
        for (std::size_t i = 0; i < journal.size(); ++i)
            if (journal[i] == line) return timeouts.count(i) != 0 ? timeouts.at(i) : -1;
        return -1;
    }

    // Takes one command string that may hold several lines, and reads at most one reply. With
    // "?kp\r?ki\r" and the default table, "2.5" and "0.5" are queued and this call returns "2.5";
    // "0.5" waits for the next read.
    int Send(const char* command, char* reply, int size, int read, int timeoutMs = 0) {
        std::string text = command != nullptr ? command : "";
        std::string line;
        // Only '\r' completes a line. '\n' is dropped, and text after the last '\r' is neither
        // journaled nor answered.
        for (char c : text) {
            if (c == '\n') continue;
            if (c != '\r') {
                line += c;
                continue;
            }
            // Must run before Take, while journal.size() is still the index the line is about to
            // get. The condition mirrors the early return in Take; if they differed, a time-out
            // would be filed under the position of another entry.
            if (!line.empty() && line != "nn") timeouts[journal.size()] = timeoutMs;
            Take(line);
            line.clear();
        }
        // Without a read the replies stay queued, and a later read gets them first unless Flush is
        // called in between.
        if (read == 0) return 0;
        // Nothing to read: the caller's buffer becomes an empty string and the call fails, which
        // is how a silenced or unknown query shows up.
        if (queue_.empty()) {
            if (reply != nullptr && size > 0) reply[0] = '\0';
            return 4007;
        }
        // Copied before the pop, which destroys the queued string.
        const std::string answer = queue_.front();
        queue_.pop_front();
        if (reply != nullptr && size > 0) {
            // Cuts the reply to leave room for the terminating zero: a buffer of 4 receives "576"
            // of "57600". The rest is lost, as the reply has already left the queue.
            const std::size_t n = std::min(answer.size(), static_cast<std::size_t>(size - 1));
            std::memcpy(reply, answer.data(), n);
            reply[n] = '\0';
        }
        return 0;
    }

    // Drops replies that nobody read; pending errors and the journal are kept.
    void Flush() { queue_.clear(); }

  private:
    // Handles one complete line without its '\r'. The first test also guards the access to line[0]
    // below.
    void Take(const std::string& line) {
        if (line.empty() || line == "nn") return;
        journal.push_back(line);
        // Settings answer only where a reply is given for them: by their exact line (the stores)
        // or keyed with their '!'.
        const bool setting = line[0] == '!';
        // The '!' stays in the key so that a setting does not fall onto the reply of its query:
        // "!baud 9600" looks for "!baud", while "?baud" finds "baud".
        const std::string keyword = setting ? "!" + Keyword(line) : Keyword(line);
        if (setting) {
            // Refusals are keyed without the '!' when given by keyword, unlike replies: "baud"
            // refuses "!baud 9600". An exact line is tried first and can carry a different error.
            auto refused = refusals_.find(line);
            if (refused == refusals_.end()) refused = refusals_.find(Keyword(line));
            if (refused != refusals_.end()) errors.push_back(refused->second);
        }
        // Checked after the journal and the refusals, so a silenced setting is still recorded and
        // can still raise its error.
        for (const std::string& key : silent_)
            if (key == line || key == keyword) return;
        if (answerer) {
            if (const std::optional<std::string> reply = answerer(line)) {
                queue_.push_back(*reply);
                return;
            }
        }
        auto it = replies_.find(line);
        if (it == replies_.end()) it = replies_.find(keyword);
        if (it != replies_.end()) Answer(it->second);
    }

    // Works on the table's own list, so consumed replies are gone: {"0", "1"} answers "0", then
    // "1" from there on. An empty list gives no answer.
    void Answer(std::vector<std::string>& replies) {
        if (replies.empty()) return;
        queue_.push_back(replies.front());
        if (replies.size() > 1) replies.erase(replies.begin());
    }

    std::map<std::string, std::vector<std::string>> replies_;
    std::vector<std::string> silent_;
    std::map<std::string, int> refusals_;
    std::map<std::string, Getter> getters_;
    std::deque<std::string> queue_;

    friend class Driver;
};

// A function-local static in an inline function is one object for the whole program, so sources
// including this header share the same pointer. It is returned by reference for Driver to set and
// clear.
inline Controller*& Current() {
    static Controller* current = nullptr;
    return current;
}

// Serves getters with up to four outputs. Null outputs are skipped, and the values are written
// even when the record's result reports an error.
template <class T>
int Four(const char* name, T* x, T* y, T* z, T* a) {
    Controller& c = *Current();
    c.journal.push_back(std::string("TVQ_") + name);
    const Getter& g = c.Get(name);
    T* out[4] = {x, y, z, a};
    for (int i = 0; i < 4; ++i)
        if (out[i] != nullptr) *out[i] = static_cast<T>(g.values[static_cast<std::size_t>(i)]);
    return g.result;
}

// Only the first value of the record is used; the null outputs make Four skip the others.
template <class T>
int One(const char* name, T* value) {
    return Four<T>(name, value, nullptr, nullptr, nullptr);
}

// A setter call: journaled as "TVQ_Name v1 v2 ..." (shortest form of each value), its
// result that of the getter record of its name.
inline int Set(const char* name, std::initializer_list<double> values) {
    Controller& c = *Current();
    std::string line = std::string("TVQ_") + name;
    for (double v : values) {
        char text[32];
        std::snprintf(text, sizeof text, " %g", v);
        line += text;
    }
    c.journal.push_back(line);
    return c.Get(name).result;
}

// The binding with its exports pointing at the fake controller; g_Driver while it lives,
// connected.
class Driver {
  public:
    Driver() {
        // The variable is set just for the construction of the binding and removed straight after
        // it, so later code does not see this path.
        setenv("KELVANE_DRIVER", "/nonexistent/Morva_DLL.so", 1);
        binding_ = std::make_unique<CMorvaDriver>();
        unsetenv("KELVANE_DRIVER");
        Current() = &controller_;
        Bind(*binding_);
        binding_->m_nStatus = 0;
        g_Driver = binding_.get();
        g_Connected = 1;
    }
    // Clears the globals before the members they point to are destroyed.
    ~Driver() {
        g_Driver = nullptr;
        g_Connected = 0;
        Current() = nullptr;
    }
    // g_Driver and Current() hold addresses belonging to this object, so it cannot be copied. They
    // also allow just one Driver at a time: a second would take both over, and the end of either
    // would clear them.
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    Controller& controller() { return controller_; }

  private:
    // The lambdas capture nothing and find the controller through Current() at each call. Their
    // first int parameter is ignored throughout.
    static void Bind(CMorvaDriver& d) {
        d.TVQ_SendString.entry = [](int, const char* command, char* reply, int size, int read,
                                    int timeoutMs) {
            return Current()->Send(command, reply, size, read, timeoutMs);
        };
        d.TVQ_FlushBuffer.entry = [](int, int) {
            Current()->Flush();
            return 0;
        };
        d.TVQ_SetAbortFlag.entry = [](int) { return 0; };
        d.TVQ_SetDllNumOfAxes.entry = [](int, int axes) {
            Current()->dllAxes = axes;
            return 0;
        };
        // Not journaled. A non-zero result in the "GetError" record is returned with an error of 0
        // and leaves the pending errors queued; otherwise each call takes one, oldest first.
        d.TVQ_GetError.entry = [](int, int* error) {
            Controller& c = *Current();
            const Getter& g = c.Get("GetError");
            *error = 0;
            if (g.result != 0) return g.result;
            if (!c.errors.empty()) {
                *error = c.errors.front();
                c.errors.pop_front();
            }
            return 0;
        };
// The macros build the entry name and the text from the same word, so GetVel fills TVQ_GetVel, is
// journaled as "TVQ_GetVel" and uses the record "GetVel". T has to match the parameter type of the
// entry.
#define FAKE_FOUR(name, T) \
    d.TVQ_##name.entry = [](int, T* x, T* y, T* z, T* a) { return Four<T>(#name, x, y, z, a); };
#define FAKE_ONE(name, T) d.TVQ_##name.entry = [](int, T* v) { return One<T>(#name, v); };
// The conversion to double lets int and double setters share Set; a braced list would reject a
// narrowing conversion of a plain variable.
#define FAKE_SET_FOUR(name, T)                                           \
    d.TVQ_##name.entry = [](int, T x, T y, T z, T a) {                   \
        return Set(#name, {double(x), double(y), double(z), double(a)}); \
    };
#define FAKE_SET_ONE(name) d.TVQ_##name.entry = [](int, int v) { return Set(#name, {double(v)}); };
        FAKE_FOUR(GetCalibOffset, double)
        FAKE_FOUR(GetRMOffset, double)
        FAKE_FOUR(GetMotorCurrent, double)
        FAKE_FOUR(GetReduction, double)
        FAKE_FOUR(GetVel, double)
        FAKE_FOUR(GetEncoderPeriod, double)
        FAKE_FOUR(GetControllerSteps, double)
        FAKE_FOUR(GetAxisDirection, int)
        FAKE_FOUR(GetCurrentDelay, int)
        FAKE_FOUR(GetJoystickDir, int)
        FAKE_FOUR(GetEncoderRefSignal, int)
        FAKE_FOUR(GetController, int)
        FAKE_ONE(GetCalibBackSpeed, int)
        FAKE_ONE(GetJoystickWindow, int)
        FAKE_ONE(GetJoyChangeAxis, int)
        FAKE_ONE(GetEncoderActive, int)
        FAKE_ONE(GetRefSpeed, int)
        FAKE_ONE(GetControllerTWDelay, int)
        FAKE_ONE(GetControllerTimeout, int)
        FAKE_ONE(GetControllerCall, int)
        FAKE_ONE(GetDelay, int)
        FAKE_FOUR(GetGear, double)
        FAKE_FOUR(GetPitch, double)
        FAKE_ONE(GetTrigCount, int)
        FAKE_ONE(GetTrigger, int)
        FAKE_SET_FOUR(SetDimensions, int)
        FAKE_SET_FOUR(SetGear, double)
        FAKE_SET_FOUR(SetPitch, double)
        FAKE_SET_FOUR(SetAxisDirection, int)
        FAKE_SET_FOUR(SetMotorCurrent, double)
        FAKE_SET_FOUR(SetReduction, double)
        FAKE_SET_FOUR(SetCurrentDelay, int)
        FAKE_SET_FOUR(SetCalibOffset, double)
        FAKE_SET_FOUR(SetRMOffset, double)
        FAKE_SET_FOUR(SetJoystickDir, int)
        FAKE_SET_FOUR(SetEncoderRefSignal, int)
        FAKE_SET_FOUR(SetTargetWindow, double)
        FAKE_SET_FOUR(SetController, int)
        FAKE_SET_ONE(SetCalibBackSpeed)
        FAKE_SET_ONE(SetAutoStatus)
        FAKE_SET_ONE(SetJoystickWindow)
        FAKE_SET_ONE(JoyChangeAxis)
        FAKE_SET_ONE(SetEncoderActive)
        FAKE_SET_ONE(SetRefSpeed)
        FAKE_SET_ONE(SetControllerTWDelay)
        FAKE_SET_ONE(SetControllerTimeout)
        FAKE_SET_ONE(SetControllerCall)
        FAKE_SET_ONE(SetDelay)
        FAKE_SET_ONE(SetTrigger)
        FAKE_SET_ONE(SetTrigCount)
#undef FAKE_FOUR
#undef FAKE_ONE
#undef FAKE_SET_FOUR
#undef FAKE_SET_ONE
        d.TVQ_GetTriggerPar.entry = [](int, int* axis, int* mode, int* signal, double* distance) {
            Controller& c = *Current();
            c.journal.push_back("TVQ_GetTriggerPar");
            const Getter& g = c.Get("GetTriggerPar");
            *axis = static_cast<int>(g.values[0]);
            *mode = static_cast<int>(g.values[1]);
            *signal = static_cast<int>(g.values[2]);
            *distance = g.values[3];
            return g.result;
        };
        // The result comes from one record shared by the axes; the axis appears only in the
        // journal text.
        d.TVQ_SetLimitControl.entry = [](int, int axis, int value) {
            Controller& c = *Current();
            c.journal.push_back("TVQ_SetLimitControl " + std::to_string(axis) + " " + std::to_string(value));
            return c.Get("SetLimitControl").result;
        };
        // Per-axis getters answer with the value of their axis.
        d.TVQ_GetLimitControl.entry = [](int, int axis, int* value) {
            Controller& c = *Current();
            c.journal.push_back("TVQ_GetLimitControl " + std::to_string(axis));
            const Getter& g = c.Get("GetLimitControl");
            *value = static_cast<int>(g.values[static_cast<std::size_t>(axis - 1)]);
            return g.result;
        };
        // One value gives a symmetric range: with values[1] at 50, axis 2 reports -50 to 50.
        d.TVQ_GetLimit.entry = [](int, int axis, double* lower, double* upper) {
            Controller& c = *Current();
            c.journal.push_back("TVQ_GetLimit " + std::to_string(axis));
            const Getter& g = c.Get("GetLimit");
            *lower = -g.values[static_cast<std::size_t>(axis - 1)];
            *upper = g.values[static_cast<std::size_t>(axis - 1)];
            return g.result;
        };
        // The index counts from 1 as well and must be 1 to 4.
        d.TVQ_GetKDWJoyspeed.entry = [](int, int index, double* speed) {
            Controller& c = *Current();
            c.journal.push_back("TVQ_GetKDWJoyspeed " + std::to_string(index));
            const Getter& g = c.Get("GetKDWJoyspeed");
            *speed = g.values[static_cast<std::size_t>(index - 1)];
            return g.result;
        };
    }

    std::unique_ptr<CMorvaDriver> binding_;
    Controller controller_;
};

}  // namespace fake
