/*
 * Runs the modal X+Y pitch compensation window and exchanges its values with the controller and
 * one stage memory slot. A measurement is posted to the worker thread, while a read talks to the
 * controller directly; both leave their values in the shared PitchCompResult records.
 * OnPitchCompDone then has ShowResults fill the fields and decide through HasData whether there is
 * anything to write. Writing sends the records to the controller and, on request, to the stage
 * memory, and clearing undoes both. The action boxes lock each other out, so one exchange has to
 * end before the next starts.
 */
#include "pages/ets/pitch_comp_page.h"

#include <cstdio>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/ets_image.h"
#include "core/format_text.h"
#include "core/parameter_image.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/pitch_comp.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "sync/load_save_page.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

// Set by OnInitDialog and reset when the window goes, so that OnPitchCompDone can tell whether
// there is a window to fill or only message boxes to show.
CDialogPitchComp* g_PitchCompWindow = nullptr;

namespace {

using ui::ControlKind;
namespace style = ui::style;

// Indexed by axis number, 0 to 3; the loops that send commands from this window use only 0 and 1,
// that is x and y.
constexpr char kAxisLetters[] = "xyza";
// The boxes that exclude one another in Allowed. The compromise box is not among them, since it
// only changes a setting and may be clicked during an action.
constexpr int kActionBoxes[] = {IDC_PITCHCOMP_MEASURE, IDC_PITCHCOMP_WRITE_ETS, IDC_PITCHCOMP_STORE,
                                IDC_PITCHCOMP_READ, IDC_PITCHCOMP_CLEAR};
constexpr int kLengthIds[2] = {IDC_PITCHCOMP_LENGTH_X, IDC_PITCHCOMP_LENGTH_Y};
constexpr int kLinIds[2] = {IDC_PITCHCOMP_LIN_X, IDC_PITCHCOMP_LIN_Y};
constexpr int kAmpIds[2] = {IDC_PITCHCOMP_AMP_X, IDC_PITCHCOMP_AMP_Y};
constexpr int kPhIds[2] = {IDC_PITCHCOMP_PH_X, IDC_PITCHCOMP_PH_Y};
constexpr int kShortSendMs = 250;
constexpr int kQueryMs = 500;
constexpr int kSaveMs = 4000;
constexpr int kOkWordMs = 250;
constexpr int kErrorWordMs = 500;
// The stage memory's assignment bits of a pitch compensation and of its axis length,
// in the upper half of the assignment word and as characters of "?etsassignext".
constexpr int kAssignPitchComp = 13;
constexpr int kAssignLength = 4;
constexpr unsigned kSaveStageData = 2;

constexpr unsigned kPush = style::PushLike;
constexpr unsigned kResult = style::ReadOnly | style::AlignRight;

// The captions of the Store, Write and Clear boxes are only starting texts: OnInitDialog replaces
// them according to g_CapEtsCorrData and the slot found.
const ui::Control kControls[] = {
    {IDC_PITCHCOMP_MEASURE, ControlKind::CheckBox, " Measure PitchComp (X+Y)", {7, 7, 128, 20}, kPush},
    {IDC_PITCHCOMP_COMPROMISE,
     ControlKind::CheckBox,
     "PitchComp\nCompromise",
     {184, 4, 72, 26},
     kPush | style::MultiLine},
    {-1, ControlKind::Static, "Length", {30, 36, 52, 9}, style::AlignCenter},
    {-1, ControlKind::Static, "LIN", {87, 36, 52, 9}, style::AlignCenter},
    {-1, ControlKind::Static, "AMP", {144, 36, 52, 9}, style::AlignCenter},
    {-1, ControlKind::Static, "PH", {201, 36, 52, 9}, style::AlignCenter},
    {-1, ControlKind::Static, "X", {9, 49, 12, 9}, 0},
    {-1, ControlKind::Static, "Y", {9, 64, 12, 9}, 0},
    {IDC_PITCHCOMP_LENGTH_X, ControlKind::Edit, "", {30, 47, 52, 13}, kResult},
    {IDC_PITCHCOMP_LIN_X, ControlKind::Edit, "", {87, 47, 52, 13}, kResult},
    {IDC_PITCHCOMP_AMP_X, ControlKind::Edit, "", {144, 47, 52, 13}, kResult},
    {IDC_PITCHCOMP_PH_X, ControlKind::Edit, "", {201, 47, 52, 13}, kResult},
    {IDC_PITCHCOMP_LENGTH_Y, ControlKind::Edit, "", {30, 62, 52, 13}, kResult},
    {IDC_PITCHCOMP_LIN_Y, ControlKind::Edit, "", {87, 62, 52, 13}, kResult},
    {IDC_PITCHCOMP_AMP_Y, ControlKind::Edit, "", {144, 62, 52, 13}, kResult},
    {IDC_PITCHCOMP_PH_Y, ControlKind::Edit, "", {201, 62, 52, 13}, kResult},
    {-1, ControlKind::Static, "mm", {30, 77, 52, 9}, style::AlignCenter},
    {-1, ControlKind::Static, "\xC2\xB5m/100mm", {87, 77, 52, 9}, style::AlignCenter},
    {-1, ControlKind::Static, "\xC2\xB5m_pp", {144, 77, 52, 9}, style::AlignCenter},
    {-1, ControlKind::Static, "U", {201, 77, 52, 9}, style::AlignCenter},
    {IDC_PITCHCOMP_READ, ControlKind::CheckBox, "Read from MORVA", {7, 93, 60, 28}, kPush | style::MultiLine},
    {IDC_PITCHCOMP_STORE,
     ControlKind::CheckBox,
     "Store in MORVA",
     {70, 93, 60, 28},
     kPush | style::MultiLine},
    {IDC_PITCHCOMP_WRITE_ETS,
     ControlKind::CheckBox,
     "Write to ETS",
     {133, 93, 60, 28},
     kPush | style::MultiLine},
    {IDC_PITCHCOMP_CLEAR,
     ControlKind::CheckBox,
     "Clear in\nMORVA and ETS",
     {196, 93, 60, 28},
     kPush | style::MultiLine},
};

// True means only that the driver call succeeded. Whether the controller took the command is known
// after Accepted has asked for its error number.
bool SendOnly(const std::string& command, int timeoutMs) {
    return g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, timeoutMs) == 0;
}

// The reply line, or nothing when the call failed.
std::string Ask(const std::string& command, int size, int timeoutMs) {
    // Zero-filled and longer than the largest size asked for here, 128, so that a reply of up to
    // that size still ends in a zero.
    char reply[130] = {};
    if (g_Driver->TVQ_SendString(command.c_str(), reply, size, 1, timeoutMs) != 0) return {};
    return reply;
}

// The command is sent while the argument is evaluated, so the error number read here is asked for
// after it. A failed send returns at once without asking.
bool Accepted(bool sent) {
    if (!sent) return false;
    int error = 0;
    return g_Driver->TVQ_GetError(&error) == 0 && error == 0;
}

// True only while the worker is busy with exactly this task; a missing thread or one busy with
// another task gives false.
bool WorkerRuns(WorkerMsgId task) {
    return g_WorkerThread != nullptr && g_WorkerThread->m_bIdle.load() == 0 &&
           g_WorkerThread->m_nCurrentMsg.load() == static_cast<int>(task);
}

const char* ResultWord(bool ok) {
    return g_TextResult[ok ? 0 : 1];
}

void ShowResultWord(ui::Dialog& dialog, int id, bool ok) {
    ui::showResultWord(dialog, id, ResultWord(ok), ok ? kOkWordMs : kErrorWordMs);
}

// Posted and not called, so the Manual Move page handles it from the message loop, after the
// handler that posted it has gone on.
void PostToManualMove(int wParam, int lParam) {
    ui::postMessage(g_Dialog1.Window(), WM_PITCHCOMP_DONE, static_cast<ui::WParam>(wParam), lParam);
}

// "?etsassignext" of the axis in the slot with the character set to c: empty when the
// reply is no assignment text of 16 to 22 characters.
std::string AssignText(int axis, int slot) {
    const std::string text = Ask(FormatText("?etsassignext %c %d\r", kAxisLetters[axis], slot), 63, kQueryMs);
    // The lower limit also protects the callers, which change characters by index: index 13 exists
    // in each text that passes.
    if (text.size() < 16 || text.size() > 22) return {};
    return text;
}

}  // namespace

CDialogPitchComp::CDialogPitchComp(QWidget* parent) : ui::Dialog(parent, Qt::Dialog) {
    setObjectName("dialog393");
    setSizeDlu(263, 128);
    createControls(kControls);
    onNotify(IDC_PITCHCOMP_COMPROMISE, ui::Notify::Clicked, [this] { OnCompromise(); });
    onNotify(IDC_PITCHCOMP_MEASURE, ui::Notify::Clicked, [this] { OnMeasure(); });
    onNotify(IDC_PITCHCOMP_READ, ui::Notify::Clicked, [this] { OnRead(); });
    onNotify(IDC_PITCHCOMP_STORE, ui::Notify::Clicked, [this] { OnWrite(IDC_PITCHCOMP_STORE); });
    onNotify(IDC_PITCHCOMP_WRITE_ETS, ui::Notify::Clicked, [this] { OnWrite(IDC_PITCHCOMP_WRITE_ETS); });
    onNotify(IDC_PITCHCOMP_CLEAR, ui::Notify::Clicked, [this] { OnClear(); });
}

// The comparison keeps a window from resetting the pointer when it already belongs to another one.
CDialogPitchComp::~CDialogPitchComp() {
    if (g_PitchCompWindow == this) g_PitchCompWindow = nullptr;
}

int CDialogPitchComp::DoModal() {
    OnInitDialog();
    return runModal();
}

void CDialogPitchComp::OnInitDialog() {
    EtsSlot = -1;
    // Counting down lets the lowest present slot win: a mask of 10 (slots 1 and 3) sets EtsSlot to
    // 3 and then to 1. With no slot present it stays -1.
    for (int slot = 3; slot >= 0; --slot)
        if ((g_EtsPresentMask & (1 << slot)) != 0) EtsSlot = slot;
    HasData = 0;
    // With g_CapEtsCorrData the values can be kept in the stage memory, so the STORE box only
    // writes them to the controller. Without it there is no ETS write, and the same box also makes
    // the controller save, as WritePitchComp shows.
    if (g_CapEtsCorrData != 0) {
        enableItem(IDC_PITCHCOMP_WRITE_ETS, true);
        setItemText(IDC_PITCHCOMP_WRITE_ETS, FormatText("Store in ETS[%d]", EtsSlot));
        setItemText(IDC_PITCHCOMP_STORE, "Write to MORVA");
        setItemText(IDC_PITCHCOMP_CLEAR, FormatText("Clear in MORVA\nand ETS[%d]", EtsSlot));
    } else {
        enableItem(IDC_PITCHCOMP_WRITE_ETS, false);
        setItemText(IDC_PITCHCOMP_WRITE_ETS, "Store in ETS");
        setItemText(IDC_PITCHCOMP_STORE, "Store in MORVA");
        setItemText(IDC_PITCHCOMP_CLEAR, "Clear in MORVA");
    }
    enableItem(IDC_PITCHCOMP_STORE, true);
    setWindowTitle(
        QString::fromStdString(FormatText(" Pitch Comp X+Y for Axis Direction X=%d, Y=%d",
                                          g_AxisParams[0].AxisDirection, g_AxisParams[1].AxisDirection)));
    // The setting lives in g_PitchCompCompromise and outlasts the window, so the box takes its
    // state from there.
    check(IDC_PITCHCOMP_COMPROMISE, g_PitchCompCompromise.load() != 0);
    g_PitchCompWindow = this;
}

// Enter does nothing here; Esc and the close box end the window, Alt+P belongs to the owner.
// Esc stops a running measurement first, as STOP does: this window hides the STOP button.
bool CDialogPitchComp::preTranslateKey(const ui::KeyMessage& message) {
    if (message.key == ui::VK_RETURN) return true;
    if (message.key == ui::VK_ESCAPE) {
        // Key-up and repeat messages are swallowed as well, so holding Esc down ends the window
        // once.
        if (message.keyDown() && !message.repeat()) OnEscape();
        return true;
    }
    if (message.message != ui::WM_SYSKEYDOWN || message.key != 'P') return false;
    ui::postMessage(dynamic_cast<ui::Dialog*>(parentWidget()), message.message, message.key, message.data);
    return true;
}

void CDialogPitchComp::OnEscape() {
    QWidget* parent = parentWidget();
    auto* owner = dynamic_cast<CKelvaneDlg*>(parent != nullptr ? parent->window() : nullptr);
    // The abort flag is set before StopAll, so the worker is already told to give up when the stop
    // goes out. The window closes in either case.
    if (WorkerRuns(WM_TASK_PITCH_COMP)) {
        g_WorkerThread->m_bAbort = 1;
        if (owner != nullptr) owner->StopAll();
    }
    onCancel();
}

// A ticked box stands for an action in progress. With MEASURE ticked, a click on READ finds it,
// returns false and unticks READ again, while MEASURE keeps its tick and its run.
bool CDialogPitchComp::Allowed(int id) {
    bool allowed = g_Connected.load() != 0;
    for (int other : kActionBoxes)
        if (other != id && isChecked(other)) allowed = false;
    if (!allowed) check(id, false);
    return allowed;
}

// Empties the fields only; HasData and the records in PitchCompResult stay as they are.
void CDialogPitchComp::ClearResults() {
    for (int i = 0; i < 2; ++i)
        for (int id : {kLengthIds[i], kLinIds[i], kAmpIds[i], kPhIds[i]}) setItemText(id, "");
}

void CDialogPitchComp::OnCompromise() {
    g_PitchCompCompromise = isChecked(IDC_PITCHCOMP_COMPROMISE) ? 1 : 0;
}

void CDialogPitchComp::OnMeasure() {
    // The box stays ticked for the whole measurement, so a second click unticks it and is taken as
    // the request to abort. The worker still reports its end through OnPitchCompDone.
    if (!isChecked(IDC_PITCHCOMP_MEASURE)) {
        if (WorkerRuns(WM_TASK_PITCH_COMP)) g_WorkerThread->m_bAbort = 1;
        return;
    }
    if (!Allowed(IDC_PITCHCOMP_MEASURE)) return;
    // Brings the global setting in line with the box before the worker is started.
    OnCompromise();
    // Without a worker, or with a measurement already running, nothing would be started, so the
    // box must not stay ticked and lock the others.
    if (g_WorkerThread == nullptr || WorkerRuns(WM_TASK_PITCH_COMP)) {
        check(IDC_PITCHCOMP_MEASURE, false);
        return;
    }
    // The old values may no longer be written from here on: HasData is 0 and the ETS box stays
    // disabled until ShowResults finds a complete new pair.
    enableItem(IDC_PITCHCOMP_WRITE_ETS, false);
    HasData = 0;
    g_WorkerThread->PostThreadMessage(WM_TASK_PITCH_COMP, static_cast<ui::WParam>(-1), 0);
}

void CDialogPitchComp::ShowResults() {
    // A record is valid when Valid holds its own axis number, so X needs 0 and Y needs 1. The
    // other two must be negative: a set that also holds a result for axis 2 or 3 does not count as
    // an X+Y result.
    const bool xy = PitchCompResult[0].Valid == 0 && PitchCompResult[1].Valid == 1 &&
                    PitchCompResult[2].Valid < 0 && PitchCompResult[3].Valid < 0;
    HasData = xy ? 1 : 0;
    if (xy) {
        for (int i = 0; i < 2; ++i) {
            const PitchCompRecord& r = PitchCompResult[static_cast<std::size_t>(i)];
            setItemText(kLengthIds[i], FormatText("%.1lf", r.Length));
            setItemText(kLinIds[i], FormatText("%.1lf", r.Lin));
            setItemText(kAmpIds[i], FormatText("%.1lf", r.Amp));
            setItemText(kPhIds[i], FormatText("%.2lf", r.Ph));
        }
        enableItem(IDC_PITCHCOMP_STORE, true);
    }
    // Done for incomplete results too, since a box left ticked would make Allowed refuse the other
    // actions.
    check(IDC_PITCHCOMP_MEASURE, false);
    // The ETS box is released only where the stage memory can take the values and both axes are
    // there.
    if (g_CapEtsCorrData == 0 || HasData == 0) return;
    ui::showResultWord(*this, IDC_PITCHCOMP_MEASURE, ResultWord(true), kOkWordMs);
    enableItem(IDC_PITCHCOMP_WRITE_ETS, true);
}

void CDialogPitchComp::OnRead() {
    if (!isChecked(IDC_PITCHCOMP_READ) || !Allowed(IDC_PITCHCOMP_READ)) return;
    // Values from a measurement exist only in the records until they are written, and a read
    // replaces them, so the user is asked first.
    if (HasData == 1 &&
        ui::prompter().messageBox({"The currently displayed Values will be overwritten.\n\nContinue?",
                                   "Read Out",
                                   ui::Buttons::YesNo,
                                   ui::Icon::Warning,
                                   0,
                                   {}}) != ui::Answer::Yes) {
        check(IDC_PITCHCOMP_READ, false);
        return;
    }
    // Polling stays off during the queries. There is no early return between here and the reset
    // below; one added later would have to switch polling on again.
    g_PollingSuspended = 1;
    PauseServing(50);
    enableItem(IDC_PITCHCOMP_READ, false);
    bool ok = true;
    for (int axis = 0; axis < 2; ++axis) {
        PitchCompRecord& r = PitchCompResult[static_cast<std::size_t>(axis)];
        // Marked invalid before the queries, so a record whose read fails cannot pass for a good
        // one with its old values.
        r.Valid = -1;
        const std::string values = Ask(FormatText("?pitchcomp %c\r", kAxisLetters[axis]), 127, kQueryMs);
        double v[6] = {};
        // Five numbers are needed; a sixth is accepted but not used. With fewer, the record keeps
        // its old values but stays invalid.
        if (NumberList(values, v, 6) < 5)
            ok = false;
        else
            r.Lin = v[0], r.Amp = v[1], r.Ph = v[2], r.GA = v[3], r.GP = v[4];
        // The length comes from the stage memory slot, while the compensation values above come
        // from the controller.
        const std::string length =
            Ask(FormatText("?etsaxlen %c %d\r", kAxisLetters[axis], EtsSlot), 127, kQueryMs);
        double len[2] = {};
        if (NumberList(length, len, 2) < 1)
            ok = false;
        else
            r.Length = len[0];
        // ok covers both axes so far: when X fails, Y stays invalid even if its own replies were
        // good. When only Y fails, X is valid alone, which ShowResults does not accept as a pair.
        if (ok) r.Valid = axis;
    }
    g_PollingSuspended = 0;
    // Leads to OnPitchCompDone, which empties the fields and, for a complete pair, has ShowResults
    // fill them and set HasData.
    PostToManualMove(0, 3);
    ShowResultWord(*this, IDC_PITCHCOMP_READ, ok);
    if (!ok) HasData = 0;
    enableItem(IDC_PITCHCOMP_READ, true);
    check(IDC_PITCHCOMP_READ, false);
}

// Serves both write boxes, and the id decides the target. The box is disabled during the write and
// unticked at the end on both paths, which unlocks the other actions.
void CDialogPitchComp::OnWrite(int id) {
    if (!isChecked(id) || !Allowed(id)) return;
    enableItem(id, false);
    if (HasData == 0) {
        ui::showResultWord(*this, id, "No data to write", kErrorWordMs);
        enableItem(id, true);
    } else {
        ShowResultWord(*this, id, WritePitchComp(id == IDC_PITCHCOMP_WRITE_ETS ? 1 : 0) != 0);
        // Only the STORE box comes back at once. The ETS box stays disabled after a write,
        // successful or not, until ShowResults enables it for a complete pair.
        if (id == IDC_PITCHCOMP_STORE) enableItem(id, true);
    }
    check(id, false);
}

// Both targets start with the controller: the values go there first, and the stage memory follows
// only if each command was accepted. Returns 0 without sending anything when there is no
// connection or when the stage memory is wanted but not supported.
int CDialogPitchComp::WritePitchComp(int toEts) {
    if (g_Connected.load() == 0 || g_Driver == nullptr || (toEts != 0 && g_CapEtsCorrData == 0)) return 0;
    g_PollingSuspended = 1;
    PauseServing(50);
    g_Driver->TVQ_FlushBuffer(0);
    bool ok = true;
    for (int axis = 0; axis < 2 && ok; ++axis) {
        const PitchCompRecord& r = PitchCompResult[static_cast<std::size_t>(axis)];
        if (r.Valid != axis) continue;
        // The text format rounds what is sent: a Lin of 1.26 goes out as 1.3, while the last three
        // values keep two decimals. The first refused command ends the loop.
        ok = Accepted(SendOnly(FormatText("!pitchcomp %c %.1lf %.1lf %.2lf %.2lf %.2lf\r", kAxisLetters[axis],
                                          r.Lin, r.Amp, r.Ph, r.GA, r.GP),
                               kShortSendMs));
    }
    if (toEts == 0) {
        g_Driver->TVQ_FlushBuffer(0);
        // The controller's own save is needed only where the stage memory cannot keep the values.
        // Both the save reply and the interpreter save must succeed, and the second is run
        // whatever the reply was.
        if (ok && g_CapEtsCorrData == 0) {
            const std::string reply = Ask("!save\r", 128, kSaveMs);
            ok = g_DialogConnect.SaveWithQuiraInterpreter() != 0 && reply.find("OK") != std::string::npos;
        }
    } else if (ok) {
        ok = WriteEtsValues();
    }
    g_PollingSuspended = 0;
    return ok ? 1 : 0;
}

// Sends lengths, then compensation values, then the assignment bits that mark them as present, and
// saves the slot last. Each failure returns before g_EtsImage is touched, but commands already
// accepted are not taken back.
bool CDialogPitchComp::WriteEtsValues() {
    bool lengthWritten[2] = {};
    for (int axis = 0; axis < 2; ++axis) {
        const PitchCompRecord& r = PitchCompResult[static_cast<std::size_t>(axis)];
        // A length of zero or less counts as unknown: it is not sent, and the length character of
        // the assignment text below stays as it was read.
        if (r.Length <= 0) continue;
        if (!Accepted(SendOnly(FormatText("!etsaxlen %c %d %.1lf\r", kAxisLetters[axis], EtsSlot, r.Length),
                               kShortSendMs)))
            return false;
        lengthWritten[axis] = true;
    }
    for (int axis = 0; axis < 2; ++axis) {
        const PitchCompRecord& r = PitchCompResult[static_cast<std::size_t>(axis)];
        if (!Accepted(SendOnly(FormatText("!etspitchcomp %c %d %.1lf %.1lf %.2lf %.2lf %.2lf\r",
                                          kAxisLetters[axis], EtsSlot, r.Lin, r.Amp, r.Ph, r.GA, r.GP),
                               kShortSendMs)))
            return false;
    }
    for (int axis = 0; axis < 2; ++axis) {
        // The text is read, changed and sent back whole, so the assignments of other values
        // survive.
        std::string assign =
            Ask(FormatText("?etsassignext %c %d\r", kAxisLetters[axis], EtsSlot), 127, kQueryMs);
        if (assign.size() < 16 || assign.size() > 22) return false;
        // The bit number serves directly as the character index: 13 is the fourteenth character
        // from the left, and the same flag is mask 0x2000 in AssignBitsExt.
        assign[kAssignPitchComp] = '1';
        if (lengthWritten[axis]) assign[kAssignLength] = '1';
        if (!SendOnly(FormatText("!etsassignext %c %d %s\r", kAxisLetters[axis], EtsSlot, assign.c_str()),
                      kShortSendMs))
            return false;
    }
    // Must come after the commands above, as it saves what they have set; the image is updated
    // only once this has succeeded.
    if (g_DialogLoadSave.SaveEtsSlot(EtsSlot, kSaveStageData) == 0) return false;
    for (int axis = 0; axis < 2; ++axis) {
        const PitchCompRecord& r = PitchCompResult[static_cast<std::size_t>(axis)];
        EtsAxisData& a = g_EtsImage.Axis[EtsSlot][axis];
        a.AxLen = r.Length;
        a.PitchComp_Lin = r.Lin;
        a.PitchComp_Amp = r.Amp;
        a.PitchComp_Ph = r.Ph;
        a.PitchComp_GA = r.GA;
        a.PitchComp_GP = r.GP;
        a.AssignBitsExt =
            static_cast<std::uint16_t>(a.AssignBitsExt | (1u << kAssignPitchComp) | (1u << kAssignLength));
    }
    return true;
}

// Clears the controller's values, then those of the slot, then the assignment character. A failure
// part way leaves the earlier steps done.
bool CDialogPitchComp::ClearAxis(int axis) {
    const char c = kAxisLetters[axis];
    if (!SendOnly(FormatText("!pitchcomp %c 0\r", c), kShortSendMs)) return false;
    if (!SendOnly(FormatText("!etspitchcomp %c %d 0\r", c, EtsSlot), kShortSendMs)) return false;
    std::string assign = AssignText(axis, EtsSlot);
    if (assign.empty()) return false;
    // Already unassigned, so there is nothing to send back; this counts as success.
    if (assign[kAssignPitchComp] == '0') return true;
    assign[kAssignPitchComp] = '0';
    return SendOnly(FormatText("!etsassignext %c %d %s\r", c, EtsSlot, assign.c_str()), kShortSendMs);
}

void CDialogPitchComp::OnClear() {
    if (!isChecked(IDC_PITCHCOMP_CLEAR) || !Allowed(IDC_PITCHCOMP_CLEAR)) return;
    g_PollingSuspended = 1;
    bool ok = true;
    for (int axis = 0; axis < 2 && ok; ++axis) ok = ClearAxis(axis);
    // Results and image are cleared only after both axes and the save went through. After a
    // failure they keep their values, and HasData with them.
    if (ok && EtsSlot >= 0 && g_DialogLoadSave.SaveEtsSlot(EtsSlot, kSaveStageData) != 0) {
        ClearPitchCompResults();
        HasData = 0;
        for (int axis = 0; axis < 2; ++axis) {
            EtsAxisData& a = g_EtsImage.Axis[EtsSlot][axis];
            // Only the compensation flag goes; the length stays assigned. For example 0x2010
            // becomes 0x0010.
            a.AssignBitsExt = static_cast<std::uint16_t>(a.AssignBitsExt & ~(1u << kAssignPitchComp));
            a.PitchComp_Lin = a.PitchComp_Amp = a.PitchComp_Ph = a.PitchComp_GA = a.PitchComp_GP = 0;
        }
    }
    g_PollingSuspended = 0;
    PostToManualMove(0, 3);
    check(IDC_PITCHCOMP_CLEAR, false);
}

// Refuses to open during a measurement, because opening clears the records the worker is filling.
// Polling is off while the window is open, and both polling variables get their earlier values
// back afterwards.
void OpenPitchCompWindow(QWidget* owner) {
    if (WorkerRuns(WM_TASK_PITCH_COMP)) return;
    const int pollState = g_PollState.load();
    const int suspended = g_PollingSuspended.load();
    g_PollState = 0;
    WaitForThreadIdle(500);
    ClearPitchCompResults();
    {
        // The inner block destroys the window before polling is restored, so no poll result meets
        // a window that is half gone.
        CDialogPitchComp window(owner);
        window.DoModal();
    }
    g_PitchCompWindow = nullptr;
    g_PollState = pollState;
    g_PollingSuspended = suspended;
}

// Handles the end of both a measurement and a read. An open window takes over after an error or
// with a complete X+Y pair; other successful results are shown as one message box per valid axis,
// and without a window an error ends after its message.
void OnPitchCompDone(int wParam, int) {
    CDialogPitchComp* window = g_PitchCompWindow;
    if (window != nullptr) window->ClearResults();
    if (wParam != 0)
        ui::prompter().messageBox(
            {"PitchComp aborted on error!", "ERROR", ui::Buttons::Ok, ui::Icon::Error, 0, {}});
    const bool xy = PitchCompResult[0].Valid == 0 && PitchCompResult[1].Valid == 1 &&
                    PitchCompResult[2].Valid < 0 && PitchCompResult[3].Valid < 0;
    if (window != nullptr && (wParam != 0 || xy)) {
        window->ShowResults();
        return;
    }
    if (wParam != 0) return;
    for (int axis = 0; axis < 4; ++axis) {
        const PitchCompRecord& r = PitchCompResult[static_cast<std::size_t>(axis)];
        // Skips axes without a result: with only record 2 valid, a single box for Z appears.
        if (r.Valid != axis) continue;
        ui::prompter().messageBox(
            {FormatText(
                 "PitchComp Result for %c axis (%.1lfmm):\n\nLinear = %.1lf \xC2\xB5m/100mm\nAmp = %.1lf "
                 "\xC2\xB5m_pp\nPhase = %.2lf U\nGradient Amp = %.2lf\nGradient Ph = %.2lf U/100mm",
                 "XYZA"[axis], r.Length, r.Lin, r.Amp, r.Ph, r.GA, r.GP),
             "PitchComp",
             ui::Buttons::Ok,
             ui::Icon::None,
             0,
             {}});
    }
    // Reached with an incomplete set. ShowResults then fills no fields, but it sets HasData to 0
    // and unticks the measure box.
    if (window != nullptr) window->ShowResults();
}
