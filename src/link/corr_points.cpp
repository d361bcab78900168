/*
 * Does the worker's part of measuring a one-dimensional correction and computes the values of its
 * table. A preparation sets the correction on or off, runs the moves, reads travel and status and
 * backs up an existing table; after it, one job steps to a point and another measures it. The jobs
 * take the axis and the point from CorrAcquisition, write their results there and answer the page
 * with a posted message. The arithmetic at the end works on its arguments alone.
 */
#include "link/corr_points.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>

#include "core/ets_image.h"
#include "core/format_text.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "files/ini_format.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "link/worker_exchange.h"
#include "pages/ets/correction_page.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "sync/reply_patterns.h"

CorrAcquisitionRecord CorrAcquisition;

namespace {

constexpr char kAxisLetters[] = "xyza";
constexpr char kAxisNames[] = "XYZA";
constexpr int kReplySize = 127;
constexpr int kShortMs = 250;
constexpr int kLongMs = 60000;
constexpr int kPointMs = 500;
constexpr double kMaxCorrValue = 32767.0;
constexpr int kTextPosition = 1033;
constexpr unsigned kWorkbayFamily = 0x1F00;
constexpr unsigned kCapCorrSaveSlotFamily = 0x1000000;

// Held for each access to the path; CorrBackupPath returns a copy made under it.
std::mutex g_backupLock;
std::string g_backupPath;

// Runs on the user-interface thread with the page's window, in order with the worker's
// other hand-overs.
void OnPage(std::function<void(ui::Dialog&)> call) {
    CMorvaThread::PostToUi([call = std::move(call)](WorkerUi&) {
        // The window is looked up when the call runs, not when it is posted, so a call for a page
        // that is gone by then is dropped.
        if (ui::Dialog* page = g_DialogCorrection.Window()) call(*page);
    });
}

void ShowPosition(std::string text) {
    OnPage([text = std::move(text)](ui::Dialog& page) { page.setItemText(kTextPosition, text); });
}

void PostToPage(unsigned id, int wParam, int lParam) {
    OnPage([id, wParam, lParam](ui::Dialog& page) {
        ui::postMessage(&page, id, static_cast<ui::WParam>(wParam), lParam);
    });
}

// The reply line of a query, or nullopt-like empty with ok false.
bool Ask(const std::string& command, std::string& reply, int size, int timeoutMs) {
    char buffer[kReplySize + 2] = {};
    const int result = WorkerExchange(command.empty() ? nullptr : command.c_str(), buffer, size, timeoutMs);
    // Set on failure too: callers that ignore the result write whatever the buffer holds, which is
    // empty when nothing came.
    reply = buffer;
    return result == 0;
}

// A move ends with its end-of-move status line, which is what to judge (a 'T' or 'E' in
// it tells a failed calibration).
bool Move(const std::string& command, std::string& reply, int timeoutMs) {
    return RunMove(command.c_str(), reply, timeoutMs) == 0;
}

// Positions go to the controller and come from it in the unit it uses for the axis:
// micrometres by a thousand; nothing while it does not give its unit.
std::optional<double> UnitsPerMillimetre(int axis) {
    UnitSend send;
    const std::optional<int> unit = send.ControllerUnitForSend(axis);
    if (!unit) return std::nullopt;
    // For units 1 and 10 a position of 12.5 mm is 12500 to the controller; for the others it stays
    // 12.5.
    return *unit == 1 || *unit == 10 ? 1000.0 : 1.0;
}

bool Usable(const CMorvaThread& worker) {
    return worker.NotStopped();
}

// Steps 3 to 5: the moves of the mask in bit order.
bool RunMoves(CMorvaThread& worker, int mask) {
    // An empty mask also skips the two position commands around the loop.
    if (mask == 0) return true;
    if (worker.m_bAbort.load() != 0) return false;
    const int axis = CorrAcquisition.Axis;
    g_Driver->TVQ_SendString(FormatText("!posclr %c\r", kAxisLetters[axis]).c_str(), nullptr, 0, 0, kShortMs);
    for (int bit = 0; bit < 16; ++bit) {
        if ((mask & (1 << bit)) == 0) continue;
        if (!Usable(worker)) return false;
        // The mask is four groups of four bits: bit / 4 picks the command (cal, rm, moc, moa to 0)
        // and bit % 4 the axis. Mask 0x211 has bits 0, 4 and 9 and so runs "!cal x", "!rm x" and
        // "!moc y".
        const int a = bit % 4;
        const char c = kAxisLetters[a];
        std::string command;
        int timeoutMs = kLongMs;
        switch (bit / 4) {
            case 0:
                command = FormatText("!cal %c\r", c);
                // Five seconds more than the axis's own calibration time-out, in milliseconds: 30
                // gives 35000.
                timeoutMs = (g_AxisParams[a].CalTimeout + 5) * 1000;
                break;
            case 1:
                command = FormatText("!rm %c\r", c);
                break;
            case 2:
                command = FormatText("!moc %c\r", c);
                break;
            default:
                command = FormatText("!moa %c 0\r", c);
                break;
        }
        std::string reply;
        if (!Move(command, reply, timeoutMs)) return false;
        // RunMove also succeeds with a line that reports a failed axis, so a calibration has to be
        // judged by its letters. A T or E at any axis of the line counts. The other moves are done
        // once their line has come.
        if (bit < 4 && reply.find_first_of("TE") != std::string::npos) return false;
    }
    if (Usable(worker) && g_AxisParams[axis].CalMode == 1)
        g_Driver->TVQ_SendString(FormatText("!pos %c 0\r", kAxisLetters[axis]).c_str(), nullptr, 0, 0,
                                 kShortMs);
    return true;
}

bool ReadTravel() {
    CorrAcquisitionRecord& c = CorrAcquisition;
    std::string reply;
    if (!Ask(FormatText("?lim %c\r", kAxisLetters[c.Axis]), reply, kReplySize, kShortMs)) return false;
    const auto limits = TwoNumbers(reply);
    if (!limits) return false;
    const auto [lo, hi] = *limits;
    const std::optional<double> scale = UnitsPerMillimetre(c.Axis);
    if (!scale) return false;
    const double range = (hi - lo) / *scale;
    // A new correction or a check may use the whole range; otherwise the existing table limits the
    // travel. The half step keeps the last point when length / step is cut to a whole number: 10
    // intervals of 5 mm at step 1 give 50.5, hence index 50, even if the product came out slightly
    // below 50.
    if (c.NewCorrection != 0 || c.CheckOnly != 0 || c.CorrCount < 1)
        c.PossibleLength = range;
    else
        c.PossibleLength = std::min(c.CorrCount * c.CorrDist + c.StepSize * 0.5, range);
    return true;
}

bool ReadStatus() {
    CorrAcquisitionRecord& c = CorrAcquisition;
    std::string reply;
    if (!Ask(FormatText("?corrst %c\r", kAxisLetters[c.Axis]), reply, kReplySize, kShortMs)) return false;
    const auto status = OneInt(reply);
    if (!status) return false;
    // Stored before it is judged, so the record holds the status of a refused axis too. A 2D
    // correction is refused in every case, an active one only for a new correction, which
    // CalibrateForCorrection has switched off before.
    c.CorrStatus = *status;
    if (c.NewCorrection != 0 && (*status & kCorrActive) != 0) return false;
    return (*status & kCorr2D) == 0;
}

std::string BackupStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // tm_year counts from 1900, so 124 becomes "24". Two backups of one axis within the same
    // second get the same name.
    return FormatText("%02d%02d%02d_%02d%02d%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec);
}

// The existing table into "corrdata_<axis>_<stamp>.cor" in the settings folder; false when
// a query failed or the job was aborted (what was read is written all the same).
bool BackUpTable(CMorvaThread& worker) {
    const CorrAcquisitionRecord& c = CorrAcquisition;
    const int axis = c.Axis;
    const char letter = kAxisLetters[axis];
    const std::string path = g_SettingsDir + FormatText("corrdata_%c_%s.cor", letter, BackupStamp().c_str());
    IniOut out;
    out.line("");
    out.line(FormatText("[CorrHeader\\%c]", kAxisNames[axis]));
    std::string reply;
    // The limit lies just under 1.726, so that version passes however its decimal value is
    // rounded.
    if ((g_ControllerType & kWorkbayFamily) != 0 ||
        (g_FirmwareVersion >= 1.725999 && (g_ControllerType & kCapCorrSaveSlotFamily) == 0)) {
        const auto slot =
            Ask(FormatText("?corrsave %c\r", letter), reply, 31, kPointMs) ? OneInt(reply) : std::nullopt;
        // The slot becomes an array index, so any answer but 0 to 3 leaves both lines out.
        if (slot && *slot >= 0 && *slot <= 3) {
            out.line(FormatText("EtsNumber=%d", *slot));
            out.line("EtsStageSN=" + std::string(g_EtsImage.Header[*slot].StageSN.c_str()));
        }
    }
    // A name or date that cannot be read does not fail the backup; its line is written with what
    // came.
    Ask(FormatText("?corrname %c\r", letter), reply, kReplySize, kPointMs);
    out.line("CorrName=" + reply);
    Ask(FormatText("?corrdate %c\r", letter), reply, kReplySize, kPointMs);
    out.line("CorrDate=" + reply);
    // These three come from the record, not from a query here, so they must be filled in before
    // the preparation starts.
    WriteIniDouble(&out, "CorrScal", c.CorrScal, 0);
    WriteIniDouble(&out, "CorrDist", c.CorrDist, 0);
    WriteIniDouble(&out, "CorrCount", c.CorrCount, 1);
    out.line("");
    out.line(FormatText("[CorrData\\%c]", kAxisNames[axis]));
    bool ok = true;
    // The table has a value at both ends, so a count of 10 reads 11 values, 0 to 10. The first one
    // missing ends the loop, as does an abort, which is checked before each query.
    for (int i = 0; i <= c.CorrCount && ok; ++i) {
        std::optional<int> value;
        if (worker.m_bAbort.load() == 0 &&
            Ask(FormatText("?corrdata %c %d\r", letter, i), reply, kReplySize, kShortMs))
            value = OneInt(reply);
        ok = value.has_value();
        if (ok) out.line(FormatText("%+6d", *value));
    }
    // The result tells whether the table was read whole. A file that could not be saved shows only
    // in the empty path.
    const bool written = out.save(path) == 0;
    const std::lock_guard<std::mutex> lock(g_backupLock);
    g_backupPath = written ? path : std::string();
    return ok;
}

}  // namespace

std::string CorrBackupPath() {
    const std::lock_guard<std::mutex> lock(g_backupLock);
    return g_backupPath;
}

int CalibrateForCorrection(CMorvaThread& worker, int mask) {
    {
        // Cleared first, so that a preparation that fails early does not show the backup of an
        // earlier one. The block releases the lock before BackUpTable takes it again; std::mutex
        // must not be locked twice by one thread.
        const std::lock_guard<std::mutex> lock(g_backupLock);
        g_backupPath.clear();
    }
    CorrAcquisitionRecord& c = CorrAcquisition;
    const char letter = kAxisLetters[c.Axis];
    g_Driver->TVQ_SetAutoStatus(1);
    // The question behind the setting gives Ask a reply to wait for; what it says is not checked.
    const std::string command = c.NewCorrection != 0 ? FormatText("!corr %c -1\r?corr %c\r", letter, letter)
                                                     : FormatText("!corr %c  1\r?corr %c\r", letter, letter);
    std::string reply;
    if (!Ask(command, reply, kReplySize, kLongMs)) return 0;
    if (!RunMoves(worker, mask) || !Usable(worker)) return 0;
    if (!ReadTravel() || !Usable(worker)) return 0;
    if (!ReadStatus() || !Usable(worker)) return 0;
    // Without an existing table there is nothing to back up, and the preparation is done.
    if (c.CorrCount <= 0) return 1;
    return BackUpTable(worker) ? 1 : 0;
}

void CorrCalibrateTask(CMorvaThread& worker, std::int32_t, std::int32_t mask) {
    g_WorkerBusy = 1;
    const int r = CalibrateForCorrection(worker, mask);
    g_PollingSuspended = 0;
    if (worker.m_bExit.load() != 0) return;
    // An abort is reported as -2 even if the preparation had succeeded; -1 is a failure and 0
    // success. A worker that is exiting posts nothing.
    PostToPage(WM_CORR_CALIBRATED, worker.m_bAbort.load() != 0 ? -2 : (r == 0 ? -1 : 0), 0);
}

void CorrStepTask(CMorvaThread&, std::int32_t, std::int32_t direction) {
    g_WorkerBusy = 1;
    CorrAcquisitionRecord& c = CorrAcquisition;
    bool moved = false;
    // Every target is counted from Measured[0], which holds a position only once the start point
    // has been set.
    if (c.LastSetIndex >= 0 && c.PointIndex >= 0) {
        // Counted from the start and not from the previous point, so errors do not add up: start
        // 2.0, index 3 and step 0.5 give 3.5 mm. The page must have set PointIndex before;
        // direction is only handed back to it.
        const double target = c.Measured[0] + c.PointIndex * c.StepSize;
        ShowPosition(FormatText("-->    %.4lf ...", target));
        const UnitSend send;
        const std::optional<double> scale = UnitsPerMillimetre(c.Axis);
        moved = scale && g_Driver->TVQ_MoveAbsSingleAxis(c.Axis + 1, target * *scale, 1) == 0;
        if (moved) ShowPosition(FormatText("Pos: %.4lf mm", target));
    }
    PostToPage(WM_CORR_STEPPED, moved ? 0 : -1, direction);
}

void CorrSetPointTask(CMorvaThread&, std::int32_t, std::int32_t) {
    g_WorkerBusy = 1;
    CorrAcquisitionRecord& c = CorrAcquisition;
    const int index = c.PointIndex;
    // The page's answer: 0 measured, 1 no reading or an index out of range, 3 too far from the
    // point's place.
    int result = 1;
    if (index >= 0 && index < kCorrMaxPoints) {
        // Cleared before measuring, so a failed repeat leaves the point not set instead of keeping
        // its old mark.
        c.PointSet[static_cast<std::size_t>(index)] = false;
        // The resolution is put back within the same text, so it does not depend on a reply
        // arriving.
        const std::string command =
            FormatText(index > 0 ? "!encpos 1\r!resolution 6\r?pos %c\r!resolution %d\r"
                                 : "!encpos 0\r!resolution 6\r?pos %c\r!resolution %d\r",
                       kAxisLetters[c.Axis], g_CtrlParams.Resolution);
        double readings[2] = {};
        bool read = true;
        // The point is the mean of two readings: 10000.2 and 10000.4 at scale 1000 give 10.0003
        // mm. After a failed first reading the second is not asked.
        for (double& r : readings) {
            std::string reply;
            const auto value = read && Ask(command, reply, 31, kPointMs) ? OneNumber(reply) : std::nullopt;
            read = value.has_value();
            r = value.value_or(0.0);
        }
        const std::optional<double> scale = read ? UnitsPerMillimetre(c.Axis) : std::nullopt;
        read = read && scale.has_value();
        const double position = (readings[0] + readings[1]) / 2 / scale.value_or(1.0);
        if (!read) {
            result = 1;
        } else if (index > 0 && !CorrPointNear(position, c.Measured[0], index, c.StepSize)) {
            result = 3;
        } else {
            c.Measured[static_cast<std::size_t>(index)] = position;
            c.PointSet[static_cast<std::size_t>(index)] = true;
            ShowPosition(FormatText("Pos: %.4lf mm", position));
            result = 0;
        }
    }
    PostToPage(WM_CORR_POINT_SET, result, 0);
    g_PollingSuspended = 0;
}

// ---- arithmetic ----

int CorrHighestIndex(double length, double step) {
    if (step <= 0) return 0;
    // Compared as a double, since converting a value too large for int is undefined. 50.5 at step
    // 1 gives 50, and 600 gives 499. A negative length gives a negative index.
    const double n = std::trunc(length / step);
    return n >= kCorrMaxPoints ? kCorrMaxPoints - 1 : static_cast<int>(n);
}

bool CorrPointNear(double position, double start, int index, double step) {
    // With start 2, index 3 and step 0.9 the place is 4.7 and the tolerance 0.3: 4.95 passes, 5.1
    // does not.
    return std::fabs(position - (start + index * step)) <= step / 3;
}

std::vector<int> CorrPointsNotSet(const std::array<bool, kCorrMaxPoints>& pointSet, int lastSet) {
    std::vector<int> points;
    // A lastSet of -1 gives an empty list. With points 0 and 2 set and lastSet 3 the result is 1
    // and 3.
    for (int i = 0; i <= lastSet && i < kCorrMaxPoints; ++i) {
        if (!pointSet[static_cast<std::size_t>(i)]) points.push_back(i);
    }
    return points;
}

CorrValuesResult ComputeCorrValues(const std::array<double, kCorrMaxPoints>& measured, int lastSet,
                                   double step, double scal) {
    CorrValuesResult r;
    for (int i = 0; i <= lastSet && i < kCorrMaxPoints; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // The value is positive where the reading falls short of its place: start 2, step 0.5,
        // point 3 read as 3.498 and scal 0.0001 give 0.002 / 0.0001 = 20. Point 0 comes out as 0.
        // scal must not be 0, since 0 / 0 is NaN and passes the clipping test.
        double v = ((measured[0] + i * step - measured[at]) - r.values[0]) / scal;
        if (v > kMaxCorrValue || v < -kMaxCorrValue) {
            v = v > 0 ? kMaxCorrValue : -kMaxCorrValue;
            r.clipped = true;
        }
        r.values[at] = v;
    }
    return r;
}

double CorrDelta(int i, double dist, double start, double step,
                 const std::array<double, kCorrMaxPoints>& values, int lastSet) {
    // The table point's place in measured steps from the start: i 3, dist 1, start 2 and step 0.4
    // give 2.5, halfway between values 2 and 3, so 10 and 20 there give 15. Places outside the
    // measured points take the nearest end value. lastSet must be a valid index and step not 0.
    const double x = (i * dist - start) / step;
    const double k = std::floor(x);
    if (k < 0) return values[0];
    if (k < lastSet) {
        const auto at = static_cast<std::size_t>(k);
        return values[at] + (values[at + 1] - values[at]) * (x - k);
    }
    return values[static_cast<std::size_t>(lastSet)];
}

int CorrLeadingPoints(double start, double step) {
    // Rounds start / step to the nearest whole number, a half downward: at step 1, 2.5 gives 2 and
    // 2.6 gives 3. The limit on k also ends the loop for a step of 0.
    int k = 0;
    while (start > (k + 0.5) * step && k < kCorrMaxPoints) ++k;
    return k;
}

std::string CorrInspectorName(const std::string& text) {
    std::string name;
    // The text is cut before its blanks go, so blanks count toward the 31 characters.
    for (char ch : text.substr(0, 31))
        if (ch != ' ') name += ch;
    return name;
}

std::string CorrTableName(const std::string& inspector) {
    // At most 19 characters, 16 of the name and the ending.
    return inspector.substr(0, 16) + "_kz";
}

std::string FormatCorrStep(double step) {
    std::string text = FormatText("%.6lf", step);
    // Zeros go only while more than four decimals are left: 0.500000 becomes 0.5000 and 0.123450
    // becomes 0.12345.
    const std::size_t point = text.find('.');
    while (text.size() > point + 5 && text.back() == '0') text.pop_back();
    return text;
}
