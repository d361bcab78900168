#pragma once
// One read of the parameter image from the controller: the axis range, the failure
// count and the protocol window, with the exchanges, reply checks and protocol lines
// the rows of the read table share. The rows themselves run in their transfer order,
// split by topic over the read_table_*.cpp files.
#include <array>
#include <climits>
#include <functional>
#include <optional>
#include <string>

#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "link/read_failure.h"
#include "sync/controller_model.h"
#include "sync/controller_queries.h"
#include "sync/error_protocol.h"

// Encoder type per axis as the controller reports it to "?enctype 1"; no INI key.
extern int g_AxisEncoderType[4];
// Set by the stage-memory editor around its own read: the read then asks "?motcp" too.
extern int g_ReadMotCP;

class ParameterRead {
  public:
    ParameterRead(int firstAxis, int lastAxis, ErrorProtocolWindow* protocol)
        : m_nFirst(firstAxis), m_nLast(lastAxis), m_pProtocol(protocol) {}

    int First() const { return m_nFirst; }
    int Last() const { return m_nLast; }
    int Failures() const { return m_nFailures; }

    template <class Fn>
    void ForAxes(Fn fn) const {
        for (int axis = m_nFirst; axis <= m_nLast; ++axis) fn(axis, g_AxisParams[axis]);
    }
    // The field of every axis of the range, or of all four.
    template <class T, class V>
    void SetRange(T AxisParams::*field, V value) const {
        ForAxes([&](int, AxisParams& p) { p.*field = static_cast<T>(value); });
    }
    template <class T, class V>
    static void SetAllFour(T AxisParams::*field, V value) {
        for (AxisParams& p : g_AxisParams) p.*field = static_cast<T>(value);
    }

    // The command with "%c" replaced by the axis's lower-case letter.
    static std::string AxisCommand(const char* format, int axis);

    // Sends the query and waits for its reply line; false when the exchange failed.
    static bool Ask(const std::string& command, int replySize, int timeoutMs, std::string& reply);

    // A protocol line that counts as a failure (noted as what the last question got, link/
    // read_failure.h), and one that does not. Axis -1: no letter.
    void Fail(int axis, const char* name, const char* message);
    void Note(int axis, const char* name, const char* message);

    // A standard query: "No Reply" when the exchange fails, "Wrong number of arguments"
    // when the reply does not fit the pattern (parse gives nothing; the reply is no answer,
    // whose answer, still on its way, reaches no one); both counted, with the axis letter
    // unless axis is -1.
    template <class Parse>
    auto Standard(int axis, const std::string& command, int replySize, int timeoutMs, const char* name,
                  Parse parse) -> decltype(parse(std::string())) {
        std::string reply;
        if (!Ask(command, replySize, timeoutMs, reply)) {
            Fail(axis, name, "No Reply");
            return std::nullopt;
        }
        auto value = parse(reply);
        if (!value) {
            ReplyNotAnAnswer();
            Fail(axis, name, "Wrong number of arguments");
        }
        return value;
    }

    // True inside lo..hi; else "Invalid Value", counted.
    bool InRange(int axis, const char* name, double value, double lo, double hi);

    // A driver getter (the export, "TVQ_GetVel", and its call): true for result 0, else
    // "Read Error", counted. A call whose reply was lost or did not fit it is made once more,
    // as a read's question is asked again (DriverReadAsked).
    bool DriverRead(const char* call, const std::function<int()>& ask, const char* name, int axis = -1);

    // A driver getter of one value per axis (into values) whose field holds only what holds
    // says (holds(axis, value)): a value of an axis of the range outside it spoils the call's
    // reply as text beside it does, and the call is made once more. False with "Read Error"
    // as above when the call failed. True when it returned values: an axis whose value its
    // field still does not hold is then "Invalid Value", counted, and the read names the
    // export and the first such value; the caller stores the values of the other axes.
    bool DriverRead(const char* call, const std::function<int()>& ask, const char* name,
                    const std::array<double, 4>& values, const std::function<bool(int, double)>& holds);

    // Per-axis rows of the standard kind: one integer or one number into a field,
    // kept unless inside lo..hi.
    void AxisInt(const char* format, int replySize, int timeoutMs, const char* name, int AxisParams::*field,
                 int lo = INT_MIN, int hi = INT_MAX);
    void AxisNumber(const char* format, int replySize, int timeoutMs, const char* name,
                    double AxisParams::*field, double lo = -1e300, double hi = 1e300);

    // How the question of a row that a controller may not know ended (the quiet and soft
    // rows, which leave such a controller's read whole): sync/controller_queries.h.
    using Asked = ::Asked;

    // The question of such a row, asked by the one rule of a read's question (AskKnown,
    // sync/controller_queries.h): a reply lost or spoilt on the line is asked again, and only a
    // controller that then says it does not know the question keeps the row's tolerance.
    // Otherwise the row counts a failure (Missed), which names the question.
    template <class Parse>
    auto AskKnown(const std::string& command, int replySize, int timeoutMs, Parse parse, Asked& asked)
        -> decltype(parse(std::string())) {
        return ::AskKnown(command, replySize, timeoutMs, parse, asked, m_Missed);
    }

    // The protocol line of such a row's question that gave no value, without axis letter:
    // for a controller that does not know it, none (quiet rows), "No Reply" not counted
    // (soft rows) or counted; for no reply "No Reply", for a reply that does not fit
    // notFitMessage under notFitName, both counted.
    enum class WhenUnknown { Quiet, Noted, Counted };
    void Missed(Asked asked, WhenUnknown unknown, const char* name, const char* notFitName,
                const char* notFitMessage);

    // Per-axis rows of the soft kind (AskKnown): a controller that does not know the question
    // is noted "No Reply" without counting; no reply counts as "No Reply", a reply without a
    // number as "Insufficient Arguments"; no axis letters.
    template <class Parse, class Store>
    void AxisSoft(const char* format, const char* name, const char* insufficientName, Parse parse,
                  Store store) {
        ForAxes([&](int axis, AxisParams& p) {
            Asked asked = Asked::Fits;
            if (const auto value = AskKnown(AxisCommand(format, axis), 128, 200, parse, asked)) {
                store(p, *value);
            } else {
                Missed(asked, WhenUnknown::Noted, name, insufficientName, "Insufficient Arguments");
            }
        });
    }

    // "?caldir" and "?refdir": one value per axis from X on, stored for the axes of the
    // range it reaches; a list that ends before the last axis of the range and is shorter
    // than the axis count is "Insufficient Arguments".
    void DirectionList(const char* command, const char* name, int AxisParams::*field);

    // Global standard query of one integer.
    std::optional<int> GlobalInt(const char* command, int replySize, int timeoutMs, const char* name);

  private:
    int m_nFirst;
    int m_nLast;
    int m_nFailures = 0;
    ErrorProtocolWindow* m_pProtocol;
    // What the last question of AskKnown that gave no value got.
    ReadFailure m_Missed;
};

// The rows of the read table, in transfer order: axis set-up, limit switches,
// calibration and joystick axis (up to the stage-memory read); motor, dynamics and
// joystick; encoder and closed loop; input devices, mechanics and I/O.
void ReadSetupRows(ParameterRead& read);
void ReadMotionRows(ParameterRead& read);
void ReadEncoderRows(ParameterRead& read);
void ReadDeviceRows(ParameterRead& read);
