/*
 * Takes a controller from detection to a posted firmware update on the user interface's side.
 * Detection sets g_ControllerType, which picks the file filter and decides whether a chosen hex
 * file fits. The file is then surveyed and turned into records in g_FirmwareData, and a task
 * posted to the worker thread starts the download. An update needs both g_FirmwarePath and
 * g_FirmwareData, set in that order. For a multi-controller update the COM ports are probed first
 * and the results kept in m_Scan. The push buttons are check boxes in disguise, so their handlers
 * act on the checked state.
 */
#include "link/firmware_update_page.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/kelvane_dlg.h"
#include "app/main_window_ids.h"
#include "app/page_state.h"
#include "core/settings.h"
#include "files/hex_file.h"
#include "link/connect_page.h"
#include "link/connect_target.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/firmware_download.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

CFirmwareUpdate g_FirmwareUpdate;
std::string g_FirmwareFolder;
std::string g_FirmwareFileName;
std::string g_FirmwarePath;
std::string g_IniFileName;
std::string g_IniFilePath;
// Null until a file has been converted completely. The string is const because the worker reads it
// during a download; a new file replaces the whole object instead of changing it.
std::unique_ptr<const std::string> g_FirmwareData;
// While this is not 0, LoadFirmwareFile refuses to run, because it would free the records a
// download is reading.
std::atomic<int> g_FirmwareJobRunning{0};

namespace {

using ui::ControlKind;
namespace style = ui::style;

// Result lines on the page, fewer than the ports the scan table holds: later ports are still
// probed and counted, but get no line.
constexpr int kScanLines = 14;
// Applied twice by LoadFirmwareFile: to the lines of the file and to the sum of its 16-byte and
// 32-byte records. A file below 5000 in either is refused.
constexpr int kMinimumLines = 5000;
constexpr int kOtherGenerationLimit = 200;
// Bits 0x100, 0x200, 0x400, 0x800 and 0x1000 together: the model families whose firmware files
// consist of 16-byte records. Other known types expect 32-byte records.
constexpr unsigned kSixteenByteFamilies = 0x1F00;
// Compared with >, so the reset option needs a version above this number.
constexpr double kFirstFirmwareWithReset = 1.526;
constexpr int kGroupCaptionRow = 68;
constexpr std::size_t kMaxFileName = 127;
constexpr std::size_t kMaxPath = 511;
constexpr char kEsc[] = "\x1b";

// Rows of g_TextFirmware, so the numbers must stay in step with that table. The model names start
// at kTextFirstModel and are reached by adding GetModelIndex; the next row named here is 22.
enum FirmwareText : std::size_t {
    kTextUpdate = 0,
    kTextAssignIni = 1,
    kTextFindIni = 2,
    kTextResetUser = 3,
    kTextSelectIni = 4,
    kTextSelectFirmware = 5,
    kTextReDetect = 6,
    kTextFirstModel = 7,
    kTextIniSelected = 22,
    kTextPreparing = 23,
    kTextNoMemory = 24,
    kTextOpenTitle = 25,
    kTextFirmwareSelected = 26,
    kTextInvalid = 29,
    kTextGeneration = 30,
    kTextNotProcessed = 31,
    kTextScanning = 38,
};

int ScanLineId(int index) {
    // The ids leave a gap after the first line: counted from 1656, index 1 gives 1660 and index 13
    // gives 1672, as in the ScanLine entries of kControls.
    return index == 0 ? IDC_FIRMWARE_SCAN_FIRST : IDC_FIRMWARE_SCAN_FIRST + 3 + index;
}

constexpr ui::Control Check(int id, const char* text, int y, unsigned flags = 0) {
    return {id, ControlKind::CheckBox, text, {10, y, 160, 10}, flags};
}
// A check box drawn as a push button: a click toggles it, and it stays down until code unchecks
// it. It starts disabled until the page knows whether a controller is connected.
constexpr ui::Control Push(int id, const char* text, int y, int height) {
    return {id, ControlKind::CheckBox, text, {10, y, 90, height}, style::PushLike | style::Disabled};
}
constexpr ui::Control Line(int id, int y, int height, int width = 240) {
    return {id, ControlKind::Static, "", {105, y, width, height}, 0};
}
// Two text lines each, wider than the template's, so that a multi-controller update's line
// (port, result, model and version) shows whole where it wraps.
constexpr ui::Control ScanLine(int id, int column, int row) {
    // Column 1 starts at x 180. Row 6 starts at y 202 + 108 = 310 and ends at 328, just inside the
    // second frame, which ends at 197 + 132 = 329; another row would not fit.
    return {id, ControlKind::Static, "", {10 + 170 * column, 202 + 18 * row, 165, 18}, 0};
}

constexpr ui::Control kControls[] = {
    {IDC_FIRMWARE_GROUP, ControlKind::GroupBox, "Firmware Update", {0, 0, 355, 195}, 0},
    // Below the first frame rather than across its lower edge, and inside the page.
    {0, ControlKind::GroupBox, "", {0, 197, 355, 132}, 0},
    Check(IDC_FIRMWARE_RESET_USER, "Reset User Data to Defaults", 20, style::Hidden),
    Check(IDC_FIRMWARE_ASSIGN_INI, "Assign INI File", 30),
    Check(IDC_FIRMWARE_FIND_INI, "INI / Virtual ETS Find in Folder", 40),
    Check(IDC_FIRMWARE_MULTI, "Multi Controller Update", 50),
    Push(IDC_FIRMWARE_REDETECT, "[Re-Detect Controller]", 70, 15),
    Push(IDC_FIRMWARE_SELECT_INI, "Select INI File", 90, 15),
    Push(IDC_FIRMWARE_OPEN, "Open Firmware File", 110, 20),
    Push(IDC_FIRMWARE_UPDATE, "Update!", 140, 20),
    Line(IDC_FIRMWARE_MODEL, 70, 15),
    Line(IDC_FIRMWARE_INI_FILE, 90, 10),
    Line(IDC_FIRMWARE_ETS_FILE, 100, 8, 210),
    Line(IDC_FIRMWARE_FILE, 110, 20),
    Line(IDC_FIRMWARE_STATUS, 140, 20),
    {IDC_FIRMWARE_PROGRESS, ControlKind::ProgressBar, "", {10, 165, 335, 15}, style::Hidden},
    ScanLine(1656, 0, 0),
    ScanLine(1660, 0, 1),
    ScanLine(1661, 0, 2),
    ScanLine(1662, 0, 3),
    ScanLine(1663, 0, 4),
    ScanLine(1664, 0, 5),
    ScanLine(1665, 0, 6),
    ScanLine(1666, 1, 0),
    ScanLine(1667, 1, 1),
    ScanLine(1668, 1, 2),
    ScanLine(1669, 1, 3),
    ScanLine(1670, 1, 4),
    ScanLine(1671, 1, 5),
    ScanLine(1672, 1, 6),
};

// The controls a job locks, besides Update!.
constexpr int kChoiceControls[] = {IDC_FIRMWARE_REDETECT,   IDC_FIRMWARE_MULTI,    IDC_FIRMWARE_RESET_USER,
                                   IDC_FIRMWARE_ASSIGN_INI, IDC_FIRMWARE_FIND_INI, IDC_FIRMWARE_SELECT_INI,
                                   IDC_FIRMWARE_OPEN};

struct FirmwareFilterRow {
    bool exact;  // type equal, else any bit of mask
    unsigned mask;
    const char* filter;
};

// Format of the filters: a label, one bar, patterns separated by semicolons, and a double bar as
// the end mark. MatchFileFilter relies on it. Two rows of kFilters share this one, the exact type
// 2 and any later type with bit 2.
constexpr const char* kFilterQrn =
    "Firmware MORVA LM/QRN/QRN-H|*DRVO*Appl*.hex;*MorvaAppl*.hex;*Morva_Appl*.hex;*Morva-Appl*.hex||";

// The first row that holds wins, so the order matters. Type 0x400004 also has bit 4 set: its exact
// row must come before the bit row for 4, or it would get that row's label and patterns. The same
// goes for 0x100008 and 0x200008 before the bit row for 8.
constexpr FirmwareFilterRow kFilters[] = {
    {true, 2, kFilterQrn},
    {false, 0x100,
     "Firmware MORVA Workbay HE|*MORVA-Workbay-Appl*.hex;*MORVA-Workbay_Appl*.hex;*MORVA_Workbay-Appl*.hex;"
     "*MORVA_Workbay_Appl*.hex;*MORVA-WorkbayAppl*.hex;*MORVA_WorkbayAppl*.hex;*MORVA-Workbay-HE*Appl*.hex;"
     "*MORVA-Workbay-2HE*Appl*.hex;*MORVA-Workbay-3HE*Appl*.hex;*MORVA-Workbay-Piezo*Appl*.hex||"},
    {true, 0x100008,
     "Firmware MORVA ruba & MORVA B|*FPK-Appl*.hex;*FPK_Appl*.hex;*FPKAppl*.hex;*Morva-B*.hex;*MorvaB*.hex;"
     "*Morva-ruba*.hex;*Morva_ruba*.hex;*MorvaRuba*.hex;*Morva*Hexum*.hex||"},
    {true, 0x200008,
     "Firmware MORVA ruba & MORVA B|*FPK-Appl*.hex;*FPK_Appl*.hex;*FPKAppl*.hex;*Morva-B*.hex;*MorvaB*.hex;"
     "*Morva-ruba*.hex;*Morva_ruba*.hex;*MorvaRuba*.hex;*Morva*Hexum*.hex||"},
    {false, 8,
     "Firmware MORVA "
     "B|*FPK-Appl*.hex;*FPK_Appl*.hex;*FPKAppl*.hex;*Morva-B*.hex;*MorvaB*.hex;*Morva-ruba*.hex;"
     "*Morva_ruba*.hex;*MorvaRuba*.hex;*Morva*Hexum*.hex;Morva-XJ_*.hex||"},
    {true, 0x400004,
     "Firmware FPK1987 & LM-Y/QRN-Y|*QRNy_*App*.hex;*QRN-Y-*App*.hex;*QRNyApp*.hex;*QRN-YApp*.hex;"
     "*FPK1987*App*.hex||"},
    {false, 4,
     "Firmware MORVA LM-Y/QRN-Y|*QRNy_*App*.hex;*QRN-Y-*App*.hex;*QRNyApp*.hex;*QRN-YApp*.hex;*QRN-Y_*.hex;"
     "*FPK1987*App*.hex||"},
    {true, 0x40,
     "Firmware MORVA Merant & Lindow|*XJF-Appl*.hex;*XJF_Appl*.hex;*XJFAppl*.hex;*Merant*Appl*.hex;"
     "*XJG-Appl*.hex;*XJG_Appl*.hex;*XJGAppl*.hex;*Lindow*Appl*.hex||"},
    {true, 0x80, "Firmware MORVA HYD|*HYD-Appl*.hex;*HYD_Appl*.hex;*HYDAppl*.hex||"},
    {false, 0x10,
     "Firmware MORVA palvorine|*Morva-U-*Appl*.hex;*Morva-U_*Appl*.hex;*MorvaU-*Appl*.hex;*MorvaU_*Appl*.hex;"
     "*Morva_U_*Appl*.hex;*Morva_U-*Appl*.hex;*Morva-palvorine-*Appl*.hex;*Morva-palvorine_*Appl*.hex;"
     "*Morva_palvorine-*Appl*.hex;*Morva_palvorine_*Appl*.hex||"},
    {false, 2, kFilterQrn},
    {true, 0x20,
     "Firmware MORVA 3 "
     "ruba|*PD3-Appl*.hex;*PD3_Appl*.hex;*PD3Appl*.hex;*Morva*ruba3*.hex;*MorvaRuba3*.hex||"},
    {false, 0x200,
     "Firmware MORVA palvorine "
     "2|*MORVA-U2-*Appl*.hex;*MORVA-U2_*Appl*.hex;*MORVAU2-*Appl*.hex;*MORVAU2_*Appl*.hex;"
     "*MORVA_U2_*Appl*.hex;*MORVA_U2-*Appl*.hex;*MORVA-palvorine2-*Appl*.hex;*MORVA-palvorine2_*Appl*.hex;"
     "*MORVA_palvorine2-*Appl*.hex;*MORVA_palvorine2_*Appl*.hex||"},
    {false, 0x400,
     "Firmware MORVA QRNY2|*MORVA-QRNY2*Appl*.hex;*MORVA_QRNY2*Appl*.hex;*MORVA_QRN*Express2*Appl*.hex||"},
    {false, 0x800,
     "Firmware MORVA 3 ruba 22|*MORVA-3-ruba-Appl*.hex;*MORVA-3-ruba_Appl*.hex;*MORVA-3-rubaAppl*.hex||"},
    {false, 0x1000,
     "Firmware MORVA XJ osKelan|*MORVA-XJ-osKelan-Appl*.hex;*MORVA-XJ-osKelan_Appl*.hex;"
     "*XJ-osKelan-Appl*.hex||"},
};

// Used when no row holds, which includes type 0, a controller that was not recognised.
constexpr const char* kGenericFilter = "MORVA Firmware hex File|*Appl*.hex||";

// The build dates of the older generic boot loader, and the model each belongs to.
constexpr std::pair<const char*, unsigned> kLoaderDates[] = {
    {"May  7 2007 11:24", 2}, {"Jun 18 2007 16:04", 2}, {"Nov  1 2007 15:54", 2}, {"Feb  6 2009 10:37", 2},
    {"Jun 24 2009 15:27", 4}, {"Feb  7 2008 14:59", 8}, {"Feb  6 2009 09:11", 8},
};

// Newer boot loaders name themselves; the first name found decides.
constexpr std::pair<const char*, unsigned> kLoaderNames[] = {
    {"QRN Loader [", 2},
    {"QRNy Loader [", 4},
    {"MORVA-Workbay Loader [", 0x100},
    {"FPK Loader [", 8},
    {"XJF Loader [", 0x40},
    {"HYD Loader [", 0x80},
    {"MORVA-U Loader [", 0x10},
    {"PD3 Loader [", 0x20},
    {"MORVA-U2 Loader [", 0x200},
    {"MORVA-QRNY21 Loader [", 0x400},
    {"MORVA-QRNY2 Loader [", 0x400},
    {"MORVA-3-ruba Loader [", 0x800},
    {"MORVA-XJ-osKelan Loader [", 0x1000},
};

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can become.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

ui::Answer ShowBox(const std::string& text, ui::Icon icon, const std::string& caption = "Kelvane") {
    ui::MessageRequest box;
    box.text = text;
    box.caption = caption;
    box.icon = icon;
    return ui::prompter().messageBox(box);
}

// The text after the last dot, without the dot and in its own case: "hex" for "fw.hex". Empty when
// there is no dot or the name ends with one.
std::string Extension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The decimal number after "COM" of a port name; -1 when there is none above 0.
int ComNumber(const std::string& port) {
    // The prefix is case-sensitive. "COM12" gives 12; "COM0" and "COMx" both read as 0 and give
    // -1, as does a name that starts otherwise.
    if (port.rfind("COM", 0) != 0) return -1;
    const int n = std::atoi(port.c_str() + 3);
    return n > 0 ? n : -1;
}

std::string ModelName(unsigned type) {
    return g_TextFirmware[kTextFirstModel + static_cast<std::size_t>(GetModelIndex(type))];
}

// The format must take an int, a string and a double in this order and end with the version, since
// the zeros are cut from the end of the line: 1.5 is printed as 1.500000 and shown as 1.5.
std::string ScanLineText(const char* format, int port, unsigned type, double version) {
    char line[160];
    std::snprintf(line, sizeof line, format, port, ModelName(type).c_str(), version);
    return TrimTrailingZeros(line);
}

}  // namespace

// Frees the records and lifts the job guard, so no download may be reading g_FirmwareData when
// this is called. The page's texts and buttons are not touched.
void ResetFirmwareSelection() {
    g_FirmwareFolder.clear();
    g_FirmwareFileName.clear();
    g_FirmwarePath.clear();
    g_IniFileName.clear();
    g_IniFilePath.clear();
    g_FirmwareData.reset();
    g_FirmwareJobRunning = 0;
}

// Takes the results of RunFirmwareUpdate. Result 4, parameters refused, still counts as OK.
// Results outside 0 to 4, such as 5 for a missing version reply, are decided by the version: 5
// with 2.1 gives OK, while 5 with the scan's initial -1.0 gives ERR!.
const char* FirmwareResultWord(int result, double firmwareVersion) {
    switch (result) {
        case 0:
        case 4:
            return "OK";
        case 1:
            return "UPD.ERR!";
        case 2:
        case 3:
            return "INI ERR!";
        default:
            return firmwareVersion > 1.01 ? "OK" : "ERR!";
    }
}

// Meant for lines that end in a printed decimal: "v2.150000" becomes "v2.15" and "v2.000000"
// becomes "v2.", with the dot kept. A line ending in a whole number would lose digits, "COM10"
// becoming "COM1".
std::string TrimTrailingZeros(std::string line) {
    while (!line.empty() && line.back() == '0') line.pop_back();
    return line;
}

// For port "COM3", result 0 and version 2.15 the line reads "COM3: OK --> ", then the model name
// and " v2.15".
std::string MultiUpdateLine(const std::string& port, int result, unsigned type, double version) {
    char line[160];
    std::snprintf(line, sizeof line, "%s: %s --> %s v%lf", port.c_str(), FirmwareResultWord(result, version),
                  ModelName(type).c_str(), version);
    return TrimTrailingZeros(line);
}

// Decides whether a scanned controller can take the firmware meant for the initial one. Type 0
// never fits, equal types do, and two sibling pairs fit in both directions: 4 with 0x400004 and 8
// with 0x100008. 0x200008 fits only itself, although it shares bit 8.
bool FirmwareCompatible(int type, int initialType) {
    if (type == 0) return false;
    if (type == initialType) return true;
    const auto pair = [&](int a, int b) {
        return (type == a && initialType == b) || (type == b && initialType == a);
    };
    return pair(4, 0x400004) || pair(8, 0x100008);
}

CFirmwareUpdate::CFirmwareUpdate() : PageBase(268) {}

// The controls must exist before handlers are attached and captions set. The multi-controller and
// reset boxes have no handler; OnUpdate reads them when an update starts.
void CFirmwareUpdate::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 331);
    wnd->createControls(kControls);
    wnd->onNotify(IDC_FIRMWARE_REDETECT, ui::Notify::Clicked, [this] { OnReDetect(); });
    wnd->onNotify(IDC_FIRMWARE_OPEN, ui::Notify::Clicked, [this] { OnOpenFirmwareFile(); });
    wnd->onNotify(IDC_FIRMWARE_UPDATE, ui::Notify::Clicked, [this] { OnUpdate(); });
    wnd->onNotify(IDC_FIRMWARE_ASSIGN_INI, ui::Notify::Clicked, [this] { OnAssignIniClicked(); });
    wnd->onNotify(IDC_FIRMWARE_SELECT_INI, ui::Notify::Clicked, [this] { OnSelectIniFile(); });
    wnd->onNotify(IDC_FIRMWARE_FIND_INI, ui::Notify::Clicked, [this] { OnFindIniClicked(); });
    SetCaptions();
}

// Runs at creation and each time the page is shown, so captions follow the current text tables and
// the buttons follow the connection.
void CFirmwareUpdate::SetCaptions() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    wnd->setItemText(IDC_FIRMWARE_GROUP, g_TextTree[kGroupCaptionRow]);
    const std::pair<int, std::size_t> captions[] = {
        {IDC_FIRMWARE_ASSIGN_INI, kTextAssignIni}, {IDC_FIRMWARE_FIND_INI, kTextFindIni},
        {IDC_FIRMWARE_RESET_USER, kTextResetUser}, {IDC_FIRMWARE_SELECT_INI, kTextSelectIni},
        {IDC_FIRMWARE_REDETECT, kTextReDetect},    {IDC_FIRMWARE_UPDATE, kTextUpdate},
        {IDC_FIRMWARE_OPEN, kTextSelectFirmware},
    };
    for (const auto& [id, row] : captions) wnd->setItemText(id, g_TextFirmware[row]);
    const bool connected = g_Connected != 0;
    wnd->enableItem(IDC_FIRMWARE_REDETECT, connected);
    wnd->enableItem(IDC_FIRMWARE_OPEN, connected);
    // Update! is only switched off here. It is switched on by OnOpenFirmwareFile after a
    // successful load and by EnableFirmwarePageButtons when the page is unlocked.
    if (g_FirmwarePath.empty() || !g_FirmwareData || !connected) wnd->enableItem(IDC_FIRMWARE_UPDATE, false);
    wnd->showItem(IDC_FIRMWARE_RESET_USER, g_FirmwareVersion > kFirstFirmwareWithReset);
}

void CFirmwareUpdate::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, false);
    SetCaptions();
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
}

void CFirmwareUpdate::OnPageHidden() {
    Window()->check(IDC_FIRMWARE_UPDATE, false);
}

void CFirmwareUpdate::SetStatus(const std::string& text) {
    if (WindowExists()) Window()->setItemText(IDC_FIRMWARE_STATUS, text);
}

void CFirmwareUpdate::SetProgress(int pos) {
    if (WindowExists()) Window()->setPos(IDC_FIRMWARE_PROGRESS, pos);
}

// An index without a line on the page is ignored, so callers may pass any table index.
void CFirmwareUpdate::SetScanResult(int index, const std::string& text) {
    if (index < 0 || index >= kScanLines || !WindowExists()) return;
    Window()->setItemText(ScanLineId(index), text);
}

// Leaves g_FirmwareData as it is. The empty path is what blocks an update: CheckUpdateInputs tests
// it before it looks at the records. Called when the controller type changes or detection fails,
// since the file was chosen for the earlier type.
void CFirmwareUpdate::ForgetFirmwareFile() {
    g_FirmwarePath.clear();
    g_FirmwareFileName.clear();
    ui::Page* wnd = Window();
    wnd->setItemText(IDC_FIRMWARE_FILE, "");
    wnd->enableItem(IDC_FIRMWARE_UPDATE, false);
    wnd->setItemText(IDC_FIRMWARE_STATUS, "");
}

void CFirmwareUpdate::ShowModelLine() {
    Window()->setItemText(IDC_FIRMWARE_MODEL, ModelName(g_ControllerType));
}

// ---- Re-Detect Controller --------------------------------------------------------------

void CFirmwareUpdate::OnReDetect() {
    // Does nothing unless its button is checked, so a caller in code must check it first, as
    // OnOpenFirmwareFile does. A boot loader is asked through IdentifyBootLoader, an application
    // by its version reply. Success keeps the chosen file if the type is unchanged and enables
    // Open; failure forgets the file and disables Open.
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_FIRMWARE_REDETECT)) return;
    wnd->enableItem(IDC_FIRMWARE_REDETECT, false);
    wnd->setItemText(IDC_FIRMWARE_MODEL, "");
    // Stays in place when there is neither a boot loader nor a driver, so that case ends like a
    // failed query.
    int r = MORVA_ERR_NOT_CONNECTED;
    if (g_BootLoaderMode != 0) {
        r = IdentifyBootLoader();
    } else if (g_Driver != nullptr) {
        PauseWorker();
        char reply[128] = {};
        r = g_Driver->TVQ_SendString("?version\r", reply, 127, 1, 250);
        if (r == 0) {
            const unsigned before = g_ControllerType;
            std::string text = reply;
            IdentifyController(text);
            ShowModelLine();
            if (g_ControllerType != before) ForgetFirmwareFile();
        }
    }
    if (r != 0) ForgetFirmwareFile();
    wnd->enableItem(IDC_FIRMWARE_OPEN, r == 0);
    wnd->enableItem(IDC_FIRMWARE_REDETECT, true);
    wnd->check(IDC_FIRMWARE_REDETECT, false);
}

// Sends ESC and looks for a loader name in the reply. The older generic loader gives no model
// there, so it is asked with "?" and recognised by its build date. The result goes to
// g_ControllerType, 0 when nothing matched or no driver exists.
int CFirmwareUpdate::IdentifyBootLoader() {
    const unsigned remembered = g_ControllerType;
    unsigned type = 0;
    std::string last;
    char reply[256] = {};
    if (g_Driver != nullptr && g_Driver->TVQ_SendString(kEsc, reply, 255, 1, 250) == 0) {
        last = reply;
        // This reply is not the loader's name yet, so ESC is sent once more. If the second call
        // fails, the first reply is kept.
        if (last.find("orted.") != std::string::npos &&
            g_Driver->TVQ_SendString(kEsc, reply, 255, 1, 250) == 0)
            last = reply;
        if (last.find("Bootloader [") != std::string::npos) {
            g_Driver->TVQ_FlushBuffer(0);
            reply[0] = '\0';
            g_Driver->TVQ_SendString("?", reply, 255, 1, 250);
            last = reply;
            // Reads on until a reply contains "ersion" or comes back empty. The buffer is emptied
            // before each call, so a call that delivers nothing ends the loop instead of showing
            // the previous text again.
            while (!last.empty() && last.find("ersion") == std::string::npos) {
                reply[0] = '\0';
                g_Driver->TVQ_SendString(nullptr, reply, 255, 1, 250);
                last = reply;
            }
            // The dates in kLoaderDates are 17 characters long, so a shorter reply cannot hold
            // one.
            if (last.size() > 17)
                for (const auto& [date, model] : kLoaderDates)
                    if (last.find(date) != std::string::npos) type = model;
            g_Driver->TVQ_FlushBuffer(0);
        }
        for (const auto& [name, model] : kLoaderNames) {
            if (last.find(name) == std::string::npos) continue;
            type = model;
            break;
        }
    }
    g_ControllerType = type;
    ShowModelLine();
    if (type != remembered) ForgetFirmwareFile();
    // Success depends on the length of the last reply, not on the type: a loader that answers with
    // at least 12 characters but matches no table returns 0 with g_ControllerType 0, and the
    // generic file filter then applies.
    return last.size() < 12 ? 1 : 0;
}

// ---- Choosing the firmware file ---------------------------------------------------------

void CFirmwareUpdate::OnOpenFirmwareFile() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_FIRMWARE_OPEN)) return;
    wnd->enableItem(IDC_FIRMWARE_OPEN, false);
    // OnReDetect returns at once when its button is unchecked. Detecting before the dialog makes
    // the file filter fit the controller connected now.
    wnd->check(IDC_FIRMWARE_REDETECT, true);
    OnReDetect();
    if (OpenFirmwareFile() != 0) {
        // OnReDetect may have enabled the button again, so it is disabled once more for the time
        // of loading.
        wnd->enableItem(IDC_FIRMWARE_OPEN, false);
        wnd->check(IDC_FIRMWARE_OPEN, false);
        wnd->repaint();
        if (LoadFirmwareFile() != 0) {
            wnd->enableItem(IDC_FIRMWARE_UPDATE, true);
            // OnUpdate reads an unchecked button as a request to abort, so the check must be set
            // before the call.
            wnd->check(IDC_FIRMWARE_UPDATE, true);
            OnUpdate();
        } else {
            ShowBox("Errors occured while opening firmware file!", ui::Icon::Error, "Error");
        }
    }
    wnd->enableItem(IDC_FIRMWARE_OPEN, true);
    wnd->check(IDC_FIRMWARE_OPEN, false);
}

// Asks before a file goes to the sibling of its model; anything but Yes refuses it. The name must
// be in upper case, like the marks. Example: type 0x100008 with "MORVA-B_APPL.HEX" has no "RUBA",
// so withoutMark equals the type and the question appears. With "RUBA" in the name, withMark is 8,
// which differs, and nothing is asked.
bool CFirmwareUpdate::ConfirmSibling(const std::string& upperName) {
    struct Sibling {
        const char* mark;
        unsigned withMark;
        unsigned withoutMark;
        const char* question;
    };
    static constexpr Sibling kSiblings[] = {
        {"FPK1987", 4, 0x400004,
         "Selected Firmware File may be for different QRN-Y based controller type.\n\n(FPK1987 <--> Morva "
         "QRN-Y)\n\nProgram this firmware?"},
        {"RUBA", 8, 0x100008,
         "Selected Firmware File may be for different Morva-B based controller type.\n\n(Morva-B <--> Morva "
         "ruba)\n\nProgram this firmware?"},
    };
    for (const Sibling& s : kSiblings) {
        const bool marked = upperName.find(s.mark) != std::string::npos;
        if (g_ControllerType != (marked ? s.withMark : s.withoutMark)) continue;
        ui::MessageRequest box;
        box.text = s.question;
        box.caption = "Kelvane";
        box.buttons = ui::Buttons::YesNoCancel;
        box.icon = ui::Icon::Warning;
        box.defaultButton = 1;
        if (ui::prompter().messageBox(box) != ui::Answer::Yes) return false;
    }
    return true;
}

// Forgets the old file first, so a cancelled dialog or a refusal leaves no file selected. The
// globals are set only after all checks have passed, and only then is 1 returned.
int CFirmwareUpdate::OpenFirmwareFile() {
    ForgetFirmwareFile();
    std::string filter;
    GetFirmwareFilter(filter);
    ui::FileRequest request;
    request.title = g_TextFirmware[kTextOpenTitle];
    request.filter = filter;
    const std::optional<std::string> chosen = ui::prompter().fileDialog(request);
    if (!chosen) return 0;
    std::string path = *chosen;
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (!ConfirmSibling(Upper(name))) return 0;
    const std::string extension = Extension(name);
    if (extension.empty()) {
        path += ".hex";
    } else if (extension != "hex") {
        ShowBox("Selected File does not have the correct extension (.hex)!\n\nProgramming aborted.",
                ui::Icon::Error);
        return 0;
    }
    if (MatchFileFilter(name, filter) == 0) {
        ShowBox("Selected Firmware does not match the controller type!\n\nProgramming aborted.",
                ui::Icon::Error);
        return 0;
    }
    g_FirmwareFileName = name.substr(0, kMaxFileName);
    const std::string cutPath = chosen->substr(0, kMaxPath);
    // Keeps the closing slash: "/data/fw/a.hex" gives "/data/fw/". Empty when the path has no
    // slash.
    g_FirmwareFolder = cutPath.substr(0, cutPath.find_last_of('/') + 1);
    g_FirmwarePath = path;
    Window()->setItemText(IDC_FIRMWARE_FILE, g_FirmwareFileName);
    Window()->setItemText(IDC_FIRMWARE_STATUS, g_TextFirmware[kTextFirmwareSelected]);
    return 1;
}

// Returns 1 for a model's own filter and 0 for the generic one; the filter is set in both cases.
int CFirmwareUpdate::GetFirmwareFilter(std::string& filter) {
    const unsigned type = g_ControllerType;
    for (const FirmwareFilterRow& row : kFilters) {
        const bool holds = row.exact ? type == row.mask : (type & row.mask) != 0;
        if (!holds) continue;
        filter = row.filter;
        return 1;
    }
    filter = kGenericFilter;
    return 0;
}

// Checks the name against each pattern in turn, ignoring case, and returns 1 at the first that
// fits. The pieces between stars must occur in order, but the ends are not anchored. Example:
// "FPKAppl_210.hex" against "*FPKAppl*.hex" finds "fpkappl", leaves "_210.hex", finds ".hex" there
// and returns 1 at the next separator. An empty name never fits; an empty filter fits any other
// name.
int CFirmwareUpdate::MatchFileFilter(std::string name, std::string filter) {
    if (name.empty()) return 0;
    if (filter.empty()) return 1;
    name = Lower(std::move(name));
    filter = Lower(std::move(filter));
    std::string_view rest = filter;
    if (const std::size_t bar = rest.find('|'); bar != std::string_view::npos) rest.remove_prefix(bar + 1);
    std::string_view left = name;
    int match = 1;
    for (;;) {
        if (!rest.empty() && rest.front() == '*') rest.remove_prefix(1);
        // Also covers an empty rest, so rest.front() below has a character to read. A filter
        // without its end mark stops here with the current match.
        if (rest.find("||") == std::string_view::npos) return match;
        if (rest.rfind("||", 0) == 0) return match;
        if (rest.front() == ';' || rest.front() == '|') {
            // One pattern ends; the next starts on the whole name again.
            if (match == 1) return 1;
            match = 1;
            left = name;
            rest.remove_prefix(1);
            continue;
        }
        std::size_t end = rest.size();
        // The search starts at 1, so a piece has at least one character and each pass shortens
        // rest; otherwise the loop might not end.
        for (const char* mark : {"||", "*", ";"}) end = std::min(end, rest.find(mark, 1));
        const std::string_view piece = rest.substr(0, end);
        rest.remove_prefix(end);
        const std::size_t at = left.empty() ? std::string_view::npos : left.find(piece);
        if (at == std::string_view::npos) {
            // The pattern has failed, but its remaining pieces are still consumed until the
            // separator, where match and left are set up again for the next pattern.
            match = 0;
            continue;
        }
        left.remove_prefix(at + piece.size());
    }
}

// ---- Preparing the firmware records -----------------------------------------------------

int CFirmwareUpdate::LoadFirmwareFile() {
    // The worker reads the records while it downloads them.
    if (g_FirmwareJobRunning != 0) return 0;
    std::string content;
    // A file that cannot be read, is no regular file, is larger than any firmware or breaks
    // the line rules of every text file: a box says why, as every reader's does.
    if (const FileRefusal refusal = ReadHexFileText(g_FirmwarePath, content)) {
        ReportFileRefusal(refusal, g_FirmwarePath);
        return 0;
    }
    const std::vector<std::string> lines = SplitHexFileLines(content);
    const HexFileSurvey survey = SurveyHexFile(lines);
    if (survey.lines < kMinimumLines || survey.records16 + survey.records32 < kMinimumLines ||
        !survey.valid) {
        ShowBox(g_TextFirmware[kTextInvalid], ui::Icon::Error);
        return 0;
    }
    // Counts the records of the size this family does not use. Up to 200 are tolerated: type 0x200
    // with 200 records of 32 bytes passes, with 201 it is refused. With type 0 the expected size
    // is unknown and the test is skipped.
    const bool sixteenByteFamily = (g_ControllerType & kSixteenByteFamilies) != 0;
    const int otherSize = sixteenByteFamily ? survey.records32 : survey.records16;
    if (g_ControllerType != 0 && otherSize > kOtherGenerationLimit) {
        ShowBox(g_TextFirmware[kTextGeneration], ui::Icon::Error);
        return 0;
    }
    // The old records go before the conversion, so a failed one leaves g_FirmwareData null and
    // CheckUpdateInputs refuses the update.
    g_FirmwareData.reset();
    auto buffer = std::make_unique<std::string>();
    const int records = ReadHexFile(content, *buffer);
    // ReadHexFile used the bar to count lines; from here its range is the number of records.
    if (WindowExists()) Window()->setRange(IDC_FIRMWARE_PROGRESS, 0, records);
    if (records < 1) return 0;
    g_FirmwareData = std::move(buffer);
    return 1;
}

// Fills buffer with the prepared records and returns their number. Works without a window too;
// then just the progress display is left out.
int CFirmwareUpdate::ReadHexFile(const std::string& content, std::string& buffer) {
    const std::vector<std::string> lines = SplitHexFileLines(content);
    const bool shown = WindowExists();
    if (shown) {
        ui::Page* wnd = Window();
        wnd->setItemText(IDC_FIRMWARE_STATUS, g_TextFirmware[kTextPreparing]);
        wnd->setRange(IDC_FIRMWARE_PROGRESS, 0, static_cast<int>(lines.size()));
        wnd->setPos(IDC_FIRMWARE_PROGRESS, 0);
        wnd->showItem(IDC_FIRMWARE_PROGRESS, true);
    }
    // The limit depends on the interface type at this moment, so the records suit the interface in
    // use when the file was loaded.
    const int records = ConvertHexLines(lines, HexMergeLimit(g_InterfaceType == 6), buffer,
                                        [this](int i) { SetProgress(i); });
    SetProgress(0);
    return records;
}

// ---- INI file ---------------------------------------------------------------------------

void CFirmwareUpdate::OnAssignIniClicked() {
    ui::Page* wnd = Window();
    // Unticking keeps g_IniFilePath; OnUpdate then passes INI mode 0, so the file is not used.
    wnd->enableItem(IDC_FIRMWARE_SELECT_INI, wnd->isChecked(IDC_FIRMWARE_ASSIGN_INI));
}

// Searching the folder and assigning a file exclude each other. Ticking this box clears and locks
// the other two controls; unticking gives back only the assign box, and Select INI File follows
// once that is ticked.
void CFirmwareUpdate::OnFindIniClicked() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_FIRMWARE_FIND_INI)) {
        wnd->enableItem(IDC_FIRMWARE_ASSIGN_INI, true);
        return;
    }
    wnd->check(IDC_FIRMWARE_ASSIGN_INI, false);
    wnd->check(IDC_FIRMWARE_SELECT_INI, false);
    wnd->enableItem(IDC_FIRMWARE_ASSIGN_INI, false);
    wnd->enableItem(IDC_FIRMWARE_SELECT_INI, false);
}

void CFirmwareUpdate::OnSelectIniFile() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_FIRMWARE_SELECT_INI)) return;
    // Cleared before the dialog opens, so cancelling leaves no INI file. With the assign box
    // ticked, CheckUpdateInputs then refuses the update.
    g_IniFilePath.clear();
    g_IniFileName.clear();
    wnd->setItemText(IDC_FIRMWARE_INI_FILE, "");
    ui::FileRequest request;
    request.title = "Load MORVA INI File: ";
    request.filter = "INI files (*.ini) |*.ini||";
    if (const std::optional<std::string> chosen = ui::prompter().fileDialog(request)) {
        std::string path = *chosen;
        const std::string name = path.substr(path.find_last_of('/') + 1);
        if (Extension(name).empty()) path += ".ini";
        g_IniFileName = name.substr(0, kMaxFileName);
        g_IniFilePath = path;
        wnd->setItemText(IDC_FIRMWARE_INI_FILE, g_IniFileName);
        wnd->setItemText(IDC_FIRMWARE_STATUS, g_TextFirmware[kTextIniSelected]);
    }
    wnd->check(IDC_FIRMWARE_SELECT_INI, false);
}

// ---- Update! ----------------------------------------------------------------------------

void CFirmwareUpdate::EnableFirmwarePageButtons(int disable) {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    if (disable != 0) {
        for (int id : kChoiceControls) wnd->enableItem(id, false);
        return;
    }
    wnd->enableItem(IDC_FIRMWARE_UPDATE, true);
    wnd->setPos(IDC_FIRMWARE_PROGRESS, 0);
    wnd->showItem(IDC_FIRMWARE_PROGRESS, false);
    const bool connected = g_Connected != 0;
    wnd->enableItem(IDC_FIRMWARE_REDETECT, connected);
    wnd->enableItem(IDC_FIRMWARE_OPEN, connected);
    wnd->enableItem(IDC_FIRMWARE_SELECT_INI, wnd->isChecked(IDC_FIRMWARE_ASSIGN_INI));
    for (int id :
         {IDC_FIRMWARE_MULTI, IDC_FIRMWARE_RESET_USER, IDC_FIRMWARE_ASSIGN_INI, IDC_FIRMWARE_FIND_INI})
        wnd->enableItem(id, true);
}

void CFirmwareUpdate::RestorePage() {
    EnableFirmwarePageButtons(0);
    if (WindowExists()) Window()->check(IDC_FIRMWARE_UPDATE, false);
    if (m_pMainDlg != nullptr) m_pMainDlg->enableItem(IDC_TREE, true);
}

void CFirmwareUpdate::RestoreAfterRefusal() {
    Window()->setItemText(IDC_FIRMWARE_STATUS, g_TextFirmware[kTextNotProcessed]);
    RestorePage();
}

// Shows a box for the first missing input only. The INI path matters just when the assign box is
// ticked; in folder mode that box is cleared, so an empty path is accepted.
bool CFirmwareUpdate::CheckUpdateInputs() {
    ui::Page* wnd = Window();
    if (wnd->isChecked(IDC_FIRMWARE_ASSIGN_INI) && g_IniFilePath.empty()) {
        ShowBox("Error:\n\nNo INI File specified!\n\nUpdate canceled.", ui::Icon::Warning);
        return false;
    }
    if (g_FirmwarePath.empty()) {
        ShowBox("Error:\n\nNo Firmware File specified!\n\nUpdate canceled.", ui::Icon::Error);
        return false;
    }
    if (!g_FirmwareData) {
        ShowBox(
            "Error:\n\nNo Firmware Data available.\n\nUpdate canceled.\n\nPlease Load/Reload Firmware File.",
            ui::Icon::Error);
        return false;
    }
    return true;
}

// One button starts and aborts: a click that checks it starts an update, a click that unchecks it
// aborts the job if the worker is busy. Inputs are checked before the port scan, which would close
// the present connection's work for nothing if a file were missing.
void CFirmwareUpdate::OnUpdate() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_FIRMWARE_UPDATE)) {
        CMorvaThread* worker = g_WorkerThread;
        if (worker != nullptr && worker->m_bIdle == 0) AbortFirmwareJob(*worker);
        return;
    }
    EnableFirmwarePageButtons(1);
    // The folder search takes precedence: 2 when it is ticked, else 1 for an assigned file, else
    // 0.
    const int iniMode =
        wnd->isChecked(IDC_FIRMWARE_FIND_INI) ? 2 : (wnd->isChecked(IDC_FIRMWARE_ASSIGN_INI) ? 1 : 0);
    // The version is tested again because the box may be hidden and still ticked from a controller
    // with newer firmware.
    const int reset =
        g_FirmwareVersion > kFirstFirmwareWithReset && wnd->isChecked(IDC_FIRMWARE_RESET_USER) ? 1 : 0;
    if (!CheckUpdateInputs() || g_WorkerThread == nullptr) {
        RestoreAfterRefusal();
        return;
    }
    unsigned task = WM_TASK_FIRMWARE_UPDATE;
    if (wnd->isChecked(IDC_FIRMWARE_MULTI)) {
        SetStatus("Scanning Ports for Controllers...");
        ScanPortsForUpdate(0);
        SetStatus(m_Scan.found == 0 ? "Scan Result: Found nothing!" : "Scan Complete, starting update...");
        task = WM_TASK_MULTI_FIRMWARE_UPDATE;
    } else {
        // Mode -1 only clears the table and the result lines, so a single update does not show the
        // results of an earlier scan.
        ScanPortsForUpdate(-1);
    }
    g_WorkerThread->PostThreadMessage(task, iniMode, reset);
}

// ---- Scan of the COM ports --------------------------------------------------------------

void CFirmwareUpdate::ScanPortsForUpdate(int mode) {
    ui::Page* wnd = Window();
    if (mode >= 0 && !wnd->isChecked(IDC_FIRMWARE_MULTI)) return;
    m_Scan = FirmwareScanTable{};
    // -1 marks an entry as not answered; type 0 would not do, as it stands for an unrecognised
    // controller.
    m_Scan.type.fill(-1);
    m_Scan.port.fill(-1);
    m_Scan.version.fill(-1.0);
    for (int i = 0; i < kScanLines; ++i) SetScanResult(i, "");
    if (mode < 0) return;
    SetStatus(g_TextFirmware[kTextScanning]);
    ui::Page* connect = g_DialogConnect.Window();
    // The port in the field, chosen from the list or typed (a typed one leaves the list's
    // selection where it was): the multi-controller update connects to it again at its end.
    m_sPortBeforeScan = connect->itemText(IDC_CONNECT_PORT);
    const std::string initialPort = g_PortName.c_str();
    const int initialType = static_cast<int>(g_ControllerType);
    if (const int n = ComNumber(initialPort); n > 0) {
        m_Scan.port[FirmwareScanTable::kInitial] = n;
        m_Scan.type[FirmwareScanTable::kInitial] = initialType;
        m_Scan.version[FirmwareScanTable::kInitial] = g_FirmwareVersion;
    }
    g_DialogConnect.ScanComPorts();
    connect->check(IDC_CONNECT_BUTTON, true);
    // Ports beyond the table are skipped: entry 16 belongs to the initial connection.
    const int ports = std::min(connect->count(IDC_CONNECT_PORT), FirmwareScanTable::kInitial);
    // Ports this user may not open.
    std::vector<std::string> denied;
    for (int i = 0; i < ports; ++i) {
        connect->setCurSel(IDC_CONNECT_PORT, i);
        const int r = g_DialogConnect.OpenConnection(0);
        m_Scan.port[i] = ComNumber(g_PortName.c_str());
        const bool noPermission = r == MORVA_ERR_OPEN && PortPermissionDenied(g_PortName.str());
        if (noPermission) denied.push_back(g_PortName.str());
        // The type is entered only if the port opened and the version query succeeded. Otherwise
        // it stays -1, and the line shows dashes or the missing permission.
        if (r == 0 && QueryControllerVersion() == 0) {
            m_Scan.type[i] = static_cast<int>(g_ControllerType);
            m_Scan.version[i] = g_FirmwareVersion;
            // Compared with the type held before the scan: starting from type 4, a port with
            // 0x400004 counts as found, while one with type 8 is listed in brackets and not
            // counted.
            if (FirmwareCompatible(m_Scan.type[i], initialType)) {
                m_Scan.compatible[i] = 1;
                ++m_Scan.found;
            }
        }
        if (i >= kScanLines) continue;
        if (m_Scan.type[i] == -1) {
            char line[32];
            std::snprintf(line, sizeof line, "COM%d: ---", m_Scan.port[i]);
            SetScanResult(i, noPermission ? PermissionDeniedLine(g_PortName.str()) : std::string(line));
            continue;
        }
        const char* format = m_Scan.compatible[i] != 0 ? "COM%d: %s v%lf" : "[COM%d: %s] v%lf";
        SetScanResult(i, ScanLineText(format, m_Scan.port[i], static_cast<unsigned>(m_Scan.type[i]),
                                      m_Scan.version[i]));
    }
    // Reported once after the loop, so the scan does not stop at a box for each denied port.
    if (!denied.empty()) ShowBox(PermissionDeniedText(denied), ui::Icon::Warning);
}
