/*
 * Edits what one function key does: its type, four axis values, a name, a command list or file, or
 * a page to jump to. RefreshPage points m_pRecord at the record of g_CurrentFKey, and ShowFKeyType
 * copies that record into the controls and enables those its type uses. The handlers write each
 * change straight back into the record, so there is no separate store step. While a record is
 * being shown, m_bShowing keeps the text handlers from taking the displayed text for typed input.
 */
#include "pages/io/fkeys_setup_page.h"

#include <unistd.h>

#include <QTreeWidgetItem>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/number_input.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "pages/axis/axis_units.h"
#include "platform/codepage.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

CDialogFKeysSetup g_DialogFKeysSetup;

namespace {

using ui::ControlKind;
namespace st = ui::style;

constexpr int kCommandListLimit = 63;  // characters the record holds with its terminator
constexpr std::size_t kMaxNameChars = 23;
constexpr std::size_t kMaxPathChars = 255;
constexpr int kFirstKeyCaption = 54;  // g_TextTree entry of key 0

// Entries of g_TextFKeys. The eight type captions start at entry 1, and some serve a second time
// as group captions: type 4, the command list, has caption 1 + 4 = 5, which is also
// kTextCommandList.
enum FKeysText : int {
    kTextHeader = 0,
    kTextFirstType = 1,
    kTextSpeed = 2,
    kTextCommandList = 5,
    kTextCommandFile = 6,
    kTextJump = 7,
    kTextFunction = 9,
    kTextKeyName = 10,
    kTextUseName = 11,
    kTextOpen = 12,
};

// The values of FKeyType, which are also the positions of the radio buttons, so a clicked button's
// number is stored as it is.
enum FKeyKind : int {
    kKindNone = 0,
    kKindVelocity = 1,
    kKindJoystickSpeed = 2,
    kKindJoystickSteps = 3,
    kKindCommandList = 4,
    kKindCommandFile = 5,
    kKindJump = 6,
    kKindLast = 7,
};

constexpr ui::Control kControls[] = {
    {IDC_FKEY_HEADER, ControlKind::Static, "", {6, 4, 344, 10}, 0},
    {IDC_FKEY_FUNCTION_GROUP, ControlKind::GroupBox, "", {4, 18, 200, 112}, 0},
    {IDC_FKEY_VALUE_GROUP, ControlKind::GroupBox, "", {208, 18, 144, 76}, 0},
    {-1, ControlKind::Static, "X:", {214, 32, 12, 8}, 0},
    {-2, ControlKind::Static, "Y:", {214, 46, 12, 8}, 0},
    {-3, ControlKind::Static, "Z:", {214, 60, 12, 8}, 0},
    {-4, ControlKind::Static, "A:", {214, 74, 12, 8}, 0},
    {IDC_FKEY_NAME_GROUP, ControlKind::GroupBox, "", {208, 96, 144, 44}, 0},
    {IDC_FKEY_USE_NAME, ControlKind::CheckBox, "", {214, 108, 134, 10}, 0},
    {IDC_FKEY_NAME, ControlKind::Edit, "", {214, 122, 120, 12}, 0},
    {IDC_FKEY_LIST_GROUP, ControlKind::GroupBox, "", {4, 134, 200, 90}, 0},
    {IDC_FKEY_COMMANDS, ControlKind::Edit, "", {10, 146, 188, 72}, st::MultiLine},
    {IDC_FKEY_FILE_GROUP, ControlKind::GroupBox, "", {208, 142, 144, 48}, 0},
    {IDC_FKEY_OPEN, ControlKind::Button, "", {214, 154, 44, 14}, 0},
    {IDC_FKEY_FILE, ControlKind::Static, "", {214, 170, 134, 16}, 0},
    {IDC_FKEY_JUMP_GROUP, ControlKind::GroupBox, "", {208, 192, 144, 32}, 0},
    {IDC_FKEY_JUMP, ControlKind::ComboBox, "", {214, 205, 132, 160}, 0},
};

// Builds the controls whose ids come from arrays. Only the first radio starts a group, which makes
// the eight one choice; they sit 12 units apart, from y = 30 to y = 114.
std::vector<ui::Control> VariableControls() {
    std::vector<ui::Control> table;
    for (int k = 0; k < 8; ++k)
        table.push_back({kFKeyTypeRadios[k],
                         ControlKind::Radio,
                         "",
                         {10, 30 + 12 * k, 190, 10},
                         k == 0 ? st::Group : 0u});
    for (int k = 0; k < 4; ++k) {
        table.push_back(
            {kFKeyValueEdits[k], ControlKind::Edit, "", {228, 30 + 14 * k, 60, 12}, st::AlignRight});
        table.push_back({kFKeyUnitLabels[k], ControlKind::Static, "", {292, 32 + 14 * k, 56, 8}, 0});
    }
    return table;
}

std::string Decimals(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

// Applies at most one correction per call, in the order length, question marks, comma. The caller
// sets the corrected text, which brings it back here until nothing changes: "a,b,c" becomes
// "a.b,c", then "a.b.c", and the third call reports no change.
FKeyCommandEdit EditFKeyCommands(const QString& typed, int start, int end) {
    FKeyCommandEdit edit{typed, start, end, true};
    QString& text = edit.text;
    if (text.size() >= kCommandListLimit) {
        // Drops the character before the caret, normally the one just typed, and not the end of
        // the text. With 63 characters and the caret at 10, the character at index 9 goes, 62
        // remain and the caret moves to 9. The lower bound of 1 keeps the index valid for a caret
        // at the start.
        const int caret = std::clamp(end, 1, static_cast<int>(text.size()));
        text.remove(caret - 1, 1);
        text.truncate(kCommandListLimit - 1);
        edit.end = caret - 1;
    } else if (text.contains(QLatin1Char('?'))) {
        // The caret moves back by the question marks in front of it: "a?b" with the caret at 2
        // becomes "ab" with the caret at 1.
        const int before = static_cast<int>(text.left(std::max(end, 0)).count(QLatin1Char('?')));
        text.remove(QLatin1Char('?'));
        edit.end = std::max(end - before, 0);
    } else if (const auto comma = text.indexOf(QLatin1Char(',')); comma >= 0) {
        text[comma] = QLatin1Char('.');
    } else {
        edit.changed = false;
        return edit;
    }
    // The selection start must not lie behind the end that was just moved.
    edit.start = std::min(start, edit.end);
    return edit;
}

CDialogFKeysSetup::CDialogFKeysSetup() : PageBase(223) {}

void CDialogFKeysSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 228);
    wnd->createControls(kControls);
    const std::vector<ui::Control> variable = VariableControls();
    wnd->createControls(variable);
    wnd->limitText(IDC_FKEY_NAME, static_cast<int>(kMaxNameChars));
    ConnectControls();
    RefreshPage();
}

void CDialogFKeysSetup::ConnectControls() {
    ui::Page* wnd = Window();
    for (int k = 0; k < 8; ++k)
        wnd->onNotify(kFKeyTypeRadios[k], ui::Notify::Clicked, [this, k] { OnTypeClicked(k); });
    for (int k = 0; k < 4; ++k)
        wnd->onNotify(kFKeyValueEdits[k], ui::Notify::TextChanged, [this, k] { OnValueChanged(k); });
    wnd->onNotify(IDC_FKEY_NAME, ui::Notify::TextChanged, [this] { OnNameChanged(); });
    wnd->onNotify(IDC_FKEY_USE_NAME, ui::Notify::Clicked, [this] { OnUseNameClicked(); });
    wnd->onNotify(IDC_FKEY_COMMANDS, ui::Notify::TextChanged, [this] { OnCommandsChanged(); });
    wnd->onNotify(IDC_FKEY_OPEN, ui::Notify::Clicked, [this] { OnOpenCommandFile(); });
    wnd->onNotify(IDC_FKEY_JUMP, ui::Notify::SelEndOk, [this] { OnPageJumpSelected(); });
}

void CDialogFKeysSetup::RefreshPage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    // Keys 2 to 12 can be set up here; a number outside is moved to the nearest of them, so the
    // index into g_FKeys stays valid.
    const int key = std::clamp(g_CurrentFKey, 2, 12);
    m_pRecord = &g_FKeys[key];
    wnd->setItemText(IDC_FKEY_HEADER,
                     std::string(g_TextFKeys[kTextHeader]) + " " + g_TextTree[kFirstKeyCaption + key]);
    const std::pair<int, int> captions[] = {{IDC_FKEY_FUNCTION_GROUP, kTextFunction},
                                            {IDC_FKEY_NAME_GROUP, kTextKeyName},
                                            {IDC_FKEY_LIST_GROUP, kTextCommandList},
                                            {IDC_FKEY_FILE_GROUP, kTextCommandFile},
                                            {IDC_FKEY_JUMP_GROUP, kTextJump},
                                            {IDC_FKEY_USE_NAME, kTextUseName},
                                            {IDC_FKEY_OPEN, kTextOpen}};
    for (const auto& [id, text] : captions) wnd->setItemText(id, g_TextFKeys[text]);
    wnd->setItemText(IDC_FKEY_VALUE_GROUP, "");
    for (int k = 0; k < 8; ++k) wnd->setItemText(kFKeyTypeRadios[k], g_TextFKeys[kTextFirstType + k]);
    // The list is filled only while connected; otherwise it keeps what it had.
    if (g_Connected != 0) FillPageJumpList();
    ShowFKeyType();
}

// Adds one line for each tree node, so that the line number equals the node number kept in
// DialogCall. A node without an item gets "-", since leaving it out would shift the lines after
// it.
void CDialogFKeysSetup::FillPageJumpList() {
    ui::Page* wnd = Window();
    wnd->resetContent(IDC_FKEY_JUMP);
    for (int node = 0; node < kTreeNodeCount; ++node) {
        const QTreeWidgetItem* item = m_pMainDlg->NodeItem(node);
        wnd->addString(IDC_FKEY_JUMP, item != nullptr ? item->text(0).toStdString() : std::string("-"));
    }
    int& call = m_pRecord->DialogCall;
    // Corrects the record itself through the reference, not just the selection: an invalid page
    // number becomes 0.
    if (call < 0 || call >= kTreeNodeCount) call = 0;
    wnd->setCurSel(IDC_FKEY_JUMP, call);
    FitComboDropWidth(*wnd, IDC_FKEY_JUMP);
}

// Empty because the handlers have already put each change into the record.
void CDialogFKeysSetup::StorePage() {}

void CDialogFKeysSetup::EnableValueEdits(bool enable) {
    for (int id : kFKeyValueEdits) Window()->enableItem(id, enable);
}

void CDialogFKeysSetup::ShowValues(const double (&values)[4], int textEntry, bool axisUnits) {
    ui::Page* wnd = Window();
    wnd->setItemText(IDC_FKEY_VALUE_GROUP, g_TextFKeys[textEntry]);
    for (int k = 0; k < 4; ++k) {
        const int unit = g_AxisParams[k].Dimension;
        // Speeds are shown with one decimal in mm/s, joystick steps with the decimals and name of
        // each axis unit. Only the display is rounded: 1.26 appears as 1.3, but the record keeps
        // 1.26 until the user types.
        const int decimals = axisUnits ? std::abs(UnitDecimals(unit)) : 1;
        wnd->setItemText(kFKeyValueEdits[k], Decimals(values[k], decimals));
        wnd->setItemText(kFKeyUnitLabels[k], axisUnits ? UnitName(unit) : std::string("mm/s"));
    }
    EnableValueEdits(true);
}

// Writing the record's values into the edits raises their change handlers: the flag keeps
// them from writing back, so showing a record never changes it.
void CDialogFKeysSetup::ShowFKeyType() {
    ui::Page* wnd = Window();
    FKeyRecord& r = *m_pRecord;
    m_bShowing = true;
    for (int id : kFKeyTypeRadios) wnd->check(id, false);
    for (int k = 0; k < 4; ++k) {
        // Resets the edits and units first, so that a type without axis values does not show those
        // of the type before.
        FormatTrimmedDouble(*wnd, kFKeyValueEdits[k], 0.0, 0, false);
        wnd->setItemText(kFKeyUnitLabels[k], "");
    }
    EnableValueEdits(false);
    for (int id : {IDC_FKEY_OPEN, IDC_FKEY_JUMP, IDC_FKEY_COMMANDS}) wnd->enableItem(id, false);
    // An unknown type in the record becomes "none" before it is used as an index into the radio
    // buttons.
    if (r.FKeyType < kKindNone || r.FKeyType > kKindLast) r.FKeyType = kKindNone;
    wnd->check(kFKeyTypeRadios[r.FKeyType]);
    switch (r.FKeyType) {
        case kKindVelocity:
            ShowValues(r.Vel, kTextSpeed, false);
            break;
        case kKindJoystickSpeed:
            ShowValues(r.KeyJSVel, kTextSpeed + 1, false);
            break;
        case kKindJoystickSteps:
            ShowValues(r.KeyJSVec, kTextSpeed + 2, true);
            break;
        case kKindCommandList:
            wnd->enableItem(IDC_FKEY_COMMANDS, true);
            break;
        case kKindCommandFile:
            wnd->enableItem(IDC_FKEY_OPEN, true);
            break;
        case kKindJump:
            wnd->enableItem(IDC_FKEY_JUMP, true);
            break;
        default:
            break;
    }
    wnd->setItemText(IDC_FKEY_NAME, r.FKeyName.str());
    wnd->check(IDC_FKEY_USE_NAME, r.ShowFKeyName != 0);
    wnd->enableItem(IDC_FKEY_NAME, r.ShowFKeyName != 0);
    wnd->setItemText(IDC_FKEY_COMMANDS, r.FKeyCommands.str());
    wnd->setItemText(IDC_FKEY_FILE, r.FKeyFileName.str());
    m_bShowing = false;
}

// ---- Handlers ------------------------------------------------------------------------------

void CDialogFKeysSetup::OnTypeClicked(int type) {
    // Only the type changes. The values, list and file of the other types stay in the record and
    // show again when the user switches back.
    m_pRecord->FKeyType = type;
    ShowFKeyType();
}

void CDialogFKeysSetup::OnValueChanged(int axis) {
    if (m_bShowing) return;
    // Text on its way to a number (empty, a lone sign) changes no value.
    const std::optional<double> typed = WindowNumber(*Window(), kFKeyValueEdits[axis]);
    if (!typed) return;
    const double value = *typed;
    FKeyRecord& r = *m_pRecord;
    // The edits are shared by three types, so the type decides which array gets the number. Other
    // types take none.
    switch (r.FKeyType) {
        case kKindVelocity:
            r.Vel[axis] = value;
            break;
        case kKindJoystickSpeed:
            r.KeyJSVel[axis] = value;
            break;
        case kKindJoystickSteps:
            r.KeyJSVec[axis] = value;
            break;
        default:
            break;
    }
}

void CDialogFKeysSetup::OnNameChanged() {
    if (m_bShowing) return;
    // Cut here as well as by the edit's own limit, so the record never gets more than 23
    // characters.
    m_pRecord->FKeyName = cp1252::truncateChars(Window()->itemText(IDC_FKEY_NAME), kMaxNameChars);
    if (Window()->isChecked(IDC_FKEY_USE_NAME)) m_pMainDlg->SetTreeCaptions();
}

void CDialogFKeysSetup::OnUseNameClicked() {
    m_pRecord->ShowFKeyName = Window()->isChecked(IDC_FKEY_USE_NAME) ? 1 : 0;
    m_pMainDlg->SetTreeCaptions();
    // Has to come before the focus is set, because it enables or disables the name field according
    // to the box.
    ShowFKeyType();
    Window()->setItemFocus(IDC_FKEY_NAME);
}

void CDialogFKeysSetup::OnCommandsChanged() {
    if (m_bShowing) return;
    ui::Page* wnd = Window();
    const auto [start, end] = wnd->editSel(IDC_FKEY_COMMANDS);
    const FKeyCommandEdit edit =
        EditFKeyCommands(QString::fromStdString(wnd->itemText(IDC_FKEY_COMMANDS)), start, end);
    // Stored before the check below, so the record has the corrected text even before the edit
    // shows it.
    m_pRecord->FKeyCommands = edit.text.toStdString();
    if (!edit.changed) return;
    // The text set here comes back through this handler, which then finds nothing to change.
    wnd->setItemText(IDC_FKEY_COMMANDS, edit.text.toStdString());
    wnd->setEditSel(IDC_FKEY_COMMANDS, edit.start, edit.end);
}

void CDialogFKeysSetup::OnOpenCommandFile() {
    ui::FileRequest request;
    request.title = "Open Command List: ";
    request.filter = "Command files (*.qcl) |*.qcl|All files (*.*) |*.*||";
    const std::optional<std::string> chosen = ui::prompter().fileDialog(request);
    if (!chosen) return;
    std::string path = *chosen;
    // Only a name without an extension gets one: "list" becomes "list.qcl", "list.txt" stays.
    if (std::filesystem::path(path).extension().empty()) path += ".qcl";
    // A longer path cannot be kept whole; a cut one would name another file.
    if (path.size() > kMaxPathChars) return;
    // Asked without opening it: the open of a pipe would wait for a writer.
    m_pRecord->FKeyFileName = ::access(path.c_str(), R_OK) == 0 ? path : std::string();
    ShowFKeyType();
}

void CDialogFKeysSetup::OnPageJumpSelected() {
    m_pRecord->DialogCall = Window()->curSel(IDC_FKEY_JUMP);
}

void CDialogFKeysSetup::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, false);
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
    // Picks up the key chosen since the last time, as g_CurrentFKey may have changed while the
    // page was hidden.
    RefreshPage();
    g_PollState = 0;
}
