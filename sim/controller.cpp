#include "sim/controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace sim {
namespace {

constexpr double kStep = 0.001;        // integration step in seconds
constexpr double kBackoff = 0.2;       // revolutions a CAL or RM run backs off its switch
constexpr std::size_t kMaxLine = 255;  // longer command lines are refused (error 3)
constexpr int kErrUnknownKeyword = 4, kErrRange = 5, kErrArgCount = 6, kErrNoAxis = 1;
constexpr int kErrNotExecutable = 2, kErrLineTooLong = 3, kErrLimitSwitch = 12;
constexpr int kErrNotConfigured = 10;
constexpr int kErrStopInput = 27, kErrAmplifiers = 29, kErrWriteProtected = 72;

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string joinFirst(const std::string& tokens, int count) {
    const auto all = splitWords(tokens);
    std::string out;
    for (int i = 0; i < count && i < static_cast<int>(all.size()); ++i) out += (i ? " " : "") + all[i];
    return out;
}

// The forms a keyword takes: "?" query, "!" setting, bare word.
constexpr unsigned kQuery = 1, kSet = 2, kBare = 4;
constexpr unsigned kRead = kQuery | kBare, kAction = kSet | kBare, kAll = kQuery | kSet | kBare;

unsigned formOf(const Command& cmd) {
    return cmd.kind == '?' ? kQuery : cmd.kind == '!' ? kSet : kBare;
}

bool isAbortLine(const std::string& line) {
    const Command c = parseCommand(line);
    return c.keyword == "a" && c.args.empty() && c.kind != '?';
}

// Axes named by the arguments, or every axis when none is named.
std::vector<int> namedAxes(const Command& cmd, int axisCount, int& error) {
    std::vector<int> axes;
    if (cmd.args.empty()) {
        for (int a = 0; a < axisCount; ++a) axes.push_back(a);
        return axes;
    }
    for (const std::string& arg : cmd.args) {
        const auto t = parseAxisToken(arg);
        if (!t || !t->number.empty() || t->axis >= axisCount) {
            error = kErrNoAxis;
            return {};
        }
        axes.push_back(t->axis);
    }
    return axes;
}

}  // namespace

const std::map<std::string, Controller::Entry>& Controller::handlers() {
    static const std::map<std::string, Entry> table = {
        {"nn", {&Controller::onNop, kBare}},
        {"err", {&Controller::onErr, kAll}},
        {"version", {&Controller::onVersion, kRead}},
        {"ver", {&Controller::onIdentity, kRead}},
        {"xjver", {&Controller::onIdentity, kRead}},
        {"readsn", {&Controller::onIdentity, kRead}},
        {"etspresent", {&Controller::onIdentity, kRead}},
        {"det", {&Controller::onIdentity, kRead}},
        {"qrn", {&Controller::onIdentity, kRead}},
        {"configencoder", {&Controller::onIdentity, kRead}},
        {"configzonly", {&Controller::onIdentity, kRead}},
        {"configcompat", {&Controller::onIdentity, kRead}},
        {"motortype", {&Controller::onIdentity, kRead}},
        {"boottime", {&Controller::onIdentity, kRead}},
        {"maxcur", {&Controller::onMaxCur, kRead}},
        {"configpq", {&Controller::onConfigPq, kAll}},
        {"encsearchdir", {&Controller::onEncSearchDir, kAll}},
        {"save", {&Controller::onSave, kAll}},
        {"saveconfig", {&Controller::onSave, kAll}},
        {"reset", {&Controller::onReset, kBare}},
        {"getipreter", {&Controller::onGetIpreter, kRead}},
        {"ipreter", {&Controller::onIpreter, kAll}},
        {"pos", {&Controller::onPos, kAll}},
        {"statusaxis", {&Controller::onStatusAxis, kRead}},
        {"statuslimit", {&Controller::onStatusLimit, kRead}},
        {"sta", {&Controller::onSta, kRead}},
        {"lim", {&Controller::onLim, kAll}},
        {"pa", {&Controller::onPa, kAll}},
        {"moa", {&Controller::onMoa, kAction}},
        {"mor", {&Controller::onMor, kAction}},
        {"moc", {&Controller::onMoc, kAction}},
        {"cal", {&Controller::onCal, kAction}},
        {"callrn", {&Controller::onCal, kAction}},
        {"rm", {&Controller::onRm, kAction}},
        {"a", {&Controller::onAbort, kAction}},
        {"speed", {&Controller::onSpeed, kAll}},
        {"sp", {&Controller::onSp, kAction}},
        {"isvel", {&Controller::onIsVel, kRead}},
        {"ctrdiff", {&Controller::onCtrDiff, kRead}},
        {"ctrstatus", {&Controller::onCtrStatus, kRead}},
        {"corrst", {&Controller::onCorrSt, kRead}},
        {"enctype", {&Controller::onEncType, kAll}},
        {"zwtravel", {&Controller::onZwTravel, kAll}},
        {"trigger", {&Controller::onTrigger, kAction}},
        {"status", {&Controller::onStatus, kRead}},
        {"swstate", {&Controller::onSwState, kRead}},
        {"temp", {&Controller::onTemp, kRead}},
        {"service", {&Controller::onService, kRead}},
        {"simstop", {&Controller::onSimStop, kAll}},
        {"simsn", {&Controller::onSimSerial, kSet}},
        {"anaout", {&Controller::onAnaOut, kAll}},
        {"adigin", {&Controller::onADigIn, kRead}},
        {"anain", {&Controller::onAnaIn, kRead}},
        {"snsa", {&Controller::onSnapshotArray, kAll}},
        {"snse", {&Controller::onSnapshotEvent, kAction}},
    };
    return table;
}

Controller::Controller(const Profile& profile, NowFn now)
    : profile_(profile),
      now_(std::move(now)),
      last_(now_()),
      axisCount_(profile.axisCount()),
      params_(axisCount_, [this](int a) { return positionDecimals(a); }),
      stored_(params_),
      quira_(profile.quira),
      storedQuira_(profile.quira),
      loader_(profile.loader),
      loaderFlags_(profile.loaderFlags) {
    status_.fill('@');
}

// ---- input and time ----

void Controller::input(std::string_view bytes) {
    for (std::string& line : splitter_.feed(bytes)) lines_.push_back(std::move(line));
    tick();
}

void Controller::tick() {
    advance(now_());
    processLines();
}

std::string Controller::takeOutput() {
    return std::exchange(output_, {});
}

void Controller::dropInput() {
    splitter_.clear();
    lines_.clear();
}

void Controller::refuseKeyword(const std::string& keyword, int error) {
    refused_[toLower(keyword)] = error;
}

void Controller::setStopInput(bool active) {
    stopInput_ = active;
    if (active) stopAll(true);
}

void Controller::setAmplifiers(bool on) {
    ampsOn_ = on;
    if (on) return;
    for (int a = 0; a < 4; ++a) {
        if (!axes_[a].moving()) continue;
        axes_[a].kind = MotionKind::Idle;
        axes_[a].velocity = 0.0;
        finishRun(a, 'E');
    }
    checkGroups();
}

bool Controller::anyMoving() const {
    return std::any_of(axes_.begin(), axes_.end(), [](const AxisMotion& m) { return m.moving(); });
}

void Controller::advance(TimePoint now) {
    const auto step = std::chrono::microseconds(1000);
    while (anyMoving() && last_ + step <= now) {
        last_ += step;
        stepAll(kStep);
    }
    if (!anyMoving()) last_ = now;
}

void Controller::stepAll(double dt) {
    bool ended = false;
    for (int a = 0; a < axisCount_; ++a) {
        const StepEvent ev = step(axes_[a], mech_[a], dt);
        if (ev == StepEvent::None) continue;
        onStepEvent(a, ev);
        ended = true;
    }
    if (ended) checkGroups();
}

void Controller::onStepEvent(int a, StepEvent ev) {
    AxisMotion& m = axes_[a];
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
    if (kind == MotionKind::CalSeek || kind == MotionKind::RmSeek) {
        const bool cal = kind == MotionKind::CalSeek;
        m.kind = MotionKind::Backoff;
        m.target = m.motor + (low ? kBackoff : -kBackoff);
        m.maxVelocity = toRevPerSecond(a, params_.axisNumber(cal ? "calvel" : "rmvel", a, 1));
        if (m.maxVelocity <= 0.0) m.maxVelocity = 0.5;
        m.endStatus = cal ? 'A' : 'D';
        return;
    }
    m.kind = MotionKind::Idle;
    pendingError_ = kErrLimitSwitch;
    finishRun(a, 'E');
}

void Controller::finishRun(int a, char status) {
    AxisMotion& m = axes_[a];
    if (status == 'A') {
        zero_[a] = m.motor - params_.axisNumber("calos", a) / unitPerRev(a);
        calibrated_[a] = true;
        params_.setAxisValues("calrequired", a, {"0"});
        params_.setAxisValues("calpos", a, {fixed(position(a), positionDecimals(a))});
    }
    if (status == 'D') {
        measured_[a] = true;
        const double lo = (mech_[a].lowSwitch - zero_[a]) * unitPerRev(a);
        const double hi = (mech_[a].highSwitch - zero_[a]) * unitPerRev(a);
        params_.setAxisValues("lim", a, {fixed(lo, 6), fixed(hi, 6)});
    }
    status_[a] = status;
    jogSpeed_[a] = 0.0;
}

void Controller::checkGroups() {
    for (auto it = activeGroups_.begin(); it != activeGroups_.end();) {
        const int g = *it;
        const bool running = std::any_of(axes_.begin(), axes_.end(),
                                         [g](const AxisMotion& m) { return m.moving() && m.group == g; });
        if (running) {
            ++it;
            continue;
        }
        it = activeGroups_.erase(it);
        if (holdGroup_ == g) holdGroup_ = 0;
        if (params_.globalNumber("autostatus") != 0) emit(statusChars() + ".");
    }
}

bool Controller::holding() const {
    return holdGroup_ != 0 && activeGroups_.count(holdGroup_) != 0;
}

// A stop must get through even while a blocking motion holds the input back.
void Controller::honourAbortWhileHeld() {
    const auto it = std::find_if(lines_.begin(), lines_.end(), isAbortLine);
    if (it == lines_.end()) return;
    lines_.erase(it);
    stopAll(true);
}

void Controller::processLines() {
    while (!lines_.empty()) {
        if (holding()) {
            honourAbortWhileHeld();
            return;
        }
        const std::string line = std::move(lines_.front());
        lines_.pop_front();
        execute(line);
    }
}

void Controller::emit(const std::string& line) {
    output_ += line + '\r';
}

void Controller::apply(const Outcome& o) {
    if (o.error != 0) pendingError_ = o.error;
    if (o.reply) emit(*o.reply);
}

void Controller::execute(const std::string& line) {
    if (line.size() > kMaxLine) {
        pendingError_ = kErrLineTooLong;
        return;
    }
    if (quira_) {
        executeQuira(line);
        return;
    }
    const Command cmd = parseCommand(line);
    const auto refused = refused_.find(cmd.keyword);
    if (refused != refused_.end()) {
        pendingError_ = refused->second;
        return;
    }
    const auto& unknown = profile_.unknownKeywords;
    if (cmd.keyword.empty() || std::find(unknown.begin(), unknown.end(), cmd.keyword) != unknown.end()) {
        pendingError_ = kErrUnknownKeyword;
        return;
    }
    const auto h = handlers().find(cmd.keyword);
    if (h != handlers().end()) {
        if ((h->second.forms & formOf(cmd)) == 0) {
            pendingError_ = kErrUnknownKeyword;
            return;
        }
        (this->*(h->second.handler))(cmd);
        return;
    }
    if (const ParamDef* def = findParam(cmd.keyword)) {
        onParameter(*def, cmd);
        return;
    }
    pendingError_ = kErrUnknownKeyword;
}

// The QUIRA set knows bare words only, with the argument before the word.
void Controller::executeQuira(const std::string& line) {
    const auto words = splitWords(toLower(line));
    if (words.empty()) return;
    const std::string& word = words.back();
    if (word == "ge") {
        emit(std::to_string(currentError()));
        pendingError_ = 0;
    } else if (word == "save") {
        store();
    } else if (word == "version") {
        emit(profile_.firmware);
    } else if (word == "getipreter") {
        emit("2");
    } else if (word == "setipreter" && words.size() == 2 && (words[0] == "1" || words[0] == "2")) {
        quira_ = words[0] == "2";
    } else {
        pendingError_ = kErrUnknownKeyword;
    }
}

void Controller::store() {
    stored_ = params_;
    storedQuira_ = quira_;
    ++saveCounter_;
}

void Controller::restart() {
    params_ = stored_;
    quira_ = storedQuira_;
    pendingError_ = 0;
    ampsOn_ = true;
    axes_ = {};
    zero_ = {};
    calibrated_ = {};
    measured_ = {};
    jogSpeed_ = {};
    status_.fill('@');
    activeGroups_.clear();
    holdGroup_ = 0;
    lines_.clear();
}

// ---- units ----

double Controller::unitPerRev(int a) const {
    const int dim = static_cast<int>(params_.axisNumber("dim", a));
    const double pitchPerGear = params_.axisNumber("pitch", a) / params_.axisNumber("gear", a);
    static const double base[] = {0, 1000, 1, 360, 1, 0.1, 0.001, 1 / 25.4, 1000 / 25.4, 1, 1000};
    if (dim <= 0 || dim > 10) return params_.axisNumber("motorsteps", a) * 4096.0;
    return base[dim] * pitchPerGear;
}

double Controller::toRevPerSecond(int a, double v) const {
    const int dim = static_cast<int>(params_.axisNumber("dim", a));
    if (dim == 9 || dim == 10) return v * params_.axisNumber("gear", a) / params_.axisNumber("pitch", a);
    return v;
}

double Controller::accelRev(int a, double acc) const {
    return acc * 1000.0 * params_.axisNumber("gear", a) / params_.axisNumber("pitch", a);
}

double Controller::position(int a) const {
    return (axes_[a].motor - zero_[a]) * unitPerRev(a);
}

double Controller::toMotor(int a, double pos) const {
    return zero_[a] + pos / unitPerRev(a);
}

int Controller::positionDecimals(int a) const {
    const int r = static_cast<int>(params_.globalNumber("resolution"));
    switch (static_cast<int>(params_.axisNumber("dim", a))) {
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

std::string Controller::perAxis(const std::function<std::string(int)>& value) const {
    std::string out;
    for (int a = 0; a < axisCount_; ++a) out += (a ? " " : "") + value(a);
    return out;
}

std::string Controller::formatPosition(int a) const {
    return fixed(position(a), positionDecimals(a));
}

char Controller::statusChar(int a) const {
    if (a >= axisCount_) return '-';
    return axes_[a].moving() ? 'M' : status_[a];
}

std::string Controller::statusChars() const {
    std::string s;
    for (int a = 0; a < 4; ++a) s += statusChar(a);
    return s;
}

int Controller::currentError() const {
    if (pendingError_ != 0) return pendingError_;
    if (!ampsOn_) return kErrAmplifiers;
    if (stopInput_) return kErrStopInput;
    return 0;
}

bool Controller::motionAllowed() {
    if (!ampsOn_) {
        pendingError_ = kErrAmplifiers;
        return false;
    }
    if (stopInput_) {
        pendingError_ = kErrStopInput;
        return false;
    }
    return true;
}

// Axis named by argument index, or -1 after setting the error.
int Controller::axisArg(const Command& cmd, std::size_t index) {
    if (index >= cmd.args.size()) {
        pendingError_ = kErrArgCount;
        return -1;
    }
    const auto t = parseAxisToken(cmd.args[index]);
    if (!t || t->axis >= axisCount_) {
        pendingError_ = kErrNoAxis;
        return -1;
    }
    return t->axis;
}

// ---- motion ----

int Controller::beginGroup() {
    return nextGroup_++;
}

void Controller::endGroupSetup(int group) {
    const bool any =
        std::any_of(axes_.begin(), axes_.end(), [group](const AxisMotion& m) { return m.group == group; });
    if (!any) return;
    activeGroups_.insert(group);
    if (params_.globalNumber("autostatus") == 0) holdGroup_ = group;
}

bool Controller::withinLimits(int a, double pos) {
    const double lo = params_.axisNumber("lim", a, 0);
    const double hi = params_.axisNumber("lim", a, 1);
    if (pos >= lo && pos <= hi) return true;
    pendingError_ = kErrRange;
    return false;
}

void Controller::startMove(int a, double pos, int group) {
    AxisMotion& m = axes_[a];
    m.kind = MotionKind::Move;
    m.target = toMotor(a, pos);
    const double vel = params_.axisNumber(calibrated(a) ? "vel" : "secvel", a);
    m.maxVelocity = std::max(toRevPerSecond(a, vel), 1e-6);
    m.accel = accelRev(a, params_.axisNumber("accel", a));
    m.stopAccel = accelRev(a, params_.axisNumber("stopaccel", a));
    m.elapsed = 0.0;
    m.timeout = 0.0;
    m.group = group;
    m.endStatus = '@';
}

void Controller::startSeek(int a, bool calibrate, int group) {
    AxisMotion& m = axes_[a];
    const bool extmode = params_.globalNumber("extmode") != 0;
    const double speed =
        extmode ? params_.axisNumber(calibrate ? "calvel" : "rmvel", a, 0) : params_.axisNumber("secvel", a);
    const bool calToLow = static_cast<int>(params_.axisNumber("caldir", a)) % 2 == 0;
    const bool towardLow = calibrate ? calToLow : !calToLow;
    m.kind = calibrate ? MotionKind::CalSeek : MotionKind::RmSeek;
    m.jog = (towardLow ? -1.0 : 1.0) * std::max(toRevPerSecond(a, speed), 1e-6);
    m.maxVelocity = std::fabs(m.jog);
    m.accel = accelRev(a, params_.axisNumber("accel", a));
    m.stopAccel = accelRev(a, params_.axisNumber("stopaccel", a));
    m.elapsed = 0.0;
    m.timeout = params_.axisNumber("caltimeout", a);
    m.group = group;
    m.calibrating = calibrate;
    m.endStatus = 'E';
    if (calibrate) calibrated_[a] = false;
    if (!calibrate) measured_[a] = false;
}

void Controller::stopAll(bool abortSeeks) {
    for (int a = 0; a < axisCount_; ++a) {
        AxisMotion& m = axes_[a];
        if (!m.moving()) continue;
        const bool seekRun =
            m.kind == MotionKind::CalSeek || m.kind == MotionKind::RmSeek || m.kind == MotionKind::Backoff;
        m.kind = MotionKind::Stop;
        m.endStatus = seekRun && abortSeeks ? 'E' : '@';
    }
}

// Either "axis value" (the value may be glued to the letter) or one value per axis
// from X on; empty after setting the error.
std::vector<std::pair<int, double>> Controller::axisValues(const Command& cmd) {
    std::vector<std::pair<int, double>> values;
    const auto axisToken = cmd.args.empty() ? std::nullopt : parseAxisToken(cmd.args[0]);
    if (axisToken) {
        const bool glued = !axisToken->number.empty();
        const auto v = parseNumber(glued ? axisToken->number : cmd.args.size() == 2 ? cmd.args[1] : "");
        if (cmd.args.size() != (glued ? 1u : 2u)) {
            pendingError_ = kErrArgCount;
        } else if (axisToken->axis >= axisCount_) {
            pendingError_ = kErrNoAxis;
        } else if (!v) {
            pendingError_ = kErrRange;
        } else {
            values.emplace_back(axisToken->axis, *v);
        }
        return values;
    }
    if (cmd.args.empty() || static_cast<int>(cmd.args.size()) > axisCount_) {
        pendingError_ = kErrArgCount;
        return values;
    }
    for (std::size_t i = 0; i < cmd.args.size(); ++i) {
        const auto v = parseNumber(cmd.args[i]);
        if (!v) {
            pendingError_ = kErrRange;
            return {};
        }
        values.emplace_back(static_cast<int>(i), *v);
    }
    return values;
}

void Controller::relativeOrAbsolute(const Command& cmd, bool relative) {
    auto targets = axisValues(cmd);
    if (targets.empty()) return;
    for (auto& [a, v] : targets) {
        if (relative) v += position(a);
        if (!withinLimits(a, v)) return;
    }
    if (!motionAllowed()) return;
    const int group = beginGroup();
    for (const auto& [a, v] : targets) startMove(a, v, group);
    endGroupSetup(group);
}

void Controller::jog(int a, double speed) {
    AxisMotion& m = axes_[a];
    jogSpeed_[a] = speed;
    if (!m.moving() && speed == 0.0) return;
    if (m.kind != MotionKind::Jog) {
        m.accel = accelRev(a, params_.axisNumber("accel", a));
        m.stopAccel = accelRev(a, params_.axisNumber("stopaccel", a));
        m.group = 0;
        m.endStatus = '@';
        m.elapsed = 0.0;
    }
    m.kind = MotionKind::Jog;
    m.jog = toRevPerSecond(a, speed);
}

// ---- handlers ----

void Controller::onErr(const Command& cmd) {
    if (cmd.kind != '!') {
        emit(std::to_string(currentError()));
        pendingError_ = 0;
        return;
    }
    if (cmd.args.size() != 1) {
        pendingError_ = kErrArgCount;
        return;
    }
    if (cmd.args[0] != "0") {
        pendingError_ = kErrRange;
        return;
    }
    pendingError_ = 0;
}

void Controller::onVersion(const Command&) {
    if (!profile_.answersVersion) {
        pendingError_ = kErrUnknownKeyword;
        return;
    }
    emit(profile_.versionLine);
}

void Controller::onIdentity(const Command& cmd) {
    const std::string& k = cmd.keyword;
    if (k == "ver") return emit(profile_.verText);
    if (k == "xjver") return emit(profile_.xjVersion.empty() ? "0.000000" : profile_.xjVersion);
    if (k == "readsn") return emit(profile_.serial);
    if (k == "det") return emit(std::to_string(profile_.det));
    if (k == "qrn") return emit(std::to_string(profile_.qrn));
    if (k == "configencoder") return emit(std::to_string(profile_.configEncoder));
    if (k == "configzonly") return emit(std::to_string(profile_.configZOnly));
    if (k == "configcompat") return emit(std::to_string(profile_.configCompat));
    if (k == "motortype") return emit(profile_.motorTypes.empty() ? "0" : profile_.motorTypes);
    if (k == "boottime") return emit(profile_.bootTime.empty() ? "3.0" : profile_.bootTime);
    // A stage memory in the first slot whenever the hardware has the ETS interface.
    if (k == "etspresent") return emit((profile_.det & 0x80000) ? "1000" : "0000");
}

void Controller::onMaxCur(const Command& cmd) {
    const auto values = splitWords(profile_.maxCur);
    if (cmd.args.empty()) return emit(joinFirst(profile_.maxCur, axisCount_));
    const int a = axisArg(cmd, 0);
    if (a < 0) return;
    emit(a < static_cast<int>(values.size()) ? values[a] : "0");
}

// "?configpq" tells whether a slide loader is configured; "?configpq n" reads flag n.
void Controller::onConfigPq(const Command& cmd) {
    if (cmd.kind == '!') {
        const auto v0 = cmd.args.empty() ? std::nullopt : parseInteger(cmd.args[0]);
        if (!v0 || cmd.args.size() > 2) {
            pendingError_ = cmd.args.size() > 2 ? kErrArgCount : kErrRange;
            return;
        }
        if (cmd.args.size() == 1) {
            loader_ = *v0 != 0;
            return;
        }
        const auto v1 = parseInteger(cmd.args[1]);
        if (!v1 || *v0 < 12 || *v0 > 15) {
            pendingError_ = kErrRange;
            return;
        }
        loaderFlags_[static_cast<std::size_t>(15 - *v0)] = *v1 ? '1' : '0';
        return;
    }
    if (cmd.args.empty()) return emit(std::to_string(loader_));
    const auto n = parseInteger(cmd.args[0]);
    if (!n || *n < 1 || *n > 15) {
        pendingError_ = kErrRange;
        return;
    }
    emit(*n >= 12 ? std::string(1, loaderFlags_[static_cast<std::size_t>(15 - *n)]) : "0");
}

void Controller::onEncSearchDir(const Command& cmd) {
    if (cmd.kind == '!' && cmd.args.empty()) {
        pendingError_ = profile_.encSearchDirProbe;
        return;
    }
    onParameter(*findParam("encsearchdir"), cmd);
}

void Controller::onSave(const Command& cmd) {
    if (cmd.kind == '?') {
        emit(std::string(params_ == stored_ ? "0 " : "1 ") + std::to_string(saveCounter_));
        return;
    }
    store();
    emit("OK");
}

void Controller::onReset(const Command&) {
    restart();
}

void Controller::onGetIpreter(const Command&) {
    emit("1");
}

void Controller::onIpreter(const Command& cmd) {
    if (cmd.kind != '!') return emit(quira_ ? "2" : "1");
    if (cmd.args.size() != 1) {
        pendingError_ = kErrArgCount;
        return;
    }
    if (cmd.args[0] != "1" && cmd.args[0] != "2") {
        pendingError_ = kErrRange;
        return;
    }
    quira_ = cmd.args[0] == "2";
}

void Controller::onPos(const Command& cmd) {
    if (cmd.kind != '!') {
        if (cmd.args.empty()) return emit(perAxis([this](int a) { return formatPosition(a); }));
        const int a = axisArg(cmd, 0);
        if (a >= 0) emit(formatPosition(a));
        return;
    }
    const auto values = axisValues(cmd);
    for (const auto& [a, v] : values) zero_[a] = axes_[a].motor - v / unitPerRev(a);
}

void Controller::onStatusAxis(const Command&) {
    emit(statusChars() + ".-");
}

// Characters 0-3 'A' for calibrated axes, 4-7 'D' for range-measured ones, then
// the zero-side and end-side switch states.
void Controller::onStatusLimit(const Command&) {
    std::string s(16, '-');
    for (int a = 0; a < axisCount_; ++a) {
        if (calibrated_[a]) s[a] = 'A';
        if (measured_[a]) s[4 + a] = 'D';
        if (axes_[a].motor <= mech_[a].lowSwitch) s[8 + a] = 'L';
        if (axes_[a].motor >= mech_[a].highSwitch) s[12 + a] = 'H';
    }
    emit(s);
}

// One eight-digit hexadecimal word per axis (callers ignore replies under 8
// characters): 0x100 calibrated, 0x200 range measured, 0x2000 CAL required.
void Controller::onSta(const Command&) {
    emit(perAxis([this](int a) {
        unsigned word = 0;
        if (calibrated_[a]) word |= 0x100;
        if (measured_[a]) word |= 0x200;
        if (params_.axisNumber("calrequired", a) != 0) word |= 0x2000;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%08x", word);
        return std::string(buf);
    }));
}

void Controller::onLim(const Command& cmd) {
    const ParamDef& def = *findParam("lim");
    if (cmd.kind != '!') return onParameter(def, cmd);
    const int a = axisArg(cmd, 0);
    if (a < 0) return;
    std::vector<double> v;
    for (std::size_t i = 1; i < cmd.args.size(); ++i) {
        const auto n = parseNumber(cmd.args[i]);
        if (!n) {
            pendingError_ = kErrRange;
            return;
        }
        v.push_back(*n);
    }
    // One value raises the lower limit alone.
    if (v.size() == 1) v.push_back(params_.axisNumber("lim", a, 1));
    if (v.size() != 2) {
        pendingError_ = kErrArgCount;
        return;
    }
    if (v[0] > v[1]) {
        pendingError_ = kErrRange;
        return;
    }
    params_.setAxisValues("lim", a, {fixed(v[0], 6), fixed(v[1], 6)});
}

// "!pa 1" / "!pa2" switch the amplifiers on, "!pa 0" off; "?pa-1" tells per axis
// whether the amplifier is off.
void Controller::onPa(const Command& cmd) {
    if (cmd.kind != '!') {
        if (!cmd.args.empty() && cmd.args[0] == "-1") {
            return emit(perAxis([this](int) { return std::string(ampsOn_ ? "0" : "1"); }));
        }
        return emit(ampsOn_ ? "1" : "0");
    }
    const auto v = cmd.args.size() == 1 ? parseInteger(cmd.args[0]) : std::nullopt;
    if (!v || *v < 0 || *v > 2) {
        pendingError_ = cmd.args.size() == 1 ? kErrRange : kErrArgCount;
        return;
    }
    setAmplifiers(*v != 0);
}

void Controller::onMoa(const Command& cmd) {
    relativeOrAbsolute(cmd, false);
}

void Controller::onMor(const Command& cmd) {
    relativeOrAbsolute(cmd, true);
}

void Controller::onMoc(const Command& cmd) {
    int error = 0;
    const auto axes = namedAxes(cmd, axisCount_, error);
    if (error) {
        pendingError_ = error;
        return;
    }
    for (int a : axes) {
        if (!measured_[a]) {
            pendingError_ = kErrNotExecutable;
            return;
        }
    }
    if (!motionAllowed()) return;
    const int group = beginGroup();
    for (int a : axes) {
        const double centre = (mech_[a].lowSwitch + mech_[a].highSwitch) / 2.0;
        startMove(a, (centre - zero_[a]) * unitPerRev(a), group);
    }
    endGroupSetup(group);
}

// Starts a switch seek on every named axis: toward the zero-side switch for CAL, the
// end switch for RM. False when nothing started.
bool Controller::startSeeks(const Command& cmd, bool toZero, std::vector<int>& axes) {
    int error = 0;
    axes = namedAxes(cmd, axisCount_, error);
    if (error) {
        pendingError_ = error;
        return false;
    }
    if (!motionAllowed()) return false;
    const int group = beginGroup();
    for (int a : axes) startSeek(a, toZero, group);
    endGroupSetup(group);
    return true;
}

void Controller::onCal(const Command& cmd) {
    std::vector<int> axes;
    if (!startSeeks(cmd, true, axes) || cmd.keyword != "callrn") return;
    for (int a : axes) {
        params_.setAxisValues("callrnpos", a, {std::to_string(std::lround(mech_[a].lowSwitch * 10000))});
        params_.setAxisValues(
            "callrnposmot", a,
            {std::to_string(std::lround(mech_[a].lowSwitch * params_.axisNumber("motorsteps", a)))});
    }
}

void Controller::onRm(const Command& cmd) {
    std::vector<int> axes;
    startSeeks(cmd, false, axes);
}

void Controller::onAbort(const Command&) {
    stopAll(true);
}

// "!speed" runs each axis at a constant speed until 0, a stop or a switch; axes
// whose joystick direction is 0 ignore it.
void Controller::onSpeed(const Command& cmd) {
    if (cmd.kind == '?') return emit(perAxis([this](int a) { return fixed(jogSpeed_[a], 6); }));
    const auto speeds = axisValues(cmd);
    if (speeds.empty()) return;
    const bool anyRunning =
        std::any_of(speeds.begin(), speeds.end(), [](auto& s) { return s.second != 0.0; });
    if (anyRunning && !motionAllowed()) return;
    for (const auto& [a, v] : speeds) {
        if (cmd.keyword == "speed" && params_.axisNumber("joydir", a) == 0) continue;
        jog(a, v);
    }
}

void Controller::onSp(const Command& cmd) {
    onSpeed(cmd);
}

void Controller::onIsVel(const Command& cmd) {
    auto mmPerSecond = [this](int a) {
        return fixed(axes_[a].velocity * params_.axisNumber("pitch", a) / params_.axisNumber("gear", a), 4);
    };
    if (cmd.args.empty()) return emit(perAxis(mmPerSecond));
    const int a = axisArg(cmd, 0);
    if (a >= 0) emit(mmPerSecond(a));
}

void Controller::onCtrDiff(const Command& cmd) {
    const int a = axisArg(cmd, 0);
    if (a >= 0) emit(fixed(0.0, positionDecimals(a)));
}

// Closed loop is not simulated: every axis reports it off.
void Controller::onCtrStatus(const Command& cmd) {
    const bool pairs = !cmd.args.empty() && cmd.args[0] == "0";
    const auto t = cmd.args.empty() ? std::nullopt : parseAxisToken(cmd.args[0]);
    if (t) return emit("0");
    emit(perAxis([pairs](int) { return std::string(pairs ? "0 0" : "0"); }));
}

void Controller::onCorrSt(const Command& cmd) {
    if (!cmd.args.empty()) {
        if (axisArg(cmd, 0) >= 0) emit("0");
        return;
    }
    emit(joinFirst("0 0 0 0", axisCount_));
}

// "?enctype 1" reports the encoder kinds found, "?enctype" the configured ones.
void Controller::onEncType(const Command& cmd) {
    if (cmd.kind != '!' && cmd.args.size() == 1 && cmd.args[0] == "1") return emit(profile_.encTypesFound);
    onParameter(*findParam("enctype"), cmd);
}

void Controller::onZwTravel(const Command& cmd) {
    const ParamDef& def = *findParam("zwtravel");
    if (cmd.kind != '!') return onParameter(def, cmd);
    const auto k = cmd.args.size() == 2 ? parseInteger(cmd.args[0]) : std::nullopt;
    const auto v = cmd.args.size() == 2 ? normalizeValue(def, cmd.args[1]) : std::nullopt;
    if (cmd.args.size() != 2) {
        pendingError_ = kErrArgCount;
        return;
    }
    if (!k || *k < 1 || *k > 3 || !v) {
        pendingError_ = kErrRange;
        return;
    }
    std::vector<std::string> values;
    for (int i = 0; i < 3; ++i) values.push_back(fixed(params_.globalNumber("zwtravel", i), 6));
    values[static_cast<std::size_t>(*k - 1)] = *v;
    params_.setGlobalValues("zwtravel", values);
}

void Controller::onTrigger(const Command&) {
    params_.setGlobalValues("trigc",
                            {std::to_string(static_cast<long long>(params_.globalNumber("trigc")) + 1)});
}

void Controller::onStatus(const Command&) {
    const int e = currentError();
    emit(e == 0 ? "OK" : "ERR " + std::to_string(e));
}

// Switch states as one number: E0 bit i, REF bit 4+i, EE bit 8+i.
void Controller::onSwState(const Command&) {
    int mask = 0;
    for (int a = 0; a < axisCount_; ++a) {
        if (axes_[a].motor <= mech_[a].lowSwitch) mask |= 1 << a;
        if (std::fabs(axes_[a].motor) < 0.05) mask |= 1 << (4 + a);
        if (axes_[a].motor >= mech_[a].highSwitch) mask |= 1 << (8 + a);
    }
    emit(std::to_string(mask));
}

void Controller::onTemp(const Command& cmd) {
    if (!cmd.args.empty() && cmd.args[0] == "2") return emit("31.5 42.0");
    emit("31.5");
}

void Controller::onService(const Command&) {
    emit(profile_.versionLine.empty() ? profile_.verText : profile_.versionLine);
    emit("SN " + profile_.serial);
    emit("Axes " + std::to_string(axisCount_));
    emit("END_SERVICE_PRINT.");
}

// Simulator's own test input: "!simstop 1" activates the STOP input.
void Controller::onSimStop(const Command& cmd) {
    if (cmd.kind == '?') return emit(stopInput_ ? "1" : "0");
    const auto v = cmd.args.size() == 1 ? parseInteger(cmd.args[0]) : std::nullopt;
    if (!v) {
        pendingError_ = kErrArgCount;
        return;
    }
    setStopInput(*v != 0);
}

// Another controller on the same connection: from now on it reports this serial number.
void Controller::onSimSerial(const Command& cmd) {
    if (cmd.args.size() != 1) {
        pendingError_ = kErrArgCount;
        return;
    }
    profile_.serial = cmd.args[0];
}

// Two analog outputs: "c" the current value, "p" the power-on preset.
void Controller::onAnaOut(const Command& cmd) {
    const bool preset = !cmd.args.empty() && toLower(cmd.args[0]) == "p";
    const bool current = !cmd.args.empty() && toLower(cmd.args[0]) == "c";
    auto& values = preset ? anaOutPreset_ : anaOut_;
    const long n = cmd.args.size() >= 2 ? parseInteger(cmd.args[1]).value_or(-1) : -1;
    const bool valid = (preset || current) && (n == 0 || n == 1);
    if (cmd.kind != '!') {
        if (cmd.args.empty()) return emit(fixed(anaOut_[0], 2) + " " + fixed(anaOut_[1], 2));
        if (!valid) {
            pendingError_ = kErrRange;
            return;
        }
        return emit(fixed(values[static_cast<std::size_t>(n)], 2));
    }
    if (cmd.args.size() != 3) {
        pendingError_ = kErrArgCount;
        return;
    }
    const double v = parseNumber(cmd.args[2]).value_or(-1.0);
    if (!valid || v < 0 || v > 100) {
        pendingError_ = kErrRange;
        return;
    }
    values[static_cast<std::size_t>(n)] = v;
}

// AUX inputs: five, or four on controllers with the compatible input forms; all open.
void Controller::onADigIn(const Command& cmd) {
    if (!cmd.args.empty()) return emit("0");
    emit(std::string(profile_.configCompat ? 4 : 5, '0'));
}

// Parameters behind a lock: "!lock n 1" closes lock n, "!keyfunclock 1" the key functions.
bool Controller::writeProtected(const std::string& keyword) const {
    struct Protection {
        const char* keyword;
        const char* lock;  // the stored value that closes it
    };
    static const Protection table[] = {
        {"pitch", "lock#0"},        {"callrnpos", "lock#13"},       {"callrnposmot", "lock#13"},
        {"keyfunc", "keyfunclock"}, {"keyfunctext", "keyfunclock"}, {"keymode", "keyfunclock"}};
    for (const Protection& p : table) {
        if (keyword == p.keyword) return params_.globalNumber(p.lock) != 0;
    }
    return false;
}

// Analog channels "c<n>" (raw digits) and "v<n>" (volts, amperes, watts of the
// supply); the prefix may stand apart from the number.
void Controller::onAnaIn(const Command& cmd) {
    std::string channel;
    for (const std::string& a : cmd.args) channel += toLower(a);
    const auto n = channel.size() > 1 ? parseInteger(channel.substr(1)) : std::nullopt;
    if (!n || (channel[0] != 'c' && channel[0] != 'v')) {
        pendingError_ = kErrRange;
        return;
    }
    if (channel[0] == 'c') return emit(*n >= 32 && *n <= 37 ? "512 512" : "512");
    static const std::map<long, const char*> supply = {{16, "24.00"}, {26, "48.00"}, {27, "24.00"},
                                                       {28, "24.00"}, {29, "0.50"},  {30, "12.00"},
                                                       {51, "3.30"},  {52, "5.00"}};
    const auto it = supply.find(*n);
    emit(it == supply.end() ? "5.00" : it->second);
}

bool Controller::snapshotConfigured() {
    if (profile_.det & 0x800) return true;
    pendingError_ = kErrNotConfigured;
    return false;
}

// The snapshot position array: "!snsa 0" clears it, "!snsa n v..." writes row n,
// "?snsa" counts the rows, "?snsa n" reads one.
void Controller::onSnapshotArray(const Command& cmd) {
    if (!snapshotConfigured()) return;
    const auto n = cmd.args.empty() ? std::nullopt : parseInteger(cmd.args[0]);
    if (cmd.kind != '!') {
        if (cmd.args.empty()) return emit(std::to_string(snapshots_.size()));
        if (!n || *n < 1 || *n > static_cast<long>(snapshots_.size())) {
            pendingError_ = kErrRange;
            return;
        }
        return emit(snapshots_[static_cast<std::size_t>(*n - 1)]);
    }
    if (!n || *n < 0 || *n > 10000 || static_cast<int>(cmd.args.size()) > axisCount_ + 1) {
        pendingError_ = n ? kErrArgCount : kErrRange;
        return;
    }
    if (*n == 0) return snapshots_.clear();
    std::string row;
    for (std::size_t i = 1; i < cmd.args.size(); ++i) {
        if (!parseNumber(cmd.args[i])) {
            pendingError_ = kErrRange;
            return;
        }
        row += (i > 1 ? " " : "") + cmd.args[i];
    }
    if (snapshots_.size() < static_cast<std::size_t>(*n)) snapshots_.resize(static_cast<std::size_t>(*n));
    snapshots_[static_cast<std::size_t>(*n - 1)] = row;
}

// "!snse n" fires the snapshot of input-device key Fn: the counter grows and the
// positions join the array.
void Controller::onSnapshotEvent(const Command& cmd) {
    const auto key = cmd.args.size() == 1 ? parseInteger(cmd.args[0]) : std::nullopt;
    if (!key || *key < 1 || *key > 4) {
        pendingError_ = cmd.args.size() == 1 ? kErrRange : kErrArgCount;
        return;
    }
    if (!snapshotConfigured()) return;
    params_.setGlobalValues("snsc",
                            {std::to_string(static_cast<long long>(params_.globalNumber("snsc")) + 1)});
    snapshots_.push_back(perAxis([this](int a) { return formatPosition(a); }));
}

void Controller::onParameter(const ParamDef& def, const Command& cmd) {
    if (cmd.kind != '!') return apply(params_.query(def, cmd));
    if (writeProtected(def.keyword)) {
        pendingError_ = kErrWriteProtected;
        return;
    }
    apply(params_.set(def, cmd));
}

}  // namespace sim
