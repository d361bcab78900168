/*
 * Keeps a simulated controller's axes, parameters, errors and output, and moves the axes along
 * with an injected clock. startMove(), startSeek() and jog() only fill in an axis's AxisMotion;
 * advance() then integrates the time passed in 1 ms steps, and the events step() returns go
 * through onStepEvent() to finishRun() and checkGroups(). Motor positions are in revolutions, and
 * the parameters dim, pitch and gear turn them into the axis's units. Runs started by one command
 * share a group number, which decides when a status line is sent and when held input is released.
 * Queued output stays here until takeOutput() or takeAnswers() collects it.
 */
#include "sim/state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {
namespace {

// advance() counts the same step as 1000 microseconds of clock time, so the two must change
// together.
constexpr double kStep = 0.001;   // integration step in seconds
constexpr double kBackoff = 0.2;  // revolutions a CAL or RM run backs off its switch

}  // namespace

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// The lambda holds this object's address, so the object must not move while params can call it.
// now_ is declared before last_, so last_ can already read the clock through it.
ControllerState::ControllerState(const Profile& p, NowFn now)
    : profile(p),
      axisCount(p.axisCount()),
      params(axisCount, [this](int a) { return positionDecimals(a); }),
      stored(params),
      quira(p.quira),
      storedQuira(p.quira),
      now_(std::move(now)),
      last_(now_()) {
    status.fill('@');
}

// ---- output and errors ----

void ControllerState::emit(const std::string& line) {
    output_ += line + '\r';
}

std::string ControllerState::takeOutput() {
    return std::exchange(output_, {});
}

void ControllerState::answer(const std::string& line, TimePoint asked) {
    answers_.emplace_back(line + '\r', asked);
}

std::vector<std::pair<std::string, TimePoint>> ControllerState::takeAnswers() {
    return std::exchange(answers_, {});
}

// An outcome without an error leaves an earlier pending error in place, and an outcome may carry
// both an error and a reply.
void ControllerState::apply(const Outcome& o) {
    if (o.error != 0) pendingError = o.error;
    if (o.reply) emit(*o.reply);
}

// A pending error hides the conditions: with 5 pending and the amplifiers off this gives 5, and 29
// once the pending error is cleared.
int ControllerState::currentError() const {
    if (pendingError != 0) return pendingError;
    if (!ampsOn) return kErrAmplifiers;
    if (stopInput) return kErrStopInput;
    return 0;
}

int ControllerState::axisArg(const Command& cmd, std::size_t index) {
    if (index >= cmd.args.size()) {
        fail(kErrArgCount);
        return -1;
    }
    const auto t = parseAxisToken(cmd.args[index]);
    if (!t || t->axis >= axisCount) {
        fail(kErrNoAxis);
        return -1;
    }
    return t->axis;
}

// ---- parameters ----

void ControllerState::parameter(const ParamDef& def, const Command& cmd) {
    // Only '!' writes, and so only '!' meets the lock; a locked parameter can still be queried.
    if (cmd.kind != '!') return apply(params.query(def, cmd));
    if (writeProtected(def.keyword)) return fail(kErrWriteProtected);
    apply(params.set(def, cmd));
}

// Parameters behind a lock: "!lock n 1" closes lock n, "!keyfunclock 1" the key functions.
bool ControllerState::writeProtected(const std::string& keyword) const {
    struct Protection {
        const char* keyword;
        const char* lock;  // the stored value that closes it
    };
    static const Protection table[] = {
        {"pitch", "lock#0"},        {"callrnpos", "lock#13"},       {"callrnposmot", "lock#13"},
        {"keyfunc", "keyfunclock"}, {"keyfunctext", "keyfunclock"}, {"keymode", "keyfunclock"}};
    for (const Protection& p : table) {
        if (keyword == p.keyword) return params.globalNumber(p.lock) != 0;
    }
    return false;
}

void ControllerState::store() {
    stored = params;
    storedQuira = quira;
    ++saveCounter;
}

// Axes are reset directly rather than through finishRun(), so a run in progress ends with no
// listener call and no status line. The STOP input, the mechanics, the spindle errors and output
// already queued are left as they are.
void ControllerState::restart() {
    params = stored;
    quira = storedQuira;
    pendingError = 0;
    ampsOn = true;
    axes = {};
    zero = {};
    calibrated = {};
    measured = {};
    jogSpeed = {};
    status.fill('@');
    activeGroups_.clear();
    holdGroup_ = 0;
    restartRequested = false;
}

// ---- units ----

double ControllerState::unitPerRev(int a) const {
    // Gives axis units per motor revolution. With pitch 4 and gear 1, dim 2 gives 1 * 4 = 4 and
    // dim 1 gives 1000 * 4 = 4000. A dim outside 1 to 10 counts motor steps instead, so base[0] is
    // just a filler.
    const int dim = static_cast<int>(params.axisNumber("dim", a));
    const double pitchPerGear = params.axisNumber("pitch", a) / params.axisNumber("gear", a);
    static const double base[] = {0, 1000, 1, 360, 1, 0.1, 0.001, 1 / 25.4, 1000 / 25.4, 1, 1000};
    if (dim <= 0 || dim > 10) return params.axisNumber("motorsteps", a) * 4096.0;
    return base[dim] * pitchPerGear;
}

// Only dims 9 and 10 give speed as travel: 20 at pitch 4 and gear 1 becomes 5 revolutions per
// second. For other dims the value is already in revolutions per second.
double ControllerState::toRevPerSecond(int a, double v) const {
    const int dim = static_cast<int>(params.axisNumber("dim", a));
    if (dim == 9 || dim == 10) return v * params.axisNumber("gear", a) / params.axisNumber("pitch", a);
    return v;
}

// Pitch is in mm, so the factor 1000 takes metres to mm: 0.1 at pitch 4 and gear 1 becomes 25
// revolutions per second squared.
double ControllerState::accelRev(int a, double acc) const {
    return acc * 1000.0 * params.axisNumber("gear", a) / params.axisNumber("pitch", a);
}

double ControllerState::position(int a) const {
    return (axes[a].motor - zero[a]) * unitPerRev(a);
}

// Inverse of position(): with zero at 2 and 4 units per revolution, position 6 is motor 3.5.
double ControllerState::toMotor(int a, double pos) const {
    return zero[a] + pos / unitPerRev(a);
}

// Shifts the resolution by the size of the unit, with a floor for some dims. Resolution 4 gives 1
// decimal for dim 1, 4 for dim 2, 2 for dim 3 and 7 for dim 6.
int ControllerState::positionDecimals(int a) const {
    const int r = static_cast<int>(params.globalNumber("resolution"));
    switch (static_cast<int>(params.axisNumber("dim", a))) {
        case 0:
            return 0;
        case 1:
        case 10:
            return std::max(r - 3, 0);
        case 3:
            return std::max(r - 2, 2);
        case 4:
            return std::max(r - 1, 3);
        case 5:
        case 7:
            return r + 1;
        case 6:
            return r + 3;
        default:
            return r;
    }
}

std::string ControllerState::formatPosition(int a) const {
    return fixed(position(a), positionDecimals(a));
}

double ControllerState::spindleError(int a) const {
    const SpindleError& e = spindle[static_cast<std::size_t>(a)];
    const double revolutions = axes[a].motor - zero[a];
    const double mmPerRev = params.axisNumber("pitch", a) / params.axisNumber("gear", a);
    const double mm = revolutions * mmPerRev;
    // 1e-5 turns µm per 100 mm into mm per mm: lin 10 over 200 mm is 0.02 mm. amp is peak to peak
    // in µm, hence the halving and the 1e-3.
    const double errorMm = e.lin * 1e-5 * mm + e.amp * 1e-3 / 2 * std::sin(2 * M_PI * (revolutions + e.ph));
    return errorMm / mmPerRev * unitPerRev(a);
}

std::string ControllerState::perAxis(const std::function<std::string(int)>& value) const {
    std::string out;
    for (int a = 0; a < axisCount; ++a) out += (a ? " " : "") + value(a);
    return out;
}

// ---- motion in time ----

bool ControllerState::anyMoving() const {
    return std::any_of(axes.begin(), axes.end(), [](const AxisMotion& m) { return m.moving(); });
}

// Time short of a full step is carried over: after 2.7 ms two steps run and 0.7 ms waits for the
// next call. Call this before starting a motion, or the idle time since the last call is
// integrated as motion.
void ControllerState::advance() {
    const TimePoint t = now();
    const auto step = std::chrono::microseconds(1000);
    while (anyMoving() && last_ + step <= t) {
        last_ += step;
        stepAll(kStep);
    }
    // At rest the clock is caught up at once, so idle time is not replayed into the next run.
    if (!anyMoving()) last_ = t;
}

void ControllerState::stepAll(double dt) {
    bool ended = false;
    for (int a = 0; a < axisCount; ++a) {
        const StepEvent ev = step(axes[a], mech[a], dt);
        if (ev == StepEvent::None) continue;
        onStepEvent(a, ev);
        ended = true;
    }
    // Groups are checked after every axis has stepped, so axes that end in the same step share one
    // status line.
    if (ended) checkGroups();
}

void ControllerState::onStepEvent(int a, StepEvent ev) {
    AxisMotion& m = axes[a];
    const MotionKind kind = m.kind;
    if (ev == StepEvent::TimedOut) {
        m.kind = MotionKind::Idle;
        m.velocity = 0.0;
        finishRun(a, 'T');
        return;
    }
    if (ev == StepEvent::Finished) {
        finishRun(a, m.endStatus);
        return;
    }
    const bool low = ev == StepEvent::HitLowSwitch;
    // Reaching a switch is the goal of a seek, not a failure. The run goes on as a backoff: a low
    // switch met at motor 10 gives target 10.2, a high one 9.8. Only now does the end status
    // change from 'E' to 'A' or 'D', which makes finishRun() take over the result.
    if (kind == MotionKind::CalSeek || kind == MotionKind::RmSeek) {
        const bool cal = kind == MotionKind::CalSeek;
        m.kind = MotionKind::Backoff;
        m.target = m.motor + (low ? kBackoff : -kBackoff);
        m.maxVelocity = toRevPerSecond(a, params.axisNumber(cal ? "calvel" : "rmvel", a, 1));
        if (m.maxVelocity <= 0.0) m.maxVelocity = 0.5;
        m.endStatus = cal ? 'A' : 'D';
        return;
    }
    m.kind = MotionKind::Idle;
    pendingError = kErrLimitSwitch;
    finishRun(a, 'E');
}

void ControllerState::finishRun(int a, char endStatus) {
    AxisMotion& m = axes[a];
    if (endStatus == 'A') {
        // Places zero so that the current position reads calos: motor 2, calos 4 and 4 units per
        // revolution give zero 1. This must come before calpos is stored, because position() uses
        // the new zero.
        zero[a] = m.motor - params.axisNumber("calos", a) / unitPerRev(a);
        calibrated[a] = true;
        params.setAxisValues("calrequired", a, {"0"});
        params.setAxisValues("calpos", a, {fixed(position(a), positionDecimals(a))});
    }
    if (endStatus == 'D') {
        measured[a] = true;
        // The measured limits are the switch positions relative to the current zero, in axis
        // units.
        const double lo = (mech[a].lowSwitch - zero[a]) * unitPerRev(a);
        const double hi = (mech[a].highSwitch - zero[a]) * unitPerRev(a);
        params.setAxisValues("lim", a, {fixed(lo, 6), fixed(hi, 6)});
    }
    status[a] = endStatus;
    jogSpeed[a] = 0.0;
    // Listeners run after the status and parameters are updated, so they see the finished state. A
    // listener must not add to runEndListeners, as that can invalidate this loop.
    for (const auto& listener : runEndListeners) listener(a, endStatus);
}

// A group ends when none of its axes moves any more. Input held for it is then released, and with
// autostatus on a line such as "@@M-." goes out, where M may belong to another group.
void ControllerState::checkGroups() {
    for (auto it = activeGroups_.begin(); it != activeGroups_.end();) {
        const int g = *it;
        const bool running = std::any_of(axes.begin(), axes.end(),
                                         [g](const AxisMotion& m) { return m.moving() && m.group == g; });
        if (running) {
            ++it;
            continue;
        }
        it = activeGroups_.erase(it);
        if (holdGroup_ == g) holdGroup_ = 0;
        if (params.globalNumber("autostatus") != 0) emit(statusChars() + ".");
    }
}

bool ControllerState::holdingInput() const {
    return holdGroup_ != 0 && activeGroups_.count(holdGroup_) != 0;
}

char ControllerState::statusChar(int a) const {
    if (a >= axisCount) return '-';
    return axes[a].moving() ? 'M' : status[a];
}

std::string ControllerState::statusChars() const {
    std::string s;
    for (int a = 0; a < 4; ++a) s += statusChar(a);
    return s;
}

// Unlike the conditions in currentError(), a refusal here is stored as the pending error and
// outlasts its cause.
bool ControllerState::motionAllowed() {
    if (!ampsOn) {
        fail(kErrAmplifiers);
        return false;
    }
    if (stopInput) {
        fail(kErrStopInput);
        return false;
    }
    return true;
}

// Call this once the command's runs are started. If no axis carries the group, nothing is
// registered, so no status line follows and no input is held.
void ControllerState::endGroupSetup(int group) {
    const bool any =
        std::any_of(axes.begin(), axes.end(), [group](const AxisMotion& m) { return m.group == group; });
    if (!any) return;
    activeGroups_.insert(group);
    if (params.globalNumber("autostatus") == 0) holdGroup_ = group;
}

bool ControllerState::withinLimits(int a, double pos) {
    const double lo = params.axisNumber("lim", a, 0);
    const double hi = params.axisNumber("lim", a, 1);
    if (pos >= lo && pos <= hi) return true;
    fail(kErrRange);
    return false;
}

// Checks neither limits nor motionAllowed(); that is up to the caller. An uncalibrated axis runs
// at secvel instead of vel, and the 1e-6 floor keeps the speed above zero.
void ControllerState::startMove(int a, double pos, int group) {
    AxisMotion& m = axes[a];
    m.kind = MotionKind::Move;
    m.target = toMotor(a, pos);
    const double vel = params.axisNumber(calibrated[a] ? "vel" : "secvel", a);
    m.maxVelocity = std::max(toRevPerSecond(a, vel), 1e-6);
    m.accel = accelRev(a, params.axisNumber("accel", a));
    m.stopAccel = accelRev(a, params.axisNumber("stopaccel", a));
    m.elapsed = 0.0;
    m.timeout = 0.0;
    m.group = group;
    m.endStatus = '@';
}

void ControllerState::startSeek(int a, bool calibrate, int group) {
    AxisMotion& m = axes[a];
    const bool extmode = params.globalNumber("extmode") != 0;
    const double speed =
        extmode ? params.axisNumber(calibrate ? "calvel" : "rmvel", a, 0) : params.axisNumber("secvel", a);
    // An even caldir sends CAL to the low switch and RM to the high one; an odd one swaps them.
    // The sign of m.jog carries the direction.
    const bool calToLow = static_cast<int>(params.axisNumber("caldir", a)) % 2 == 0;
    const bool towardLow = calibrate ? calToLow : !calToLow;
    m.kind = calibrate ? MotionKind::CalSeek : MotionKind::RmSeek;
    m.jog = (towardLow ? -1.0 : 1.0) * std::max(toRevPerSecond(a, speed), 1e-6);
    m.maxVelocity = std::fabs(m.jog);
    m.accel = accelRev(a, params.axisNumber("accel", a));
    m.stopAccel = accelRev(a, params.axisNumber("stopaccel", a));
    m.elapsed = 0.0;
    m.timeout = params.axisNumber("caltimeout", a);
    m.group = group;
    m.calibrating = calibrate;
    // The run counts as failed until onStepEvent() sees the switch.
    m.endStatus = 'E';
    if (calibrate) calibrated[a] = false;
    if (!calibrate) measured[a] = false;
}

void ControllerState::stopAll(bool abortSeeks) {
    for (int a = 0; a < axisCount; ++a) {
        AxisMotion& m = axes[a];
        if (!m.moving()) continue;
        const bool seekRun =
            m.kind == MotionKind::CalSeek || m.kind == MotionKind::RmSeek || m.kind == MotionKind::Backoff;
        m.kind = MotionKind::Stop;
        // Replacing the end status also drops a backoff's 'A' or 'D', so a stopped seek sets
        // neither zero nor limits. The group stays, so its status line waits until the axis has
        // stopped.
        m.endStatus = seekRun && abortSeeks ? 'E' : '@';
    }
}

void ControllerState::jog(int a, double speed) {
    AxisMotion& m = axes[a];
    jogSpeed[a] = speed;
    if (!m.moving() && speed == 0.0) return;
    // A running jog only gets a new speed. Taking over another kind of run moves the axis to group
    // 0, which beginGroup() does not hand out as it counts from 1, so the old group no longer
    // waits for it.
    if (m.kind != MotionKind::Jog) {
        m.accel = accelRev(a, params.axisNumber("accel", a));
        m.stopAccel = accelRev(a, params.axisNumber("stopaccel", a));
        m.group = 0;
        m.endStatus = '@';
        m.elapsed = 0.0;
    }
    m.kind = MotionKind::Jog;
    m.jog = toRevPerSecond(a, speed);
}

void ControllerState::setStopInput(bool active) {
    stopInput = active;
    if (active) stopAll(true);
}

// Switching off ends runs on the spot with 'E', whereas the STOP input lets them run out as a Stop
// motion. No step event follows, so the groups have to be checked here.
void ControllerState::setAmplifiers(bool on) {
    ampsOn = on;
    if (on) return;
    for (int a = 0; a < 4; ++a) {
        if (!axes[a].moving()) continue;
        axes[a].kind = MotionKind::Idle;
        axes[a].velocity = 0.0;
        finishRun(a, 'E');
    }
    checkGroups();
}

}  // namespace sim
