#pragma once
// The simulated controller: identity, parameters, axes moving in time, the error
// register and the interpreter of the command language.
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/clock.h"
#include "sim/lexer.h"
#include "sim/motion.h"
#include "sim/params.h"
#include "sim/profiles.h"

namespace sim {

class Controller {
  public:
    explicit Controller(const Profile& profile, NowFn now = steadyNow());

    // Bytes from the link; complete lines are executed as far as a running blocking
    // motion allows.
    void input(std::string_view bytes);
    // Brings the motion up to the clock and executes lines a blocking motion held back.
    void tick();
    // Reply and status lines produced so far, each ended by CR.
    std::string takeOutput();

    // A keyword answered by nothing but this error number.
    void refuseKeyword(const std::string& keyword, int error);
    void setStopInput(bool active);
    void setAmplifiers(bool on);
    // Forgets unprocessed input, as a new connection starts with a clean line.
    void dropInput();

    const Profile& profile() const { return profile_; }
    bool quiraActive() const { return quira_; }
    // Off and on again: back to the stored parameters and the stored instruction set.
    void powerCycle() { restart(); }
    bool anyMoving() const;

  private:
    using Handler = void (Controller::*)(const Command&);
    struct Entry {
        Handler handler;
        unsigned forms;  // which of "?", "!" and the bare word the keyword takes
    };

    void advance(TimePoint now);
    void stepAll(double dt);
    void onStepEvent(int axis, StepEvent ev);
    void finishRun(int axis, char status);
    void checkGroups();
    void processLines();
    bool holding() const;
    void honourAbortWhileHeld();
    void execute(const std::string& line);
    void executeQuira(const std::string& line);
    void emit(const std::string& line);
    void apply(const Outcome& o);
    void restart();
    void store();

    // Units and conversions of an axis.
    double unitPerRev(int axis) const;
    double toRevPerSecond(int axis, double v) const;
    double accelRev(int axis, double a) const;
    double position(int axis) const;
    double toMotor(int axis, double pos) const;
    int positionDecimals(int axis) const;
    std::string formatPosition(int axis) const;
    // One value per existing axis, blank-separated.
    std::string perAxis(const std::function<std::string(int)>& value) const;
    char statusChar(int axis) const;
    std::string statusChars() const;
    bool calibrated(int axis) const { return calibrated_[axis]; }
    int currentError() const;
    bool motionAllowed();
    int axisArg(const Command& cmd, std::size_t index);

    // Motion starts.
    int beginGroup();
    void endGroupSetup(int group);
    bool withinLimits(int axis, double pos);
    void startMove(int axis, double pos, int group);
    void startSeek(int axis, bool calibrate, int group);
    void stopAll(bool abortSeeks);
    std::vector<std::pair<int, double>> axisValues(const Command& cmd);
    void relativeOrAbsolute(const Command& cmd, bool relative);

    // Handlers of keywords that are more than stored values.
    void onNop(const Command&) {}
    void onErr(const Command& cmd);
    void onVersion(const Command& cmd);
    void onIdentity(const Command& cmd);
    void onMaxCur(const Command& cmd);
    void onConfigPq(const Command& cmd);
    void onEncSearchDir(const Command& cmd);
    void onSave(const Command& cmd);
    void onReset(const Command& cmd);
    void onGetIpreter(const Command& cmd);
    void onIpreter(const Command& cmd);
    void onPos(const Command& cmd);
    void onStatusAxis(const Command& cmd);
    void onStatusLimit(const Command& cmd);
    void onSta(const Command& cmd);
    void onLim(const Command& cmd);
    void onPa(const Command& cmd);
    void onMoa(const Command& cmd);
    void onMor(const Command& cmd);
    void onMoc(const Command& cmd);
    bool startSeeks(const Command& cmd, bool toZero, std::vector<int>& axes);
    void onCal(const Command& cmd);
    void onRm(const Command& cmd);
    void onAbort(const Command& cmd);
    void onSpeed(const Command& cmd);
    void onSp(const Command& cmd);
    void onIsVel(const Command& cmd);
    void onCtrDiff(const Command& cmd);
    void onCtrStatus(const Command& cmd);
    void onCorrSt(const Command& cmd);
    void onEncType(const Command& cmd);
    void onZwTravel(const Command& cmd);
    void onTrigger(const Command& cmd);
    void onStatus(const Command& cmd);
    void onSwState(const Command& cmd);
    void onTemp(const Command& cmd);
    void onService(const Command& cmd);
    void onSimStop(const Command& cmd);
    void onSimSerial(const Command& cmd);
    void onAnaOut(const Command& cmd);
    void onADigIn(const Command& cmd);
    void onAnaIn(const Command& cmd);
    void onSnapshotArray(const Command& cmd);
    void onSnapshotEvent(const Command& cmd);
    bool snapshotConfigured();
    void onParameter(const ParamDef& def, const Command& cmd);
    bool writeProtected(const std::string& keyword) const;
    void jog(int axis, double speed);

    static const std::map<std::string, Entry>& handlers();

    Profile profile_;
    NowFn now_;
    TimePoint last_;
    int axisCount_;
    ParamStore params_;
    ParamStore stored_;
    bool quira_;
    bool storedQuira_;
    int saveCounter_ = 0;
    int pendingError_ = 0;
    bool stopInput_ = false;
    bool ampsOn_ = true;
    int loader_;
    std::string loaderFlags_;

    std::array<AxisMotion, 4> axes_{};
    std::array<Mechanism, 4> mech_{};
    std::array<double, 4> zero_{};
    std::array<bool, 4> calibrated_{};
    std::array<bool, 4> measured_{};
    std::array<char, 4> status_{};
    std::array<double, 4> jogSpeed_{};
    std::array<double, 2> anaOut_{};
    std::array<double, 2> anaOutPreset_{};
    std::vector<std::string> snapshots_;  // rows of positions, first row = index 1
    std::set<int> activeGroups_;
    int nextGroup_ = 1;
    int holdGroup_ = 0;

    LineSplitter splitter_;
    std::deque<std::string> lines_;
    std::string output_;
    std::map<std::string, int> refused_;
};

}  // namespace sim
