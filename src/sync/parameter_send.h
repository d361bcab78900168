#pragma once
// One send of the parameter image to the controller: the protocol window, the count of
// parameters the controller did not accept, and the units the controller really keeps
// after the dimension, gear and pitch rows, with the exchanges and judgements the rows of
// the send table share. The rows run in their transfer order, split by topic over the
// send_table_*.cpp files.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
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

// A write of the axes' units (bit 0 X to bit 3 A) within a send: true when it may go out. A
// send changes an axis's unit once. Where a write of the same send before it was not taken
// (refused, lost on its way, or the unit not read after it), the controller kept its unit,
// and the values in that unit went out in it or were held back for it: a later write would
// leave them in a unit they do not mean. So the write goes out only where each axis an
// earlier write of the send wrote already uses the image's unit; otherwise it is held back
// and named as any row in the axis's unit is (RowUnitsFit).
bool UnitsWriteFits(UnitSend& units, ProtocolTarget protocol, const std::string& name, int axisMask);

// What became of one value sent: the controller took it, did not take it, or could not be
// asked about it.
enum class ValueFate { Taken, Refused, NotConfirmed };

// What the controller reports of a value sent, read back: true when it reports the value
// sent, false when it reports another, nothing when it tells neither (no answer, an answer
// of another shape, no question for the value).
using ReadBack = std::function<std::optional<bool>()>;

// The read-back of a setting "!keyword [axis] values" by its question "?keyword [axis]",
// whose answer gives the values (of a list over the axes, as many as the answer holds). An
// axis letter is the question's only where values follow it.
ReadBack SettingReadBack(const std::string& command);
// The read-back by a question whose answer gives the values from its first-th word on.
ReadBack QuestionReadBack(const std::string& question, std::vector<std::string> values,
                          std::size_t first = 0);
// The read-back by a driver export that reads the four axes' values: true when each axis the
// controller has (or the first count) reports the value sent; nothing otherwise (the
// export's number format is not the command's, so another value proves no refusal).
ReadBack AxesReadBack(std::function<int(std::array<double, 4>&)> get, std::array<double, 4> sent,
                      int count = 0);
// The same for an export that reads one value.
ReadBack ValueReadBack(std::function<int(double&)> get, double sent);
// ValueReadBack for an export of one integer, get(int&) its call.
template <class Get>
ReadBack IntReadBack(Get get, int sent) {
    return ValueReadBack(
        [get](double& value) {
            int read = 0;
            const int result = get(read);
            value = read;
            return result;
        },
        sent);
}
// The read-backs by the driver's own export (its operation in g_Driver): of the four axes'
// values, of the four axes' integers, and of one integer.
template <class Operation>
ReadBack ExportReadBack(Operation CMorvaDriver::*get, const std::array<double, 4>& sent) {
    return AxesReadBack(
        [get](std::array<double, 4>& v) { return (g_Driver->*get)(&v[0], &v[1], &v[2], &v[3]); }, sent);
}
template <class Operation>
ReadBack ExportIntsReadBack(Operation CMorvaDriver::*get, const std::array<int, 4>& sent) {
    return AxesReadBack(
        [get](std::array<double, 4>& values) {
            std::array<int, 4> v{};
            const int result = (g_Driver->*get)(&v[0], &v[1], &v[2], &v[3]);
            for (std::size_t i = 0; i < 4; ++i) values[i] = v[i];
            return result;
        },
        {static_cast<double>(sent[0]), static_cast<double>(sent[1]), static_cast<double>(sent[2]),
         static_cast<double>(sent[3])});
}
template <class Operation>
ReadBack ExportIntReadBack(Operation CMorvaDriver::*get, int sent) {
    return IntReadBack([get](int& v) { return (g_Driver->*get)(&v); }, sent);
}

// The judgement of one value under its protocol name. result is the driver's result of the
// exchange that sent it; judged says that exchange judged the value by the controller's
// error query itself (a typed export), else (0) the controller's pending error is asked.
// An error number refuses the value (ignoreCode and the repeated errors of LogTransferError
// never count); a driver result that breaks the exchange notes the step (the command as it
// went out, or the export's name) as the one a store ended at. An error query whose answer
// did not come whole (lost, or cut short) proves nothing, nor would a second one, which
// finds the controller's error register cleared by the first: the value is read back
// (readBack) and the controller's error cleared. A value read back as sent is taken, one
// read back as another is refused; one whose fate the controller did not tell is not
// confirmed: its protocol line says so, and the transfer under way is not whole
// (TransferNotWhole), so that it stores nothing.
ValueFate JudgeValue(ProtocolTarget protocol, const std::string& name, const std::string& step, int result,
                     bool judged, const ReadBack& readBack, int ignoreCode);
// The two halves of JudgeValue, for a value judged by other error registers (the module's).
// An error found for the value (not 0, not to be ignored) under its protocol name: every number
// the controller gave, whatever it reads like, refuses the value and names it (NoteRowNotTaken),
// so that no value counts as not taken unnamed; a driver result that breaks the exchange notes
// the step; any other driver result left it not sent.
void NoteValueError(const std::string& name, const std::string& step, const TransferError& error);
// A value whose error query's answer did not come whole: its fate by readBack, the
// controller's error cleared.
ValueFate ReadBackFate(ProtocolTarget protocol, const std::string& name, const std::string& step,
                       const ReadBack& readBack);

class ParameterSend {
  public:
    explicit ParameterSend(ErrorProtocolWindow* protocol);

    ErrorProtocolWindow* Protocol() const { return m_pProtocol; }
    int Errors() const { return m_nErrors; }
    // A group that failed as a whole counts once.
    void CountFailure() { ++m_nErrors; }
    // A line that does not count.
    void Note(const std::string& line) const;
    // A question whose reply was no answer to it (AskAnswer said so): its line, counted,
    // and the question noted as the step a store ended at. The send fails then, whatever
    // else it counts.
    void NoAnswer(const std::string& name, const std::string& question);
    // A setting the send changed for its own work that the controller does not report put
    // back (PutBack said so): its line with the values to restore, counted; the send fails.
    void NotPutBack(const std::string& name, const std::string& values);

    // The judgement of a value a typed export sent under its protocol name (JudgeValue, the
    // export's own error query; error 71 never counts), readBack what tells its fate when
    // that query's answer did not come whole. True when accepted; otherwise a protocol line
    // and one more parameter not accepted.
    bool Judge(const std::string& name, int result, const ReadBack& readBack = {});
    // Sends a command without reply and judges it by the controller's pending error, read
    // back by its own question (SettingReadBack) unless readBack is given; a command over
    // kMaxCommandChars is not sent and counts as not accepted.
    bool Command(const std::string& name, const std::string& command, int timeoutMs,
                 const ReadBack& readBack = {});
    // Sends "prefix value" with the value trimmed from that many decimals (150 ms) and
    // judges it as Command does.
    bool Trimmed(const std::string& name, const char* prefix, double value, int decimals = 12);

    // Encoder rows: judged only when the controller reports an encoder (a failed exchange
    // fails the send either way).
    void EncoderCommand(const std::string& name, const std::string& command, int timeoutMs);
    void EncoderResult(const std::string& name, int result, const ReadBack& readBack = {});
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
    // UnitsWriteFits for a write of the units by the send's own rows, counted as a parameter
    // not accepted when it may not go out.
    bool UnitsMayBeWritten(const std::string& name, int axisMask);
    // The send's write of the units was taken (UnitSend::UnitsTaken).
    void UnitsTaken(int axisMask, const std::array<int, 4>& units) { m_units.UnitsTaken(axisMask, units); }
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
