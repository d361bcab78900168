/*
 * Shows the snapshot and stop input settings held in g_OvraIoParams and writes the user's choices
 * back there. OnInitDialog builds the controls and fills both lists, RefreshPage copies the
 * parameters into them, and StorePage reads them out again. OnModeChosen makes one list depend on
 * the other and runs both on a user's choice and at the end of a refresh.
 */
#include "pages/tools/ovra_io_setup_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/parameter_image.h"
#include "platform/ui/dialog.h"
#include "texts/text_tables.h"

CDialogOvraIoSetup g_DialogOvraIoSetup;

namespace {

using ui::ControlKind;
namespace style = ui::style;

// clang-format off
const ui::Control kControls[] = {
    {2900, ControlKind::GroupBox, "Snapshot Input", {4, 4, 200, 80}, 0},
    {IDC_OVRA_IO_SNAPSHOT, ControlKind::CheckBox, "SNAPSHOT\nENABLE", {12, 18, 56, 24}, style::PushLike | style::MultiLine},
    {IDC_OVRA_IO_HIGH, ControlKind::Radio, "HIGH", {84, 18, 40, 10}, style::Group},
    {2901, ControlKind::Static, "Pull-Down", {96, 30, 50, 9}, 0},
    {IDC_OVRA_IO_LOW, ControlKind::Radio, "LOW", {84, 46, 40, 10}, 0},
    {2902, ControlKind::Static, "Pull-Up", {96, 58, 50, 9}, 0},
    {2903, ControlKind::GroupBox, "SnapShot Mode", {4, 92, 200, 32}, 0},
    {IDC_OVRA_IO_MODE, ControlKind::ComboBox, "", {12, 106, 120, 100}, 0},
    {2904, ControlKind::GroupBox, "Stop Input Mode", {4, 132, 300, 32}, 0},
    {IDC_OVRA_IO_STOP_POL, ControlKind::ComboBox, "", {12, 146, 220, 100}, 0},
    {IDC_OVRA_RESULT_PICTURE, ControlKind::Bitmap, "", {214, 18, 16, 16}, style::Hidden},
    {IDC_OVRA_RESULT_TEXT, ControlKind::Static, "", {236, 22, 100, 9}, 0},
};
// clang-format on

const char* const kModeItems[] = {"Stop Input Modes (-1)", "Mode 0", "Mode 1", "Mode 2", "Mode 3", "Mode 4"};
// The index of an entry is the StopPol value that gets stored, so the order is fixed; entries 2
// and 3 hold their places to keep 4 and 5 at the right index.
const char* const kStopItems[] = {"0: Active while signal Low",
                                  "1: Active while signal High",
                                  "2: -",
                                  "3: -",
                                  "4: Latched active when signal Low (!xstop 0 cmd required)",
                                  "5: Latched active when signal High (!xstop 0 cmd required)"};

}  // namespace

CDialogOvraIoSetup::CDialogOvraIoSetup() : OvraSetupBase(362) {}

void CDialogOvraIoSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(340, 172);
    wnd->createControls(kControls);
    for (const char* item : kModeItems) wnd->addString(IDC_OVRA_IO_MODE, item);
    for (const char* item : kStopItems) wnd->addString(IDC_OVRA_IO_STOP_POL, item);
    wnd->onNotify(IDC_OVRA_IO_MODE, ui::Notify::SelEndOk, [this] { OnModeChosen(); });
    InitResultAndMenu();
    // Runs last because it selects entries in lists that must be filled by then.
    RefreshPage();
}

void CDialogOvraIoSetup::RefreshPage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    // These buttons belong to the main dialog, so their captions are touched only while this page
    // is the current one.
    if (g_CurrentPage == this && m_pMainDlg != nullptr) {
        m_pMainDlg->setItemText(IDC_READ, g_TextIoButtons[0]);
        m_pMainDlg->setItemText(IDC_SEND, g_TextIoButtons[1]);
        m_pMainDlg->setItemText(IDC_STORE, g_TextIoButtons[2]);
        m_pMainDlg->setItemText(IDC_DEFAULTS, "---");
    }
    ClearResult();
    const OvraIoParams& p = g_OvraIoParams;
    // Modes start at -1 but list indexes at 0: mode -1 selects entry 0 and mode 4 entry 5.
    // StorePage takes the 1 off again.
    wnd->setCurSel(IDC_OVRA_IO_MODE, p.SnapshotMode + 1);
    wnd->setCurSel(IDC_OVRA_IO_STOP_POL, p.StopPol);
    FitComboDropWidth(*wnd, IDC_OVRA_IO_MODE);
    FitComboDropWidth(*wnd, IDC_OVRA_IO_STOP_POL);
    wnd->check(IDC_OVRA_IO_SNAPSHOT, p.Snapshot != 0);
    wnd->check(IDC_OVRA_IO_HIGH, p.SnapshotLevel != 0);
    wnd->check(IDC_OVRA_IO_LOW, p.SnapshotLevel == 0);
    OnModeChosen();
}

void CDialogOvraIoSetup::OnModeChosen() {
    // Any entry but the first, or no selection, greys the stop list, yet StorePage still stores
    // what that list has selected.
    Window()->enableItem(IDC_OVRA_IO_STOP_POL, Window()->curSel(IDC_OVRA_IO_MODE) == 0);
}

void CDialogOvraIoSetup::StorePage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    OvraIoParams& p = g_OvraIoParams;
    // A list left without a selection keeps the value it could not show.
    if (const int mode = wnd->curSel(IDC_OVRA_IO_MODE); mode >= 0) p.SnapshotMode = mode - 1;
    if (const int pol = wnd->curSel(IDC_OVRA_IO_STOP_POL); pol >= 0) p.StopPol = pol;
    p.Snapshot = wnd->isChecked(IDC_OVRA_IO_SNAPSHOT) ? 1 : 0;
    // HIGH alone decides the level. A nonzero level other than 1 is shown as HIGH and comes back
    // as 1.
    p.SnapshotLevel = wnd->isChecked(IDC_OVRA_IO_HIGH) ? 1 : 0;
}
