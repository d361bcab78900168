// START of the Cal Learn window: the selection becomes the job's masks, the checks before
// the job, the result layout and the store target; pressed again it aborts the job.
#include <chrono>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "link/cal_learn_job.h"
#include "link/cal_learn_pitch.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/ets/cal_learn_dialog.h"
#include "pages/ets/cal_learn_layout.h"
#include "platform/ui/prompter.h"

namespace {

constexpr unsigned kLockCurrentDirection = 0x200;
constexpr int kBlinkMs = 250;
constexpr int kNoteBlinkMs = 200;
constexpr int kNoteBlinks = 7;

void ResetStart(ui::Dialog& dialog) {
    dialog.setItemText(IDC_CL_START, "< START >");
    dialog.check(IDC_CL_START, false);
    dialog.enableItem(IDC_CL_START, true);
}

}  // namespace

// Bits 0 to 3 stand for direction 0 of X, Y, Z, A and bits 4 to 7 for direction 1. Y with both
// directions gives 0x02 | 0x20 = 0x22. An axis without a motor period is left out whatever its
// boxes say.
int CDialogCalLrn::SelectionMask() const {
    int mask = 0;
    for (int axis = 0; axis < 4; ++axis) {
        if (MotorPeriodUm[axis] <= 0) continue;
        const int base = IDC_CL_DEFAULT_X + 3 * axis;
        const int zero = 1 << axis;
        const int one = 0x10 << axis;
        int bits = 0;
        // The default box wins over the boxes 0 and 1 and takes the axis's current direction.
        if (isChecked(base)) {
            bits = AxisDir[axis] == 0 ? zero : one;
        } else {
            bits = (isChecked(base + 1) ? zero : 0) | (isChecked(base + 2) ? one : 0);
        }
        // A locked axis keeps only its current direction. With Y at direction 1 and just box 0
        // ticked, 0x02 & 0x20 leaves 0 and the axis drops out.
        if ((g_AxisLockState[axis] & kLockCurrentDirection) != 0) bits &= AxisDir[axis] == 0 ? zero : one;
        mask |= bits;
    }
    return mask;
}

// Turns the selection into the job's masks. Encoder bits need an encoder period; the motor mask
// starts as the whole selection, since SelectionMask has already checked the motor periods.
void CDialogCalLrn::SetTaskMasks(int selection) {
    CalLearnJob& job = g_CalLearnJob;
    int encoder = 0;
    for (int axis = 0; axis < 4; ++axis) {
        if (EncoderPeriodUm[axis] > 0) encoder |= selection & (0x11 << axis);
    }
    int motor = selection;
    int pitch = 0;
    // Pitch has one bit per axis, not per direction: 1 for X and 2 for Y, whichever direction is
    // selected.
    if (isChecked(IDC_CL_PITCH))
        pitch = ((selection & 0x11) != 0 ? 1 : 0) | ((selection & 0x22) != 0 ? 2 : 0);
    const bool test = isChecked(IDC_CL_TEST_ONLY);
    // Taken before the task boxes clear the masks, so a test with neither learn box ticked covers
    // encoder and motor. Selection 0x03 with encoders on both axes gives 0x0303; with only the
    // encoder box ticked, the later line narrows it to 0x0003.
    int tests = test ? motor << 8 | encoder : 0;
    job.ForceEncRef = test && isChecked(IDC_CL_FORCE_ENCREF) ? 1 : 0;
    if (!isChecked(IDC_CL_ENCODER)) encoder = 0;
    if (!isChecked(IDC_CL_MOTOR)) motor = 0;
    if (test && (encoder | motor) != 0) tests = motor << 8 | encoder;
    job.EncoderTasks = encoder;
    job.MotorTasks = motor;
    job.PitchTasks = pitch;
    job.TestTasks = tests;
}

bool CDialogCalLrn::AmplifiersOn() {
    int on = 1;
    // A nonzero return from the query lets the job go on without asking. After switching on, the
    // second query is stricter: it must return 0 and report the amplifiers on.
    if (g_Driver->TVQ_GetPowerAmplifier(&on) != 0 || on != 0) return true;
    ui::MessageRequest box;
    box.text = "Amplifiers are off.\nSwitch on the amplifiers and continue?";
    box.caption = "Amplifiers Off";
    box.icon = ui::Icon::Warning;
    box.buttons = ui::Buttons::YesNo;
    if (ui::prompter().messageBox(box) != ui::Answer::Yes) return false;
    g_Driver->TVQ_SetPowerAmplifier(1);
    PauseServing(20);
    if (g_Driver->TVQ_GetPowerAmplifier(&on) == 0 && on != 0) return true;
    ui::MessageRequest error;
    error.text = "ERROR!\nAmplifiers could not be switched on.";
    error.caption = "Amplifiers Off";
    error.icon = ui::Icon::Error;
    ui::prompter().messageBox(error);
    return false;
}

// Takes three pauses of 250 ms and ends by resetting START, so callers need not release the button
// themselves.
void CDialogCalLrn::Blink(int button, const char* caption, int group) {
    setItemText(button, caption);
    showItem(group, false);
    PauseServing(kBlinkMs);
    setItemText(button, "");
    showItem(group, true);
    PauseServing(kBlinkMs);
    setItemText(button, caption);
    PauseServing(kBlinkMs);
    ResetStart(*this);
}

// Applies when MORVA is the only store target ticked. With no target at all the job may run, and
// ChooseStoreTarget announces that nothing is stored.
bool CDialogCalLrn::RefusePitchWithoutEts() {
    if (g_CalLearnJob.PitchTasks == 0 || !isChecked(IDC_CL_STORE_MORVA)) return false;
    for (int id : kCalLrnStoreBoxes)
        if (isChecked(id)) return false;
    setItemText(IDC_CL_REPORT, "Pitch Compensation must be stored in an ETS!");
    showItem(IDC_CL_PITCH, false);
    Blink(IDC_CL_START, "PitchComp no ETS!", IDC_CL_GROUP_STORE);
    showItem(IDC_CL_PITCH, true);
    return true;
}

void CDialogCalLrn::LayOutResults() {
    const CalLearnJob& job = g_CalLearnJob;
    // TestTasks already carries its motor bits in the high byte, so only MotorTasks is shifted.
    LayOutResultArea(job.MotorTasks << 8 | job.TestTasks | job.EncoderTasks, job.PitchTasks);
}

// c: motor tasks << 8 | encoder (or test) tasks; a direction's fields, learned and tested,
// are shown only with their head, so no field stands there without a name.
void CDialogCalLrn::LayOutResultArea(int c, int pitch) {
    for (int axis = 0; axis < 4; ++axis) {
        const char letter = "XYZA"[axis];
        for (int d = 0; d < 2; ++d) {
            // One direction's motor and encoder bits together: for Z, 0x404 for direction 0 and
            // 0x4040 for direction 1. Either task shows all four fields of that direction.
            const bool shown = (c & ((d == 0 ? 0x101 : 0x1010) << axis)) != 0;
            for (bool motor : {false, true}) {
                showItem(kCalLrnLrnBase[axis] + (motor ? 2 : 0) + d, shown);
                showItem(kCalLrnScat[axis][(motor ? 2 : 0) + d], shown);
            }
            setItemText(kCalLrnHeads[axis][d],
                        shown ? std::string(1, letter) + (d == 0 ? "(0)" : "(1)") : "");
        }
        const bool motor = (c & (0x1100 << axis)) != 0;
        const bool encoder = (c & 0xFF & (0x11 << axis)) != 0;
        setItemText(kCalLrnRowLabels[axis][1], motor ? "M" : "");
        setItemText(kCalLrnRowLabels2[axis][1], motor ? "M" : "");
        setItemText(kCalLrnRowLabels[axis][0], encoder ? "E" : "");
        setItemText(kCalLrnRowLabels2[axis][0], encoder ? "E" : "");
    }
    // Pitch rows a listing of the controller's data showed stay.
    for (int axis = 0; axis < 2; ++axis) {
        if ((pitch & (1 << axis)) == 0) continue;
        for (int id : kCalLrnPitchFields[axis]) showItem(id);
    }
}

void CDialogCalLrn::BlinkNotStored() {
    setItemText(IDC_CL_NOTE, "--> Data will not be stored.");
    setItemText(IDC_CL_START, "Not stored");
    // Blocks for 7 * 200 ms = 1.4 s while the note flickers; the job still starts afterwards.
    for (int i = 0; i < kNoteBlinks; ++i) {
        enableItem(IDC_CL_NOTE, i % 2 == 0);
        PauseServing(kNoteBlinkMs);
    }
    enableItem(IDC_CL_NOTE, true);
    setItemText(IDC_CL_START, "< START >");
}

void CDialogCalLrn::ChooseStoreTarget() {
    CalLearnJob& job = g_CalLearnJob;
    job.StoreSlot = -1;
    if (g_EtsPresentMask != 0) {
        const std::pair<int, int> boxes[] = {{IDC_CL_STORE_DEFAULT, DefaultSlot},
                                             {IDC_CL_STORE_ETS0, 0},
                                             {IDC_CL_STORE_ETS0 + 1, 1},
                                             {IDC_CL_STORE_ETS0 + 2, 2},
                                             {IDC_CL_STORE_ETS0 + 3, 3}};
        // The first ticked box in this order decides, so the default slot goes before the numbered
        // ones.
        for (const auto& [id, slot] : boxes) {
            if (!isChecked(id)) continue;
            job.StoreSlot = slot;
            break;
        }
    }
    job.StoreInController = isChecked(IDC_CL_STORE_MORVA) ? 1 : 0;
    // Still true for a test with a learn or pitch box ticked. Only a test without them reaches the
    // last branch, where the store target is cleared so that ticked store boxes have no effect.
    const bool data = (job.MotorTasks | job.PitchTasks | job.EncoderTasks) != 0;
    if (job.StoreSlot < 0 && job.StoreInController == 0 && data) {
        BlinkNotStored();
    } else if (job.TestTasks == 0 || data) {
        setItemText(IDC_CL_NOTE, "");
    } else {
        setItemText(IDC_CL_NOTE, "--> Test only, no data will be stored.");
        job.EncoderTasks = 0;
        job.MotorTasks = 0;
        job.PitchTasks = 0;
        job.StoreSlot = -1;
        job.StoreInController = 0;
    }
}

// Without a reachable controller the button is just released; the blinking hint is for a missing
// axis or task.
void CDialogCalLrn::NothingToDo(int selection) {
    check(IDC_CL_START, false);
    if (!ControllerReachable()) return;
    Blink(IDC_CL_START, selection == 0 ? "NO AXIS!" : "NO TASK!",
          selection == 0 ? IDC_CL_GROUP_AXES : IDC_CL_GROUP_TASKS);
}

void CDialogCalLrn::Abort() {
    CMorvaThread* worker = g_WorkerThread;
    if (worker != nullptr && worker->m_nCurrentMsg == static_cast<int>(WM_TASK_CAL_LEARN)) {
        // The flag tells the worker to stop; StopAll follows after 100 ms. The cast gives null for
        // a missing or different owner, and StopAll is then skipped.
        worker->m_bAbort = 1;
        setItemText(IDC_CL_START, "ABORTING...");
        enableItem(IDC_CL_START, false);
        PauseServing(100);
        if (auto* owner = dynamic_cast<CKelvaneDlg*>(m_pOwner != nullptr ? m_pOwner->window() : nullptr))
            owner->StopAll();
        setItemText(IDC_CL_START, "< START >");
        enableItem(IDC_CL_START, true);
    }
    EnableCalLearnControls(true);
}

void CDialogCalLrn::OnStart() {
    // The click has already toggled the box: checked means start, unchecked means a running job is
    // to be aborted.
    if (!isChecked(IDC_CL_START)) return Abort();
    CalLearnJob& job = g_CalLearnJob;
    job.JobLog.clear();
    g_CalLearnSamples.SampleCount = 0;
    job.CurrentDirection = -1;
    for (int i = 0; i < 5; ++i) {
        g_CalLearnSamples.EncSamples[i] = 0;
        g_CalLearnSamples.MotSamples[i] = 0;
    }
    // The last run's results are dropped before the checks, so a refused start loses them too.
    g_CalLearnResults = CalLearnResults{};
    const int selection = SelectionMask();
    SetTaskMasks(selection);
    if (ControllerReachable()) {
        const std::array<int, 4> amplitudes = ReadEncoderAmplitudes();
        for (int axis = 0; axis < 4; ++axis) {
            EncAmplitude[axis] = amplitudes[axis];
            // Removes only the encoder test bits of the axis; its motor test and its learn tasks
            // stay. For Y, 0x0202 becomes 0x0200.
            if (!CalLearnAmplitudeUsable(amplitudes[axis])) job.TestTasks = job.TestTasks & ~(0x11 << axis);
        }
    }
    // Tested after the amplitude check, which can empty a pure encoder test; that ends in "NO
    // TASK!" although an axis is selected.
    if (!ControllerReachable() || (job.EncoderTasks | job.MotorTasks | job.PitchTasks | job.TestTasks) == 0)
        return NothingToDo(selection);
    if (!AmplifiersOn()) return ResetStart(*this);
    if (RefusePitchWithoutEts()) return;
    // From here on the job will run. The refusals above come first so that they leave the controls
    // usable.
    EnableCalLearnControls(false);
    if ((job.EncoderTasks | job.MotorTasks | job.PitchTasks) == 0 && job.TestTasks != 0) {
        check(IDC_CL_SHOW_DATA, true);
        OnShowData();
        check(IDC_CL_SHOW_DATA, false);
    } else {
        ClearCalLearnResults();
    }
    LayOutResults();
    ChooseStoreTarget();
    g_CalLearnSamples.SampleCount = 0;
    // OnOpenCalLearn puts this flag back when the window closes.
    g_PollingSuspended = 1;
    PauseServing(50);
    g_Driver->TVQ_SetAutoStatus(1);
    // Posted last: the worker runs on its own thread, so the masks and the store target must be
    // final by now.
    if (CMorvaThread* worker = g_WorkerThread) worker->PostThreadMessage(WM_TASK_CAL_LEARN, 0, 0);
}
