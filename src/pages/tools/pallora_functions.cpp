// The loader's own sequences started from the page (INIT, eject, put and get a slide),
// the height measurement of its four slide sensors, and the capture of stage or module
// positions into the loader parameters.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "app/work_progress.h"
#include "core/controller_units.h"
#include "core/format_text.h"
#include "core/language.h"
#include "core/loader_params.h"
#include "core/number_input.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/axis/axis_units.h"
#include "pages/tools/pallora_page.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

// Wait in milliseconds before OnSensorZ releases its box on the paths where the report was read
// and no error word is given.
constexpr int kResultWordMs = 750;
constexpr int kFunctionReplyChars = 64;
constexpr int kSensorReplyChars = 512;
constexpr int kSensorZTimeoutMs = 120000;
// Indexes into g_TextLoader. Entries 33 and 35 are format strings: TellUnitsNotPutBack fills 33
// with one finished list and 35 with an axis letter and a unit name, so changed texts must keep
// those placeholders.
constexpr int kTextCaptureFailed = 32;
constexpr int kTextUnitsNotBack = 33;
constexpr int kTextUnitsNotBackUnknown = 34;
constexpr int kTextUnitOfAxis = 35;

// The controller's "?err" answer behind a loader command: the number 0.
bool ReadsAsZero(int result, const std::string& reply) {
    // A reply that holds no number leaves the optional empty, which does not equal 0.0, so it
    // counts as a failure just like a non-zero error number.
    return result == 0 && OneNumber(reply) == 0.0;
}

// INIT answers with the status line of its calibration: no error or time-out letter.
bool InitSucceeded(int result, const std::string& reply) {
    // The length test rejects a truncated answer that happens to hold neither letter: "AA" fails,
    // "AAA" passes, "AEA" fails.
    return result == 0 && reply.size() >= 3 && reply.find_first_of("ET") == std::string::npos;
}

// The four sensor heights of the report, when every sensor is there and the last one
// is given with '='.
bool ParseSensorHeights(const std::string& report, double heights[4]) {
    // Overwritten in each pass, so after the loop it holds the character found behind the fourth
    // sensor.
    char separator = 0;
    for (int i = 0; i < 4; ++i) {
        char key[32];
        char format[40];
        // For i = 0 the key is "Sensor 1 " and the format becomes "Sensor 1 %c %lf"; the text
        // "Sensor 1 = 2.5" then gives '=' and 2.5. The doubled percent signs survive this first
        // formatting as the conversions for sscanf.
        std::snprintf(key, sizeof key, "Sensor %d ", i + 1);
        std::snprintf(format, sizeof format, "Sensor %d %%c %%lf", i + 1);
        const auto at = report.find(key);
        if (at == std::string::npos) return false;
        // Both conversions have to succeed. On failure the heights read so far stay in the array,
        // so the caller must not use it after a false result.
        if (std::sscanf(report.c_str() + at, format, &separator, &heights[i]) != 2) return false;
    }
    return separator == '=';
}

// Says where a capture button gets its position for one parameter: the second column applies to
// controller type 0x9000100, the third to the other types.
struct CaptureRule {
    int param;
    int brask;  // 1-3 controller axis, -1 to -3 module axis, 0 nothing
    int other;
};

// Each row of kLoaderRows with a capture button needs an entry here, or its click finds no source.
// Example: {4, -2, 2} reads module axis 2 on type 0x9000100 and controller axis 2 elsewhere.
constexpr CaptureRule kCaptureRules[] = {
    {0, -1, 1}, {1, 0, 2},  {2, -1, 1}, {3, 0, 1},  {4, -2, 2},  {5, -2, 2},
    {6, -3, 3}, {7, 1, 1},  {8, 0, 1},  {9, -1, 1}, {10, -1, 1}, {12, -2, 0},
    {20, 3, 3}, {22, 3, 0}, {23, 1, 0}, {24, 2, 0}, {27, 0, 2},  {28, 0, 2},
};

}  // namespace

ui::Answer AskLoader(const std::string& text, ui::Icon icon, ui::Buttons buttons, int defaultButton,
                     const std::string& caption) {
    ui::MessageRequest request;
    request.text = text;
    request.caption = caption;
    request.buttons = buttons;
    request.icon = icon;
    request.defaultButton = defaultButton;
    return ui::prompter().messageBox(request);
}

// ---- Loader sequences ----------------------------------------------------------------------

void CDialogPallora::RunLoaderCommand(int id, int textEntry, const std::string& command, int timeoutMs,
                                      bool init) {
    ui::Page* wnd = Window();
    // The boxes are push-like check boxes, and a click that leaves the box unchecked must not
    // start a sequence.
    if (!wnd->isChecked(id)) return;
    const std::string caption = g_TextLoader[textEntry];
    // INIT has to be confirmed first. A refusal releases the box without a result word, because
    // nothing was sent.
    if (init && AskLoader(g_TextLoader[12], ui::Icon::Warning, ui::Buttons::OkCancel, 1, g_LoaderName) !=
                    ui::Answer::Ok) {
        ReleaseBox(id, caption, nullptr);
        return;
    }
    std::string reply;
    // Created before the exchange and given the same time limit, it lives until the function
    // returns.
    WorkProgress progress(caption, timeoutMs);
    // The initialisation is a calibration: its end line tells how it went.
    const int result = init ? RunMove(command.c_str(), reply, timeoutMs)
                            : SendQuery(command.c_str(), reply, kFunctionReplyChars, timeoutMs);
    // The loader's own sequence may leave the axes in other units.
    ControllerUnitsMayHaveChanged();
    // INIT is judged by its status line and the other sequences by the number that the appended
    // "?err" brings back, so a new command sent without init must end in "?err\r" as well.
    const bool ok = init ? InitSucceeded(result, reply) : ReadsAsZero(result, reply);
    const std::string word = g_TextResult[ok ? 0 : 1];
    ReleaseBox(id, caption, &word);
}

void CDialogPallora::OnInitSequence() {
    // Two commands go out in one string, each ended by a carriage return, with the gripper command
    // ahead of the calibration. The limit is 120 seconds.
    RunLoaderCommand(IDC_PQ_INIT, 13, "!gripper 0 0 0 0\r!cal\r", 120000, true);
}

void CDialogPallora::OnEject() {
    RunLoaderCommand(IDC_PQ_EJECT, 14, "!eject 1 0\r?err\r", 90000, false);
}

void CDialogPallora::OnPutSlide() {
    RunLoaderCommand(IDC_PQ_PUT_SLIDE, 15, "!putslide\r?err\r", 75000, false);
}

void CDialogPallora::OnGetSlide() {
    ui::Page* wnd = Window();
    // The fields are checked just for a pressed box; an unpressed one falls through to
    // RunLoaderCommand, which returns without sending.
    if (wnd->isChecked(IDC_PQ_GET_SLIDE) && !FieldsHoldNumbers(*wnd, {IDC_PQ_COL, IDC_PQ_ROW})) {
        ReleaseBox(IDC_PQ_GET_SLIDE, g_TextLoader[16], nullptr);
        return;
    }
    const int column = TruncateToInt(WindowNumber(*wnd, IDC_PQ_COL).value_or(0.0));
    const int row = TruncateToInt(WindowNumber(*wnd, IDC_PQ_ROW).value_or(0.0));
    char command[64];
    // Column comes before row: column 3 and row 2 give "!getslide 3 2" followed by the error
    // query.
    std::snprintf(command, sizeof command, "!getslide %d %d\r?err\r", column, row);
    RunLoaderCommand(IDC_PQ_GET_SLIDE, 16, command, 75000, false);
}

bool CDialogPallora::FunctionBoxPressed() const {
    ui::Page* wnd = Window();
    // RunLoaderCommand releases its box at the end, so a checked box marks a sequence still under
    // way. OnSensorZ uses this to refuse a measurement meanwhile.
    for (int id : {IDC_PQ_GET_SLIDE, IDC_PQ_INIT, IDC_PQ_EJECT, IDC_PQ_PUT_SLIDE}) {
        if (wnd->isChecked(id)) return true;
    }
    return false;
}

// ---- Sensor heights ------------------------------------------------------------------------

// The report of "?sensorz": its first line and every line that follows within 200 ms,
// at most 512 characters in all.
bool CDialogPallora::ReadSensorReport(std::string& report) {
    const int result = SendQuery("?sensorz\r", report, kSensorReplyChars, 250);
    if (result != 0 || report.empty()) return false;
    // The loop ends at the first read that fails, which is the normal end of the report and no
    // error, or when the text reaches 511 characters.
    while (static_cast<int>(report.size()) < kSensorReplyChars - 1) {
        report += "\n";
        std::string line;
        // The newline just added is already counted: a first line of 40 characters leaves 512 - 41
        // = 471 for the next one. The loop condition keeps the room at 1 or more.
        const int room = kSensorReplyChars - static_cast<int>(report.size());
        if (SendQuery("", line, room, 200) != 0) break;
        report += line;
    }
    return true;
}

int CDialogPallora::SensorQuestion(const std::string& report) {
    const char* transfer = g_Language == 1
                               ? "\nSensorpositionen \"Sensor 1-4\" in Kelvane Felder 21-24 übernehmen?"
                               : "\nTransfer \"Sensor 1-4\" positions to Kelvane input fields 21-24?";
    // The report stands above the question, so the user sees the measured heights before deciding.
    // An answer other than Yes gives 0.
    return AskLoader(report + transfer, ui::Icon::Information, ui::Buttons::YesNo, 1, "SensorZ:") ==
                   ui::Answer::Yes
               ? 1
               : 0;
}

// Runs in stages: preconditions, confirmation, measurement, report, question, transfer. Once the
// box is found pressed, each way out must go through ReleaseBox, or the box stays pressed. The
// error word is passed on when the measurement, the report or its parsing fails.
void CDialogPallora::OnSensorZ() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_PQ_SENSORZ)) return;
    const std::string caption = "!SensorZ";
    const std::string error = g_TextResult[1];
    const unsigned type = g_ControllerType;
    if (g_Connected == 0 || g_FirmwareVersion < 1.649 || (type != 0x1000004 && type != 0x1000100) ||
        FunctionBoxPressed()) {
        ReleaseBox(IDC_PQ_SENSORZ, caption, nullptr);
        return;
    }
    std::string status;
    // The length is tested before status[2] is read below, so a short answer ends here instead of
    // being indexed past its end.
    if (SendQuery("?statuslimit\r", status, kSensorReplyChars, 250) != 0 || status.size() < 16) {
        ReleaseBox(IDC_PQ_SENSORZ, caption, nullptr);
        return;
    }
    if (status[2] != 'A') {
        AskLoader("Please calibrate the axis first.", ui::Icon::Warning, ui::Buttons::Ok, 0,
                  "Axis not calibrated");
        ReleaseBox(IDC_PQ_SENSORZ, caption, nullptr);
        return;
    }
    if (AskLoader(g_TextLoader[21], ui::Icon::Warning, ui::Buttons::OkCancel, 1, g_LoaderName) !=
        ui::Answer::Ok) {
        ReleaseBox(IDC_PQ_SENSORZ, caption, nullptr);
        return;
    }
    // The button text is replaced while the measurement runs, which is why ReleaseBox is handed
    // the caption afterwards.
    wnd->setItemText(IDC_PQ_SENSORZ, "...");
    std::string reply;
    WorkProgress progress(caption, kSensorZTimeoutMs);
    const int measured = SendQuery("!sensorz\r?err\r", reply, kSensorReplyChars, kSensorZTimeoutMs);
    // Called before the result is looked at, because a failed measurement may have changed the
    // units too.
    ControllerUnitsMayHaveChanged();
    std::string report;
    // The report is requested only after the measurement has answered with error number 0.
    if (!ReadsAsZero(measured, reply) || !ReadSensorReport(report)) {
        ReleaseBox(IDC_PQ_SENSORZ, caption, &error);
        return;
    }
    if (SensorQuestion(report) == 0) {
        LoaderPause(kResultWordMs);
        ReleaseBox(IDC_PQ_SENSORZ, caption, nullptr);
        return;
    }
    // Parsed into a local array first, so a report that breaks off after two sensors leaves the
    // loader parameters untouched.
    double heights[4] = {};
    if (!ParseSensorHeights(report, heights)) {
        ReleaseBox(IDC_PQ_SENSORZ, caption, &error);
        return;
    }
    g_LoaderParams.Par21_Sens1Z0 = heights[0];
    g_LoaderParams.Par22_Sens2Z0 = heights[1];
    g_LoaderParams.Par23_Sens3Z0 = heights[2];
    g_LoaderParams.Par24_Sens4Z0 = heights[3];
    // The fields must follow the parameters, because StorePage later copies the fields back and
    // would restore the old heights. Index 2 fills row 23, the third sensor.
    for (int i = 0; i < 4; ++i) {
        char text[48];
        std::snprintf(text, sizeof text, "%.4f", heights[i]);
        wnd->setItemText(kLoaderRows[21 + i].edit, text);
    }
    LoaderPause(kResultWordMs);
    ReleaseBox(IDC_PQ_SENSORZ, caption, nullptr);
}

// ---- Position capture ----------------------------------------------------------------------

int PutUnitsBack(const int (&units)[4]) {
    ui::HeldCleanup cleanup;
    // Taken before the first driver call and handed unchanged to NoteControllerUnit, so the marks
    // describe the state before this exchange.
    const unsigned asked = ControllerUnitMarks();
    int result = g_Driver->TVQ_SetDimensions(units[0], units[1], units[2], units[3]);
    int now[4] = {units[0], units[1], units[2], units[3]};
    if (result != 0) {
        // The command may have been taken although its answer did not come.
        int read[4] = {-1, -1, -1, -1};
        // If the units cannot be read back either, they are declared uncertain and the first error
        // is returned.
        if (g_Driver->TVQ_GetDimensions(&read[0], &read[1], &read[2], &read[3]) != 0) {
            ControllerUnitsMayHaveChanged();
            return result;
        }
        // With {2, 2, 2, 2} wanted and a failed set, reading {2, 2, 2, 2} turns the result into
        // success, while reading {9, 9, 9, 9} keeps the error and records 9 for the four axes.
        if (std::equal(std::begin(read), std::end(read), std::begin(units))) result = 0;
        std::copy(std::begin(read), std::end(read), std::begin(now));
    }
    for (int axis = 0; axis < 4; ++axis) NoteControllerUnit(axis, now[axis], asked);
    return result;
}

// Switches the four axes to unit 9, reads one position and restores the former units. A result of
// 0 means that both the reading and the restoring worked; position can be filled although the
// result is an error. The caller's before is written only once the former units are known.
int CDialogPallora::GetAxisPositionInDimension9(int axis, double& position, LoaderUnitsBefore* before) {
    if (!DriverReady()) return -1;
    int units[4] = {9, 9, 9, 9};
    // Without the former units nothing could be put back, so the function leaves before changing
    // them.
    if (const int r = g_Driver->TVQ_GetDimensions(&units[0], &units[1], &units[2], &units[3]); r != 0)
        return r;
    int result = g_Driver->TVQ_SetDimensions(9, 9, 9, 9);
    if (result == 0) result = g_Driver->TVQ_GetPosSingleAxis(axis, &position);
    // A change that failed, timed out or was cut short by STOP may have reached the
    // controller all the same: the units go back in every case.
    const int restored = PutUnitsBack(units);
    if (before != nullptr) {
        std::copy(std::begin(units), std::end(units), std::begin(before->units));
        before->notPutBack = restored != 0;
    }
    // An error of the reading takes precedence; the failed restoring is still reported through
    // before->notPutBack.
    return result != 0 ? result : restored;
}

void CDialogPallora::TellUnitsNotPutBack(const LoaderUnitsBefore& before) {
    std::string now;
    bool known = true;
    // The second limit protects the four entries of before.units and the four axis letters.
    for (int axis = 0; axis < g_AxisCount && axis < 4; ++axis) {
        const std::optional<int> unit = ControllerUnitCurrent(axis) ? ControllerUnit(axis) : std::nullopt;
        // One axis with an uncertain unit is enough to choose the general text, even when others
        // are known to have changed.
        if (!unit) known = false;
        if (!unit || *unit == before.units[axis]) continue;
        const char letter[] = {"XYZA"[axis], '\0'};
        if (!now.empty()) now += ", ";
        now += FormatText(g_TextLoader[kTextUnitOfAxis], letter, UnitListName(*unit).c_str());
    }
    const std::string text = known && !now.empty() ? FormatText(g_TextLoader[kTextUnitsNotBack], now.c_str())
                                                   : std::string(g_TextLoader[kTextUnitsNotBackUnknown]);
    AskLoader(text, ui::Icon::Error, ui::Buttons::Ok, 0, g_LoaderName);
}

int CDialogPallora::GetModuleAxisPosition(int axis, double& position) {
    // Module axes count from 1 to 3, and axis 2 sends "xp2". On failure position keeps its old
    // value.
    if (axis < 1 || axis > 3) return -1;
    char command[16];
    std::snprintf(command, sizeof command, "xp%d\r", axis);
    std::string reply;
    if (SendQuery(command, reply, 32, 200) != 0) return -1;
    const std::optional<double> value = OneNumber(reply);
    if (!value) return -1;
    position = *value;
    return 0;
}

// The parameter a "< POS" button fills, and from where: a controller axis (1-3), a
// module axis (moduleAxis 1-3, result 0), or nothing (-1).
int CDialogPallora::CaptureSource(int buttonId, int& moduleAxis) const {
    moduleAxis = 0;
    for (const CaptureRule& rule : kCaptureRules) {
        if (kLoaderRows[rule.param].capture != buttonId) continue;
        int source = g_ControllerType == 0x9000100 ? rule.brask : rule.other;
        // Parameter 2 takes axis 3 on this type, where the table would give axis 1.
        if (rule.param == 2 && g_ControllerType == 0x1000010) source = 3;
        // A module source comes back in both ways: -2 in the table gives moduleAxis 2 and the
        // return value -2. Hence the caller tests for values above 0, and 0 stands for no source.
        if (source < 0) moduleAxis = -source;
        return source;
    }
    return 0;
}

void CDialogPallora::OnCapturePosition(int buttonId) {
    if (g_Connected == 0 || g_AxisCount < 3) return;
    // The earlier value is restored at the end rather than 0, so a suspension that was already in
    // force stays in force.
    const int previous = g_PollingSuspended.load();
    g_PollingSuspended = 1;
    WaitForThreadIdle(50);
    // Typed values must reach the parameters before RefreshPage rewrites the fields from them, or
    // they would be lost.
    StorePage();
    int moduleAxis = 0;
    const int source = CaptureSource(buttonId, moduleAxis);
    int param = 0;
    while (param < kLoaderParamCount && kLoaderRows[param].capture != buttonId) ++param;
    double position = 0.0;
    int result = -1;
    LoaderUnitsBefore before;
    // At most one of the two reads runs: a controller source is positive and leaves moduleAxis at
    // 0, a module source is negative.
    if (source > 0) result = GetAxisPositionInDimension9(source, position, &before);
    if (moduleAxis > 0) result = GetModuleAxisPosition(moduleAxis, position);
    if (result == 0 && param < kLoaderParamCount) {
        const LoaderParamInfo& info = kLoaderParamTable[param];
        // Only parameters with a real member take the position; for an integer one the captured
        // value is dropped.
        if (info.real != nullptr) g_LoaderParams.*info.real = position;
    }
    RefreshPage();
    // A capture STOP ended says nothing more. One that left the axes in other units says
    // so, whether the position came or not.
    const bool stopped = result == MORVA_ERR_ABORTED || ui::heldWorkAborted();
    // The warning about the units replaces the message of a failed capture, so at most one box
    // appears.
    if (before.notPutBack && !stopped) {
        TellUnitsNotPutBack(before);
    } else if ((source > 0 || moduleAxis > 0) && result != 0 && !stopped) {
        AskLoader(g_TextLoader[kTextCaptureFailed], ui::Icon::Error, ui::Buttons::Ok, 0, g_LoaderName);
    }
    // Polling resumes after the message boxes are answered, so it does not run behind them.
    g_PollingSuspended = previous;
}
