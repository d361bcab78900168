/*
 * Runs the page for the snapshot settings, with g_CtrlParams as the shared state between the
 * controls and the controller. RefreshPage copies the image into the controls and StorePage copies
 * them back; Send and Store first check the number fields, then store the page, then transmit.
 * Read goes the other way and ends in a refresh. The mode list decides which position fields and
 * axis boxes can be edited. The enable button, the HDI keys and the counter buttons bypass this
 * path and talk to the controller at once.
 */
#include "pages/io/snapshot_setup_page.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/number_input.h"
#include "core/parameter_image.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/unit_gate.h"
#include "pages/axis/axis_units.h"
#include "pages/axis/value_formats.h"
#include "pages/io/trigger_setup_page.h"
#include "res/pictures.h"
#include "sync/load_save_page.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

CDialogSnapshotSetup g_DialogSnapshotSetup;

namespace {

using ui::ControlKind;
namespace st = ui::style;

constexpr int kNoSelection = -1;
// Caps the filler rows, so a wild stored mode cannot grow the list past row 19.
constexpr int kMaxModeRows = 20;
constexpr int kCounterReplyChars = 22;
constexpr int kMaxFieldChars = 31;

// Indexes into g_TextSnapshot. The read text is the first of three in a row, and mode row n uses
// entry 4 + n. The longest regular list ends at row 14, entry 18, directly before the reserved
// text at 19, so one more regular mode would collide with it.
enum SnapshotText : int {
    kTextRead = 1,
    kTextFirstMode = 4,
    kTextReserved = 19,
};

constexpr ui::Control kControls[] = {
    {-1, ControlKind::GroupBox, "Snapshot Setup", {4, 2, 348, 78}, 0},
    {-2, ControlKind::Static, "Mode", {10, 16, 26, 8}, 0},
    {IDC_SNS_MODE, ControlKind::ComboBox, "", {38, 14, 308, 160}, 0},
    {-3, ControlKind::Static, "Active Polarity", {10, 34, 60, 8}, 0},
    {IDC_SNS_HIGH, ControlKind::Radio, "HIGH", {72, 30, 50, 16}, st::Group},
    {IDC_SNS_LOW, ControlKind::Radio, "LOW", {124, 30, 50, 16}, 0},
    {-4, ControlKind::Static, "Debounce Filter", {190, 34, 60, 8}, 0},
    {IDC_SNS_FILTER, ControlKind::Edit, "", {252, 32, 36, 12}, st::AlignRight},
    {-5, ControlKind::Static, "ms", {292, 34, 14, 8}, 0},
    {IDC_SNS_WRAP_CAPTURE, ControlKind::CheckBox, "Capture Buffer Wrap-Around", {10, 52, 160, 10}, 0},
    {IDC_SNS_WRAP_POSITIONING,
     ControlKind::CheckBox,
     "Positioning Wrap-Around (default)",
     {176, 52, 170, 10},
     0},
    {IDC_SNS_PRESET, ControlKind::CheckBox, "Snapshot Preset = sns 1", {10, 65, 160, 10}, 0},

    {-6, ControlKind::GroupBox, "Home Positions", {4, 82, 348, 92}, 0},
    {kSnsHeaders[0], ControlKind::Static, "", {80, 94, 62, 8}, st::AlignCenter},
    {kSnsHeaders[1], ControlKind::Static, "", {146, 94, 62, 8}, st::AlignCenter},
    {kSnsHeaders[2], ControlKind::Static, "", {212, 94, 62, 8}, st::AlignCenter},
    {kSnsHeaders[3], ControlKind::Static, "", {278, 94, 62, 8}, st::AlignCenter},
    {-7, ControlKind::Static, "Prehome:", {10, 108, 66, 8}, 0},
    {-8, ControlKind::Static, "Home:", {10, 124, 66, 8}, 0},
    {-9, ControlKind::Static, "Jump Distance", {10, 140, 66, 8}, 0},
    {-10, ControlKind::Static, "Triggered Start", {10, 157, 66, 8}, 0},

    {-11, ControlKind::GroupBox, "Snapshot Functions", {4, 176, 348, 70}, 0},
    {IDC_SNS_ENABLE,
     ControlKind::CheckBox,
     "SNAPSHOT\nENABLE",
     {10, 192, 60, 30},
     st::PushLike | st::MultiLine},
    {-12, ControlKind::Static, "Force Joystick Key", {80, 188, 136, 8}, 0},
    {kSnsHdiKeys[0], ControlKind::Button, "HDI\nF1", {80, 198, 32, 22}, st::MultiLine},
    {kSnsHdiKeys[1], ControlKind::Button, "HDI\nF2", {114, 198, 32, 22}, st::MultiLine},
    {kSnsHdiKeys[2], ControlKind::Button, "HDI\nF3", {148, 198, 32, 22}, st::MultiLine},
    {kSnsHdiKeys[3], ControlKind::Button, "HDI\nF4", {182, 198, 32, 22}, st::MultiLine},
    {-13, ControlKind::Static, "Snapshot Counter", {224, 188, 120, 8}, 0},
    {IDC_SNS_COUNTER, ControlKind::Edit, "", {224, 199, 58, 12}, st::AlignRight},
    {IDC_SNS_COUNTER_READ, ControlKind::Button, "READ", {286, 198, 30, 14}, 0},
    {IDC_SNS_COUNTER_SET, ControlKind::Button, "SET", {318, 198, 28, 14}, 0},
    {IDC_SNS_POSITION_LIST,
     ControlKind::Button,
     "Snapshot Array access via Position List",
     {10, 226, 204, 14},
     0},
};

const char* const kAxisLetters[4] = {"X", "Y", "Z", "A"};

// Builds the fields that repeat per axis. Column k starts at 80 + 66 * k, giving 80, 146, 212 and
// 278, the same x positions as the four headers in kControls; the two must be moved together.
std::vector<ui::Control> PositionControls() {
    std::vector<ui::Control> table;
    const std::pair<const int*, int> rows[] = {{kSnsPrehome, 106}, {kSnsHome, 122}, {kSnsJump, 138}};
    for (const auto& [ids, y] : rows) {
        for (int k = 0; k < 4; ++k)
            table.push_back({ids[k], ControlKind::Edit, "", {80 + 66 * k, y, 62, 12}, st::AlignRight});
    }
    constexpr const char* kBoxTexts[4] = {"snsaxis x", "snsaxis y", "snsaxis z", "snsaxis a"};
    for (int k = 0; k < 4; ++k)
        table.push_back(
            {kSnsAxisBoxes[k], ControlKind::CheckBox, kBoxTexts[k], {80 + 66 * k, 156, 62, 10}, 0});
    return table;
}

// The axis is counted from 0: with g_AxisCount 2, axes 0 and 1 exist and 2 and 3 do not.
bool AxisExists(int axis) {
    return g_AxisCount >= axis + 1;
}

std::string ModeRowText(int row, const char* name) {
    char text[160];
    // Single-digit rows are indented by two spaces to line up with the two-digit ones: row 3
    // starts with "  3:" and row 11 with "11:". Text beyond 159 characters is cut.
    if (row <= 10) {
        std::snprintf(text, sizeof text, "%s%d:  %s", row <= 9 ? "  " : "", row, name);
    } else {
        std::snprintf(text, sizeof text, "%d: %s", row, name);
    }
    return text;
}


}  // namespace

// Returns the rows in number order, so a row's index is the mode it stands for. Rows 0 to 10 are
// unconditional, up to four more depend on type and firmware, and reserved rows then fill the gap
// up to the stored mode.
std::vector<std::string> SnapshotModeRows(unsigned controllerType, double firmware, int storedMode) {
    std::vector<std::string> rows;
    for (int row = 0; row <= 10; ++row)
        rows.push_back(ModeRowText(row, g_TextSnapshot[kTextFirstMode + row]));
    const auto add = [&rows] {
        // The current size is the next free number, which keeps the row's number, its text entry
        // and its index in step.
        const int row = static_cast<int>(rows.size());
        rows.push_back(ModeRowText(row, g_TextSnapshot[kTextFirstMode + row]));
    };
    if ((controllerType & 0xD24) != 0) {
        if (firmware >= 1.665) add();
        if (firmware >= 1.72994) add();
    }
    // These types and versions also satisfy both conditions of the block above, so the two rows
    // are always 13 and 14.
    if ((controllerType & 0xD00) != 0 && firmware >= 1.832) {
        add();
        add();
    }
    // Lets a stored mode that this controller doesn't offer still be shown. With 11 regular rows
    // and stored mode 13, rows 11, 12 and 13 get the reserved text; a negative mode adds nothing.
    for (int row = static_cast<int>(rows.size()); row <= storedMode && row < kMaxModeRows; ++row)
        rows.push_back(ModeRowText(row, g_TextSnapshot[kTextReserved]));
    return rows;
}

CDialogSnapshotSetup::CDialogSnapshotSetup() : PageBase(312) {}

void CDialogSnapshotSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 250);
    wnd->createControls(kControls);
    const std::vector<ui::Control> positions = PositionControls();
    wnd->createControls(positions);
    wnd->setItemImage(IDC_SNS_HIGH, Picture(kPicSnapshotIconHigh));
    wnd->setItemImage(IDC_SNS_LOW, Picture(kPicSnapshotIconLow));
    ConnectControls();
}

void CDialogSnapshotSetup::ConnectControls() {
    ui::Page* wnd = Window();
    wnd->onNotify(IDC_SNS_MODE, ui::Notify::SelEndOk, [this] { OnModeSelected(); });
    for (int k = 0; k < 4; ++k) {
        // k is captured by value because the handler runs long after the loop has ended. The
        // controller's keys count from 1, hence k + 1.
        wnd->onNotify(kSnsHdiKeys[k], ui::Notify::Clicked, [this, k] { ForceSnapshotKey(k + 1); });
        wnd->onNotify(kSnsAxisBoxes[k], ui::Notify::Clicked, [this, k] {
            // A click goes straight into the image, so the choice is kept even before StorePage
            // runs; nothing is sent here.
            g_CtrlParams.SnapshotAxis[k] = Window()->isChecked(kSnsAxisBoxes[k]) ? 1 : 0;
        });
    }
    wnd->onNotify(IDC_SNS_COUNTER_READ, ui::Notify::Clicked, [this] { ReadSnapshotCounter(); });
    wnd->onNotify(IDC_SNS_COUNTER_SET, ui::Notify::Clicked, [this] { OnSetCounter(); });
    wnd->onNotify(IDC_SNS_ENABLE, ui::Notify::Clicked, [this] { OnEnableClicked(); });
    wnd->onNotify(IDC_SNS_PRESET, ui::Notify::Clicked,
                  [this] { g_CtrlParams.SnapshotPreset = Window()->isChecked(IDC_SNS_PRESET) ? 1 : 0; });
    wnd->onNotify(IDC_SNS_POSITION_LIST, ui::Notify::Clicked, [this] { OnOpenPositionList(); });
}

// ---- Refresh and store ---------------------------------------------------------------------

void CDialogSnapshotSetup::RefreshPage() {
    // Other code may ask for a refresh before the page has been opened, when there are no controls
    // to fill.
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    const ControllerParams& c = g_CtrlParams;
    // The side buttons belong to the main dialog and are shared by the pages, so their captions
    // are changed only while this page is the current one. IDC_READ and the two ids after it must
    // stay consecutive.
    if (g_CurrentPage == this) {
        for (int i = 0; i < 3; ++i) m_pMainDlg->setItemText(IDC_READ + i, g_TextSnapshot[kTextRead + i]);
        m_pMainDlg->setItemText(IDC_DEFAULTS, "---");
    }
    // Must come before UpdateSnapshotModeControls, which reads the list's selection and writes it
    // back to the image. With the list not yet refilled, the previous selection would overwrite a
    // newly loaded mode.
    FillModeList();
    wnd->check(IDC_SNS_HIGH, c.SnapshotLevel != 0);
    wnd->check(IDC_SNS_LOW, c.SnapshotLevel == 0);
    wnd->setItemText(IDC_SNS_FILTER, std::to_string(c.SnapshotFilter));
    ShowPositions();
    UpdateSnapshotModeControls();
    EnableAxisBoxes();
    for (int k = 0; k < 4; ++k) wnd->check(kSnsAxisBoxes[k], c.SnapshotAxis[k] != 0);
    // Bit 0 is the capture wrap-around and bit 1 the positioning wrap-around, so 2 checks the
    // second box alone and 3 checks both.
    wnd->check(IDC_SNS_WRAP_CAPTURE, (c.SnapshotWrapMode & 0x1) != 0);
    wnd->check(IDC_SNS_WRAP_POSITIONING, (c.SnapshotWrapMode & 0x2) != 0);
    wnd->check(IDC_SNS_PRESET, c.SnapshotPreset != 0);
    wnd->check(IDC_SNS_ENABLE, c.SnapshotEnable != 0);
    ShowHeaders();
    wnd->setItemText(IDC_SNS_COUNTER, std::to_string(c.SnapshotCounter));
}

void CDialogSnapshotSetup::FillModeList() {
    ui::Page* wnd = Window();
    const int mode = g_CtrlParams.SnapshotMode;
    const std::vector<std::string> rows =
        SnapshotModeRows(static_cast<unsigned>(g_ControllerType), g_FirmwareVersion, mode);
    // The rows are rebuilt on each refresh because controller type, firmware and stored mode can
    // all have changed since the last one.
    wnd->resetContent(IDC_SNS_MODE);
    for (const std::string& row : rows) wnd->addString(IDC_SNS_MODE, row);
    FitComboDropWidth(*wnd, IDC_SNS_MODE);
    // A mode outside the rows, such as 25 when the filler stops at row 19, clears the selection;
    // ShownMode then falls back to the image's number.
    wnd->setCurSel(IDC_SNS_MODE, mode >= 0 && mode < static_cast<int>(rows.size()) ? mode : kNoSelection);
}

void CDialogSnapshotSetup::ShowPositions() {
    ui::Page* wnd = Window();
    const ControllerParams& c = g_CtrlParams;
    for (int k = 0; k < 4; ++k) {
        // Each axis is shown with the decimals of its own unit; std::abs makes sure the count
        // passed on is not negative.
        const int decimals = std::abs(UnitDecimals(g_AxisParams[k].Dimension));
        FormatDoubleMinDecimals(*wnd, kSnsPrehome[k], c.Prehome[k], 6, decimals);
        FormatDoubleMinDecimals(*wnd, kSnsHome[k], c.Home[k], 6, decimals);
        FormatDoubleMinDecimals(*wnd, kSnsJump[k], c.SnapshotJump[k], 6, decimals);
    }
}

void CDialogSnapshotSetup::ShowHeaders() {
    ui::Page* wnd = Window();
    for (int k = 0; k < 4; ++k) {
        std::string header = kAxisLetters[k];
        // An axis the controller lacks shows its bare letter, without a unit.
        if (AxisExists(k)) header += " [" + UnitName(g_AxisParams[k].Dimension) + "]";
        wnd->setItemText(kSnsHeaders[k], header);
    }
}

// A mode without a row in this controller's list keeps its number: the list then shows no
// selection, and the number is what the page stores and sends.
int CDialogSnapshotSetup::ShownMode() const {
    const int selected = Window()->curSel(IDC_SNS_MODE);
    return selected >= 0 ? selected : g_CtrlParams.SnapshotMode;
}

// Takes the mode from the list into the image, then enables the position fields that go with it.
// In mode 2 on a two-axis controller, the prehome and home fields of X and Y are enabled, while
// those of Z and A and all jump fields are disabled.
void CDialogSnapshotSetup::UpdateSnapshotModeControls() {
    ui::Page* wnd = Window();
    const int mode = ShownMode();
    g_CtrlParams.SnapshotMode = mode;
    const bool homes = mode == 2 || mode == 7;
    // Jump distances need firmware above 1.6469, or a type with bit 0x2 for which g_LateFw160 is
    // set.
    const bool jumpFirmware =
        g_FirmwareVersion > 1.6469 || ((g_ControllerType & 0x2) != 0 && g_LateFw160 != 0);
    const bool jumps = (mode == 9 || mode == 10) && jumpFirmware;
    for (int k = 0; k < 4; ++k) {
        wnd->enableItem(kSnsPrehome[k], homes && AxisExists(k));
        wnd->enableItem(kSnsHome[k], homes && AxisExists(k));
        wnd->enableItem(kSnsJump[k], jumps && AxisExists(k));
    }
}

void CDialogSnapshotSetup::EnableAxisBoxes() {
    // Reads the mode from the image and not from the list, so UpdateSnapshotModeControls has to
    // run first.
    for (int id : kSnsAxisBoxes) Window()->enableItem(id, g_CtrlParams.SnapshotMode == 6);
}

void CDialogSnapshotSetup::StorePage() {
    // Without a snapshot input, or before the page has a window, the image is left as it is.
    if (g_CapSnapshotInput == 0 || !WindowExists()) return;
    ui::Page* wnd = Window();
    ControllerParams& c = g_CtrlParams;
    c.SnapshotMode = ShownMode();
    c.SnapshotLevel = wnd->isChecked(IDC_SNS_HIGH) ? 1 : 0;
    // A field that holds no number keeps the image's value.
    StoreWindowTruncated(*wnd, IDC_SNS_FILTER, c.SnapshotFilter);
    for (int k = 0; k < 4; ++k) {
        StoreWindowNumber(*wnd, kSnsPrehome[k], c.Prehome[k]);
        StoreWindowNumber(*wnd, kSnsJump[k], c.SnapshotJump[k]);
        StoreWindowNumber(*wnd, kSnsHome[k], c.Home[k]);
        c.SnapshotAxis[k] = wnd->isChecked(kSnsAxisBoxes[k]) ? 1 : 0;
    }
    c.SnapshotEnable = wnd->isChecked(IDC_SNS_ENABLE) ? 1 : 0;
    wnd->enableItem(IDC_SNS_WRAP_CAPTURE, g_FirmwareVersion >= 1.773);
    wnd->enableItem(IDC_SNS_WRAP_POSITIONING, g_FirmwareVersion >= 1.773 && (g_ControllerType & 0xFF) == 0);
    // The inverse of the bit tests in RefreshPage: both boxes checked give 1 + 2 = 3. A disabled
    // box still counts with the state it shows.
    c.SnapshotWrapMode =
        (wnd->isChecked(IDC_SNS_WRAP_CAPTURE) ? 1 : 0) + (wnd->isChecked(IDC_SNS_WRAP_POSITIONING) ? 2 : 0);
    const bool preset = g_FirmwareVersion >= 1.73;
    wnd->enableItem(IDC_SNS_PRESET, preset);
    // Below firmware 1.73 the box is disabled and the image keeps its preset value.
    if (preset) c.SnapshotPreset = wnd->isChecked(IDC_SNS_PRESET) ? 1 : 0;
}

std::vector<int> CDialogSnapshotSetup::NumberFields() const {
    // The counter field is left out because it isn't part of StorePage; OnSetCounter checks it on
    // its own.
    std::vector<int> ids = {IDC_SNS_FILTER};
    for (int k = 0; k < 4; ++k) ids.insert(ids.end(), {kSnsPrehome[k], kSnsJump[k], kSnsHome[k]});
    return ids;
}

// ---- Commands ------------------------------------------------------------------------------

void CDialogSnapshotSetup::ReadSnapshotCounter() {
    std::string reply;
    // SendQuery reports success as 0. If the query fails or the reply holds no single integer, the
    // image keeps its last counter, and the field is rewritten from the image either way.
    if (SendQuery("?snsc\r", reply, kCounterReplyChars, 250) == 0) {
        if (const std::optional<int> counter = OneInt(reply)) g_CtrlParams.SnapshotCounter = *counter;
    }
    Window()->setItemText(IDC_SNS_COUNTER, std::to_string(g_CtrlParams.SnapshotCounter));
}

void CDialogSnapshotSetup::ForceSnapshotKey(int key) {
    const std::string command = "!snse " + std::to_string(key) + "\r";
    SendCommand(command.c_str(), 150);
    // Reading the counter back shows the controller's count after the forced key, without a
    // separate press of READ.
    ReadSnapshotCounter();
}

void CDialogSnapshotSetup::OnSetCounter() {
    // Stops before the image is touched or anything is sent if the field holds no number.
    if (!FieldsHoldNumbers(*Window(), {IDC_SNS_COUNTER})) return;
    g_CtrlParams.SnapshotCounter = ParseFieldInteger(*Window(), IDC_SNS_COUNTER, kMaxFieldChars);
    const std::string command = "!snsc " + std::to_string(g_CtrlParams.SnapshotCounter) + "\r";
    SendCommand(command.c_str(), 150);
    // The field ends up with the value the controller reports, or with the one just entered if the
    // query fails.
    ReadSnapshotCounter();
}

void CDialogSnapshotSetup::OnEnableClicked() {
    // Takes effect on the controller immediately: checking the button sends "!sns 1" and releasing
    // it "!sns 0". StorePage also records the state, so a later Send carries the same value.
    g_CtrlParams.SnapshotEnable = Window()->isChecked(IDC_SNS_ENABLE) ? 1 : 0;
    const std::string command = "!sns " + std::to_string(g_CtrlParams.SnapshotEnable) + "\r";
    SendCommand(command.c_str(), 150);
    ReadSnapshotCounter();
}

void CDialogSnapshotSetup::OnModeSelected() {
    UpdateSnapshotModeControls();
    EnableAxisBoxes();
}

void CDialogSnapshotSetup::OnOpenPositionList() {
    // The position list may have no node in the tree, in which case the button does nothing.
    if (m_pMainDlg->NodeItem(kNodePositionList) == nullptr) return;
    m_pMainDlg->SelectNode(kNodePositionList);
    m_pMainDlg->setItemFocus(IDC_TREE);
}

// ---- Side panel ----------------------------------------------------------------------------

// The home positions and jumps are in the axes' units as the page shows them: they come
// from the controller only while it uses those units. Its Send writes them first.
void CDialogSnapshotSetup::OnPageRead() {
    m_pMainDlg->enableItem(IDC_READ, false);
    UnitSend units;
    // The && keeps the order: if the units could not be written, the read is skipped and the
    // result counts as failed, so no values in foreign units enter the image.
    const bool ok = units.AxisUnitsWritten(0xF) && g_DialogLoadSave.ReadSnapshotParameters() != 0;
    FlashGroupResult(*m_pMainDlg, IDC_READ, ok);
    // Runs after a failure too, so typed values that were not yet stored are replaced by those of
    // the image.
    RefreshPage();
}

void CDialogSnapshotSetup::OnPageSend() {
    // Must come before StorePage, which silently keeps the old value for a field without a number;
    // the controller would then receive something other than what the page shows.
    if (!NumberFieldsReady(IDC_SEND)) return;
    m_pMainDlg->enableItem(IDC_SEND, false);
    StorePage();
    FlashGroupResult(*m_pMainDlg, IDC_SEND, g_DialogLoadSave.SendSnapshotParameters(0, nullptr) != 0);
}

void CDialogSnapshotSetup::OnPageStore() {
    if (!NumberFieldsReady(IDC_STORE)) return;
    m_pMainDlg->enableItem(IDC_STORE, false);
    StorePage();
    // Same path as OnPageSend, but with 1 instead of 0 as the first argument, which is all that
    // tells the two requests apart.
    FlashGroupResult(*m_pMainDlg, IDC_STORE, g_DialogLoadSave.SendSnapshotParameters(1, nullptr) != 0);
}

void CDialogSnapshotSetup::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, false);
    RefreshPage();
    g_PollState = 0;
    // Asks for the Read, Send and Store buttons but not for defaults, in line with the "---"
    // caption that RefreshPage gives that button.
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
    Window()->setItemFocus(IDC_SNS_MODE);
}

void CDialogSnapshotSetup::OnPageHidden() {
    // Keeps the edits in the image when the user moves to another page, without sending them.
    // There is no number check here, so a field without a number doesn't hold up leaving; its old
    // value stays.
    StorePage();
}
