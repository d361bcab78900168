#pragma once
// One send of the parameter image to the controller: the protocol window, the count of
// parameters the controller did not accept, and the units the controller really keeps
// after the dimension, gear and pitch rows, with the exchanges and judgements the rows of
// the send table share. The rows run in their transfer order, split by topic over the
// send_table_*.cpp files.
#include <array>
#include <optional>
#include <string>

#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "link/unit_gate.h"
#include "sync/controller_model.h"
#include "sync/error_protocol.h"

// The longest command the engines send, its carriage return included; a longer one is
// refused rather than cut, since a cut command would set a wrong value.
inline constexpr std::size_t kMaxCommandChars = 63;

// printf into a string of any length.
std::string CommandText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A number text without its trailing zeros and then without a bare trailing '.'; a text
// without a decimal point stays as it is.
std::string TrimmedNumber(std::string text);

// Sends a command that has no reply; the driver's result, -1 without a driver.
int SendNoReply(const std::string& command, int timeoutMs);

// A row of positions or distances in the axes' units as the image holds them (bit 0 X to
// bit 3 A; axes the controller lacks are left out) goes out only where the controller uses
// the image's unit, as the unit gate gives it for the send (sameAsImage); a row of
// velocities or accelerations, which go out converted, only where the controller gave its
// unit. True when the row may go out. Otherwise nothing of it does: a protocol given gets
// one line that names the row, the axis and why; without one, the gate's box says it (for
// sameAsImage; a conversion has no box of its own).
bool RowUnitsFit(UnitSend& units, ProtocolTarget protocol, const std::string& name, int axisMask,
                 bool sameAsImage);

class ParameterSend {
  public:
    explicit ParameterSend(ErrorProtocolWindow* protocol);

    ErrorProtocolWindow* Protocol() const { return m_pProtocol; }
    int Errors() const { return m_nErrors; }
    // A group that failed as a whole counts once.
    void CountFailure() { ++m_nErrors; }
    // A line that does not count.
    void Note(const std::string& line) const;
    // A question whose reply was no answer to it (AskAnswer said so): its line, counted.
    // The send fails then, whatever else it counts.
    void NoAnswer(const std::string& name);
    // A setting the send changed for its own work that the controller does not report put
    // back (PutBack said so): its line, counted; the send fails.
    void NotPutBack(const std::string& name);

    // The judgement of one parameter under its protocol name: the driver's result, or
    // with 0 the controller's pending error (error 71 never counts). True when accepted;
    // otherwise a protocol line and one more parameter not accepted.
    bool Judge(const std::string& name, int result);
    // Sends a command without reply and judges it; a command over kMaxCommandChars is
    // not sent and counts as not accepted.
    bool Command(const std::string& name, const std::string& command, int timeoutMs);
    // Sends "prefix value" with the value trimmed from that many decimals (150 ms) and
    // judges it as Command does.
    bool Trimmed(const std::string& name, const char* prefix, double value, int decimals = 12);

    // Encoder rows: judged only when the controller reports an encoder (a failed exchange
    // fails the send either way).
    void EncoderCommand(const std::string& name, const std::string& command, int timeoutMs);
    void EncoderResult(const std::string& name, int result);
    // Without an encoder, drops the error a refused encoder row left pending, so that it
    // is not blamed on a later row.
    static void DropEncoderError();

    // Per-axis loops: the axes that exist, all four, the encoder inputs, at least three
    // of them, and the encoder inputs of existing axes.
    template <class Fn>
    static void ForAxes(int count, Fn fn) {
        for (int axis = 0; axis < count && axis < 4; ++axis) fn(axis, g_AxisParams[axis]);
    }
    static int AxisCount() { return g_AxisCount; }
    static int EncoderAxes() { return g_EncoderInputCount; }
    static int EncoderAxesAtLeastThree() { return g_EncoderInputCount > 3 ? g_EncoderInputCount : 3; }
    static int EncoderAxesThatExist() {
        return g_EncoderInputCount < g_AxisCount ? g_EncoderInputCount : g_AxisCount;
    }

    // Protocol names and commands of one axis: "%c" becomes the upper-case or the
    // lower-case letter.
    static std::string AxisName(const char* name, int axis);
    static std::string AxisCommand(const char* format, int axis);

    // The units the controller keeps, which the dimension, gear and pitch rows may change:
    // the unit of an axis the controller has is the unit gate's, held for the whole send;
    // keptDimension holds the dimension reply's for the axes it lacks.
    std::array<int, 4> keptDimension{};
    std::array<double, 4> keptGear{};
    std::array<double, 4> keptPitch{};
    std::optional<int> KeptUnit(int axis);
    // The gate's judgement of a row (RowUnitsFit), counted as a parameter not accepted
    // when the row may not go out. Encoder rows count only where the controller reports
    // an encoder, as their refusals do.
    bool UnitsAsShown(const std::string& name, int axisMask, bool encoderRow = false);
    bool UnitsKnown(const std::string& name, int axisMask);
    // Velocities and accelerations as the controller takes them in its kept units (after
    // UnitsKnown), and the calibration back speed corrected for a gear or pitch the
    // controller kept.
    double Velocity(int axis, double value);
    double Acceleration(int axis, double value);
    double CalBSpeed(int axis) const;

    // Set when the stop-distance check lowered a secondary velocity or could not check one.
    bool secVelReduced = false;
    // The auto-status mode in force before the send switched it off; -99 none.
    int autoStatus = -99;
    // The key-function lock was released for the send and must be put back.
    bool keyFunctionsUnlocked = false;

  private:
    ErrorProtocolWindow* m_pProtocol;
    int m_nErrors = 0;
    UnitSend m_units;
};

// The rows of the send table, in transfer order: units, motor, limit switches and
// calibration; velocities, accelerations and the joystick; encoder and closed loop;
// input devices, mechanics, I/O, brake and the groups.
void SendSetupRows(ParameterSend& send);
void SendMotionRows(ParameterSend& send);
void SendEncoderRows(ParameterSend& send);
void SendDeviceRows(ParameterSend& send);
