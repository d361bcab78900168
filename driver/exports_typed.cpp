// The typed exports, spoken in the controller's command language. Values arrive and
// leave in controller units; every setting is judged by the "?err" that follows it.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "export_helpers.h"
#include "number_text.h"
#include "platform/clock.h"
#include "platform/reply_number.h"

using namespace morva;

namespace {

using Four = std::array<double, 4>;

constexpr long long kQueryMs = Session::kQueryTimeoutMs;
// Longest wait for the end of a move, a calibration or a range measurement.
constexpr long long kMotionTimeoutMs = 120000;
constexpr long long kMotionPollMs = 20;

bool validAxis(int axis) {
    return axis >= 1 && axis <= 4;
}
char letter(int axis) {
    return "xyza"[axis - 1];
}

// A number of a reply as the value the export delivers: an int only from an integer within
// the range of int (platform/reply_number.h). False when the number does not fit: the reply
// is then no answer, as one with text beside its number ("2.6" or "4294967296" for an int).
template <class T>
bool as(double v, T& value) {
    if constexpr (std::is_integral_v<T>) {
        const std::optional<int> integer = reply_number::integerOf(v);
        if (!integer) return false;
        value = static_cast<T>(*integer);
    } else {
        value = v;
    }
    return true;
}

template <class T>
void put(T* target, T value) {
    if (target != nullptr) *target = value;
}

// The four values into the caller's targets, all or none: a value that does not fit makes
// the replies no answer (nothing delivered, the session out of step).
template <class T>
int deliver(Exchange& ex, const Four& v, T* x, T* y, T* z, T* a) {
    std::array<T, 4> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!as<T>(v[i], values[i])) return ex.notAnAnswer();
    put(x, values[0]);
    put(y, values[1]);
    put(z, values[2]);
    put(a, values[3]);
    return MORVA_OK;
}

void copyText(const std::string& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// " v1 v2 ..." for the first n values.
std::string valueList(const Four& v, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += " " + formatNumber(v[i]);
    return text;
}

// The typed reads take a reply that holds its numbers and nothing else; any other reply is
// no answer, and the session is out of step (the answer may still be on its way).
int queryNumbers(Exchange& x, const std::string& command, std::vector<double>& values) {
    std::string reply;
    if (const int r = x.query(command, reply, kQueryMs); r != 0) return r;
    values = parseNumbers(reply);
    return values.empty() ? x.notAnAnswer() : MORVA_OK;
}

int queryNumber(Exchange& x, const std::string& command, double& value) {
    std::vector<double> values;
    if (const int r = queryNumbers(x, command, values); r != 0) return r;
    value = values[0];
    return MORVA_OK;
}

// Sends a command that asks one number of each existing axis, in axis order, and reads
// them; absent axes read 0.
int askPerAxis(Exchange& x, const std::string& command, Four& out) {
    if (const int r = x.send(command, true); r != 0) return r;
    out.fill(0);
    for (int i = 0; i < x.session().axisCount(); ++i) {
        std::string reply;
        if (const int r = x.readLine(&reply, kQueryMs); r != 0) return r;
        const auto values = parseNumbers(reply);
        if (values.empty()) return x.notAnAnswer();
        out[static_cast<std::size_t>(i)] = values[0];
    }
    return MORVA_OK;
}

// "?kw x\r?kw y\r..." for the existing axes.
int getPerAxis(Exchange& x, const char* keyword, Four& out) {
    std::string command;
    for (int i = 1; i <= x.session().axisCount(); ++i)
        command += std::string("?") + keyword + " " + letter(i) + "\r";
    return askPerAxis(x, command, out);
}

// "?kw\r" answered with one number per axis.
int getList(Exchange& x, const std::string& command, Four& out) {
    std::vector<double> values;
    if (const int r = queryNumbers(x, command, values); r != 0) return r;
    out.fill(0);
    for (std::size_t i = 0; i < values.size() && i < out.size(); ++i) out[i] = values[i];
    return MORVA_OK;
}

// "!kw x v\r!kw y v\r..." for the existing axes.
int setPerAxis(Exchange& x, const char* keyword, const Four& v) {
    std::string command;
    for (int i = 1; i <= x.session().axisCount(); ++i)
        command += std::string("!") + keyword + " " + letter(i) + " " + formatNumber(v[i - 1]) + "\r";
    return x.judge(command);
}

// "!kw a b c d\r" with one value per existing axis.
int setList(Exchange& x, const char* keyword, const Four& v) {
    return x.judge(std::string("!") + keyword + valueList(v, x.session().axisCount()) + "\r");
}

enum class Form { PerAxis, List };

template <class T>
int getFour(int id, Form form, const char* keyword, T* x, T* y, T* z, T* a) {
    return withExchange(id, [&](Exchange& ex) {
        Four v{};
        const int r = form == Form::PerAxis ? getPerAxis(ex, keyword, v)
                                            : getList(ex, std::string("?") + keyword + "\r", v);
        return r != 0 ? r : deliver(ex, v, x, y, z, a);
    });
}

template <class T>
int setFour(int id, Form form, const char* keyword, T x, T y, T z, T a) {
    const Four v{static_cast<double>(x), static_cast<double>(y), static_cast<double>(z),
                 static_cast<double>(a)};
    return withExchange(id, [&](Exchange& ex) {
        return form == Form::PerAxis ? setPerAxis(ex, keyword, v) : setList(ex, keyword, v);
    });
}

int getOne(int id, const std::string& command, int* value) {
    return withExchange(id, [&](Exchange& x) {
        double v = 0;
        if (const int r = queryNumber(x, command, v); r != 0) return r;
        int integer = 0;
        if (!as<int>(v, integer)) return x.notAnAnswer();
        put(value, integer);
        return MORVA_OK;
    });
}

int setOne(int id, const std::string& keyword, double value) {
    return withExchange(
        id, [&](Exchange& x) { return x.judge("!" + keyword + " " + formatNumber(value) + "\r"); });
}

int judgeCommand(int id, const std::string& command) {
    return withExchange(id, [&](Exchange& x) { return x.judge(command); });
}

int getText(int id, const std::string& command, char* buffer, int size) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return withExchange(id, [&](Exchange& x) {
        std::string reply;
        if (const int r = x.query(command, reply, kQueryMs); r != 0) return r;
        copyText(reply, buffer, size);
        return MORVA_OK;
    });
}

// ---- Motion ----

// Polls "?statusaxis" until no existing axis shows 'M' (moving). Each read waits as long
// as any query: a reply lost on its way costs one read (the next resynchronises and asks
// again). A controller that holds its input while it moves (automatic status lines off)
// answers none of them until the move ends: while the session does not know its lines to be
// on, its silence loses the link only once the wait's deadline has passed or it has spoken
// again. One whose lines are on answers them while it moves, so its silence counts as any:
// a link that falls silent ends the call with 4004 once three reads or more went unanswered
// over at least 3.5 s. The driver knows neither the speeds nor the path of a move (a
// calibration runs to a switch): the deadline is the longest the move can take.
int waitForStop(Exchange& x, long long timeoutMs) {
    const steady::Deadline deadline(timeoutMs);
    x.beginMoveWait(steady::nowMs() + timeoutMs);
    struct MoveWait {
        Exchange& x;
        ~MoveWait() { x.endMoveWait(); }
    } moveWait{x};
    for (;;) {
        std::string reply;
        const long long readMs = std::min<long long>(kQueryMs, deadline.remainingMs());
        const int r = x.query("?statusaxis\r", reply, readMs);
        if (r != MORVA_OK && r != MORVA_ERR_TIMEOUT) return r;
        const auto axes = static_cast<std::size_t>(x.session().axisCount());
        if (r == MORVA_OK && reply.substr(0, axes).find('M') == std::string::npos) return MORVA_OK;
        if (deadline.expired()) return MORVA_ERR_TIMEOUT;
        if (const int p = x.pause(kMotionPollMs); p != 0) return p;
    }
}

// Sends a motion command; with wait returns after the motion with the controller's error.
// Whether the controller holds its input while it moves is known before the command goes
// out: after it, such a controller answers nothing until the move ends.
int runMotion(Exchange& x, const std::string& command, bool wait) {
    if (wait) {
        if (const int r = x.learnStatusLines(); r != 0) return r;
    }
    if (const int r = x.send(command); r != 0 || !wait) return r;
    if (const int r = waitForStop(x, kMotionTimeoutMs); r != 0) return r;
    return x.judge("");
}

int moveFour(int id, const char* keyword, const Four& v, int axes, int wait) {
    return withExchange(id, [&](Exchange& x) {
        const int n = std::clamp(axes, 1, x.session().axisCount());
        return runMotion(x, std::string("!") + keyword + valueList(v, n) + "\r", wait != 0);
    });
}

int moveSingle(int id, const char* keyword, int axis, double value, int wait) {
    if (!validAxis(axis)) return MORVA_ERR_RANGE;
    return withExchange(id, [&](Exchange& x) {
        return runMotion(
            x, std::string("!") + keyword + " " + letter(axis) + " " + formatNumber(value) + "\r", wait != 0);
    });
}

// CAL or RM: the all-axes form when the mask holds every axis, else one axis after the other.
int sequence(int id, const char* keyword, int mask) {
    return withExchange(id, [&](Exchange& x) {
        const int axes = x.session().axisCount();
        const int all = (1 << axes) - 1;
        mask &= all;
        if (mask == 0) return MORVA_ERR_RANGE;
        if (mask == all) return runMotion(x, std::string("!") + keyword + "\r", true);
        for (int axis = 1; axis <= axes; ++axis) {
            if ((mask & (1 << (axis - 1))) == 0) continue;
            const int r = runMotion(x, std::string("!") + keyword + " " + letter(axis) + "\r", true);
            if (r != 0) return r;
        }
        return MORVA_OK;
    });
}

// The trigger axis a "?triga" reply names: its letter x, y, z or a (either case) or its
// number 1 to 4, 0 or a blank reply for none; -1 for a reply that names none of these.
int axisFromText(const std::string& reply) {
    const auto start = reply.find_first_not_of(" \t");
    if (start == std::string::npos) return 0;
    if (reply.find_last_not_of(" \t") != start) return -1;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(reply[start])));
    if (const char* p = std::strchr("xyza", c); p != nullptr && c != '\0')
        return static_cast<int>(p - "xyza") + 1;
    return c >= '0' && c <= '4' ? c - '0' : -1;
}

}  // namespace

extern "C" {

int TVQ_GetError(int id, int* error) {
    return withExchange(id, [&](Exchange& x) {
        const int r = x.judge("");
        if (r >= MORVA_ERR_DRIVER && r <= MORVA_ERR_UNSUPPORTED) return r;
        put(error, r);
        return MORVA_OK;
    });
}

// ---- Moves and motion control ----

int TVQ_MoveAbs(int id, double x, double y, double z, double a, int wait) {
    return moveFour(id, "moa", {x, y, z, a}, 4, wait);
}

int TVQ_MoveRel(int id, double dx, double dy, double dz, double da, int wait) {
    return moveFour(id, "mor", {dx, dy, dz, da}, 4, wait);
}

int TVQ_MoveEx(int id, double x, double y, double z, double a, int relative, int wait, int axisCount) {
    return moveFour(id, relative != 0 ? "mor" : "moa", {x, y, z, a}, axisCount, wait);
}

int TVQ_MoveAbsSingleAxis(int id, int axis, double position, int wait) {
    return moveSingle(id, "moa", axis, position, wait);
}

int TVQ_MoveRelSingleAxis(int id, int axis, double distance, int wait) {
    return moveSingle(id, "mor", axis, distance, wait);
}

int TVQ_SetDistance(int id, double dx, double dy, double dz, double da) {
    return withSession(id, [&](Session& s) {
        return s.exchange([&](Exchange&) {
            const double d[4] = {dx, dy, dz, da};
            std::copy(d, d + 4, s.distance);
            return MORVA_OK;
        });
    });
}

int TVQ_MoveRelShort(int id) {
    return withSession(id, [&](Session& s) {
        return s.exchange([&](Exchange& x) {
            const Four d{s.distance[0], s.distance[1], s.distance[2], s.distance[3]};
            return runMotion(x, "!mor" + valueList(d, s.axisCount()) + "\r", false);
        });
    });
}

int TVQ_SetPos(int id, double x, double y, double z, double a) {
    return setFour(id, Form::List, "pos", x, y, z, a);
}

int TVQ_CalibrateEx(int id, int axisMask) {
    return sequence(id, "cal", axisMask);
}

int TVQ_RMeasureEx(int id, int axisMask) {
    return sequence(id, "rm", axisMask);
}

int TVQ_SetVel(int id, double vx, double vy, double vz, double va) {
    return setFour(id, Form::List, "vel", vx, vy, vz, va);
}

int TVQ_SetVelSingleAxis(int id, int axis, double velocity) {
    if (!validAxis(axis)) return MORVA_ERR_RANGE;
    return judgeCommand(id, std::string("!vel ") + letter(axis) + " " + formatNumber(velocity) + "\r");
}

int TVQ_SetAccelSingleAxis(int id, int axis, double acceleration) {
    if (!validAxis(axis)) return MORVA_ERR_RANGE;
    return judgeCommand(id, std::string("!accel ") + letter(axis) + " " + formatNumber(acceleration) + "\r");
}

int TVQ_SetDigJoySpeed(int id, double x, double y, double z, double a) {
    return setFour(id, Form::List, "speed", x, y, z, a);
}

int TVQ_GetDigJoySpeed(int id, double* x, double* y, double* z, double* a) {
    return getFour(id, Form::List, "speed", x, y, z, a);
}

int TVQ_SetJoystickOn(int id, int p1, int p2) {
    return withSession(id, [&](Session& s) {
        return s.exchange([&](Exchange& x) {
            s.joystickArgs[0] = p1;
            s.joystickArgs[1] = p2;
            return x.judge("!joy 2\r");
        });
    });
}

int TVQ_SetJoystickOff(int id) {
    return judgeCommand(id, "!joy 0\r");
}

int TVQ_GetJoystick(int id, int* on, int* value, int* p1, int* p2) {
    return withSession(id, [&](Session& s) {
        return s.exchange([&](Exchange& x) {
            // The joystick's mode is the integer the reply begins with.
            std::string reply;
            if (const int r = x.query("?joy\r", reply, kQueryMs); r != 0) return r;
            int v = 0;
            if (!parseInt(reply, v)) return x.notAnAnswer();
            put(on, v != 0 ? 1 : 0);
            put(value, v);
            put(p1, s.joystickArgs[0]);
            put(p2, s.joystickArgs[1]);
            return MORVA_OK;
        });
    });
}

int TVQ_SetAutoStatus(int id, int mode) {
    return setOne(id, "autostatus", mode);
}

int TVQ_GetAutoStatus(int id, int* mode) {
    if (mode != nullptr) return getOne(id, "?autostatus\r", mode);
    return withExchange(id, [](Exchange& x) {
        x.dropStatusLines();
        return MORVA_OK;
    });
}

int TVQ_SetPowerAmplifier(int id, int on) {
    return setOne(id, "pa", on);
}

int TVQ_GetPowerAmplifier(int id, int* on) {
    return getOne(id, "?pa\r", on);
}

// ---- Read-outs ----

int TVQ_GetPos(int id, double* x, double* y, double* z, double* a) {
    return getFour(id, Form::PerAxis, "pos", x, y, z, a);
}

// "?pos" answers in the axis's encoder-position mode ("encpos" 1: encoder, 0: motor). An
// axis in the other mode is switched for its read and back, so the read leaves the
// controller as it was. Modes that cannot be read leave "?pos" as the controller has it.
int TVQ_GetPosEx(int id, double* x, double* y, double* z, double* a, int encoder) {
    return withExchange(id, [&](Exchange& ex) {
        const int wanted = encoder != 0 ? 1 : 0;
        std::vector<double> replied;
        std::vector<int> modes(4, wanted);
        if (queryNumbers(ex, "?encpos -1\r", replied) == 0) {
            modes.assign(replied.size(), 0);
            // A mode that is no integer makes the reply no answer, as text in it does.
            for (std::size_t k = 0; k < replied.size(); ++k) {
                if (as<int>(replied[k], modes[k])) continue;
                ex.notAnAnswer();
                modes.assign(4, wanted);
                break;
            }
        }
        std::string command;
        for (int i = 1; i <= ex.session().axisCount(); ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            const int mode = k < modes.size() ? modes[k] : 0;
            const std::string read = std::string("?pos ") + letter(i) + "\r";
            const std::string set = std::string("!encpos ") + letter(i) + " ";
            command += mode == wanted
                           ? read
                           : set + std::to_string(wanted) + "\r" + read + set + std::to_string(mode) + "\r";
        }
        Four v{};
        const int r = askPerAxis(ex, command, v);
        return r != 0 ? r : deliver(ex, v, x, y, z, a);
    });
}

int TVQ_GetPosSingleAxis(int id, int axis, double* position) {
    if (!validAxis(axis)) return MORVA_ERR_RANGE;
    return withExchange(id, [&](Exchange& x) {
        double v = 0;
        if (const int r = queryNumber(x, std::string("?pos ") + letter(axis) + "\r", v); r != 0) return r;
        put(position, v);
        return MORVA_OK;
    });
}

int TVQ_GetStatus(int id, char* buffer, int size) {
    return getText(id, "?status\r", buffer, size);
}

int TVQ_GetStatusLimit(int id, char* buffer, int size) {
    return getText(id, "?statuslimit\r", buffer, size);
}

int TVQ_GetSwitches(int id, int* bits) {
    return getOne(id, "?swstate\r", bits);
}

int TVQ_GetEncoderMask(int id, int* mask) {
    return TVQ_GetEncoderActive(id, mask);
}

int TVQ_GetEncoderPosition(int id, int* mode) {
    return getOne(id, "?encpos\r", mode);
}

int TVQ_GetAnalogInput(int id, int channel, int* value) {
    return getOne(id, "?anain c" + std::to_string(channel) + "\r", value);
}

// The rows of the snapshot position array, which TVQ_GetSnapshotPosArray reads from 1 on.
int TVQ_GetSnapshotCount(int id, int* count) {
    return getOne(id, "?snsa\r", count);
}

int TVQ_GetSnapshotPosArray(int id, int index, double* x, double* y, double* z, double* a) {
    return withExchange(id, [&](Exchange& ex) {
        Four v{};
        const int r = getList(ex, "?snsa " + std::to_string(index) + "\r", v);
        return r != 0 ? r : deliver(ex, v, x, y, z, a);
    });
}

int TVQ_GetDimensions(int id, int* x, int* y, int* z, int* a) {
    return getFour(id, Form::PerAxis, "dim", x, y, z, a);
}

int TVQ_SetDimensions(int id, int x, int y, int z, int a) {
    return setFour(id, Form::List, "dim", x, y, z, a);
}

int TVQ_SetLimit(int id, int axis, double lower, double upper) {
    if (!validAxis(axis)) return MORVA_ERR_RANGE;
    return judgeCommand(id, std::string("!lim ") + letter(axis) + " " + formatNumber(lower) + " " +
                                formatNumber(upper) + "\r");
}

int TVQ_GetLimit(int id, int axis, double* lower, double* upper) {
    if (!validAxis(axis)) return MORVA_ERR_RANGE;
    return withExchange(id, [&](Exchange& x) {
        std::vector<double> values;
        if (const int r = queryNumbers(x, std::string("?lim ") + letter(axis) + "\r", values); r != 0)
            return r;
        if (values.size() < 2) return x.notAnAnswer();
        put(lower, values[0]);
        put(upper, values[1]);
        return MORVA_OK;
    });
}

// ---- Trigger output ----

int TVQ_SetTrigger(int id, int on) {
    return setOne(id, "trig", on);
}

int TVQ_GetTrigger(int id, int* on) {
    return getOne(id, "?trig\r", on);
}

int TVQ_SetTrigCount(int id, int count) {
    return setOne(id, "trigc", count);
}

int TVQ_GetTrigCount(int id, int* count) {
    return getOne(id, "?trigc\r", count);
}

int TVQ_GetTriggerPar(int id, int* axis, int* mode, int* signal, double* distance) {
    return withExchange(id, [&](Exchange& x) {
        std::string axisReply;
        if (const int r = x.query("?triga\r", axisReply, kQueryMs); r != 0) return r;
        const int a = axisFromText(axisReply);
        if (a < 0) return x.notAnAnswer();
        double m = 0, s = 0, d = 0;
        if (const int r = queryNumber(x, "?trigm\r", m); r != 0) return r;
        if (const int r = queryNumber(x, "?trigs\r", s); r != 0) return r;
        if (const int r = queryNumber(x, "?trigd\r", d); r != 0) return r;
        int modeValue = 0, signalValue = 0;
        if (!as<int>(m, modeValue) || !as<int>(s, signalValue)) return x.notAnAnswer();
        put(axis, a);
        put(mode, modeValue);
        put(signal, signalValue);
        put(distance, d);
        return MORVA_OK;
    });
}

// ---- Parameters: four doubles ----

int TVQ_SetPitch(int id, double x, double y, double z, double a) {
    return setFour(id, Form::PerAxis, "pitch", x, y, z, a);
}
int TVQ_GetPitch(int id, double* x, double* y, double* z, double* a) {
    return getFour(id, Form::PerAxis, "pitch", x, y, z, a);
}
int TVQ_SetGear(int id, double x, double y, double z, double a) {
    return setFour(id, Form::PerAxis, "gear", x, y, z, a);
}
int TVQ_GetGear(int id, double* x, double* y, double* z, double* a) {
    return getFour(id, Form::PerAxis, "gear", x, y, z, a);
}
int TVQ_SetMotorCurrent(int id, double x, double y, double z, double a) {
    return setFour(id, Form::PerAxis, "cur", x, y, z, a);
}
int TVQ_GetMotorCurrent(int id, double* x, double* y, double* z, double* a) {
    return getFour(id, Form::PerAxis, "cur", x, y, z, a);
}
int TVQ_SetReduction(int id, double x, double y, double z, double a) {
    return setFour(id, Form::PerAxis, "red", x, y, z, a);
}
int TVQ_GetReduction(int id, double* x, double* y, double* z, double* a) {
    return getFour(id, Form::PerAxis, "red", x, y, z, a);
}
int TVQ_SetTargetWindow(int id, double x, double y, double z, double a) {
    return setFour(id, Form::PerAxis, "twi", x, y, z, a);
}
int TVQ_SetCalibOffset(int id, double x, double y, double z, double a) {
    return setFour(id, Form::PerAxis, "calos", x, y, z, a);
}
int TVQ_GetCalibOffset(int id, double* x, double* y, double* z, double* a) {
    return getFour(id, Form::PerAxis, "calos", x, y, z, a);
}
int TVQ_SetRMOffset(int id, double x, double y, double z, double a) {
    return setFour(id, Form::PerAxis, "rmos", x, y, z, a);
}
int TVQ_GetRMOffset(int id, double* x, double* y, double* z, double* a) {
    return getFour(id, Form::PerAxis, "rmos", x, y, z, a);
}
int TVQ_GetVel(int id, double* x, double* y, double* z, double* a) {
    return getFour(id, Form::PerAxis, "vel", x, y, z, a);
}
int TVQ_GetEncoderPeriod(int id, double* x, double* y, double* z, double* a) {
    return getFour(id, Form::PerAxis, "encperiod", x, y, z, a);
}
int TVQ_GetControllerSteps(int id, double* x, double* y, double* z, double* a) {
    return getFour(id, Form::List, "ctrs", x, y, z, a);
}

// ---- Parameters: four ints ----

int TVQ_SetAxisDirection(int id, int x, int y, int z, int a) {
    return setFour(id, Form::List, "axisdir", x, y, z, a);
}
int TVQ_GetAxisDirection(int id, int* x, int* y, int* z, int* a) {
    return getFour(id, Form::List, "axisdir", x, y, z, a);
}
int TVQ_SetCurrentDelay(int id, int x, int y, int z, int a) {
    return setFour(id, Form::PerAxis, "curdel", x, y, z, a);
}
int TVQ_GetCurrentDelay(int id, int* x, int* y, int* z, int* a) {
    return getFour(id, Form::PerAxis, "curdel", x, y, z, a);
}
int TVQ_SetJoystickDir(int id, int x, int y, int z, int a) {
    return setFour(id, Form::List, "joydir", x, y, z, a);
}
int TVQ_GetJoystickDir(int id, int* x, int* y, int* z, int* a) {
    return getFour(id, Form::PerAxis, "joydir", x, y, z, a);
}
int TVQ_SetController(int id, int x, int y, int z, int a) {
    return setFour(id, Form::PerAxis, "ctr", x, y, z, a);
}
int TVQ_GetController(int id, int* x, int* y, int* z, int* a) {
    return getFour(id, Form::PerAxis, "ctr", x, y, z, a);
}
int TVQ_SetEncoderRefSignal(int id, int x, int y, int z, int a) {
    return setFour(id, Form::PerAxis, "encref", x, y, z, a);
}
int TVQ_GetEncoderRefSignal(int id, int* x, int* y, int* z, int* a) {
    return getFour(id, Form::PerAxis, "encref", x, y, z, a);
}

// ---- Parameters: one int ----

int TVQ_SetDelay(int id, int value) {
    return setOne(id, "delay", value);
}
int TVQ_GetDelay(int id, int* value) {
    return getOne(id, "?delay\r", value);
}
int TVQ_SetCalibBackSpeed(int id, int value) {
    return setOne(id, "calbsp", value);
}
int TVQ_GetCalibBackSpeed(int id, int* value) {
    return getOne(id, "?calbsp\r", value);
}
int TVQ_SetRefSpeed(int id, int value) {
    return setOne(id, "refsp", value);
}
int TVQ_GetRefSpeed(int id, int* value) {
    return getOne(id, "?refsp\r", value);
}
int TVQ_SetControllerCall(int id, int value) {
    return setOne(id, "ctrcall", value);
}
int TVQ_GetControllerCall(int id, int* value) {
    return getOne(id, "?ctrcall\r", value);
}
int TVQ_SetControllerTimeout(int id, int value) {
    return setOne(id, "ctrt", value);
}
int TVQ_GetControllerTimeout(int id, int* value) {
    return getOne(id, "?ctrt\r", value);
}
int TVQ_SetJoystickWindow(int id, int value) {
    return setOne(id, "joywin", value);
}
int TVQ_GetJoystickWindow(int id, int* value) {
    return getOne(id, "?joywin\r", value);
}
int TVQ_JoyChangeAxis(int id, int value) {
    return setOne(id, "joychg", value);
}
int TVQ_GetJoyChangeAxis(int id, int* value) {
    return getOne(id, "?joychg\r", value);
}

// The controller keeps this delay per axis; the driver sets all of them and reads X.
int TVQ_SetControllerTWDelay(int id, int value) {
    return setFour(id, Form::PerAxis, "ctrd", value, value, value, value);
}
int TVQ_GetControllerTWDelay(int id, int* value) {
    return getOne(id, "?ctrd x\r", value);
}

int TVQ_SetEncoderActive(int id, int mask) {
    return setFour(id, Form::List, "enc", mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
}

int TVQ_GetEncoderActive(int id, int* mask) {
    return withExchange(id, [&](Exchange& x) {
        Four v{};
        if (const int r = getList(x, "?enc\r", v); r != 0) return r;
        int bits = 0;
        for (int i = 0; i < 4; ++i) bits |= v[i] != 0 ? 1 << i : 0;
        put(mask, bits);
        return MORVA_OK;
    });
}

// ---- Parameters: per axis ----

int TVQ_SetLimitControl(int id, int axis, int value) {
    if (!validAxis(axis)) return MORVA_ERR_RANGE;
    return judgeCommand(id, std::string("!limctr ") + letter(axis) + " " + std::to_string(value) + "\r");
}

int TVQ_GetLimitControl(int id, int axis, int* value) {
    if (!validAxis(axis)) return MORVA_ERR_RANGE;
    return getOne(id, std::string("?limctr ") + letter(axis) + "\r", value);
}

int TVQ_GetKDWJoyspeed(int id, int index, double* speed) {
    return withExchange(id, [&](Exchange& x) {
        double v = 0;
        if (const int r = queryNumber(x, "?kdwsp " + std::to_string(index) + "\r", v); r != 0) return r;
        put(speed, v);
        return MORVA_OK;
    });
}

}  // extern "C"
