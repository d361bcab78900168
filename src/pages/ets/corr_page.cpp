/*
 * Runs the page that moves axis correction data and temperature compensation between .cor files,
 * the controller and the current ETS slot. The page and the transfer functions share g_EtsImage at
 * CurrentEtsSlot: RefreshPage shows it and StoreTempCompPage takes the edited fields back. File
 * transfers and erasing are bracketed by BeginAction and EndAction, with Flash showing the outcome
 * between them. An import sends the file in three passes, stores it only if none failed, and keeps
 * the first cause for the error box.
 */
#include "pages/ets/corr_page.h"

#include <QAbstractButton>
#include <cstdio>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/ets_image.h"
#include "core/program_folders.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "pages/ets/corr_page_tc_calc.h"
#include "platform/ui/busy_window.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "sync/corr_transfer.h"
#include "sync/ets_transfer.h"
#include "sync/load_save_page.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

CCorrDlg g_CorrDlg;
// Recomputed by RefreshPage for the slot shown and read by UpdateTempCompRow, so the refresh has
// to set it before it updates the rows.
int g_EtsTempCompAvail = 0;

namespace {

using ui::ControlKind;
namespace style = ui::style;

// Pairs of label and pattern separated by bars, with a double bar closing the list.
constexpr char kCorFilter[] = "Correction Data files (*.cor) |*.cor|All files (*.*) |*.*||";
constexpr int kOkMs = 250;
constexpr int kErrorMs = 750;
constexpr int kTempOkMs = 250;
constexpr int kTempErrorMs = 500;
// The two limits are compared differently. Erasing needs a version above 1.7299, so 1.73 passes
// and 1.7299 does not; the 2D query accepts 1.725 itself.
constexpr double kFwCorrErase = 1.7299;
constexpr double kFw2D = 1.725;
// Entries of g_TextCorrFailure.
constexpr int kCorrFileUnread = 0;
constexpr int kCorrTableCut = 1;
constexpr int kCorrValueRefused = 2;
constexpr int kCorrCountDiffers = 3;
constexpr int kCorrNotStored = 4;
constexpr int kCorrLinkLost = 5;
constexpr int kCorrNoData = 6;
// Index 7 has no constant here, so the numbers are not a plain count. They must follow the order
// of the text table.
constexpr int kCorrNoAnswer = 8;

// The position in this list is the stored EtsTempMode: the page selects by it and saves the
// selected index. Reordering the items would change the meaning of stored modes, and mode 6 also
// changes the row label.
constexpr const char* kModeItems[7] = {
    "0 Disabled (off)",
    "1 Enabled (on)",
    "2 Enabled and averages with sensor 1 (X)",
    "3 Enabled and averages with sensor 2 (Y)",
    "4 Enabled and averages with sensor 3 (Z)",
    "5 Enabled and averages with sensor 4 (A)",
    "6 Used as averaging sensor only",
};
// The selected index is stored as EtsTempFract, so the order matters here as well.
constexpr const char* kFractItems[9] = {
    "0", "1", "2", "3", "4", "5", "6", "7 - TMP117, LM73 etc.", "8 - TMP1075 etc."};

// The state texts of the axes X, Y, Z, A.
constexpr int kCorrAxisStateIds[4] = {IDC_CORR_STATE_X, IDC_CORR_STATE_Y, IDC_CORR_STATE_Z, IDC_CORR_STATE_A};
// ClearStatusTexts empties these fields before an action and when the page is hidden. A new state
// line belongs in this list, or its old text stays.
constexpr int kStateIds[7] = {IDC_CORR_STATUS,  IDC_CORR_STATE_SPARE, IDC_CORR_STATE_X, IDC_CORR_STATE_Y,
                              IDC_CORR_STATE_Z, IDC_CORR_STATE_A,     IDC_CORR_STATE_2D};

// Row a starts at 196 + 16 * a. The last one, row 3, begins at 244 and its 12-unit edit fields end
// at 256, above the buttons at 262.
constexpr int kRowTop = 196;
constexpr int kRowPitch = 16;

// The actions are push-like check boxes: a click leaves them checked, the handler tests that state
// and unchecks them when finished. Labels with id -1 are not addressed later. The four
// compensation rows are missing here because AddRow appends them.
const ui::Control kControls[] = {
    {IDC_CORR_TITLE, ControlKind::Static, "ETS Axis Correction", {8, 4, 200, 10}, 0},
    {-1, ControlKind::Static, "ETS SN:", {8, 18, 30, 9}, 0},
    {IDC_CORR_SN, ControlKind::Static, "", {40, 18, 100, 9}, 0},
    {IDC_CORR_OVERVIEW, ControlKind::Static, "", {8, 30, 352, 9}, 0},
    {IDC_CORR_DATA_GROUP, ControlKind::GroupBox, "Correction Data", {6, 44, 118, 116}, 0},
    {IDC_CORR_FILE_TO_ETS, ControlKind::CheckBox, "File --> [ETS]", {14, 58, 102, 16}, style::PushLike},
    {IDC_CORR_ETS_TO_FILE, ControlKind::CheckBox, "[ETS] --> File", {14, 78, 102, 16}, style::PushLike},
    {IDC_CORR_RESCAN, ControlKind::CheckBox, "Rescan ETS", {14, 98, 102, 16}, style::PushLike},
    {IDC_CORR_ERASE,
     ControlKind::CheckBox,
     "Erase ETS\nCorr Data",
     {14, 122, 102, 28},
     style::PushLike | style::MultiLine},
    {IDC_CORR_STATE_GROUP, ControlKind::GroupBox, "State", {130, 44, 234, 116}, 0},
    {IDC_CORR_STATUS, ControlKind::Static, "", {138, 58, 216, 9}, 0},
    {IDC_CORR_STATE_SPARE, ControlKind::Static, "", {138, 71, 216, 9}, 0},
    {IDC_CORR_STATE_X, ControlKind::Static, "", {138, 84, 216, 9}, 0},
    {IDC_CORR_STATE_Y, ControlKind::Static, "", {138, 97, 216, 9}, 0},
    {IDC_CORR_STATE_Z, ControlKind::Static, "", {138, 110, 216, 9}, 0},
    {IDC_CORR_STATE_A, ControlKind::Static, "", {138, 123, 216, 9}, 0},
    {IDC_CORR_STATE_2D, ControlKind::Static, "", {138, 136, 216, 9}, 0},
    {IDC_CORR_PROGRESS, ControlKind::ProgressBar, "", {138, 148, 216, 8}, style::Hidden},
    {IDC_CORR_TEMP_GROUP, ControlKind::GroupBox, "", {6, 166, 358, 118}, 0},
    {-1, ControlKind::Static, "Axis", {12, 182, 28, 9}, 0},
    {-1, ControlKind::Static, "Mode", {42, 182, 82, 9}, 0},
    {-1, ControlKind::Static, "Ref. \u00b0C", {127, 182, 32, 9}, 0},
    {-1, ControlKind::Static, "\u00b5m/m/K", {160, 182, 36, 9}, 0},
    {-1, ControlKind::Static, "Pos. mm", {197, 182, 40, 9}, 0},
    {-1, ControlKind::Static, "Adr.", {238, 182, 22, 9}, 0},
    {-1, ControlKind::Static, "Fract. bits", {261, 182, 99, 9}, 0},
    {IDC_CORR_TEMP_READ, ControlKind::CheckBox, "Read", {12, 262, 56, 16}, style::PushLike},
    {IDC_CORR_TEMP_WRITE, ControlKind::CheckBox, "Write", {72, 262, 56, 16}, style::PushLike},
    {IDC_CORR_TC_CALC, ControlKind::Button, "C", {132, 262, 16, 16}, 0},
};

// Two numbering schemes meet in a row. Label, mode and fraction ids go up by 1 per axis, while the
// four edit fields go up by 5, so the reference field of axis 2 is IDC_CORR_REF + 10. Code that
// reads or enables the fields uses the same steps.
void AddRow(std::vector<ui::Control>& table, int a) {
    const int y = kRowTop + a * kRowPitch;
    table.push_back({IDC_CORR_ROW_LABEL + a, ControlKind::Static, "", {12, y + 2, 28, 9}, 0});
    table.push_back({IDC_CORR_MODE + a, ControlKind::ComboBox, "", {42, y, 82, 120}, 0});
    table.push_back({IDC_CORR_REF + 5 * a, ControlKind::Edit, "", {127, y, 30, 12}, style::AlignRight});
    table.push_back({IDC_CORR_CO + 5 * a, ControlKind::Edit, "", {160, y, 34, 12}, style::AlignRight});
    table.push_back({IDC_CORR_POS + 5 * a, ControlKind::Edit, "", {197, y, 38, 12}, style::AlignRight});
    table.push_back({IDC_CORR_ADR + 5 * a, ControlKind::Edit, "", {238, y, 20, 12}, style::AlignRight});
    table.push_back({IDC_CORR_FRACT + a, ControlKind::ComboBox, "", {261, y, 99, 140}, 0});
}

// The image is indexed with CurrentEtsSlot throughout the page, so methods test this range before
// they touch it.
bool SlotValid() {
    return CurrentEtsSlot >= 0 && CurrentEtsSlot <= 3;
}

// Accepts both kinds of slash, and returns a path without one unchanged.
std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".cor" for a chosen name without an extension.
std::string WithCorExtension(std::string path) {
    // Only the file name is searched for a dot, so "/data.v2/run" becomes "/data.v2/run.cor",
    // while "run.txt" keeps its own extension.
    if (FileNameOf(path).find('.') == std::string::npos) path += ".cor";
    return path;
}

ui::MessageRequest Box(const std::string& text, const std::string& caption, ui::Buttons buttons,
                       ui::Icon icon) {
    ui::MessageRequest request;
    request.text = text;
    request.caption = caption;
    request.buttons = buttons;
    request.icon = icon;
    return request;
}

// An empty string means that the dialog was cancelled, and callers take it as nothing to do, not
// as an error.
std::string ChooseFile(bool save) {
    ui::FileRequest request;
    request.save = save;
    request.title = save ? "Save Correction Data: " : "Load Correction Data: ";
    request.filter = kCorFilter;
    request.promptOverwrite = false;
    const auto chosen = ui::prompter().fileDialog(request);
    return chosen ? WithCorExtension(*chosen) : std::string();
}

}  // namespace

CCorrDlg::CCorrDlg() : PageBase(282) {}

// The leading "::" selects the free function of the same name; without it the method would call
// itself.
void CCorrDlg::ResetTempComp(int slot, int axis) {
    ::ResetTempComp(slot, axis);
}

// The controls must exist before handlers are bound and lists filled, and RefreshPage comes last
// because it selects entries in those lists.
void CCorrDlg::OnInitDialog() {
    std::vector<ui::Control> table(std::begin(kControls), std::end(kControls));
    for (int a = 0; a < 4; ++a) AddRow(table, a);
    ui::Page* wnd = Window();
    wnd->setSizeDlu(366, 290);
    wnd->createControls(table);
    wnd->onNotify(IDC_CORR_FILE_TO_ETS, ui::Notify::Clicked, [this] { OnFileToEts(); });
    wnd->onNotify(IDC_CORR_ETS_TO_FILE, ui::Notify::Clicked, [this] { OnEtsToFile(); });
    wnd->onNotify(IDC_CORR_RESCAN, ui::Notify::Clicked, [this] { OnRescanEts(); });
    wnd->onNotify(IDC_CORR_ERASE, ui::Notify::Clicked, [this] { OnEraseCorrData(); });
    wnd->onNotify(IDC_CORR_TEMP_READ, ui::Notify::Clicked, [this] { ReadTempComp(); });
    wnd->onNotify(IDC_CORR_TEMP_WRITE, ui::Notify::Clicked, [this] { OnWriteTempComp(); });
    wnd->onNotify(IDC_CORR_TC_CALC, ui::Notify::Clicked, [this] { OnTcCalc(); });
    for (int a = 0; a < 4; ++a) {
        wnd->onNotify(IDC_CORR_MODE + a, ui::Notify::SelEndOk, [this, a] { OnTempModeChanged(a); });
        // The fraction list is filled once here, whereas RefreshPage empties and refills the mode
        // list each time.
        for (const char* item : kFractItems) wnd->addString(IDC_CORR_FRACT + a, item);
    }
    RefreshPage();
}

void CCorrDlg::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
    RefreshPage();
}

// Takes the edited compensation fields into the image before the page goes away, so that the next
// RefreshPage shows them again. Nothing is sent to the controller from here.
void CCorrDlg::OnPageHidden() {
    if (g_BusyWindow != nullptr) g_BusyWindow->hide();
    StoreTempCompPage();
    Window()->check(IDC_CORR_TEMP_READ, false);
    Window()->check(IDC_CORR_TEMP_WRITE, false);
    ClearStatusTexts();
}

// Without a window the text is dropped, so transfer code can report its state without testing for
// one.
void CCorrDlg::SetText(int id, const std::string& text) {
    if (WindowExists()) Window()->setItemText(id, text);
}

void CCorrDlg::ClearStatusTexts() {
    for (int id : kStateIds) SetText(id, "");
}

// Shows the image's data for the current slot and reads nothing from the controller. Field edits
// not yet taken by StoreTempCompPage are overwritten. The int argument is not used.
void CCorrDlg::RefreshPage(int) {
    if (!SlotValid() || !WindowExists()) return;
    ui::Page* wnd = Window();
    const EtsSlotHeader& header = g_EtsImage.Header[CurrentEtsSlot];
    // Offline mode counts as available whatever firmware the header names.
    g_EtsTempCompAvail = header.EtsFirmware >= 4 || g_OfflineMode != 0 ? 1 : 0;
    wnd->setItemText(IDC_CORR_SN, header.StageSN.str());
    std::string overview;
    // Each piece brings its own leading bar and the closing one is added at the end: flags for X
    // and Y give "ETS Correction Data for: | X | Y |".
    for (int a = 0; a < 4; ++a) {
        if (header.CorrFlags[a] != 0) overview += std::string(" | ") + "XYZA"[a];
    }
    if (header.ParStructFlags[1] != 0) overview += " | 2D";
    wnd->setItemText(
        IDC_CORR_OVERVIEW,
        "ETS Correction Data for:" + (overview.empty() ? " [No correction data in ETS]" : overview + " |"));
    wnd->setItemText(IDC_CORR_TEMP_GROUP,
                     g_EtsTempCompAvail != 0
                         ? "Temperature Compensation"
                         : "Temperature Compensation not available (ETS Firmware 4 required)");
    const bool cap = g_CapEtsTempComp != 0;
    wnd->enableItem(IDC_CORR_TEMP_READ, cap);
    wnd->enableItem(IDC_CORR_TEMP_WRITE, cap);
    for (int a = 0; a < 4; ++a) {
        const EtsTempCompAxis& t = g_EtsImage.TempComp[CurrentEtsSlot][a];
        const int mode = IDC_CORR_MODE + a;
        wnd->enableItem(mode, cap);
        // Emptying the list also loses the selection, so the mode has to be selected again after
        // the items are back.
        wnd->resetContent(mode);
        for (const char* item : kModeItems) wnd->addString(mode, item);
        FitComboDropWidth(*wnd, mode);
        wnd->setCurSel(mode, t.EtsTempMode);
        UpdateTempCompRow(a);
        // Writes a field only when its text differs, which leaves unchanged fields alone during a
        // refresh.
        const auto show = [wnd](int id, const std::string& text) {
            if (wnd->itemText(id) != text) wnd->setItemText(id, text);
        };
        show(IDC_CORR_REF + 5 * a, TrimmedDouble(t.EtsTempRef, 2, true));
        show(IDC_CORR_CO + 5 * a, TrimmedDouble(t.EtsTempCo, 2, true));
        show(IDC_CORR_POS + 5 * a, TrimmedDouble(t.EtsTempPos, 4, true));
        // The address is shown in hexadecimal, so 72 appears as 48. StoreTempCompPage reads it
        // back in the same base.
        show(IDC_CORR_ADR + 5 * a, EtsFormat("%02X", t.EtsTempAdr));
        FitComboDropWidth(*wnd, IDC_CORR_FRACT + a);
        wnd->setCurSel(IDC_CORR_FRACT + a, t.EtsTempFract);
    }
}

// The value fields are usable only if the controller supports compensation, the slot offers it and
// the mode is not 0. The mode list itself is left to RefreshPage, so a disabled row can be
// switched on again.
void CCorrDlg::UpdateTempCompRow(int axis) {
    if (!SlotValid() || !WindowExists() || axis < 0 || axis > 3) return;
    ui::Page* wnd = Window();
    const int mode = g_EtsImage.TempComp[CurrentEtsSlot][axis].EtsTempMode;
    const bool enabled = g_CapEtsTempComp != 0 && mode != 0 && g_EtsTempCompAvail != 0;
    // Relies on the ids from IDC_CORR_REF to IDC_CORR_ADR being consecutive; an id placed between
    // them would be enabled or disabled along with the row.
    for (int id = IDC_CORR_REF; id <= IDC_CORR_ADR; ++id) wnd->enableItem(id + 5 * axis, enabled);
    wnd->enableItem(IDC_CORR_FRACT + axis, enabled);
    // Axis 2 reads "3 (Z)", or "3 avg" in mode 6, where the sensor only feeds an average.
    wnd->setItemText(IDC_CORR_ROW_LABEL + axis, mode == 6 ? EtsFormat("%d avg", axis + 1)
                                                          : EtsFormat("%d (%c)", axis + 1, "XYZA"[axis]));
}

void CCorrDlg::OnTempModeChanged(int axis) {
    if (!SlotValid()) return;
    const int selected = Window()->curSel(IDC_CORR_MODE + axis);
    if (selected < 0) return;
    // The image has to take the mode first, because UpdateTempCompRow reads it from there and not
    // from the list.
    g_EtsImage.TempComp[CurrentEtsSlot][axis].EtsTempMode = selected;
    UpdateTempCompRow(axis);
}

// Copies the page into the image. The modes go first, as they decide which rows are read after
// that; a list without a selection leaves the stored value alone.
void CCorrDlg::StoreTempCompPage() {
    if (!SlotValid() || !WindowExists()) return;
    ui::Page* wnd = Window();
    EtsTempCompAxis* records = g_EtsImage.TempComp[CurrentEtsSlot];
    for (int a = 0; a < 4; ++a) {
        const int selected = wnd->curSel(IDC_CORR_MODE + a);
        if (selected >= 0) records[a].EtsTempMode = selected;
    }
    for (int a = 0; a < 4; ++a) {
        EtsTempCompAxis& t = records[a];
        // In a row that is switched off, the image keeps its reference, coefficient, position and
        // address whatever the fields show.
        if (t.EtsTempMode == 0) continue;
        // A field that holds no number keeps the stage memory's value.
        StoreWindowNumber(*wnd, IDC_CORR_REF + 5 * a, t.EtsTempRef);
        StoreWindowNumber(*wnd, IDC_CORR_CO + 5 * a, t.EtsTempCo);
        StoreWindowNumber(*wnd, IDC_CORR_POS + 5 * a, t.EtsTempPos);
        // At most three characters are parsed as hexadecimal: "48" gives 72. Text that does not
        // start with a hex number leaves the address unchanged.
        const std::string adr = wnd->itemText(IDC_CORR_ADR + 5 * a).substr(0, 3);
        unsigned value = 0;
        if (std::sscanf(adr.c_str(), "%x", &value) == 1) t.EtsTempAdr = static_cast<int>(value);
        const int fract = wnd->curSel(IDC_CORR_FRACT + a);
        if (fract >= 0) t.EtsTempFract = fract;
    }
}

// ---- result words and action buttons ----

void CCorrDlg::Flash(int id, int result) {
    // The sign carries the outcome: above 0 shows the OK word, below 0 the error word for longer.
    // Zero, as after a cancelled dialog, shows nothing.
    if (result > 0) ui::showResultWord(*Window(), id, g_TextResult[0], kOkMs);
    if (result < 0) ui::showResultWord(*Window(), id, g_TextResult[1], kErrorMs);
}

// Refuses when the button is not checked. After true the button stays disabled, so the caller must
// reach EndAction on every path or the action can't be started again.
bool CCorrDlg::BeginAction(int id) {
    if (!Window()->isChecked(id)) return false;
    ClearStatusTexts();
    Window()->enableItem(id, false);
    return true;
}

void CCorrDlg::EndAction(int id) {
    Window()->enableItem(id, true);
    Window()->check(id, false);
}

// ---- transfers ----

int CCorrDlg::ReadCorFile(const std::string& path, int* result, int pass) {
    // Both members start as a failure, so a call turned away for its slot is not taken for a pass
    // that went well.
    m_passFailed = true;
    m_lastPass = CorrPassReport{CorrFailure::File, {}};
    if (!SlotValid()) return 0;
    return CorrImportPass(path, CurrentEtsSlot, result, pass, &m_passFailed, &m_lastPass);
}

int CCorrDlg::SendAndWaitError(const std::string& command, int seconds) {
    return CorrSendAndWaitError(command, seconds);
}

// Returns 1 when the file was written and 0 otherwise. The three export members are reset first,
// so that an early return does not leave the details of a previous export behind.
int CCorrDlg::WriteCorFile(const std::string& path) {
    m_exportReadFailed = false;
    m_exportRefusal = {};
    m_exportSaveError = 0;
    if (!SlotValid()) return 0;
    CorrExportReport report;
    const int written = CorrExportFile(path, CurrentEtsSlot, &report);
    m_exportReadFailed = report.readFailed;
    m_exportRefusal = report.refusal;
    m_exportSaveError = report.saveError;
    RefreshPage();
    if (written == 0) {
        // During a batch run neither the error nor the summary box opens, as either would hold the
        // run until someone answers it.
        if (g_BatchAction == 0)
            ui::prompter().messageBox(Box("Error while transfering Correction data to file!", "",
                                          ui::Buttons::Ok, ui::Icon::Error));
        return 0;
    }
    for (int a = 0; a < 4; ++a)
        SetText(kCorrAxisStateIds[a],
                CorrAxisCountText(a, report.wrote1D ? report.points[static_cast<std::size_t>(a)] : 0,
                                  "Data Points"));
    SetText(IDC_CORR_STATE_2D,
            report.wrote2D ? EtsFormat("2D Area: %d x %d Data Points", report.areaX + 1, report.areaY + 1) +
                                 (report.areaZ ? ", including Z Data" : "")
                           : "2D Area: No Data Points");
    const std::string summary = CorrExportSummary(CurrentEtsSlot, report);
    if (!report.wrote1D && !report.wrote2D && !report.wroteTemp) SetText(IDC_CORR_STATUS, summary);
    if (g_BatchAction == 0)
        ui::prompter().messageBox(Box(summary, "", ui::Buttons::Ok, ui::Icon::Information));
    return 1;
}

// Pass 1 handles the axis data, pass 2 the 2D area and pass 3 the temperature compensation.
// Returns 1 if something was programmed and below 0 on failure. The failed flag overrides the
// result worked out along the way, so a good pass cannot hide a bad one.
int CCorrDlg::ImportFile(const std::string& path, const std::string& name) {
    int result1D[4] = {-1, -1, -1, -1};
    int result2D[4] = {-1, -1, 0, 0};
    int resultTemp[4] = {0, 0, 0, 0};
    int result = 0;
    // A pass that fails makes the import fail, whatever the other passes programmed.
    bool failed = false;
    m_importFailure = CorrPassReport{};
    m_importName = name;
    // Must run after each pass, before the next one overwrites m_lastPass. Only the first failure
    // is kept, so the error box names the original cause and not one that followed from it.
    const auto note = [this, &failed] {
        failed = failed || LastPassFailed();
        if (m_importFailure.failure == CorrFailure::None) m_importFailure = m_lastPass;
    };
    if (ReadCorFile(path, result1D, 1) != 0) {
        SetText(IDC_CORR_STATUS, name);
        // Bit 0x100 of the controller type decides whether a fourth axis is reported; otherwise
        // the line for A stays empty.
        const int axes = (g_ControllerType & 0x100) != 0 ? 4 : 3;
        for (int a = 0; a < axes; ++a)
            SetText(kCorrAxisStateIds[a], CorrAxisCountText(a, result1D[a], "Points programmed"));
        result = 1;
    }
    note();
    // A file that cannot be read or holds a value that is no number fails every pass alike.
    if (m_importFailure.failure == CorrFailure::File || m_importFailure.failure == CorrFailure::BadValue)
        return -1;
    if (ReadCorFile(path, result2D, 2) != 0) {
        result = 0;
        SetText(IDC_CORR_STATUS, name);
        if (result2D[0] > 0 || result2D[1] > 0) {
            SetText(IDC_CORR_STATE_2D,
                    EtsFormat("2D Area: %d x %d Data Points", result2D[0] + 1, result2D[1] + 1) +
                        (result2D[2] > 0 ? ", including Z Data" : ""));
            result = 1;
        }
    } else if (result == 0) {
        result = -1;
    }
    note();
    // The reset has to come before the third pass, since a later one would undo compensation
    // values taken from the file. An unreadable file has already returned above and does not get
    // this far.
    for (int a = 0; a < 4; ++a) ResetTempComp(CurrentEtsSlot, a);
    const bool temp = ReadCorFile(path, resultTemp, 3) != 0;
    if (temp) {
        result = 0;
        SetText(IDC_CORR_STATUS, name);
    } else if (result == 0) {
        result = -1;
    }
    note();
    // The stage memory takes the file only when every pass sent its values whole: an import
    // that fails stores nothing.
    if (!failed) {
        // The temp flag tells the store whether the third pass delivered compensation data.
        const CorrFailure stored = CorrStoreImport(CurrentEtsSlot, temp);
        if (stored != CorrFailure::None) {
            failed = true;
            if (m_importFailure.failure == CorrFailure::None) m_importFailure.failure = stored;
        }
    }
    bool any = result2D[0] > 0 || result2D[1] > 0;
    // Temperature data counts only when all six low bits of an axis are set: 0x3f does, 0x1f does
    // not. For the other data, one positive count is enough.
    for (int a = 0; a < 4; ++a) any = any || result1D[a] > 0 || resultTemp[a] == 0x3f;
    if (!any) {
        SetText(IDC_CORR_STATUS, "[It was no correction data programmed]");
    } else if (result >= 0) {
        result = 1;
    }
    return failed ? -1 : result;
}

// Serves both the button and a dropped file. A path left by LoadDroppedFile is used directly;
// otherwise the dialog asks for one.
void CCorrDlg::OnFileToEts() {
    if (!BeginAction(IDC_CORR_FILE_TO_ETS)) return;
    std::string path = m_droppedPath;
    std::string name = FileNameOf(path);
    if (path.empty()) {
        path = ChooseFile(false);
        name = FileNameOf(path);
    }
    // A cancelled dialog or an invalid slot gives 0, so neither a result word nor an error box
    // follows.
    const int result = path.empty() || !SlotValid() ? 0 : ImportFile(path, name);
    // The rescan runs after a failed import as well, since passes before the failure may already
    // have sent values.
    if (g_DialogLoadSave.ScanEts(1, 1) == 0 && m_pMainDlg != nullptr) m_pMainDlg->RefreshAll(1, 1);
    Flash(IDC_CORR_FILE_TO_ETS, result);
    if (result < 0) {
        const bool german = g_Language == 1;
        ui::prompter().messageBox(
            Box(ImportErrorText(german), german ? "Fehler" : "Error", ui::Buttons::Ok, ui::Icon::Error));
    }
    EndAction(IDC_CORR_FILE_TO_ETS);
}

// Puts a fixed first line above the cause held in m_importFailure, so it has to be called before
// the next import resets that member.
std::string CCorrDlg::ImportErrorText(bool german) const {
    std::string text = german ? "Fehler! Datei nicht gesendet oder Parameter nicht akzeptiert."
                              : "Error! File not sent or values not accepted.";
    const CorrPassReport& r = m_importFailure;
    std::string why;
    // There is no default branch: a new CorrFailure value needs its own case, or the message ends
    // without a cause.
    switch (r.failure) {
        case CorrFailure::None:
            // An import can give a negative result without any pass reporting a failure, when the
            // passes found nothing to send. The text then says that there was no data.
            why = g_TextCorrFailure[kCorrNoData];
            break;
        case CorrFailure::BadValue:
            // The only cause that names the file; the refusal recorded by the pass supplies the
            // rest of the sentence.
            why = FileRefusalText(r.refusal, m_importName, " ");
            break;
        case CorrFailure::File:
            why = g_TextCorrFailure[kCorrFileUnread];
            break;
        case CorrFailure::Table:
            why = g_TextCorrFailure[kCorrTableCut];
            break;
        case CorrFailure::Refused:
            why = g_TextCorrFailure[kCorrValueRefused];
            break;
        case CorrFailure::Count:
            why = g_TextCorrFailure[kCorrCountDiffers];
            break;
        case CorrFailure::Save:
            why = g_TextCorrFailure[kCorrNotStored];
            break;
        case CorrFailure::Link:
            why = g_TextCorrFailure[kCorrLinkLost];
            break;
        case CorrFailure::Reply:
            why = g_TextCorrFailure[kCorrNoAnswer];
            break;
    }
    return text + "\n\n" + why;
}

// Returns 0 if the drop is not taken: there is no window, the button is disabled or an import is
// already running. A 1 means the import was started, not that it succeeded.
int CCorrDlg::LoadDroppedFile(const std::string& path) {
    if (!WindowExists()) return 0;
    ui::Page* wnd = Window();
    if (!wnd->isItemEnabled(IDC_CORR_FILE_TO_ETS) || wnd->isChecked(IDC_CORR_FILE_TO_ETS)) return 0;
    m_droppedPath = path;
    // OnFileToEts goes through BeginAction, which refuses an unchecked button, so the click is
    // imitated here.
    wnd->check(IDC_CORR_FILE_TO_ETS, true);
    OnFileToEts();
    // The path must be emptied again, or the next click on the button would import the dropped
    // file without asking.
    m_droppedPath.clear();
    return 1;
}

void CCorrDlg::OnEtsToFile() {
    if (!BeginAction(IDC_CORR_ETS_TO_FILE)) return;
    const std::string path = ChooseFile(true);
    int result = 0;
    if (!path.empty()) {
        const bool written = WriteCorFile(path) != 0;
        // The name replaces whatever WriteCorFile put into the status line, and a failed export
        // clears it.
        SetText(IDC_CORR_STATUS, written ? FileNameOf(path) : "");
        result = written ? 1 : -1;
    }
    if (g_DialogLoadSave.ScanEts(1, 1) == 0) RefreshPage();
    Flash(IDC_CORR_ETS_TO_FILE, result);
    EndAction(IDC_CORR_ETS_TO_FILE);
}

// ---- temperature compensation ----

void CCorrDlg::ReadTempComp() {
    if (!SlotValid()) return;
    const bool checked = WindowExists() && Window()->isChecked(IDC_CORR_TEMP_READ);
    const bool read = checked && g_CapEtsTempComp != 0;
    const bool error = CorrReadTempComp(CurrentEtsSlot, read);
    if (read) {
        RefreshPage();
        if (error) {
            ui::showResultWord(*Window(), IDC_CORR_TEMP_READ, "< ERR! >", kTempErrorMs);
        } else {
            ui::showResultWord(*Window(), IDC_CORR_TEMP_READ, "< OK >", kTempOkMs);
        }
    }
    if (WindowExists()) Window()->check(IDC_CORR_TEMP_READ, false);
}

// True means failure here, the reverse of most methods on this page. The cause is preset to
// Refused, so a caller that passes a pointer has a reason even when the slot is invalid.
bool CCorrDlg::WriteTempCompToEts(CorrFailure* failure) {
    if (failure != nullptr) *failure = CorrFailure::Refused;
    if (!SlotValid()) return true;
    return CorrWriteTempComp(CurrentEtsSlot, failure);
}

void CCorrDlg::OnWriteTempComp() {
    ui::Page* wnd = Window();
    // Collects reference, coefficient and position of the four rows, twelve ids in all. The
    // address is hexadecimal and so is left out of the number check.
    std::vector<int> fields;
    for (int a = 0; a < 4; ++a)
        fields.insert(fields.end(), {IDC_CORR_REF + 5 * a, IDC_CORR_CO + 5 * a, IDC_CORR_POS + 5 * a});
    if (wnd->isChecked(IDC_CORR_TEMP_WRITE) && SlotValid() && ReachableFieldsHoldNumbers(*wnd, fields)) {
        // The transfer gets only the slot number, so the fields must be in the image before it
        // starts. If a checked field holds no number, neither step runs.
        StoreTempCompPage();
        const bool failed = WriteTempCompToEts();
        ui::showResultWord(*wnd, IDC_CORR_TEMP_WRITE, failed ? "< ERR! >" : "< OK >",
                           failed ? kTempErrorMs : kTempOkMs);
    }
    wnd->check(IDC_CORR_TEMP_WRITE, false);
}

void CCorrDlg::OnTcCalc() {
    CDialogTcCalc calc(Window());
    calc.DoModal();
}

// ---- rescan and erase ----

void CCorrDlg::ShowRescanCounts() {
    const EtsSlotHeader& header = g_EtsImage.Header[CurrentEtsSlot];
    for (int a = 0; a < 4; ++a) {
        std::string reply;
        int n = 0;
        if (header.CorrFlags[a] != 0 &&
            SendQuery(EtsFormat("?corrcount %c\r", EtsAxisLetter(a)).c_str(), reply, 62, 250) == 0)
            n = OneInt(reply).value_or(0);
        SetText(kCorrAxisStateIds[a], CorrAxisCountText(a, n, "Points"));
    }
    // Older firmware is not asked about the 2D area. Its line then stays empty, because
    // OnRescanEts cleared it beforehand.
    if (header.ParStructFlags[1] == 0 || g_FirmwareVersion < kFw2D) return;
    std::string reply;
    int x = 0;
    int y = 0;
    int z = 0;
    if (SendQuery("?account\r", reply, 62, 250) == 0) {
        // IntList gives how many numbers it found, and a missing one becomes 0. A reply with 10
        // and 8 is shown as 11 x 9 data points.
        int counts[2] = {};
        const int n = IntList(reply, counts, 2);
        x = n >= 1 ? counts[0] : 0;
        y = n >= 2 ? counts[1] : 0;
    }
    if (SendQuery("?acinfo 6\r", reply, 62, 250) == 0) z = OneInt(reply).value_or(0);
    SetText(IDC_CORR_STATE_2D, x > 0 || y > 0 ? EtsFormat("2D Area: %d x %d Data Points", x + 1, y + 1) +
                                                    (z > 0 ? ", including Z Data" : "")
                                              : "");
}

void CCorrDlg::OnRescanEts() {
    if (!Window()->isChecked(IDC_CORR_RESCAN)) return;
    ClearStatusTexts();
    if (g_DialogLoadSave.ScanEts(1, 1) != 0 && SlotValid()) {
        RefreshPage();
        ShowRescanCounts();
    }
    Window()->check(IDC_CORR_RESCAN, false);
}

// Erases in two places: first the correction active in the controller, if it came from this slot,
// then the data stored in the slot. Result 0 means nothing was done, 7 that the slot was cleared
// with no error, and -1 that something remained.
void CCorrDlg::OnEraseCorrData() {
    if (!BeginAction(IDC_CORR_ERASE)) return;
    const ui::MessageRequest ask = Box("Are you sure to erase the entire ETS correction data?", "",
                                       ui::Buttons::YesNo, ui::Icon::Warning);
    int result = 0;
    bool failed = false;
    if (ui::prompter().messageBox(ask) == ui::Answer::Yes && SlotValid()) {
        const int slot = CurrentEtsSlot;
        const EtsSlotHeader& header = g_EtsImage.Header[slot];
        if (g_FirmwareVersion > kFwCorrErase) {
            std::string reply;
            // The 2D data is erased only when the controller names this slot as its source; data
            // from another slot stays. A return of 0 from SendAndWaitError counts as failure.
            if (header.ParStructFlags[1] != 0 && SendQuery("?acsave\r", reply, 62, 250) == 0 &&
                OneInt(reply) == slot &&
                SendAndWaitError("!acerase\r", 10) == 0)
                failed = true;
            // The start value -1 matches no slot, so axes missing from a short reply are left
            // alone. For slot 0, a reply of 0, 0 and 1 erases X and Y if their flags are set, but
            // not Z.
            int slots[4] = {-1, -1, -1, -1};
            if (SendQuery("?corrsave\r", reply, 62, 250) == 0 &&
                IntList(reply, slots, 4) >= 2) {
                for (int a = 0; a < 4; ++a) {
                    if (header.CorrFlags[a] == 0 || slots[a] != slot) continue;
                    if (SendAndWaitError(EtsFormat("!correrase %c\r", EtsAxisLetter(a)), 10) == 0)
                        failed = true;
                }
            }
        }
        const int cleared2D = g_DialogLoadSave.ClearEtsSlot(slot, 'y', 0x20);
        const int cleared1D = g_DialogLoadSave.ClearEtsSlot(slot, ' ', 8);
        const int clearedTemp = g_DialogLoadSave.ClearEtsSlot(slot, ' ', 0x40);
        // The three clears have all run by now, so one that fails does not keep the others from
        // being tried. The result still needs all of them.
        result = cleared2D != 0 && cleared1D != 0 && clearedTemp != 0 ? 7 : -1;
        if (g_DialogLoadSave.ScanEts(1, 1) == 0) RefreshPage();
        // Comes after the slot's result, so a failed erase in the controller turns even a fully
        // cleared slot into an incomplete one.
        if (failed) result = -1;
    }
    if (result == 7) SetText(IDC_CORR_STATUS, "ETS position correction data erased.");
    if (result == 0) SetText(IDC_CORR_STATUS, "ETS correction data not erased.");
    if (result < 0) SetText(IDC_CORR_STATUS, "ETS correction data not completely erased.");
    Flash(IDC_CORR_ERASE, result);
    EndAction(IDC_CORR_ERASE);
}
