/*
 * Lets the user edit the lower and upper limits of four axes, which live in g_AxisParams. Read
 * goes from the controller into the records and then the edits; Send goes from the edits into the
 * records and on to the controller; OK stops at the records. Both transfers follow one order: take
 * the button, make sure of the units, pause polling, go through the axes collecting a report, and
 * release the button. m_bUnread remembers axes whose last read failed, so that their edits stay
 * blank and their stored limits survive.
 */
#include "pages/axis/soft_limits_dialog.h"

#include <QLineEdit>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "pages/axis/axis_setup_rules.h"
#include "pages/axis/axis_units.h"
#include "pages/axis/value_formats.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "texts/text_tables.h"

namespace {

using ui::ControlKind;
namespace st = ui::style;

// Shared by the labels that no code addresses; controls that are filled or read later have ids of
// their own.
constexpr int kFixedLabel = -1;
constexpr unsigned kRight = st::AlignRight;

// Template 243.
constexpr ui::Control kControls[] = {
    {IDC_SWLIM_MIN_GROUP, ControlKind::GroupBox, "", {7, 5, 122, 80}, 0},
    {kFixedLabel, ControlKind::Static, "X", {14, 20, 10, 8}, 0},
    {kFixedLabel, ControlKind::Static, "Y", {14, 36, 10, 8}, 0},
    {kFixedLabel, ControlKind::Static, "Z", {14, 52, 10, 8}, 0},
    {kFixedLabel, ControlKind::Static, "A", {14, 68, 10, 8}, 0},
    {IDC_SWLIM_MIN_X, ControlKind::Edit, "", {26, 18, 62, 12}, kRight},
    {IDC_SWLIM_MIN_X + 1, ControlKind::Edit, "", {26, 34, 62, 12}, kRight},
    {IDC_SWLIM_MIN_X + 2, ControlKind::Edit, "", {26, 50, 62, 12}, kRight},
    {IDC_SWLIM_MIN_X + 3, ControlKind::Edit, "", {26, 66, 62, 12}, kRight},
    {IDC_SWLIM_UNIT_MIN_X, ControlKind::Static, "", {92, 20, 32, 8}, 0},
    {IDC_SWLIM_UNIT_MIN_X + 1, ControlKind::Static, "", {92, 36, 32, 8}, 0},
    {IDC_SWLIM_UNIT_MIN_X + 2, ControlKind::Static, "", {92, 52, 32, 8}, 0},
    {IDC_SWLIM_UNIT_MIN_X + 3, ControlKind::Static, "", {92, 68, 32, 8}, 0},
    {IDC_SWLIM_MAX_GROUP, ControlKind::GroupBox, "", {135, 5, 122, 80}, 0},
    {kFixedLabel, ControlKind::Static, "X", {142, 20, 10, 8}, 0},
    {kFixedLabel, ControlKind::Static, "Y", {142, 36, 10, 8}, 0},
    {kFixedLabel, ControlKind::Static, "Z", {142, 52, 10, 8}, 0},
    {kFixedLabel, ControlKind::Static, "A", {142, 68, 10, 8}, 0},
    {IDC_SWLIM_MAX_X, ControlKind::Edit, "", {154, 18, 62, 12}, kRight},
    {IDC_SWLIM_MAX_X + 1, ControlKind::Edit, "", {154, 34, 62, 12}, kRight},
    {IDC_SWLIM_MAX_X + 2, ControlKind::Edit, "", {154, 50, 62, 12}, kRight},
    {IDC_SWLIM_MAX_X + 3, ControlKind::Edit, "", {154, 66, 62, 12}, kRight},
    {IDC_SWLIM_UNIT_MAX_X, ControlKind::Static, "", {220, 20, 32, 8}, 0},
    {IDC_SWLIM_UNIT_MAX_X + 1, ControlKind::Static, "", {220, 36, 32, 8}, 0},
    {IDC_SWLIM_UNIT_MAX_X + 2, ControlKind::Static, "", {220, 52, 32, 8}, 0},
    {IDC_SWLIM_UNIT_MAX_X + 3, ControlKind::Static, "", {220, 68, 32, 8}, 0},
    {IDC_SWLIM_OK, ControlKind::Button, "", {264, 9, 54, 14}, 0},
    {IDC_SWLIM_CANCEL, ControlKind::Button, "", {264, 27, 54, 14}, 0},
    {IDC_SWLIM_READ, ControlKind::CheckBox, "", {264, 51, 54, 14}, st::PushLike},
    {IDC_SWLIM_SEND, ControlKind::CheckBox, "", {264, 69, 54, 14}, st::PushLike},
};

// The error numbers have gaps, so the text is found by searching for the number and not by
// indexing.
struct ErrorText {
    int number;
    const char* text;
};
constexpr ErrorText kErrorTexts[] = {
    {1, "No valid axis"},
    {2, "No executable function"},
    {3, "Command line too long"},
    {4, "Unknown keyword"},
    {5, "Number outside range"},
    {6, "Wrong number of arguments"},
    {7, "Missing '!' or '?'"},
    {8, "TVR is not possible while axis is moving"},
    {9, "Switching axis on/off not possible while TVR is active"},
    {10, "Function not implemented"},
    {11, "Automatic move not possible while jogging manual"},
    {12, "Limit switch activated"},
    {13, "Function not executable because encoder detected"},
    {27, "STOP input active"},
    {29, "Servo amplifier off"},
    {70, "Wrong CPLD data"},
    {71, "ETS error"},
    {72, "Parameter is write protected"},
};

constexpr int kTextOk = 21;  // of the Manual Move table
constexpr int kTextCancel = 22;
constexpr int kSentOkMs = 500;
constexpr int kWorkerIdleWaitMs = 500;

int AxesPresent() {
    // The dialog has four rows, so at most four axes are read or sent.
    return g_AxisCount < 4 ? g_AxisCount : 4;
}

// Polling stays away from the controller while the dialog talks to it.
class PollingPause {
  public:
    // The flag goes up before the wait; the other way round a new poll could start just after the
    // worker was found idle. The exchange sets it and fetches the old value in one step.
    PollingPause() : m_before(g_PollingSuspended.exchange(1)) { WaitForThreadIdle(kWorkerIdleWaitMs); }
    // Puts back the earlier value instead of 0, so a suspension that was already in force outlasts
    // this one.
    ~PollingPause() { g_PollingSuspended = m_before; }
    // A copy would restore the flag a second time, possibly in the middle of another pause.
    PollingPause(const PollingPause&) = delete;
    PollingPause& operator=(const PollingPause&) = delete;

  private:
    int m_before;
};

}  // namespace

const char* SoftLimitErrorText(int error) {
    for (const ErrorText& e : kErrorTexts) {
        if (e.number == error) return e.text;
    }
    // Numbers without an entry, such as 14, end up here.
    return "Unspecified error";
}

CDialogSwLimits::CDialogSwLimits(QWidget* parent) : ui::Dialog(parent, Qt::Dialog) {
    setObjectName("dialog243");
    setSizeDlu(325, 92);
    createControls(kControls);
    onNotify(IDC_SWLIM_OK, ui::Notify::Clicked, [this] { OnOK(); });
    onNotify(IDC_SWLIM_CANCEL, ui::Notify::Clicked, [this] { OnCancel(); });
    onNotify(IDC_SWLIM_READ, ui::Notify::Clicked, [this] { OnReadClicked(); });
    onNotify(IDC_SWLIM_SEND, ui::Notify::Clicked, [this] { OnSendClicked(); });
}

// Enter confirms and Esc cancels, as in every dialog.
bool CDialogSwLimits::preTranslateKey(const ui::KeyMessage& message) {
    if (!message.keyDown()) return false;
    if (message.key == ui::VK_RETURN) OnOK();
    if (message.key == ui::VK_ESCAPE) OnCancel();
    // Both keys count as handled even when OnOK keeps the dialog open because an edit holds no
    // number.
    return message.key == ui::VK_RETURN || message.key == ui::VK_ESCAPE;
}

int CDialogSwLimits::DoModal() {
    ShowLimits();
    setItemFocus(IDC_SWLIM_MIN_X);
    if (auto* edit = itemAs<QLineEdit>(IDC_SWLIM_MIN_X)) edit->selectAll();
    return runModal();
}

// Runs before the dialog opens and after each read. It rewrites all edits from the records, so
// typed limits that were not stored are lost.
void CDialogSwLimits::ShowLimits() {
    setWindowTitle(QString::fromUtf8(g_TextAxisSetup[70]));
    setItemText(IDC_SWLIM_MIN_GROUP, g_TextAxisSetup[72]);
    setItemText(IDC_SWLIM_MAX_GROUP, g_TextAxisSetup[73]);
    setItemText(IDC_SWLIM_READ, g_TextAxisSetup[82]);
    setItemText(IDC_SWLIM_SEND, g_TextAxisSetup[83]);
    setItemText(IDC_SWLIM_OK, g_TextManualMove[kTextOk]);
    setItemText(IDC_SWLIM_CANCEL, g_TextManualMove[kTextCancel]);
    // The ids of a column are consecutive, so the axis number is the offset from the X row.
    for (int axis = 0; axis < 4; ++axis) {
        const AxisParams& p = g_AxisParams[axis];
        setItemText(IDC_SWLIM_UNIT_MIN_X + axis, UnitName(p.Dimension));
        setItemText(IDC_SWLIM_UNIT_MAX_X + axis, UnitName(p.Dimension));
        const bool unread = m_bUnread[axis];
        setItemText(IDC_SWLIM_MIN_X + axis,
                    unread ? "" : FormatAxisValue(AxisValue::SoftLimit, p.LimitMin, p.Dimension));
        setItemText(IDC_SWLIM_MAX_X + axis,
                    unread ? "" : FormatAxisValue(AxisValue::SoftLimit, p.LimitMax, p.Dimension));
    }
}

bool CDialogSwLimits::LimitEditsHoldNumbers() {
    std::vector<int> ids;
    for (int axis = 0; axis < 4; ++axis) {
        for (const int id : {IDC_SWLIM_MIN_X + axis, IDC_SWLIM_MAX_X + axis}) {
            // An axis whose last read failed shows empty edits; they keep its limits.
            if (m_bUnread[axis] && itemText(id).empty()) continue;
            ids.push_back(id);
        }
    }
    return ReachableFieldsHoldNumbers(*this, ids);
}

// Call it only after LimitEditsHoldNumbers has agreed, as OnOK and OnSendClicked do; it makes no
// check of its own.
void CDialogSwLimits::ReadLimitEdits() {
    for (int axis = 0; axis < 4; ++axis) {
        StoreWindowNumber(*this, IDC_SWLIM_MIN_X + axis, g_AxisParams[axis].LimitMin);
        StoreWindowNumber(*this, IDC_SWLIM_MAX_X + axis, g_AxisParams[axis].LimitMax);
    }
}

bool CDialogSwLimits::TakeButton(int id, int otherId) {
    // Read and Send are check boxes that look like buttons: a click that starts work leaves its
    // own box checked. The other box being checked means that its transfer is still under way.
    if (!isChecked(id) || isChecked(otherId)) return false;
    if (g_Connected == 0 || g_Driver == nullptr) {
        // Without a connection the button pops up again at once and stays enabled.
        check(id, false);
        return false;
    }
    enableItem(id, false);
    return true;
}

// Every path after a successful TakeButton has to end here. Otherwise the button stays disabled
// and checked, and its check also blocks the other one.
void CDialogSwLimits::ReleaseButtonText(int id, const char* text) {
    setItemText(id, text);
    check(id, false);
    enableItem(id, true);
}

void CDialogSwLimits::ShowError(const std::string& text) {
    ui::MessageRequest box;
    box.text = text;
    box.caption = "Error";
    box.icon = ui::Icon::Error;
    ui::prompter().messageBox(box);
}

// The limits are in the axes' units as the dialog shows them: they come from the
// controller, and go to it, only while it uses those units.
bool CDialogSwLimits::UnitsWritten(UnitSend& units) {
    // One bit per axis present, starting with X at bit 0: three axes give 7.
    return units.AxisUnitsWritten((1 << AxesPresent()) - 1);
}

void CDialogSwLimits::OnReadClicked() {
    if (!TakeButton(IDC_SWLIM_READ, IDC_SWLIM_SEND)) return;
    UnitSend units;
    if (!UnitsWritten(units)) {
        ReleaseButtonText(IDC_SWLIM_READ, g_TextAxisSetup[82]);
        return;
    }
    std::string report;
    {
        // The pause ends with this block, before any message box opens, so polling does not stand
        // still until the user answers.
        const PollingPause pause;
        bool stopped = false;
        for (int axis = 0; axis < AxesPresent(); ++axis) {
            // An axis not read (also after a time-out ended the read) shows no old value.
            m_bUnread[axis] = true;
            if (stopped) continue;
            double lower = 0.0;
            double upper = 0.0;
            int error = 0;
            // The driver counts axes from 1, the records from 0.
            const int limit = g_Driver->TVQ_GetLimit(axis + 1, &lower, &upper);
            const int query = g_Driver->TVQ_GetError(&error);
            // The records change only if both calls succeeded and the controller reports no error;
            // otherwise the axis keeps its earlier limits and shows blank edits.
            if (limit == 0 && query == 0 && error == 0) {
                g_AxisParams[axis].LimitMin = lower;
                g_AxisParams[axis].LimitMax = upper;
                m_bUnread[axis] = false;
                continue;
            }
            if (!report.empty()) report += "\n";
            // The combined value equals the time-out code when one call timed out and the other
            // returned 0, or when both timed out. The remaining axes are then only marked as
            // unread, sparing the user a wait for each.
            stopped = (limit | query) == MORVA_ERR_TIMEOUT;
            if (stopped) {
                report += "Timeout while reading from Morva Controller!";
            } else {
                report +=
                    std::string("Error [") + AxisLetter(axis) + "]: " +
                    (error != 0 ? SoftLimitErrorText(error) : "Error while reading from Morva Controller!");
            }
        }
    }
    if (!report.empty()) {
        // The result word stands on the button while the message box is open; ReleaseButtonText
        // then restores the caption.
        setItemText(IDC_SWLIM_READ, g_TextResult[1]);
        ShowError(report);
    }
    ShowLimits();
    ReleaseButtonText(IDC_SWLIM_READ, g_TextAxisSetup[82]);
}

void CDialogSwLimits::OnSendClicked() {
    if (!TakeButton(IDC_SWLIM_SEND, IDC_SWLIM_READ)) return;
    UnitSend units;
    // The edits are checked before the units, and nothing is stored or sent unless both succeed.
    if (!LimitEditsHoldNumbers() || !UnitsWritten(units)) {
        ReleaseButtonText(IDC_SWLIM_SEND, g_TextAxisSetup[83]);
        return;
    }
    ReadLimitEdits();
    std::string report;
    {
        const PollingPause pause;
        for (int axis = 0; axis < AxesPresent(); ++axis) {
            const AxisParams& p = g_AxisParams[axis];
            int error = 0;
            int set = g_Driver->TVQ_SetLimit(axis + 1, p.LimitMin, p.LimitMax);
            // Asked even after a failed set, so that an error belongs to this axis and is not
            // found when the next one is queried.
            const int query = g_Driver->TVQ_GetError(&error);
            // The driver judges the setting itself: a refusal comes back as the controller's
            // error number, and the error register is empty by the time it is asked.
            if (set > 0 && set < MORVA_ERR_DRIVER && error == 0) std::swap(set, error);
            // After the swap a refusal with number 5 leaves set 0 and error 5. The result is then
            // 0 if the query succeeded, and the report names the axis with "Number outside range".
            // A non-zero result means that the communication failed.
            const int result = set | query;
            if (result == 0 && error == 0) continue;
            if (!report.empty()) report += "\n";
            if (result == 0) {
                report += std::string("Error [") + AxisLetter(axis) + "]: " + SoftLimitErrorText(error);
                continue;
            }
            // Only a time-out on the first axis ends the loop. On a later axis it is reported as a
            // write error, and the remaining axes are still tried.
            const bool stop = axis == 0 && error == 0 && result == MORVA_ERR_TIMEOUT;
            report += stop ? "Timeout while writing to Morva Controller!"
                           : "Error while writing to Morva Controller!";
            if (stop) break;
        }
    }
    if (report.empty()) {
        ui::showResultWord(*this, IDC_SWLIM_SEND, g_TextResult[0], kSentOkMs);
    } else {
        setItemText(IDC_SWLIM_SEND, g_TextResult[1]);
        ShowError(report);
    }
    ReleaseButtonText(IDC_SWLIM_SEND, g_TextAxisSetup[83]);
}

void CDialogSwLimits::OnOK() {
    // With an invalid edit the dialog stays open and the records stay as they were. OK sends
    // nothing to the controller.
    if (!LimitEditsHoldNumbers()) return;
    ReadLimitEdits();
    endDialog(1);
}

void CDialogSwLimits::OnCancel() {
    // Drops what is in the edits, but limits that an earlier Read or Send put into the records
    // remain there.
    endDialog(0);
}
