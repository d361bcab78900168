#pragma once
// What every area of the simulated controller shares: identity, parameters, the
// error register, the axes moving in time, and the output line buffer.
#include <array>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/clock.h"
#include "sim/encoder_signals.h"
#include "sim/lexer.h"
#include "sim/motion.h"
#include "sim/params.h"
#include "sim/profiles.h"

namespace sim {

// Error numbers the controller reports through "?err".
inline constexpr int kErrNoAxis = 1, kErrNotExecutable = 2, kErrLineTooLong = 3, kErrUnknownKeyword = 4;
inline constexpr int kErrRange = 5, kErrArgCount = 6, kErrNotConfigured = 10, kErrLimitSwitch = 12;
inline constexpr int kErrStopInput = 27, kErrAmplifiers = 29, kErrWriteProtected = 72;

// "%.*f" of a number.
std::string fixed(double v, int decimals);

class ControllerState {
  public:
    ControllerState(const Profile& profile, NowFn now);

    TimePoint now() const { return now_(); }

    // ---- output ----
    // Queues one reply or status line; the CR is added here.
    void emit(const std::string& line);
    std::string takeOutput();
    // Queues the reply to a line that arrived at `asked` and is answered only now, after
    // time passed (an ETS bus scan); it counts as that line's reply.
    void answer(const std::string& line, TimePoint asked);
    std::vector<std::pair<std::string, TimePoint>> takeAnswers();

    // ---- error register ----
    void fail(int error) { pendingError = error; }
    void apply(const Outcome& o);
    // The pending error, else a condition error that lasts while its cause does.
    int currentError() const;
    // Axis named by argument index, or -1 after setting the error.
    int axisArg(const Command& cmd, std::size_t index);

    // ---- parameters ----
    // A "?" or "!" of a keyword of the parameter tables, honouring the locks.
    void parameter(const ParamDef& def, const Command& cmd);
    // Working parameters become the stored ones ("!save").
    void store();
    // Back to the power-up state: stored parameters, stored instruction set, axes at rest.
    void restart();
    // A line asked for a restart; the controller carries it out once the line is done.
    void requestRestart() { restartRequested = true; }

    // ---- units of an axis ----
    double unitPerRev(int axis) const;
    double toRevPerSecond(int axis, double v) const;
    double position(int axis) const;
    double toMotor(int axis, double pos) const;
    int positionDecimals(int axis) const;
    std::string formatPosition(int axis) const;
    // The encoder's reading minus the motor's position, in the axis's units: the spindle
    // error set by the test input "!simspindle" (none until then).
    double spindleError(int axis) const;
    // One value per existing axis, blank-separated.
    std::string perAxis(const std::function<std::string(int)>& value) const;

    // ---- motion ----
    // Brings the axes up to the clock in 1 ms steps.
    void advance();
    bool anyMoving() const;
    // Status character of an axis: 'M' while it moves, '-' when absent.
    char statusChar(int axis) const;
    std::string statusChars() const;
    // False after setting the error when amplifiers or the STOP input forbid motion.
    bool motionAllowed();
    bool withinLimits(int axis, double pos);
    // A motion command's runs form one group; its end sends one status line.
    int beginGroup() { return nextGroup_++; }
    void endGroupSetup(int group);
    void startMove(int axis, double pos, int group);
    void startSeek(int axis, bool calibrate, int group);
    void stopAll(bool abortSeeks);
    void jog(int axis, double speed);
    void setStopInput(bool active);
    void setAmplifiers(bool on);
    // A blocking motion (autostatus 0) holds the following input until it ends.
    bool holdingInput() const;
    // Called when a run of an axis ends, with its end status ('A' after a CAL, 'D' after
    // an RM, '@' after a move, 'E' or 'T' after a failure); areas that follow runs add one.
    std::vector<std::function<void(int axis, char status)>> runEndListeners;

    Profile profile;
    const int axisCount;
    ParamStore params;
    ParamStore stored;
    bool quira;
    bool storedQuira;
    int saveCounter = 0;
    int pendingError = 0;
    bool stopInput = false;
    bool ampsOn = true;
    bool restartRequested = false;
    // The baud rate the pseudo-terminal speaks now; 0: the one it was started with.
    int linkBaud = 0;
    // The snapshot position array, first row = index 1 (one line of positions each), and
    // whether it is configured: a controller whose array is not refuses writes with 10.
    std::vector<std::string> snapshots;
    bool snapshotsConfigured = true;
    // The analogue encoder signals; tests change them through the control channel.
    EncoderSignals encoder;
    // Keys F1 to F4 of the input device and the AUX inputs 1 to 5, as tests press them.
    std::array<bool, 4> hdiKeys{};
    std::array<bool, 5> auxInputs{};
    // Keys pressed since the latch was last cleared ("keyl", "!keyl").
    std::array<bool, 4> hdiKeyLatch{};
    // Presses or releases key F1 to F4 of the input device; a press also latches.
    void setHdiKey(int key, bool down) {
        const auto k = static_cast<std::size_t>(key - 1);
        hdiKeys.at(k) = down;
        if (down) hdiKeyLatch.at(k) = true;
    }
    // Where the stage memories and the correction tables meet: the ETS area says which
    // slots hold a memory (a correction store to another slot fails) and which memory
    // "!etsread" copies into the working data (the correction area loads the tables that
    // memory stores), the correction area which tables a slot stores (axis 0-3 its 1D table,
    // -1 the 2D table), for the memory's content flags.
    std::function<bool(int slot)> etsSlotPresent;
    std::function<void(int slot)> etsSlotLoaded;
    std::function<bool(int slot, int axis)> etsCorrStored;

    std::array<AxisMotion, 4> axes{};
    std::array<Mechanism, 4> mech{};
    std::array<double, 4> zero{};
    std::array<bool, 4> calibrated{};
    std::array<bool, 4> measured{};
    std::array<char, 4> status{};
    std::array<double, 4> jogSpeed{};
    // A spindle's error over the travel x (mm from position 0) with pitch p:
    // lin (µm per 100 mm) x + (amp (µm peak to peak) / 2) sin(2 pi (x / p + ph)).
    struct SpindleError {
        double lin = 0.0;
        double amp = 0.0;
        double ph = 0.0;
    };
    std::array<SpindleError, 4> spindle{};

  private:
    double accelRev(int axis, double a) const;
    void stepAll(double dt);
    void onStepEvent(int axis, StepEvent ev);
    void finishRun(int axis, char status);
    void checkGroups();
    bool writeProtected(const std::string& keyword) const;

    NowFn now_;
    TimePoint last_;
    std::string output_;
    std::vector<std::pair<std::string, TimePoint>> answers_;
    std::set<int> activeGroups_;
    int nextGroup_ = 1;
    int holdGroup_ = 0;
};

}  // namespace sim
