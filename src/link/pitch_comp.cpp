/*
 * Measures the pitch error of one motor axis through text commands to its controller and turns the
 * readings into a linear value, an amplitude and a phase. MeasurePitchComp leads the sequence: it
 * saves the axis's settings in g_PitchCompSaved, lets PitchMeasurement::Run reconfigure the
 * controller and collect readings, puts the settings back and fills the axis's record in
 * PitchCompResult. Run takes three difference readings for the slope and three blocks of 50
 * samples for the periodic part, which the controller-free functions in the middle evaluate and
 * combine. The save has to come before the first changed setting, because the restore sends back
 * what g_PitchCompSaved holds and refuses another axis.
 */
#include "link/pitch_comp.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/controller_units.h"
#include "core/format_text.h"
#include "core/parameter_image.h"
#include "link/cal_learn_job.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/run_put_back.h"
#include "link/worker_exchange.h"
#include "platform/clock.h"
#include "sync/position_units.h"
#include "sync/reply_patterns.h"

std::array<PitchCompRecord, 4> PitchCompResult{};
std::atomic<int> g_PitchCompCompromise{0};
PitchCompSavedParams g_PitchCompSaved;

void ClearPitchCompResults() {
    PitchCompResult.fill(PitchCompRecord{});
}

namespace {

constexpr char kAxisLetters[] = "xyza";
constexpr int kQueryTimeoutMs = 250;
constexpr int kSettingTimeoutMs = 500;
constexpr int kLongMoveTimeoutMs = 50000;
constexpr int kSampleMoveTimeoutMs = 2000;
constexpr int kReplySize = 127;
// These four step values belong together: 3200 steps at a stride of 64 give the 50 samples of a
// block, and the last step 3136 is 49 * 64, so the sample index stays within 0 to 49.
constexpr int kStepsPerRevolution = 3200;
// Four strides before the base, which the axis travels as a run-up without sampling.
constexpr int kFirstStep = -256;
constexpr int kLastStep = 3136;
constexpr int kStepStride = 64;
constexpr double kFirstFirmwareWithVelDecimals = 1.422;
constexpr unsigned kWorkbayFamily = 0x1F00;

bool SendOnly(const std::string& command, int timeoutMs) {
    return g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, timeoutMs) == 0;
}

// One reply line (an empty command reads the next line of the last one); empty when the
// call failed.
std::string Ask(const std::string& command, int timeoutMs, int size = kReplySize) {
    // Zeroed and two characters longer than the largest size passed, so the text stays terminated.
    // A caller's size must not exceed kReplySize.
    char reply[kReplySize + 2] = {};
    if (WorkerExchange(command.empty() ? nullptr : command.c_str(), reply, size, timeoutMs) != 0) return {};
    return reply;
}

// The controller's pending error, or the driver's result when it could not be read.
int ControllerError() {
    int error = 0;
    const int result = g_Driver->TVQ_GetError(&error);
    return result != 0 ? result : error;
}

// A reply that is not one integer leaves out untouched. SaveSettings relies on this: the field
// keeps its "not read" default and RestoreSettings skips it.
void ReadOneInt(const std::string& reply, int& out) {
    if (const auto v = OneInt(reply)) out = *v;
}

// The number a reply's pattern took, into out.
bool TakeNumber(const std::optional<double>& v, double& out) {
    if (v) out = *v;
    return v.has_value();
}

void SaveSettings(int axis) {
    PitchCompSavedParams& s = g_PitchCompSaved;
    // Starts from the defaults, so a query that fails now cannot leave a value read for an earlier
    // axis.
    s = PitchCompSavedParams{};
    s.SavedAxis = axis;
    const char c = kAxisLetters[axis];
    ReadOneInt(Ask("?resolution\r", kQueryTimeoutMs), s.Resolution);
    ReadOneInt(Ask(FormatText("?corr %c\r", c), kQueryTimeoutMs), s.Corr);
    if (const auto ff = TwoNumbers(Ask(FormatText("?ctrff %c\r", c), kQueryTimeoutMs))) {
        s.CtrFF[0] = (*ff)[0];
        s.CtrFF[1] = (*ff)[1];
    }
    ReadOneInt(Ask(FormatText("?ctrd %c\r", c), kQueryTimeoutMs), s.CtrD);
    ReadOneInt(Ask("?ctrt\r", kQueryTimeoutMs), s.CtrT);
    if (const auto twi = OneNumber(Ask(FormatText("?twi %c\r", c), kQueryTimeoutMs))) s.Twi = *twi;
    ReadOneInt(Ask(FormatText("?ctr %c\r", c), kQueryTimeoutMs), s.Ctr);
    ReadOneInt(Ask(FormatText("?encpos %c\r", c), kQueryTimeoutMs), s.EncPos);
    const bool decimals = g_FirmwareVersion >= kFirstFirmwareWithVelDecimals;
    // Newer firmware is asked with the extra argument 10. The value is then cut to 15 or 7
    // significant digits depending on the controller family; at 7 digits, 20.0000012 is kept as
    // 20.
    if (const auto vel =
            OneNumber(Ask(FormatText(decimals ? "?vel %c 10\r" : "?vel %c\r", c), kQueryTimeoutMs)))
        s.Vel = RoundToSignificantDigits(*vel, (g_ControllerType & kWorkbayFamily) != 0 ? 15 : 7);
    ReadOneInt(Ask(FormatText("?dim %c\r", c), kQueryTimeoutMs), s.Dim);
    char reply[kReplySize + 2] = {};
    const std::string query = FormatText("?pitchcomp %c\r", c);
    // A failed query leaves PitchCompCount at -1, and the restore then sends no pitchcomp line.
    if (WorkerExchange(query.c_str(), reply, kReplySize, kQueryTimeoutMs) != 0) return;
    double* v = s.PitchCompValues;
    s.PitchCompCount = NumberList(reply, v, 5);
}

void RestoreSettings(int axis) {
    const PitchCompSavedParams& s = g_PitchCompSaved;
    const char c = kAxisLetters[axis];
    const int t = kSettingTimeoutMs;
    // The unit goes back first, because the speed sent below was read in the axis's own unit and
    // would otherwise be taken in the unit 9 of the measurement.
    if (s.Dim >= 0) SendOnly(FormatText("!dim %c %d\r", c, s.Dim), t);
    if (s.Resolution >= 0) SendOnly(FormatText("!resolution %d\r", s.Resolution), t);
    if (s.Vel > 0) SendOnly(FormatText("!vel %c %.6lf\r", c, s.Vel), t);
    // Corr is an integer whose "not read" value is -2, while -1 is a real setting, so the limit
    // lies between the two.
    if (s.Corr > -1.1) SendOnly(FormatText("!corr %c %d\r", c, s.Corr), t);
    if (s.Ctr >= 0) SendOnly(FormatText("!ctr %c %d\r", c, s.Ctr), t);
    // The two values travel in one command, so both must have been read.
    if (s.CtrFF[0] >= 0 && s.CtrFF[1] >= 0)
        SendOnly(FormatText("!ctrff %c %.1lf %.1lf\r", c, s.CtrFF[0], s.CtrFF[1]), t);
    if (s.CtrD >= 0) SendOnly(FormatText("!ctrd %c %d\r", c, s.CtrD), t);
    ControllerError();
    if (s.CtrT >= 0) SendOnly(FormatText("!ctrt %d\r", s.CtrT), t);
    if (s.Twi > 0) SendOnly(FormatText("!twi %c %.6lf\r", c, s.Twi), t);
    if (s.EncPos >= 0) SendOnly(FormatText("!encpos %c %d\r", c, s.EncPos), t);
    if (s.PitchCompCount > 0) {
        // One command line for the controller, sent in pieces.
        SendOnly(FormatText("!pitchcomp %c", c), t);
        // With two saved values 0.5 and 1.25 on X the pieces join to "!pitchcomp x 0.50 1.25", and
        // the carriage return sent last completes the command. No other command may be sent in
        // between.
        for (int i = 0; i < s.PitchCompCount; ++i) SendOnly(FormatText(" %.2lf", s.PitchCompValues[i]), t);
        SendOnly("\r", t);
    }
    ControllerError();
    // The unit went back without an answer.
    ControllerUnitsMayHaveChanged();
}

// Asked again between the exchanges of PreparePitchCompXY, since a stop or a lost connection can
// arrive while the worker waits for a reply.
bool Usable(const CMorvaThread& worker) {
    return worker.NotStopped() && g_Connected.load() != 0 && g_Driver != nullptr;
}

}  // namespace

int SavePitchCompParams(CMorvaThread& worker, int save, int axis) {
    if (save != 0 && worker.m_bExit.load() != 0) return 0;
    ClearErrorAndSync();
    g_Driver->TVQ_FlushBuffer(0);
    if (save != 0) {
        SaveSettings(axis);
        return 1;
    }
    // Both ways out of a restore clear g_WorkerBusy, which MeasurePitchComp sets before the save.
    // Without that a refused restore would leave the worker marked busy.
    if (axis != g_PitchCompSaved.SavedAxis) {
        g_WorkerBusy = 0;
        return 0;
    }
    RestoreSettings(axis);
    // Marks the saved set as used: a second restore for this axis finds -1, sends no settings and
    // returns 0.
    g_PitchCompSaved.SavedAxis = -1;
    g_WorkerBusy = 0;
    return 1;
}

int PreparePitchCompXY(CMorvaThread& worker) {
    if (!Usable(worker)) return 0;
    g_Driver->TVQ_FlushBuffer(0);
    const std::optional<int> encX = OneInt(Ask("nn\r?enc x\r", kQueryTimeoutMs, 63));
    if (!encX || !Usable(worker)) return 0;
    const std::optional<int> encY = OneInt(Ask("?enc y\r", kQueryTimeoutMs, 63));
    if (!encY || !Usable(worker)) return 0;
    const std::string limits = Ask("?statuslimit\r", kQueryTimeoutMs, 63);
    // The characters at 0 and 1 tell the calibration state of X and Y, those at 4 and 5 their
    // range measure, so a short reply must be refused before it is indexed.
    if (limits.size() < 12 || !Usable(worker)) return 0;
    // Bit 1 stands for X and bit 2 for Y. An axis whose encoder query gave 0 is calibrated again
    // even if its status character is 'A'.
    int calMask = 0;
    if (limits[0] != 'A' || *encX == 0) calMask |= 1;
    if (limits[1] != 'A' || *encY == 0) calMask |= 2;
    if (calMask != 0 && g_Driver->TVQ_CalibrateEx(calMask) != 0) return 0;
    if (!Usable(worker)) return 0;
    // A newly calibrated axis is range-measured too, whatever its status says. If only Y lacks its
    // 'A', calMask is 2 and rmMask contains 2 even when limits[5] is 'D'.
    int rmMask = calMask;
    if (limits[4] != 'D') rmMask |= 1;
    if (limits[5] != 'D') rmMask |= 2;
    if (rmMask != 0 && g_Driver->TVQ_RMeasureEx(rmMask) != 0) return 0;
    if (!Usable(worker)) return 0;
    g_Driver->TVQ_SetAutoStatus(1);
    if (!Usable(worker)) return 0;
    // The move of both axes ends once neither moves: X's end line may still show Y moving.
    std::string line;
    if (RunMove("!moc x\r!moc y\r", line, kLongMoveTimeoutMs) != 0) return 0;
    return 1;
}

WorkerTarget PitchCompReportTarget(const CMorvaThread& worker) {
    if (worker.m_nCurrentMsg.load() == static_cast<int>(WM_TASK_CAL_LEARN) &&
        g_CalLearnJob.WindowOpen.load() != 0) {
        // This must happen before CombinePitchBlocks runs, so MeasurePitchComp asks for the target
        // as its first step.
        g_PitchCompCompromise = 1;
        return WorkerTarget::CalLearnWindow;
    }
    return WorkerTarget::ManualMovePage;
}

// ---- arithmetic ----

std::array<double, 3> PitchDiffPositions(double rangeEnd, double length, double pitch) {
    // The three positions lie whole pitches apart, so the motor stands at the same angle at each
    // and the periodic error drops out of their differences. Range end 100, length 98 and pitch 4
    // give 96, 100 - 12 * 4 = 52 and 100 - 24 * 4 = 4. Truncating keeps the last position inside
    // the travel.
    return {rangeEnd - pitch, rangeEnd - std::trunc(length / (2 * pitch)) * pitch,
            rangeEnd - std::trunc(length / pitch) * pitch};
}

std::array<double, 3> PitchBlockBases(double length, double pitch) {
    // Length 98 and pitch 4 give n = 12 and the bases 40, 48 and 56. A block covers about one
    // pitch, so blocks two pitches apart do not overlap.
    const double n = std::trunc(length / (2 * pitch));
    return {n * pitch - 2 * pitch, n * pitch, n * pitch + 2 * pitch};
}

// Gives 0, meaning no linear error, unless the middle and far readings share a sign and the far
// one is larger in size than the near one. With readings 0.001, 0.005 and 0.0102 at 96, 52 and 4
// and pitch 4, the result is 0.0092 / 92 * 4 = 0.0004 per revolution.
double PitchSlope(const std::array<double, 3>& d, const std::array<double, 3>& a, double pitch) {
    double d2 = d[2];
    if (d2 * d[1] <= 0 || std::fabs(d2) <= std::fabs(d[0]) || a[0] == a[2]) return 0.0;
    // The error should grow towards the far end. When the middle reading is larger, the far one is
    // drawn a third of the way to it: 0.012 in the middle and 0.009 far give 0.010.
    if (std::fabs(d[1]) > std::fabs(d2)) d2 = (2 * d2 + d[1]) / 3;
    return (d2 - d[0]) / (a[0] - a[2]) * pitch;
}

namespace {

// The first index from `from` towards `to` whose value has the sign and moved that way
// past the value before it; -1 when none.
int Crossing(const std::array<double, kPitchSamples>& r, int from, int to, double start, bool rising) {
    double previous = start;
    const int step = from <= to ? 1 : -1;
    // The loop has no condition of its own; it ends at a hit or after testing the index `to`,
    // which is included.
    for (int i = from;; i += step) {
        const bool hit = rising ? (r[i] >= 0 && r[i] > previous) : (r[i] <= 0 && r[i] < previous);
        if (hit) return i;
        previous = r[i];
        if (i == to) return -1;
    }
}

}  // namespace

// Removes the drift between first and last sample and then the mean, so that the periodic part
// swings around zero. It then finds the extremes and the zero crossing between them. An early
// return leaves valid false and amplitude 0, which is how CombinePitchBlocks knows to skip the
// block.
PitchBlockResult EvaluatePitchBlock(const std::array<double, kPitchSamples>& s) {
    std::array<double, kPitchSamples> r{};
    const double t = (s[kPitchSamples - 1] - s[0]) / kPitchSamples;
    double mean = 0;
    for (int i = 0; i < kPitchSamples; ++i) {
        r[i] = s[i] - (i * t + s[0]);
        mean += r[i];
    }
    mean /= kPitchSamples;
    PitchBlockResult b;
    b.rLo = 1000000;
    b.rHi = -1000000;
    for (int i = 0; i < kPitchSamples; ++i) {
        r[i] -= mean;
        if (r[i] < b.rLo) b.rLo = r[i], b.iLo = i;
        if (r[i] > b.rHi) b.rHi = r[i], b.iHi = i;
    }
    // A block of equal samples is 0 throughout after the subtraction and ends here, as it has no
    // crossing to look for.
    if (!(b.rLo < 0 && 0 < b.rHi)) return b;
    if (b.iHi > b.iLo) {
        // The crossing is searched from both extremes towards each other. On a clean signal the
        // two indexes are neighbours; noise around zero pulls them apart, and a distance of 12 or
        // more rejects the block.
        b.c1 = Crossing(r, b.iLo, b.iHi, b.rLo, true);
        b.c2 = Crossing(r, b.iHi, b.iLo, b.rHi, false);
    } else {
        b.c1 = Crossing(r, b.iHi, b.iLo, b.rHi, false);
        b.c2 = Crossing(r, b.iLo, b.iHi, b.rLo, true);
    }
    if (b.c1 < 0 || b.c2 < 0 || std::abs(b.c1 - b.c2) >= 12 || b.rHi <= b.rLo) return b;
    b.valid = true;
    b.amplitude = b.rHi - b.rLo;
    // The middle of the two crossings, shifted by half a period of 25 samples. Rising crossings at
    // 25 and 24 give -0.5, which wraps to 49.5.
    double phase = (b.c1 + b.c2 - kPitchSamples) * 0.5;
    // A falling crossing needs no shift, so the 25 is added back: 25 and 24 then give 24.5. In
    // both cases the phase marks the place where the signal falls through zero.
    if (b.iHi < b.iLo) phase += 25;
    while (phase < 0) phase += kPitchSamples;
    while (phase >= kPitchSamples) phase -= kPitchSamples;
    b.phase = phase;
    return b;
}

PitchCompValues CombinePitchBlocks(const std::array<PitchBlockResult, 3>& blocks, double slope, double pitch,
                                   double calibOffset, int axisDirection, bool compromise) {
    PitchCompValues v;
    v.lin = 100 / pitch * slope;
    // Slopes this small count as none. The slope 0.0004 at pitch 4 gives 100 / 4 * 0.0004 = 0.01
    // and stays.
    if (std::fabs(v.lin) < 0.004) v.lin = 0;
    int best = -1;
    double bestDistance = 50;
    bool anyValid = false;
    for (int b = 0; b < 3; ++b) {
        const PitchBlockResult& r = blocks[b];
        const int spread = std::abs(r.iHi - r.iLo);
        // A clean sine has its extremes half a period, 25 samples, apart. The block nearest to
        // that, with a spread of 17 to 32, counts double below; on a tie the earlier block wins.
        if (16 < spread && spread < 33 && r.rHi > r.rLo && std::abs(spread - 25) < bestDistance) {
            best = b;
            bestDistance = std::abs(spread - 25);
        }
        anyValid = anyValid || r.valid;
    }
    if (anyValid) {
        std::array<double, 3> phase{};
        double lo = 1e9;
        double hi = -1e9;
        for (int b = 0; b < 3; ++b) {
            phase[b] = blocks[b].phase;
            if (blocks[b].amplitude == 0) continue;
            lo = std::min(lo, phase[b]);
            hi = std::max(hi, phase[b]);
        }
        // Phases on either side of the wrap would average to a value half a period off. Phases 48,
        // 2 and 1 become 48, 52 and 51 before they are summed.
        if (hi - lo >= 25)
            for (double& p : phase)
                if (p < 25) p += 50;
        int count = 0;
        double amplitudes = 0;
        double phases = 0;
        for (int b = 0; b < 3; ++b) {
            if (blocks[b].amplitude == 0) continue;
            const int weight = b == best ? 2 : 1;
            count += weight;
            amplitudes += weight * blocks[b].amplitude;
            phases += weight * phase[b];
        }
        v.valid = true;
        v.amp = amplitudes / count;
        // With those phases and the first block best, the weighted sum is 199 over a count of 4,
        // so 360 / 200 * 199 = 358.2 degrees. A calibration offset of 5 at pitch 4 leaves a
        // remainder of 1 and adds 90 degrees; 448.2 wraps to 88.2, a phase of 0.245.
        double degrees =
            360.0 / (kPitchSamples * count) * phases + std::fmod(calibOffset, pitch) * 360 / pitch;
        degrees = std::fmod(degrees, 360.0);
        if (degrees < 0) degrees += 360;
        // Comes after the wrap, so a reversed axis gets a phase of zero or below, here -0.245.
        if (axisDirection != 0) degrees = -degrees;
        v.ph = degrees / 360;
    }
    // Follows the small-slope cut above, so a lin of 0.0042 becomes 0.00378 and is not set to 0.
    if (compromise) {
        v.lin *= 0.9;
        v.amp *= 0.707;
    }
    return v;
}

double PitchCompLength(double length) {
    // The text is rounded before it is cut: 9.996 becomes "10.00" and then 10.0, not 9.9.
    std::string text = FormatText("%.2lf", length);
    text.pop_back();
    return std::strtod(text.c_str(), nullptr);
}

// ---- the measurement ----

namespace {

// The state of one axis's measurement: the axis, its pitch and the result code so far.
class PitchMeasurement {
  public:
    // The axis must be 0 to 3 with a pitch above 0, since the arithmetic divides by it.
    // MeasurePitchComp checks both first.
    PitchMeasurement(CMorvaThread& worker, int axis)
        : worker_(worker), axis_(axis), c_(kAxisLetters[axis]), pitch_(g_AxisParams[axis].Pitch) {}

    // Steps 3 to 13: false on a failure that ends the measurement early (code_ holds why).
    bool Run();
    int code() const { return code_; }
    double length() const { return length_; }
    const PitchCompValues& values() const { return values_; }

  private:
    // Replaces code_ on each call, so afterwards it tells about this command alone.
    void Setting(const std::string& command) {
        SendOnly(command, kSettingTimeoutMs);
        code_ = ControllerError();
    }
    bool Stopped() const { return !worker_.NotStopped(); }
    // A long move or run up to its end line, then the controller's error into the code.
    bool LongCommand(const std::string& command) {
        std::string line;
        RunMove(command.c_str(), line, kLongMoveTimeoutMs);
        code_ = ControllerError();
        return !Stopped() && code_ == 0;
    }
    bool Settings();
    bool Calibrate();
    bool RangeMeasure();
    std::array<double, 3> DifferenceReadings(const std::array<double, 3>& at);
    bool PositionAtZero();
    bool SampleBlock(double base, double slope, std::array<double, kPitchSamples>& samples);
    bool SampleStep(double base, int step, double slope, std::array<double, kPitchSamples>& samples);

    CMorvaThread& worker_;
    int axis_;
    char c_;
    double pitch_;
    // 0 while nothing failed, -1 for a failed reading or a stop, 1 when no block could be
    // evaluated, otherwise the controller's or driver's error.
    int code_ = 0;
    double calPos_ = 0;
    double rangeEnd_ = 0;
    double length_ = 0;
    PitchCompValues values_;
};

bool PitchMeasurement::Settings() {
    const char c = c_;
    // The axis measures in unit 9 until its settings go back.
    ControllerUnitsMayHaveChanged();
    Setting(FormatText("!pitchcomp %c 0\r", c));
    // Every distance and speed of the measurement is in unit 9: a controller that did not
    // take it would run them in its own unit.
    Setting(FormatText("!dim %c 9\r", c));
    if (code_ != 0) return false;
    // A refusal in this list does not end the measurement; the unit checked above is the one
    // setting it cannot go on without.
    for (const std::string& command :
         {std::string("!resolution 6\r"), FormatText("!ctr %c 2\r", c), FormatText("!ctrff %c 2 2\r", c),
          std::string("!ctrt 1000\r"), FormatText("!ctrd %c 100\r", c), FormatText("!twi %c 0.0002\r", c),
          FormatText("!vel %c 20\r", c), FormatText("!encpos %c 0\r", c)})
        Setting(command);
    SendOnly(FormatText("!corr %c -1\r", c), kSettingTimeoutMs);
    return true;
}

// The position after the calibration is kept as the start of the travel. The queries run even
// after one has failed, and a single missing or zero answer for the loop or the encoder is enough
// to end the measurement.
bool PitchMeasurement::Calibrate() {
    if (!LongCommand(FormatText("!cal %c\r", c_))) return false;
    if (!TakeNumber(OneNumber(Ask(FormatText("?pos %c\r", c_), kSettingTimeoutMs)), calPos_)) code_ = -1;
    const std::optional<int> closedLoop = OneInt(Ask(FormatText("?ctrstatus %c\r", c_), kSettingTimeoutMs));
    if (!closedLoop || *closedLoop == 0) code_ = -1;
    const std::optional<int> encoder = OneInt(Ask(FormatText("?enc %c\r", c_), kSettingTimeoutMs));
    if (!encoder || *encoder == 0) code_ = -1;
    return !Stopped() && code_ == 0;
}

bool PitchMeasurement::RangeMeasure() {
    if (!LongCommand(FormatText("!rm %c\r", c_))) return false;
    if (TakeNumber(OneNumber(Ask(FormatText("?pos %c\r", c_), kSettingTimeoutMs)), rangeEnd_))
        length_ = rangeEnd_ - calPos_;
    else
        code_ = -1;
    // Without a travel the readings and blocks have no place to go.
    if (length_ > 0) return true;
    code_ = -1;
    return false;
}

// Averages two readings at each position after a short settling time, or uses the first alone if
// the second fails. A failed first reading leaves 0, and in the middle or far place that makes
// PitchSlope return 0.
std::array<double, 3> PitchMeasurement::DifferenceReadings(const std::array<double, 3>& at) {
    std::array<double, 3> d{};
    for (int i = 0; i < 3; ++i) {
        std::string line;
        RunMove(FormatText("!moa %c %.4lf\r", c_, at[i]).c_str(), line, kLongMoveTimeoutMs);
        steady::sleepMs(100);
        double first = 0;
        if (!TakeNumber(AtLeastOneNumber(Ask(FormatText("?ctrdiff %c\r", c_), kSettingTimeoutMs)), first)) {
            code_ = -1;
            continue;
        }
        steady::sleepMs(10);
        double second = 0;
        d[i] = TakeNumber(AtLeastOneNumber(Ask(FormatText("?ctrdiff %c\r", c_), kSettingTimeoutMs)), second)
                   ? (first + second) / 2
                   : first;
    }
    return d;
}

// Run has set ctrff to 0 for the difference readings, so it is switched back to 2 for the long
// move to 0 and off again for the sampling. The samples are read with encpos 1, unlike the
// positions read after calibration and range measure.
bool PitchMeasurement::PositionAtZero() {
    SendOnly(FormatText("!ctr %c 2\r", c_), kSettingTimeoutMs);
    SendOnly(FormatText("!ctrff %c 2 2\r", c_), kSettingTimeoutMs);
    if (!LongCommand(FormatText("!moa %c 0\r", c_))) return false;
    steady::sleepMs(100);
    SendOnly(FormatText("!ctrff %c 0 0\r", c_), kSettingTimeoutMs);
    SendOnly("!ctrt 0\r", kSettingTimeoutMs);
    SendOnly(FormatText("!encpos %c 1\r", c_), kSettingTimeoutMs);
    // An error found here does not change the return value; the first SampleStep sees code_ and
    // ends the measurement.
    code_ = ControllerError();
    return true;
}

// Approaches one sampling point in eight small moves, from six steps before it to one step past
// it, and averages the deviation over the last three. Targets rise throughout a block, so each
// point is reached from the same side. At pitch 4 a step is 0.00125, so step 64 is approached from
// base + 0.0725 to base + 0.08125.
bool PitchMeasurement::SampleStep(double base, int step, double slope,
                                  std::array<double, kPitchSamples>& samples) {
    const int k = step / kStepStride;
    for (int j = 6; j >= -1; --j) {
        if (Stopped()) {
            code_ = -1;
            return false;
        }
        // A failed reading below sets code_ and continues; this test then ends the block on the
        // next pass, or at the next step if it was the last pass.
        if (code_ != 0) return false;
        const double target = base + (step - j) * pitch_ / kStepsPerRevolution;
        std::string line;
        RunMove(FormatText("!moa %c %.4lf\r", c_, target).c_str(), line, kSampleMoveTimeoutMs);
        // The run-up steps have a negative index and must not reach the samples array.
        if (step < 0 || j > 1) continue;
        double first = 0;
        // Both queries go out in one string; this call takes the first answer, and the empty
        // command below fetches the second.
        if (!TakeNumber(OneNumber(Ask(FormatText("?pos %c\r?pos %c\r", c_, c_), kSettingTimeoutMs)), first)) {
            code_ = -1;
            continue;
        }
        double second = 0;
        const double v =
            TakeNumber(OneNumber(Ask(std::string(), kSettingTimeoutMs)), second) ? (first + second) / 2 : first;
        // The commanded position as the controller took it, at four decimals.
        const double dev = v - std::strtod(FormatText("%.4lf", target).c_str(), nullptr);
        if (j == 1) samples[k] = dev;
        if (j == 0) samples[k] += dev;
        // Completes the average of three and adds the slope's share for this part of the
        // revolution: with slope 0.0004, sample 25 gets 0.0002.
        if (j == -1) samples[k] = (samples[k] + dev) / 3 + k * slope / kPitchSamples;
    }
    return true;
}

bool PitchMeasurement::SampleBlock(double base, double slope, std::array<double, kPitchSamples>& samples) {
    // 54 steps of eight moves each, of which the last 50 steps yield samples.
    for (int step = kFirstStep; step <= kLastStep; step += kStepStride)
        if (!SampleStep(base, step, slope, samples)) return false;
    return true;
}

bool PitchMeasurement::Run() {
    if (!Settings() || !Calibrate() || !RangeMeasure()) return false;
    SendOnly(FormatText("!ctrff %c 0 0\r", c_), kSettingTimeoutMs);
    steady::sleepMs(50);
    const std::array<double, 3> at = PitchDiffPositions(rangeEnd_, length_, pitch_);
    const double slope = PitchSlope(DifferenceReadings(at), at, pitch_);
    if (!PositionAtZero()) return false;
    std::array<PitchBlockResult, 3> blocks{};
    const std::array<double, 3> bases = PitchBlockBases(length_, pitch_);
    for (int b = 0; b < 3; ++b) {
        std::array<double, kPitchSamples> samples{};
        if (!SampleBlock(bases[b], slope, samples)) return false;
        blocks[b] = EvaluatePitchBlock(samples);
    }
    const AxisParams& p = g_AxisParams[axis_];
    values_ = CombinePitchBlocks(blocks, slope, pitch_, p.CalibOffset, p.AxisDirection,
                                 g_PitchCompCompromise.load() != 0);
    // Run still returns true here, so the caller takes its normal path and marks the record as
    // holding no result.
    if (!values_.valid) code_ = 1;
    return true;
}

void Report(CMorvaThread& worker, WorkerTarget target, int code, int axis) {
    worker.PostToWindow(target, WM_PITCHCOMP_DONE, code, axis);
}

}  // namespace

void MeasurePitchComp(CMorvaThread& worker, int axis, int followUp) {
    const WorkerTarget target = PitchCompReportTarget(worker);
    if (axis < 0 || axis > 3 || g_CapCalPosMot == 0 || !worker.NotStopped()) {
        Report(worker, target, -1, axis);
        return;
    }
    if (g_AxisParams[axis].Pitch <= 0) {
        Report(worker, target, -1, axis);
        return;
    }
    g_WorkerBusy = 1;
    // Must run before PitchMeasurement changes a setting, or the changed values would be saved as
    // the axis's own.
    SavePitchCompParams(worker, 1, axis);
    // The axis's settings go back however the measurement ends.
    RunPutBack settings(worker);
    settings.Set([&worker, axis] { return SavePitchCompParams(worker, 0, axis) != 0; });
    PitchMeasurement m(worker, axis);
    if (!m.Run()) {
        // The settings go back before the report, so a window reacting to the message finds the
        // axis as it was. An exiting worker restores them too but posts nothing.
        settings.Run();
        if (worker.m_bExit.load() != 0) return;
        Report(worker, target, m.code(), axis);
        return;
    }
    PitchCompRecord& r = PitchCompResult[static_cast<std::size_t>(axis)];
    if (m.code() == 0) {
        r.Length = PitchCompLength(m.length());
        // From mm to µm: a lin of 0.01 is stored as 10.
        r.Lin = m.values().lin * 1000;
        r.Amp = m.values().amp * 1000;
        r.Ph = m.values().ph;
        r.GA = 0;
        r.GP = 0;
        r.Valid = axis;
    } else {
        r.Valid = -1;
    }
    int code = m.code();
    if (!settings.Run()) code = -1;
    std::string line;
    // Runs after the put-back, so the axis moves with its own speed and settings.
    RunMove(FormatText("!moc %c\r", kAxisLetters[axis]).c_str(), line, kLongMoveTimeoutMs);
    code = ControllerError();
    if (!worker.NotStopped()) {
        if (worker.m_bExit.load() == 0) Report(worker, target, -1, axis);
        return;
    }
    if (code != 0) {
        Report(worker, target, code, axis);
        return;
    }
    steady::sleepMs(100);
    if (!worker.NotStopped()) code = -1;
    if (followUp == 0 || code != 0) Report(worker, target, code, axis);
}

void PitchCompTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t) {
    for (PitchCompRecord& r : PitchCompResult) r.Valid = -1;
    if (wParam != -1) {
        MeasurePitchComp(worker, wParam, 0);
        if (worker.m_bAbort.load() != 0) {
            worker.m_bAbort = 0;
            g_Driver->TVQ_FlushBuffer(0);
        }
        return;
    }
    PreparePitchCompXY(worker);
    // Tells whether the X and Y sequence must stop here. An exit ends it silently, an abort posts
    // -2 with the axis it was found at.
    const auto ended = [&worker](int axis) {
        if (worker.m_bExit.load() != 0) return true;
        if (worker.m_bAbort.load() == 0) return false;
        worker.PostToWindow(WorkerTarget::ManualMovePage, WM_PITCHCOMP_DONE, -2, axis);
        return true;
    };
    if (ended(0)) return;
    // followUp 1 keeps a successful X quiet, so the done message of a good run comes after Y.
    MeasurePitchComp(worker, 0, 1);
    if (ended(0)) return;
    MeasurePitchComp(worker, 1, 0);
    // Called for its message alone, in case the abort came during Y.
    ended(1);
}
