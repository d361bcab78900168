/*
 * Runs the window for cal learning and pitch compensation. On opening it merges the stored axis
 * parameters with what the controller reports and derives the motor and encoder periods, which
 * decide the axes that can be selected. Ticked boxes are kept consistent with one another by their
 * handlers, and the job's state is shared through g_CalLearnJob. Progress arrives as window
 * messages: samples are reduced to one value per axis and direction, stored in g_CalLearnResults
 * and shown in micrometres. The end or abort of a job puts the controls back to idle. The stored
 * values can also be read from the controller and listed.
 */
#include "pages/ets/cal_learn_dialog.h"

#include <QAbstractButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "link/cal_learn_job.h"
#include "link/cal_learn_pitch.h"
#include "link/controller_identity.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/ets/cal_learn_layout.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

constexpr char kUpper[] = "XYZA";
constexpr char kLower[] = "xyza";
constexpr double kFirstFirmwareCalLearn = 1.52;
constexpr double kFirstEncTypeFirmware = 1.587;
constexpr double kEncTypeFirmware = 1.6;
constexpr unsigned kLockCurrentDirection = 0x200;
constexpr int kBlinkMs = 250;
constexpr int kNoteBlinkMs = 200;
constexpr int kResultOk = 0;
constexpr int kResultError = 1;

// Empties the reply first, so a query that brings nothing leaves an empty text rather than the
// previous answer. Callers take a return of 0 as success.
int Query(const char* command, char* reply, int size, int timeoutMs) {
    reply[0] = '\0';
    return g_Driver->TVQ_SendString(command, reply, size - 1, 1, timeoutMs);
}

// The format must hold exactly one %c, which receives the axis letter in lower case; axis runs
// from 0 to 3.
std::string AxisText(const char* format, int axis) {
    char text[96];
    std::snprintf(text, sizeof text, format, kLower[axis]);
    return text;
}

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1lf", value);
    return text;
}

// The encoder and motor LRN fields of an axis and direction.
int LrnField(int axis, int direction, bool motor) {
    // The four LRN ids of an axis are consecutive: encoder directions 0 and 1, then motor
    // directions 0 and 1. The scatter fields follow the same order but take their ids from a
    // table.
    return kCalLrnLrnBase[axis] + (motor ? 2 : 0) + direction;
}

int ScatField(int axis, int direction, bool motor) {
    return kCalLrnScat[axis][(motor ? 2 : 0) + direction];
}

}  // namespace

// Reduces n cyclic positions to one value, or 0 when they give no usable result. Samples on both
// sides of the wrap are first brought together by adding a period to the small ones, which changes
// the caller's array. Close samples then give the middle of their range, scattered ones a mean
// without the extremes.
int ReduceCalLearnSamples(int* samples, int n, int period) {
    const int half = period / 2;
    auto spread = [&](int& lo, int& hi, long& sum) {
        lo = 1000000;
        hi = -1000000;
        sum = 0;
        for (int i = 0; i < n; ++i) {
            // One zero sample makes the whole set unusable. The sum of 0 is the sign for it, and
            // an empty set ends the same way.
            if (samples[i] == 0) {
                sum = 0;
                return;
            }
            lo = std::min(lo, samples[i]);
            hi = std::max(hi, samples[i]);
            sum += std::abs(samples[i]);
        }
    };
    int lo = 0;
    int hi = 0;
    long sum = 0;
    spread(lo, hi, sum);
    if (sum == 0) return 0;
    // A range of half a period or more suggests a wrap. With period 16384, the samples 16300 and
    // 100 lie 16200 apart; 100 becomes 16484 and the range shrinks to 184.
    if (hi - lo >= half) {
        for (int i = 0; i < n; ++i) {
            if (samples[i] < half) samples[i] += period;
        }
        spread(lo, hi, sum);
    }
    int g = 0;
    if (hi - lo < half) {
        // For 16300 and 16484 the middle is 16392. Their sum, 32784, reaches two periods, so one
        // period comes off and the result is 8.
        g = (hi + lo) / 2;
        if (hi + lo >= 2 * period) g -= period;
    } else if (n >= 3) {
        long total = 0;
        for (int i = 0; i < n; ++i) total += samples[i];
        // Leaves out one lowest and one highest sample and averages the others; with three samples
        // that is the median. Period 16384 with 100, 5000 and 9000 becomes 16484, 21384 and 9000,
        // which leaves 16484 and, less one period, 100.
        g = static_cast<int>((total - hi - lo) / (n - 2));
        if (g >= period) g -= period;
    } else {
        return 0;
    }
    // 0 is kept for "no result", so a position that really comes out as 0, such as the middle of
    // 16380 and 4 with period 16384, is returned as 1.
    return g == 0 ? 1 : g;
}

// The order of the tests is the ranking: one error outweighs skipped tasks, and these outweigh any
// number of OK entries.
std::string CalLearnTitle(const std::string& log) {
    if (log.find("Error") != std::string::npos) return "Result: Errors occured, see below";
    if (log.find("=No") != std::string::npos) return "Result: Some tasks not executed, see below";
    if (log.find("OK ") != std::string::npos) return "Result: OK";
    if (log.empty()) return "Ended";
    return "Invalid";
}

// Returns a copy with the given positions set to value, or an empty string when the text is not 16
// to 22 characters long. Each position must lie within the text.
std::string SetAssignChars(const std::string& text, std::initializer_list<int> chars, char value) {
    if (text.size() < 16 || text.size() > 22) return {};
    std::string copy = text;
    for (int k : chars) copy[static_cast<std::size_t>(k)] = value;
    return copy;
}

CDialogCalLrn::CDialogCalLrn(QWidget* parent) : ui::Dialog(parent, Qt::Dialog), m_pOwner(parent) {
    setObjectName("dialog286");
    setWindowTitle("Cal Learn and Pitch Compensation");
    setSizeDlu(kCalLrnWidth, kCalLrnHeight);
    createControls(CalLrnControls());
    ConnectHandlers();
    // Publishes the window for code outside the class; the destructor takes the pointer back.
    g_CalLrnWindow = this;
}

// The window is withdrawn from the shared state first. If the worker is still busy with a
// cal-learn task, that task is then told to abort before the main window stops everything; any
// other worker task is left running.
CDialogCalLrn::~CDialogCalLrn() {
    g_CalLearnJob.WindowOpen = 0;
    g_CalLrnWindow = nullptr;
    CMorvaThread* worker = g_WorkerThread;
    if (worker == nullptr || worker->m_nCurrentMsg != static_cast<int>(WM_TASK_CAL_LEARN)) return;
    worker->m_bAbort = 1;
    PauseServing(100);
    // The cast gives null for an owner of another class, and then StopAll is skipped.
    if (auto* owner = dynamic_cast<CKelvaneDlg*>(m_pOwner ? m_pOwner->window() : nullptr)) owner->StopAll();
}

// The handlers capture axis, which and id by value because the loop variables are gone by the time
// a click arrives.
void CDialogCalLrn::ConnectHandlers() {
    for (int axis = 0; axis < 4; ++axis) {
        for (int which = 0; which < 3; ++which)
            onNotify(IDC_CL_DEFAULT_X + 3 * axis + which, ui::Notify::Clicked,
                     [this, axis, which] { OnDirectionBox(axis, which); });
    }
    for (int id : {IDC_CL_ENCODER, IDC_CL_MOTOR, IDC_CL_PITCH})
        onNotify(id, ui::Notify::Clicked, [this] { setItemText(IDC_CL_STATUS, ""); });
    for (int id : kCalLrnStoreBoxes) onNotify(id, ui::Notify::Clicked, [this, id] { OnStoreBox(id); });
    // Storing and a mere test exclude each other. OnTestOnly is called by hand so that the forced
    // reference box follows the box just cleared.
    onNotify(IDC_CL_STORE_MORVA, ui::Notify::Clicked, [this] {
        setItemText(IDC_CL_STATUS, "");
        setItemText(IDC_CL_NOTE, "");
        if (!isChecked(IDC_CL_STORE_MORVA)) return;
        check(IDC_CL_TEST_ONLY, false);
        OnTestOnly();
    });
    onNotify(IDC_CL_TEST_ONLY, ui::Notify::Clicked, [this] { OnTestOnly(); });
    onNotify(IDC_CL_CLEAR, ui::Notify::Clicked, [this] { OnClearButtons(); });
    onNotify(IDC_CL_START, ui::Notify::Clicked, [this] { OnStart(); });
    onNotify(IDC_CL_EXIT, ui::Notify::Clicked, [this] { OnExit(); });
    onNotify(IDC_CL_SHOW_DATA, ui::Notify::Clicked, [this] { OnShowData(); });
    onNotify(IDC_CL_READ_ETS, ui::Notify::Clicked, [this] { OnReadEts(); });
    onNotify(IDC_CL_DELETE, ui::Notify::Clicked, [this] { OnDelete(); });
    // For progress messages w is the axis and l the stage, except for the end and abort codes that
    // OnProgress sorts out first.
    onMessage(WM_CALLRN_PROGRESS, [this](ui::WParam w, ui::LParam l) -> ui::MsgResult {
        OnProgress(static_cast<int>(w), static_cast<int>(l));
        return 0;
    });
    onMessage(WM_CALLRN_STORE, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        OnStoreResults();
        return 0;
    });
    onMessage(WM_PITCHCOMP_DONE, [this](ui::WParam w, ui::LParam) -> ui::MsgResult {
        OnPitchDone(static_cast<int>(w));
        return 0;
    });
}

int CDialogCalLrn::DoModal() {
    // The fields and the job must be set up before the modal loop lets the user click.
    OnInitDialog();
    return runModal();
}

// Alt+P belongs to the main window; Esc ends the window as its close box does (a run is
// aborted and stopped first: this window hides the STOP button); everything else is the
// dialog's.
bool CDialogCalLrn::preTranslateKey(const ui::KeyMessage& message) {
    if (message.key == ui::VK_ESCAPE) {
        // A held key closes once, yet repeats and the key's release are still swallowed by the
        // return below.
        if (message.keyDown() && !message.repeat()) onCancel();
        return true;
    }
    if (message.message != ui::WM_SYSKEYDOWN || message.key != 'P') return false;
    ui::postMessage(dynamic_cast<ui::Dialog*>(m_pOwner), message.message, message.key, message.data);
    return true;
}

// A ticked START box means a run is on. Clearing it and calling OnStart takes the same path as the
// user's own click, and only then does the window end, here with result 0 where OnExit gives 1.
void CDialogCalLrn::onCancel() {
    if (isChecked(IDC_CL_START)) {
        check(IDC_CL_START, false);
        OnStart();
    }
    endDialog(0);
}

void CDialogCalLrn::OnExit() {
    if (isChecked(IDC_CL_START)) {
        check(IDC_CL_START, false);
        OnStart();
    }
    endDialog(1);
}

// The order matters: stored parameters first as fallback, then the controller's values over them,
// then the periods computed from both, and last the controls that depend on the periods.
void CDialogCalLrn::OnInitDialog() {
    CalLearnJob& job = g_CalLearnJob;
    job.EncoderTasks = 0;
    job.MotorTasks = 0;
    job.PitchTasks = 0;
    job.TestTasks = 0;
    job.StoreInController = 0;
    job.StoreSlot = -1;
    for (int axis = 0; axis < 4; ++axis) {
        const AxisParams& p = g_AxisParams[axis];
        AxisPitch[axis] = p.Pitch;
        AxisEncPeriod[axis] = p.EncoderPeriod;
        AxisDir[axis] = p.AxisDirection;
        AxisEncType[axis] = p.EncType;
        // A direction setting of 2 or more fixes the direction; ApplyDirectionRules then offers
        // neither direction box.
        CalDirFixed[axis] = p.CalDirection >= 2 ? 1 : 0;
    }
    if (ControllerReachable()) {
        char reply[64];
        Query("", reply, sizeof reply, 50);
        // Must come before the version test for the encoder types further down.
        QueryControllerVersion();
        double pitch[4] = {};
        double period[4] = {};
        int dir[4] = {};
        const int count = std::min(g_AxisCount, 4);
        // A failed call changes nothing, and a pitch that is practically zero does not replace the
        // stored one, as the periods are computed from it.
        if (g_Driver->TVQ_GetPitch(&pitch[0], &pitch[1], &pitch[2], &pitch[3]) == 0) {
            for (int a = 0; a < count; ++a)
                if (pitch[a] > 1e-9) AxisPitch[a] = pitch[a];
        }
        if (g_Driver->TVQ_GetEncoderPeriod(&period[0], &period[1], &period[2], &period[3]) == 0) {
            for (int a = 0; a < count; ++a)
                if (period[a] >= 1e-9) AxisEncPeriod[a] = period[a];
        }
        if (g_Driver->TVQ_GetAxisDirection(&dir[0], &dir[1], &dir[2], &dir[3]) == 0) {
            for (int a = 0; a < count; ++a)
                if (dir[a] >= 1) AxisDir[a] = dir[a];
        }
        // Controllers with one of the type bits in mask 6 are asked for encoder types from version
        // 1.587 on, the others from 1.6.
        if (((g_ControllerType & 6) != 0 && g_FirmwareVersion >= kFirstEncTypeFirmware) ||
            g_FirmwareVersion >= kEncTypeFirmware) {
            // Starts from the present types, so an entry that the reply does not fill keeps its
            // value when the array is copied back.
            int types[4] = {AxisEncType[0], AxisEncType[1], AxisEncType[2], AxisEncType[3]};
            if (Query("?enctype\r", reply, sizeof reply, 150) == 0 && IntList(reply, types, 4) > 0)
                std::copy(std::begin(types), std::end(types), AxisEncType);
        }
    }
    ComputePeriods();
    ShowPeriods();
    enableItem(IDC_CL_ENCODER, std::any_of(std::begin(EncoderPeriodUm), std::end(EncoderPeriodUm),
                                           [](int v) { return v != 0; }));
    enableItem(IDC_CL_MOTOR, g_CapCalPosMot != 0);
    enableItem(IDC_CL_PITCH, g_CapCalPosMot != 0 && g_CapModel18 == 0);
    // The lowest present ETS becomes the default: with mask 12, slots 2 and 3 are there and slot 2
    // is taken. It stays -1 when none is present or g_CapModel18 is set.
    DefaultSlot = -1;
    for (int slot = 0; slot < 4 && g_CapModel18 == 0; ++slot) {
        if ((g_EtsPresentMask & (1 << slot)) != 0) {
            DefaultSlot = slot;
            break;
        }
    }
    if (DefaultSlot >= 0) {
        char caption[32];
        std::snprintf(caption, sizeof caption, "ETS [default:%d]", DefaultSlot);
        setItemText(IDC_CL_STORE_DEFAULT, caption);
    }
    for (int axis = 0; axis < 4; ++axis) {
        // The dashes mark the axis's current direction: for direction 0 the boxes read "-- 0 --"
        // and "1".
        setItemText(IDC_CL_DEFAULT_X + 3 * axis + 1, AxisDir[axis] == 0 ? "-- 0 --" : "0");
        setItemText(IDC_CL_DEFAULT_X + 3 * axis + 2, AxisDir[axis] == 0 ? "1" : "-- 1 --");
    }
    EnableCalLearnControls(true);
    // Clearing hides the result fields, so it has to come before the layout that shows some of
    // them again.
    ClearCalLearnResults();
    LayOutSelectableAxes();
    // Called without a click to bring StoreTargetWord and the caption of the Delete button in line
    // with the box.
    OnStoreBox(IDC_CL_STORE_DEFAULT);
    // Set last, when the window is ready.
    job.WindowOpen = 1;
}

// Works out both periods in whole micrometres, cutting off fractions; 0 marks an axis that cannot
// be used, and the rest of the window relies on that. The motor period spans four motor steps: a
// pitch of 1 mm and 200 steps give 1000 / 50 = 20.
void CDialogCalLrn::ComputePeriods() {
    for (int axis = 0; axis < 4; ++axis) {
        const AxisParams& p = g_AxisParams[axis];
        const bool onlyZ = axis != 2 && (g_ZAxisOnly != 0 || g_PiezoStage != 0);
        // The last condition also guards the division below: fewer than four steps would make the
        // integer quotient 0.
        const bool usable = axis < g_AxisCount && p.Active > 0 &&
                            g_FirmwareVersion >= kFirstFirmwareCalLearn && !onlyZ && p.MotorSteps / 4 != 0;
        MotorPeriodUm[axis] = usable ? static_cast<int>(AxisPitch[axis] * 1000 / (p.MotorSteps / 4)) : 0;
        const bool present = axis < 2 || (axis == 2 ? g_AxisCount >= 3 : g_AxisCount >= 4);
        // Needs the motor period computed just above, so an axis without one gets no encoder
        // period either.
        const bool encoder = g_FirmwareVersion >= kFirstFirmwareCalLearn &&
                             (AxisEncType[axis] == 0 || AxisEncType[axis] == 2) && MotorPeriodUm[axis] != 0 &&
                             p.Encoder != 0 && present;
        EncoderPeriodUm[axis] = encoder ? static_cast<int>(AxisEncPeriod[axis] * 1000) : 0;
    }
}

void CDialogCalLrn::ShowPeriods() {
    for (auto [id, values] :
         {std::pair{IDC_CL_ENC_PERIODS, EncoderPeriodUm}, {IDC_CL_MOT_PERIODS, MotorPeriodUm}}) {
        std::string text;
        for (int axis = 0; axis < 4; ++axis) {
            // Unusable axes are left out. X and Y with 20 each give " X=20 Y=20 µm", and with no
            // usable axis the text stays empty, without a unit.
            if (values[axis] == 0) continue;
            char part[24];
            std::snprintf(part, sizeof part, " %c=%d", kUpper[axis], values[axis]);
            text += part;
        }
        if (!text.empty()) text += " \xC2\xB5m";
        setItemText(id, text);
    }
}

// Before the first run the result area shows where the results of the selectable axes
// will appear.
void CDialogCalLrn::LayOutSelectableAxes() {
    // Each axis has one bit in each half of a byte, the encoder in the low byte and the motor in
    // the high one: axis 1 adds 0x22 for the encoder and 0x2200 for the motor.
    int c = 0;
    for (int axis = 0; axis < 4; ++axis) {
        if (MotorPeriodUm[axis] > 0) c |= 0x1100 << axis;
        if (EncoderPeriodUm[axis] > 0) c |= 0x11 << axis;
    }
    LayOutResultArea(c, 0);
}

// An axis without a motor period gets no boxes. With the lock bit set, only the box of the current
// direction can be used; without it both can, unless the direction is fixed.
void CDialogCalLrn::ApplyDirectionRules() {
    for (int axis = 0; axis < 4; ++axis) {
        const bool selectable = MotorPeriodUm[axis] > 0;
        const int base = IDC_CL_DEFAULT_X + 3 * axis;
        enableItem(IDC_CL_LABEL_X + axis, selectable);
        enableItem(base, selectable);
        bool zero = false;
        bool one = false;
        if (CalDirFixed[axis] == 0) {
            if (!selectable || (g_AxisLockState[axis] & kLockCurrentDirection) == 0) {
                zero = one = selectable;
            } else {
                zero = AxisDir[axis] == 0;
                one = !zero;
            }
        }
        enableItem(base + 1, zero);
        enableItem(base + 2, one);
    }
}

// The default box excludes the two direction boxes and the other way round, but directions 0 and 1
// may be ticked together.
void CDialogCalLrn::OnDirectionBox(int axis, int which) {
    const int base = IDC_CL_DEFAULT_X + 3 * axis;
    if (which == 0 && isChecked(base)) {
        check(base + 1, false);
        check(base + 2, false);
    } else if (which != 0 && (isChecked(base + 1) || isChecked(base + 2))) {
        check(base, false);
    }
    setItemText(IDC_CL_STATUS, "");
}

void CDialogCalLrn::OnStoreBox(int id) {
    // The ETS boxes have consecutive ids, so ETS 2 gives bit 4; the default box has 0x80, outside
    // the slot bits.
    const int bit = id == IDC_CL_STORE_DEFAULT ? 0x80 : 1 << (id - IDC_CL_STORE_ETS0);
    if (isChecked(id)) {
        // At most one store box stays ticked, and the word is replaced rather than extended to
        // match. A store target also ends the test-only mode.
        for (int other : kCalLrnStoreBoxes)
            if (other != id) check(other, false);
        StoreTargetWord = bit;
        setItemText(IDC_CL_NOTE, "");
        check(IDC_CL_TEST_ONLY, false);
        OnTestOnly();
    } else {
        StoreTargetWord &= ~bit;
    }
    setItemText(IDC_CL_STATUS, "");
    UpdateStoreTarget();
}

// Derives the slot to delete from StoreTargetWord and names it on the Delete button. Test-only
// mode first drops every store target.
void CDialogCalLrn::UpdateStoreTarget() {
    if (isChecked(IDC_CL_TEST_ONLY)) {
        for (int id : kCalLrnStoreBoxes) check(id, false);
        check(IDC_CL_STORE_MORVA, false);
        StoreTargetWord = 0;
    }
    char caption[48];
    const int word = StoreTargetWord;
    // Exactly one slot bit is accepted: word 4 selects slot 2. Any other value except 0x80 is
    // reset to 0, and the slot becomes -1.
    if (word == 1 || word == 2 || word == 4 || word == 8) {
        DeleteSlot = word == 1 ? 0 : word == 2 ? 1 : word == 4 ? 2 : 3;
    } else if (word == 0x80) {
        DeleteSlot = DefaultSlot;
    } else {
        StoreTargetWord = 0;
        DeleteSlot = -1;
        setItemText(IDC_CL_DELETE, "Delete in MORVA\n(or select an ETS)");
        return;
    }
    std::snprintf(caption, sizeof caption, "Delete in\nMORVA and ETS[%d]", DeleteSlot);
    setItemText(IDC_CL_DELETE, caption);
}

// The forced reference box can be used only while this box is ticked, and is cleared with it.
// Ticking also removes the store targets through UpdateStoreTarget, which does not call back here.
void CDialogCalLrn::OnTestOnly() {
    const bool ticked = isChecked(IDC_CL_TEST_ONLY);
    enableItem(IDC_CL_FORCE_ENCREF, ticked);
    if (!ticked) check(IDC_CL_FORCE_ENCREF, false);
    setItemText(IDC_CL_STATUS, "");
    if (ticked) UpdateStoreTarget();
}

void CDialogCalLrn::OnClearButtons() {
    // During a run the selection stays as it is; the Clear box merely pops out again.
    if (isChecked(IDC_CL_START)) {
        check(IDC_CL_CLEAR, false);
        return;
    }
    // Twelve consecutive ids: three boxes for each of the four axes.
    for (int id = IDC_CL_DEFAULT_X; id <= IDC_CL_DEFAULT_X + 11; ++id) check(id, false);
    for (int id : kCalLrnStoreBoxes) check(id, false);
    for (int id :
         {IDC_CL_ENCODER, IDC_CL_MOTOR, IDC_CL_PITCH, IDC_CL_STORE_MORVA, IDC_CL_CLEAR, IDC_CL_TEST_ONLY})
        check(id, false);
    OnTestOnly();
    setItemText(IDC_CL_STATUS, "");
}

void CDialogCalLrn::EnableCalLearnControls(bool enable) {
    for (int id : {IDC_CL_ENCODER, IDC_CL_MOTOR, IDC_CL_PITCH, IDC_CL_TEST_ONLY, IDC_CL_READ_ETS,
                   IDC_CL_SHOW_DATA, IDC_CL_DELETE, IDC_CL_CLEAR, IDC_CL_STORE_MORVA})
        enableItem(id, enable);
    // The forced reference mode belongs to a test only.
    enableItem(IDC_CL_FORCE_ENCREF, enable && isChecked(IDC_CL_TEST_ONLY));
    if (enable) {
        // Enabling goes through the rules because not each axis or direction may be offered;
        // disabling needs no such distinction.
        ApplyDirectionRules();
    } else {
        for (int id = IDC_CL_DEFAULT_X; id <= IDC_CL_DEFAULT_X + 11; ++id) enableItem(id, false);
    }
    const bool ets = enable && g_CapModel18 == 0;
    enableItem(IDC_CL_STORE_DEFAULT, ets && g_EtsPresentMask != 0);
    for (int slot = 0; slot < 4; ++slot)
        enableItem(IDC_CL_STORE_ETS0 + slot, ets && (g_EtsPresentMask & (1 << slot)) != 0);
    setItemText(IDC_CL_NOTE, "");
}

// The fields lose their heads here: they are hidden until a layout or a listing names them.
void CDialogCalLrn::ClearCalLearnResults() {
    for (int axis = 0; axis < 4; ++axis) {
        for (int k = 0; k < 4; ++k) {
            setItemText(kCalLrnLrnBase[axis] + k, "");
            setItemText(kCalLrnScat[axis][k], "");
            enableItem(kCalLrnScat[axis][k], false);
            showItem(kCalLrnLrnBase[axis] + k, false);
            showItem(kCalLrnScat[axis][k], false);
        }
        for (int d = 0; d < 2; ++d) setItemText(kCalLrnHeads[axis][d], "");
        for (int k = 0; k < 2; ++k) {
            setItemText(kCalLrnRowLabels[axis][k], "");
            setItemText(kCalLrnRowLabels2[axis][k], "");
        }
    }
    for (const auto& row : kCalLrnPitchFields) {
        // Starts at 1 because the first id of a row is its label, which keeps its text and is only
        // hidden with the others.
        for (int k = 1; k < 5; ++k) setItemText(row[k], "");
        for (int id : row) showItem(id, false);
    }
    for (int id : {IDC_CL_STATUS, IDC_CL_REPORT, IDC_CL_ENCREF}) setItemText(id, "");
    OnTestOnly();
}

// One encoder period has 65536 counts, and the period in millimetres times 1000 gives the divisor
// 65.536. With 0.02 mm, 32768 counts are 10 µm.
double CDialogCalLrn::EncoderUm(int axis, int counts) const {
    return AxisEncPeriod[axis] * counts / 65.536;
}

// 16384 counts make four motor steps, and 4000 is those four steps times 1000 for micrometres.
// Pitch 1 mm, 200 steps and 8192 counts give 0.005 * 2000 = 10 µm. An axis without steps gives 0.
double CDialogCalLrn::MotorUm(int axis, int counts) const {
    const int steps = g_AxisParams[axis].MotorSteps;
    if (steps == 0) return 0.0;
    // The product is formed in 64 bits, since counts above about 536000 times 4000 would overflow
    // an int.
    return AxisPitch[axis] / steps * (static_cast<double>(static_cast<long long>(counts) * 4000) / 16384.0);
}

void CDialogCalLrn::ShowLrnValue(int axis, int direction, bool motor, int value) {
    std::string text = OneDecimal(motor ? MotorUm(axis, value) : EncoderUm(axis, value));
    // A value other than 0 must not look like none: one count of a 0.02 mm period is 0.0003 µm and
    // would print as "0.0".
    if (value != 0 && std::atof(text.c_str()) == 0.0) text = "0.1";
    setItemText(LrnField(axis, direction, motor), text);
}

// Turns the collected samples of one axis and direction into the encoder and the motor result. At
// most five samples are used. A result of 0 is stored as well, but its field is left as it is.
void CDialogCalLrn::Reduce(int axis, int direction) {
    CalLearnSamples& s = g_CalLearnSamples;
    const int n = s.SampleCount;
    for (bool motor : {false, true}) {
        // A local copy, because the reduction may shift samples in place.
        int values[5] = {};
        for (int i = 0; i < n && i < 5; ++i)
            values[i] = motor ? s.MotSamples[i].load() : s.EncSamples[i].load();
        const int g = ReduceCalLearnSamples(values, std::min(n, 5), motor ? 16384 : 65536);
        (motor ? g_CalLearnResults.LrnMot : g_CalLearnResults.LrnEnc)[axis][direction] = g;
        if (g != 0) ShowLrnValue(axis, direction, motor, g);
    }
    // Empties the set so that the next direction does not mix in these samples.
    s.SampleCount = 0;
}

// Once the end and abort codes are dealt with, wParam is an axis. Stages 0 and 1 close the samples
// of that direction; 10 and 11 bring the encoder's scatter value for direction 0 or 1, 20 and 21
// the motor's.
void CDialogCalLrn::OnProgress(int wParam, int lParam) {
    if (wParam == kCalLearnJob && lParam == kCalLearnJob) return OnJobFinished();
    if (lParam == kCalLearnAborted) return OnJobAborted();
    if (wParam < 0 || wParam > 3) return;
    const int axis = wParam;
    if (lParam == 0 || lParam == 1) {
        if (g_CalLearnSamples.SampleCount >= 1) Reduce(axis, lParam);
    } else if (lParam == 10 || lParam == 11) {
        setItemText(ScatField(axis, lParam - 10, false), OneDecimal(g_Dialog1.m_dCalPosEnc[axis]));
    } else if (lParam == 20 || lParam == 21) {
        setItemText(ScatField(axis, lParam - 20, true), OneDecimal(g_Dialog1.m_dCalPosMot[axis]));
    }
}

void CDialogCalLrn::UncheckCalRm() {
    // Without an open page there are no boxes to clear.
    if (ui::Page* page = g_Dialog1.Window()) {
        page->check(IDC_CAL, false);
        page->check(IDC_RM, false);
    }
}

void CDialogCalLrn::OnJobFinished() {
    CalLearnJob& job = g_CalLearnJob;
    check(IDC_CL_START, false);
    // Taken before the empty log of a test run gets its substitute text: the empty log gives
    // "Ended", while the substitute would give "Invalid".
    const std::string title = CalLearnTitle(job.JobLog);
    if (job.JobLog.empty() && job.TestTasks != 0) job.JobLog = "Test measurement completed.";
    setItemText(IDC_CL_STATUS, title);
    ui::showResultWord(*this, IDC_CL_START, g_TextResult[kResultOk], 250);
    setItemText(IDC_CL_START, "< START >");
    EnableCalLearnControls(true);
    UncheckCalRm();
    // Works on a copy, so the job's log keeps its double spaces. The replacement is also two
    // characters long, and the search goes on behind it.
    std::string text = job.JobLog;
    for (std::size_t at = text.find("  "); at != std::string::npos; at = text.find("  ", at + 2))
        text.replace(at, 2, "\n\r");
    ui::MessageRequest box;
    box.text = text;
    box.caption = title;
    box.icon = ui::Icon::Information;
    ui::prompter().messageBox(box);
}

void CDialogCalLrn::OnJobAborted() {
    check(IDC_CL_START, false);
    ui::showResultWord(*this, IDC_CL_START, g_TextResult[kResultError], 500);
    setItemText(IDC_CL_STATUS, "Task aborted");
    setItemText(IDC_CL_START, "< START >");
    enableItem(IDC_CL_START, true);
    EnableCalLearnControls(true);
    UncheckCalRm();
    // With g_BatchAction set the abort raises no message box; the controls are already back to
    // idle by then.
    if (g_BatchAction != 0) return;
    ui::MessageRequest box;
    box.text = "Task aborted";
    box.caption = "Aborted";
    box.icon = ui::Icon::Information;
    ui::prompter().messageBox(box);
}

void CDialogCalLrn::ShowPitch(int axis) {
    const CalLearnPitch r = CalLearnPitchResult(axis);
    // Valid carries the number of the axis the result belongs to, not a yes or no; anything else
    // leaves the row untouched.
    if (r.Valid != axis) return;
    const auto& row = kCalLrnPitchFields[axis];
    char text[48];
    std::snprintf(text, sizeof text, "%.1lf mm", r.Length);
    setItemText(row[1], text);
    std::snprintf(text, sizeof text, "%.1lf \xC2\xB5/100", r.Lin);
    setItemText(row[2], text);
    std::snprintf(text, sizeof text, "%.1lf \xC2\xB5pp", r.Amp);
    setItemText(row[3], text);
    std::snprintf(text, sizeof text, "%.2lf rev", r.Ph);
    setItemText(row[4], text);
}

void CDialogCalLrn::OnPitchDone(int wParam) {
    // Any code but 0 leaves the fields as they are. Only the first two axes have pitch results.
    if (wParam != 0) return;
    ShowPitch(0);
    ShowPitch(1);
}

void CDialogCalLrn::OnReadEts() {
    if (isChecked(IDC_CL_READ_ETS) && ControllerReachable())
        g_Driver->TVQ_SendString("!etsscan\r", nullptr, 0, 0, 250);
    // The box serves as a push button, so it is released whether or not the command was sent.
    check(IDC_CL_READ_ETS, false);
}

void CDialogCalLrn::OnShowData() {
    if (!isChecked(IDC_CL_SHOW_DATA)) return;
    if (!ControllerReachable()) {
        check(IDC_CL_SHOW_DATA, false);
        return;
    }
    // Locked while the queries run; the end of the method unlocks it.
    enableItem(IDC_CL_SHOW_DATA, false);
    ClearCalLearnResults();
    char reply[128];
    int dirs[5] = {};
    // A failed query counts as no axes: the loop is skipped and the box is still released below.
    const int count =
        Query("?axisdir\r", reply, sizeof reply, 250) == 0
            ? IntList(reply, dirs, 5)
            : 0;
    for (int axis = 0; axis < count && axis < 4; ++axis) {
        const int d = dirs[axis] != 0 ? 1 : 0;
        // A missing or unreadable answer ends the listing with break, not return, so that the box
        // is released and enabled again. Axes listed so far stay visible.
        if (Query(AxisText("?callrnpos %c\r", axis).c_str(), reply, 64, 250) != 0 || !OneInt(reply)) break;
        int v = *OneInt(reply);
        setItemText(LrnField(axis, d, false), OneDecimal(EncoderUm(axis, v)));
        // The motor field is shown along with the encoder's, but gets a value only if
        // g_CapCalPosMot is set.
        showItem(LrnField(axis, d, false));
        showItem(LrnField(axis, d, true));
        showItem(kCalLrnHeads[axis][d]);
        setItemText(kCalLrnHeads[axis][d], std::string(1, kUpper[axis]) + (d == 0 ? "(0)" : "(1)"));
        setItemText(kCalLrnRowLabels[axis][0], "E");
        setItemText(kCalLrnRowLabels[axis][1], "M");
        if (g_CapCalPosMot != 0) {
            if (Query(AxisText("?callrnposmot %c\r", axis).c_str(), reply, 64, 250) != 0 || !OneInt(reply))
                break;
            v = *OneInt(reply);
            setItemText(LrnField(axis, d, true), OneDecimal(MotorUm(axis, v)));
        }
        // Pitch compensation is listed for the first two axes only.
        if (axis > 1) continue;
        double values[5] = {};
        // The reply must hold exactly five numbers, of which the first three are shown. The length
        // field stays empty here, while ShowPitch fills it after a run.
        if (Query(AxisText("?pitchcomp %c\r", axis).c_str(), reply, 64, 250) != 0 ||
            NumberList(reply, values, 5) != 5)
            break;
        const auto& row = kCalLrnPitchFields[axis];
        for (int id : row) showItem(id);
        char text[48];
        std::snprintf(text, sizeof text, "%.1lf \xC2\xB5/100", values[0]);
        setItemText(row[2], text);
        std::snprintf(text, sizeof text, "%.1lf \xC2\xB5pp", values[1]);
        setItemText(row[3], text);
        std::snprintf(text, sizeof text, "%.2lf rev", values[2]);
        setItemText(row[4], text);
    }
    check(IDC_CL_SHOW_DATA, false);
    enableItem(IDC_CL_SHOW_DATA, true);
}
