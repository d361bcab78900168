// The side panel of the main window: the action buttons a page offers, the position
// display below them, the joystick switch and the "Encoder" box.
#include "app/kelvane_dlg.h"
#include "app/page_base.h"
#include "app/page_messages.h"
#include "app/page_state.h"
#include "core/log.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_thread.h"
#include "platform/ui/messages.h"
#include "res/pictures.h"

namespace {

struct ActionButton {
    int id;
    int bit;
};

// The ETS buttons are not in this table, so SetSidePanel neither shows, enables nor releases them.
constexpr ActionButton kActionButtons[] = {
    {IDC_READ, kPanelRead}, {IDC_SEND, kPanelSend}, {IDC_STORE, kPanelStore}, {IDC_DEFAULTS, kPanelDefaults}};

// An id without its own case falls to WM_PAGE_SAVE_ETS, so a new button needs a case here.
int MessageFor(int buttonId) {
    switch (buttonId) {
        case IDC_READ:
            return WM_PAGE_READ;
        case IDC_SEND:
            return WM_PAGE_SEND;
        case IDC_STORE:
            return WM_PAGE_STORE;
        case IDC_DEFAULTS:
            return WM_PAGE_DEFAULTS;
        case IDC_OPEN_ETS:
            return WM_PAGE_OPEN_ETS;
        default:
            return WM_PAGE_SAVE_ETS;
    }
}

bool IsEtsButton(int buttonId) {
    return buttonId == IDC_OPEN_ETS || buttonId == IDC_SAVE_ETS;
}

}  // namespace

void CKelvaneDlg::SpoilStatusCells() {
    g_LastStatusWord ^= kReportSentinel;
    g_LastLimitWord ^= kReportSentinel;
    g_LastExtraWord ^= kReportSentinel;
}

// Compares mask and type with the stored ones, so the buttons and the position area are set up
// again only on a change. A call that gets past the page check still refreshes the buttons'
// enabling and the three report words.
void CKelvaneDlg::SetSidePanel(int mask, int type) {
    // Positions of a lost link are no live values.
    if (g_LinkLost != 0 && type == kDisplayLive) type = kDisplayGreyed;
    // Tested before the page check, so that a reset also works with no page open.
    if (mask == kSidePanelReset) {
        SpoilStatusCells();
        mask = kPanelUncheckAll;
        type = kDisplayHidden;
    } else if (g_CurrentPage == nullptr) {
        SpoilStatusCells();
        return;
    }
    if (mask != g_SidePanelMask) {
        g_SidePanelMask = mask;
        for (const ActionButton& b : kActionButtons) {
            const bool shown = (mask & b.bit) != 0;
            showItem(b.id, shown);
            // A hidden button must not stay pressed: ActionInterlockOk counts checked buttons
            // without asking whether they show, and would refuse the others.
            if (!shown || (mask & kPanelUncheckAll) != 0) check(b.id, false);
        }
    }
    // Outside the mask test, since the connection can change while the mask stays the same.
    for (const ActionButton& b : kActionButtons) enableItem(b.id, g_Connected != 0);
    if (type != g_SidePanelType) {
        g_SidePanelType = type;
        g_DisplayType = type;
        bool show = false;
        bool enable = false;
        if (type == kDisplayLive) {
            SpoilStatusCells();
            show = enable = true;
        } else if (type == kDisplayGreyed) {
            show = true;
        }
        // Set before SetPositionArea, which reads it.
        g_AxisStateShown = type == kDisplayLive ? 1 : 0;
        SetPositionArea(show, enable);
    }
    g_LastStatusWord = kReportSentinel;
    g_LastLimitWord = kReportSentinel;
    g_LastExtraWord = kReportSentinel;
}

// SetSidePanel passes true, true for live; true, false for greyed; false, false for hidden.
void CKelvaneDlg::SetPositionArea(bool show, bool enable) {
    showItem(IDC_AXIS_STATE_LABEL, show);
    for (int i = 0; i < 4; ++i) {
        showItem(kAxisStateIds[i], show);
        showItem(kLimitBarIds[i], show);
    }
    enableItem(IDC_ENCODER, enable);
    showItem(IDC_ENCODER, show && g_Connected == 0);
    for (int id : {kPosMarkIds[0], kPosMarkIds[1], kPosMarkIds[2], kPosMarkIds[3], kPositionIds[0],
                   kPositionIds[1], kPositionIds[2], kPositionIds[3], int(IDC_POSITION_LABEL),
                   int(IDC_STATUS_LABEL), int(IDC_STATUS_WORD)}) {
        enableItem(id, enable);
        showItem(id, show);
    }
    if (g_AxisStateShown != 0 && enable) {
        g_LastPosMarks = 0xFFFF;
        g_LastEncoderBoxShow = 0xFFFF;
    }
    // An area that is not enabled loses its last pictures, so a greyed display shows no old axis
    // state.
    if (enable) return;
    for (int i = 0; i < 4; ++i) {
        SetItemPicture(kPosMarkIds[i], kPicPosMarkNone);
        SetItemPicture(kAxisStateIds[i], kPicAxisBlank);
        SetItemPicture(kLimitBarIds[i], kPicLimitNone);
        SetItemPicture(kTcMarkIds[i], 0);
    }
}

// An ETS action tolerates a pressed Send, and the four panel actions ignore both ETS buttons;
// another pressed button refuses. With Send down, Open passes but Read fails. ETS actions need
// only a page, the others a connection too.
bool CKelvaneDlg::ActionInterlockOk(int buttonId) const {
    const bool ets = IsEtsButton(buttonId);
    const int mustBeUp[] = {IDC_READ, IDC_SEND, IDC_STORE, IDC_DEFAULTS, IDC_OPEN_ETS, IDC_SAVE_ETS};
    for (int other : mustBeUp) {
        if (other == buttonId) continue;
        if (ets && other == IDC_SEND) continue;
        if (!ets && IsEtsButton(other)) continue;
        if (isChecked(other)) return false;
    }
    if (g_CurrentPage == nullptr) return false;
    return ets || g_Connected != 0;
}

void CKelvaneDlg::OnActionButton(int buttonId) {
    // A click that releases the button starts nothing.
    if (!isChecked(buttonId)) return;
    if (!ActionInterlockOk(buttonId)) {
        check(buttonId, false);
        return;
    }
    // Disabled before the page gets the message, so it can't be pressed again meanwhile. Nothing
    // here enables it afterwards; SetSidePanel does so for the four table buttons while connected.
    enableItem(buttonId, false);
    qCDebug(logPages) << "action button" << buttonId << "pressed";
    ui::sendMessage(g_CurrentPage->Window(), MessageFor(buttonId));
}

void CKelvaneDlg::OnJoystickButton() {
    const bool down = isChecked(IDC_JOYSTICK);
    if (g_WorkerThread != nullptr) g_WorkerThread->PostThreadMessage(WM_TASK_JOYSTICK, down ? 1 : 0);
    const int picture = down ? kPicJoystickOn : kPicJoystickOff;
    if (ItemPicture(IDC_JOYSTICK) != picture) SetItemPicture(IDC_JOYSTICK, picture);
}

// Shows a state without posting it to the worker itself, unlike OnJoystickButton.
void CKelvaneDlg::SetJoystickButton(int on) {
    const int picture = on != 0 ? kPicJoystickOn : kPicJoystickOff;
    if (isChecked(IDC_JOYSTICK) == (on != 0) && ItemPicture(IDC_JOYSTICK) == picture) return;
    check(IDC_JOYSTICK, on != 0);
    SetItemPicture(IDC_JOYSTICK, picture);
}

void CKelvaneDlg::OnEncoderButton() {
    g_Settings.ShowEncPos = isChecked(IDC_ENCODER) ? 1 : 0;
}

// Axis 0 decides for the whole switch; a nonzero mode, such as 2, shows it as on.
void CKelvaneDlg::ApplyJoystickSwitch() {
    SetJoystickButton(g_AxisParams[0].JoystickMode != 0 ? 1 : 0);
}
