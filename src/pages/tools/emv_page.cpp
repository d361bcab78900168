/*
 * Runs the tool page that measures electrical noise and watches I/O lines on the connected
 * controller. The Add functions lay out the controls, and OnPageShown resets them for the
 * connected board and starts the timer. The click handlers start, stop or reset a measurement on
 * the controller, while OnPageTimer polls the results on alternating ticks and the Show and Take
 * methods turn them into texts and LEDs. Handlers and timer share the driver, so a handler sets
 * g_PollingSuspended around its commands and clears it before returning. OnPageHidden stops the
 * timer first and then switches off measurements still running.
 */
#include "pages/tools/emv_page.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/main_window_ids.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "platform/ui/ui_thread.h"
#include "res/pictures.h"
#include "sync/reply_patterns.h"

CDialogEMV g_DialogEMV;
// While this is not 0, OnPageTimer spends its ticks on RunCalInitStep and reads no measurements.
int g_EmvCalInitStep = 0;

// Ordered by axis, then by row SIN, COS, POS, which is also the order of the values in the
// ?encnoise reply. The fifth value, index 4 = 3 * 1 + 1, is COS of Y and goes to control 1840.
// Reordering the ids would put values under the wrong heading.
const std::array<int, 12> kEmvNoiseIds = {1836, 1837, 1838, 1839, 1840, 1841,
                                          1842, 1843, 1844, 1856, 1857, 1858};
// The index is the bit number in the I/O record, so the position in the list matters and not the
// id. Bit 11, for example, is control 1246.
const std::array<int, 24> kEmvIo1StateIds = {1223, 1226, 1228, 1230, 1232, 1234, 1236, 1238,
                                             1240, 1242, 1244, 1246, 1248, 1250, 1252, 1254,
                                             1263, 1265, 1267, 1269, 1271, 1299, 1301, 1303};
const std::array<int, 24> kEmvIo1ChangeIds = {1264, 1266, 1268, 1270, 1272, 1273, 1274, 1275,
                                              1276, 1277, 1278, 1279, 1280, 1281, 1282, 1283,
                                              1284, 1285, 1286, 1287, 1288, 1300, 1302, 1304};
// Two entries per axis, E0 before EE, in bit order: bit 3 is EE of Y.
const std::array<int, 8> kEmvLimitStateIds = {1224, 1239, 1241, 1243, 1245, 1247, 1249, 1251};
const std::array<int, 8> kEmvLimitChangeIds = {1225, 1253, 1255, 1256, 1257, 1258, 1259, 1260};
const std::array<int, 4> kEmvAuxInIds = {1289, 1305, 1306, 1307};
const std::array<int, 4> kEmvAuxOutIds = {1290, 1308, 1309, 1310};
const std::array<int, 3> kEmvEtsStateIds = {1291, 1313, 1314};
const std::array<int, 3> kEmvEtsChangeIds = {1292, 1315, 1316};

namespace {

using ui::ControlKind;
namespace style = ui::style;

constexpr unsigned kTimerId = 1;
// Each read-out gets every second tick, so a value is refreshed about every 400 ms at best.
constexpr int kTimerMs = 200;
constexpr int kCommandTimeoutMs = 250;
constexpr int kPollTimeoutMs = 1500;
constexpr int kEtsTimeoutMs = 350;
constexpr int kExtraLineTimeoutMs = 250;
// The driver's return code for a time-out; ReadPolled reads once more for this code and for no
// other error.
constexpr int kDriverTimeout = 4007;
constexpr const char* kTimeoutText = ">>> TIMEOUT! <<<";
constexpr int kJoystickIds[4] = {IDC_EMV_JOY_X, IDC_EMV_JOY_X + 1, IDC_EMV_JOY_X + 2, IDC_EMV_JOY_A};
// Ids of the labels AddIo creates for I/O1. OnPageShown hides them when there is no such card, so
// a label added there with id -1 would stay visible.
constexpr int kIo1Labels[] = {2058, 2059, 2060, 2061, 2062, 2063, 2064, 2065, 2066, 2067, 2068};
constexpr int kEtsLabels[] = {2069, 2070, 2071, 2072, 2073, 2074, 2075};
// Shown together, and only for the controller types in kTypesWithTriggerIn.
constexpr int kOverloadControls[] = {2079, 2080, 2081, 2082, 2077, 2078, 1293, 1318, 1321, 1320, 1319};
// The type constants are bit masks tested against g_ControllerType; a set with several bits
// matches when one of them is present. 0x900 is kTypeBoard100 and kTypeBoard800 together.
constexpr unsigned kTypesWithIoRecord = 0x1F34;
constexpr unsigned kTypesWithTriggerIn = 0x900;
constexpr unsigned kTypeBoard100 = 0x100;
constexpr unsigned kTypeBoard800 = 0x800;
constexpr unsigned kTypesWithCalInit = 0x904;
constexpr unsigned kTypesWithoutEtsGroup = 0x218;
constexpr int kLed = 8;  // LED size in dialog units

void Led(std::vector<ui::Control>& controls, int id, int x, int y) {
    controls.push_back({id, ControlKind::Bitmap, "", {x, y, kLed, kLed}, style::AlignCenter});
}

// Labels that are not addressed again take id -1; one whose text or visibility changes later needs
// an id of its own.
void Label(std::vector<ui::Control>& controls, int id, const char* text, int x, int y, int w,
           unsigned st = 0) {
    controls.push_back({id, ControlKind::Static, text, {x, y, w, 9}, st});
}

void AddEncoderNoise(std::vector<ui::Control>& c) {
    c.push_back({-1, ControlKind::GroupBox, "Encoder Noise", {5, 3, 218, 92}, 0});
    c.push_back({IDC_EMV_NOISE_MEASURE, ControlKind::CheckBox, "Measure", {12, 15, 50, 10}, 0});
    c.push_back({IDC_EMV_NOISE_RESET, ControlKind::CheckBox, "Reset", {70, 15, 40, 10}, 0});
    c.push_back({IDC_EMV_AVERAGING,
                 ControlKind::CheckBox,
                 "Averaging Filter when slow (standard)",
                 {12, 28, 180, 10},
                 0});
    const char* axes[] = {"X", "Y", "Z", "A"};
    const char* rows[] = {"SIN:", "COS:", "POS:"};
    // The headings share x and width with the value columns below, 36 units apart, so both have to
    // be changed together.
    for (int axis = 0; axis < 4; ++axis) Label(c, -1, axes[axis], 36 + 36 * axis, 43, 32, style::AlignRight);
    for (int row = 0; row < 3; ++row) {
        Label(c, -1, rows[row], 12, 55 + 13 * row, 22);
        for (int axis = 0; axis < 4; ++axis)
            Label(c, kEmvNoiseIds[static_cast<std::size_t>(3 * axis + row)], "-", 36 + 36 * axis,
                  55 + 13 * row, 32, style::AlignRight);
    }
    Label(c, -1, "16 Bit_pp", 182, 55, 38);
    Label(c, -1, "16 Bit_pp", 182, 68, 38);
    Label(c, IDC_EMV_POS_UNIT, "pp", 182, 81, 38);
}

void AddStageFunctions(std::vector<ui::Control>& c) {
    c.push_back({-1, ControlKind::GroupBox, "Stage", {5, 98, 218, 44}, 0});
    c.push_back({IDC_EMV_CAL_INIT, ControlKind::CheckBox, "CAL / INIT", {12, 110, 64, 14}, style::PushLike});
    c.push_back({IDC_EMV_MOVE, ControlKind::CheckBox, "Move", {82, 110, 64, 14}, style::PushLike});
    c.push_back({IDC_EMV_POS_ZERO, ControlKind::CheckBox, "Pos --> 0", {152, 110, 64, 14}, style::PushLike});
    Label(c, IDC_EMV_STATUS, "", 12, 128, 204);
}

void AddSupplyNoise(std::vector<ui::Control>& c) {
    c.push_back({-1, ControlKind::GroupBox, "Noise", {5, 145, 218, 66}, 0});
    Label(c, IDC_EMV_SUPPLY_LABEL, "+5VEXT1 Noise:", 12, 157, 84);
    Label(c, IDC_EMV_SUPPLY_NOISE, "-", 98, 157, 36, style::AlignRight);
    Label(c, -1, "mV", 138, 157, 20);
    Label(c, -1, "+5V HDI Noise::", 12, 169, 84);
    Label(c, IDC_EMV_HDI_NOISE, "-", 98, 169, 36, style::AlignRight);
    Label(c, -1, "mV", 138, 169, 20);
    Label(c, IDC_EMV_JOY_LABEL, "Joystick Noise [X Y Z A]", 12, 181, 110);
    Label(c, IDC_EMV_JOY_UNIT, "Steps (10 bit digit)", 124, 181, 96);
    // The field for A starts hidden, until ShowJoystickKind learns that the device has four axes.
    for (int axis = 0; axis < 4; ++axis)
        Label(c, kJoystickIds[axis], "-", 12 + 40 * axis, 195, 34,
              style::AlignRight | (axis == 3 ? style::Hidden : 0));
}

void AddOverloads(std::vector<ui::Control>& c) {
    // The caption is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the b and e of the word would become part of \x9C.
    c.push_back({IDC_EMV_OVERLOAD_GROUP,
                 ControlKind::GroupBox,
                 "\xC3\x9C"
                 "berlast-Flags",
                 {5, 214, 218, 44},
                 0});
    const std::pair<int, std::pair<int, const char*>> flags[] = {
        {IDC_EMV_OVERLOAD_MOT, {2080, "5V MOT"}},
        {IDC_EMV_OVERLOAD_AXIS4, {2081, "5V Achse4"}},
        {IDC_EMV_OVERLOAD_AUX, {2082, "5V AUX"}},
        {IDC_EMV_OVERLOAD_ENC, {2077, "5V ENC"}},
        {IDC_EMV_OVERLOAD_AUX_HIGH, {IDC_EMV_AUX_HIGH_LABEL, "12V AUX"}},
    };
    // Fills a grid three columns wide. The last flag, i = 4, lands in column 1 of row 1, at x = 82
    // and y = 241.
    for (std::size_t i = 0; i < std::size(flags); ++i) {
        const int x = 12 + 70 * static_cast<int>(i % 3);
        const int y = 227 + 14 * static_cast<int>(i / 3);
        Led(c, flags[i].first, x, y);
        Label(c, flags[i].second.first, flags[i].second.second, x + 12, y, 56);
    }
}

void AddIo(std::vector<ui::Control>& c) {
    c.push_back({-1, ControlKind::GroupBox, "I/O", {228, 3, 134, 255}, 0});
    c.push_back({IDC_EMV_IO_MEASURE, ControlKind::CheckBox, "Measure", {235, 15, 50, 10}, 0});
    c.push_back({IDC_EMV_IO_RESET, ControlKind::CheckBox, "Reset", {292, 15, 40, 10}, 0});
    Label(c, 2058, "I/O1 Inputs", 235, 29, 80);
    Label(c, 2059, "Orig Pin State:", 235, 40, 80);
    Label(c, 2060, "Pin Change:", 235, 74, 80);
    const std::pair<int, const char*> bitLabels[] = {{2063, "0"},  {2064, "7"},  {2065, "8"},
                                                     {2066, "15"}, {2067, "16"}, {2068, "23"}};
    // The bit numbers stand one LED row high, so that the rows do not overlap.
    for (int row = 0; row < 3; ++row) {
        // Each row of eight LEDs is framed by the numbers of its first and last bit; row 1 takes
        // entries 2 and 3, which are 8 and 15.
        const auto [first, firstText] = bitLabels[2 * row];
        const auto [last, lastText] = bitLabels[2 * row + 1];
        c.push_back(
            {first, ControlKind::Static, firstText, {235, 50 + 8 * row, 10, kLed}, style::AlignRight});
        c.push_back({last, ControlKind::Static, lastText, {338, 50 + 8 * row, 12, kLed}, 0});
        // The same index picks the state LED and the change LED 34 units below it. Row 1, bit 3
        // gives i = 11, at x = 281 and y = 58 for the state and 92 for the change.
        for (int bit = 0; bit < 8; ++bit) {
            const auto i = static_cast<std::size_t>(8 * row + bit);
            Led(c, kEmvIo1StateIds[i], 248 + 11 * bit, 50 + 8 * row);
            Led(c, kEmvIo1ChangeIds[i], 248 + 11 * bit, 84 + 8 * row);
        }
    }
    Label(c, 2061, "I/O1 5V Error:", 235, 112, 80);
    Led(c, IDC_EMV_IO1_5V_ERROR, 325, 112);
    Label(c, 2062, "I/O1 Status Error:", 235, 122, 80);
    Led(c, IDC_EMV_IO1_STATUS_ERROR, 325, 122);
    Label(c, -1, "Limit Switch", 235, 136, 80);
    const char* axes[] = {"X", "Y", "Z", "A"};
    for (int axis = 0; axis < 4; ++axis) {
        const int x = 262 + 24 * axis;
        Label(c, -1, axes[axis], x, 146, 20, style::AlignCenter);
        Label(c, -1, "E0", x - 1, 155, 11);
        Label(c, -1, "EE", x + 10, 155, 11);
        // Index 2 * axis + end matches the bit order of the limit switch words in the record, with
        // E0 as the even bit and EE as the odd one.
        for (int end = 0; end < 2; ++end) {
            const auto i = static_cast<std::size_t>(2 * axis + end);
            Led(c, kEmvLimitStateIds[i], x + 11 * end, 165);
            Led(c, kEmvLimitChangeIds[i], x + 11 * end, 175);
        }
    }
    Label(c, -1, "St.", 235, 165, 24);
    Label(c, -1, "Ch", 235, 175, 24);
    Label(c, -1, "AUX I/O Digital", 235, 189, 80);
    Label(c, -1, "In", 235, 199, 24);
    Label(c, -1, "Out", 235, 209, 24);
    for (int i = 0; i < 4; ++i) {
        Led(c, kEmvAuxInIds[static_cast<std::size_t>(i)], 262 + 11 * i, 199);
        Led(c, kEmvAuxOutIds[static_cast<std::size_t>(i)], 262 + 11 * i, 209);
    }
    Led(c, IDC_EMV_TRIGGER_IN, 312, 199);
    Label(c, -1, "TrIn", 322, 199, 24);
    Label(c, 2069, "ETS IN", 235, 223, 26);
    Label(c, 2073, "St.", 235, 233, 24);
    Label(c, 2074, "Ch", 235, 243, 24);
    const char* inputs[] = {"0", "1", "2"};
    for (int i = 0; i < 3; ++i) {
        // The ids 2070 to 2072 are formed here and listed in kEtsLabels, which OnPageShown uses to
        // hide them.
        Label(c, 2070 + i, inputs[i], 262 + 11 * i, 223, kLed, style::AlignCenter);
        Led(c, kEmvEtsStateIds[static_cast<std::size_t>(i)], 262 + 11 * i, 233);
        Led(c, kEmvEtsChangeIds[static_cast<std::size_t>(i)], 262 + 11 * i, 243);
    }
    Label(c, 2075, "(Yellow=1/3)", 298, 243, 60, style::Disabled);
}

std::vector<ui::Control> BuildControls() {
    std::vector<ui::Control> controls;
    AddEncoderNoise(controls);
    AddStageFunctions(controls);
    AddSupplyNoise(controls);
    AddOverloads(controls);
    AddIo(controls);
    return controls;
}

std::string IntText(int value) {
    return std::to_string(value);
}

// Rounds to whole millivolts. The buffer is ample: the largest difference of two ints times the
// largest factor has eleven digits and a sign.
std::string MilliVolts(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0lf", value);
    return text;
}

// The supply factor of the board, 0 for boards that report no HDI supply.
double SupplyFactor() {
    // The 0x100 bit is tested first and decides if both bits are set. The factors are float values
    // widened to double, so they keep the rounding of float.
    if ((g_ControllerType & kTypeBoard100) != 0) return static_cast<double>(0.091554f);
    if ((g_ControllerType & kTypeBoard800) != 0) return static_cast<double>(0.101603f);
    return 0.0;
}

}  // namespace

CDialogEMV::CDialogEMV() : PageBase(336) {}

void CDialogEMV::OnInitDialog() {
    // SetLed skips a picture it believes is already shown. The controls are about to be created
    // anew without pictures, so the remembered ones must be dropped first.
    m_leds.clear();
    CreateControls();
    ui::Page* wnd = Window();
    const std::pair<int, void (CDialogEMV::*)()> handlers[] = {
        {IDC_EMV_NOISE_MEASURE, &CDialogEMV::OnMeasureEncoderNoise},
        {IDC_EMV_NOISE_RESET, &CDialogEMV::OnResetEncoderNoise},
        {IDC_EMV_AVERAGING, &CDialogEMV::OnAveragingFilter},
        {IDC_EMV_IO_MEASURE, &CDialogEMV::OnMeasureIo},
        {IDC_EMV_IO_RESET, &CDialogEMV::OnResetIo},
        {IDC_EMV_CAL_INIT, &CDialogEMV::OnCalInit},
        {IDC_EMV_MOVE, &CDialogEMV::OnLimitMoveTest},
        {IDC_EMV_POS_ZERO, &CDialogEMV::OnPosZero},
    };
    // The init capture copies the member pointer into the lambda, as a structured binding cannot
    // be captured by its bare name in C++17.
    for (const auto& [id, handler] : handlers)
        wnd->onNotify(id, ui::Notify::Clicked, [this, handler = handler] { (this->*handler)(); });
    // This sets the box without sending a command; the choice reaches the controller when the
    // noise measurement is started.
    wnd->check(IDC_EMV_AVERAGING, true);
    // A reset needs a running measurement, so both reset boxes stay disabled until the matching
    // Measure box is switched on.
    wnd->enableItem(IDC_EMV_NOISE_RESET, false);
    wnd->enableItem(IDC_EMV_IO_RESET, false);
}

void CDialogEMV::CreateControls() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(365, 262);
    wnd->createControls(BuildControls());
}

// Gives the picture last set through SetLed, or 0 for an LED that has not been set yet.
int CDialogEMV::Led(int id) const {
    const auto it = m_leds.find(id);
    return it == m_leds.end() ? 0 : it->second;
}

// Redraws only on a change, which keeps the repeated polling from repainting some seventy LEDs. An
// image set past this method would leave m_leds out of date and could suppress a later update.
void CDialogEMV::SetLed(int id, int picture) {
    if (Led(id) == picture) return;
    m_leds[id] = picture;
    Window()->setItemImage(id, Picture(picture));
}

// Bit i drives ids[i]: bits = 5 with count = 3 lights the first and third LED and turns the second
// off. Higher bits are ignored, and count must stay below the width of int.
void CDialogEMV::SetLeds(const int* ids, int count, int bits, int onPicture) {
    for (int i = 0; i < count; ++i) SetLed(ids[i], (bits & (1 << i)) != 0 ? onPicture : kPicLedOff);
}

void CDialogEMV::RefreshPage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    wnd->enableItem(IDC_EMV_CAL_INIT, (g_ControllerType & kTypesWithCalInit) != 0);
    wnd->setItemText(IDC_EMV_AUX_HIGH_LABEL, (g_ControllerType & kTypeBoard800) != 0 ? "24V AUX" : "12V AUX");
    // With a digital HDI, ShowIoRecord converts the joystick values to percent, so this unit text
    // has to follow the same flag. The position unit is then fixed too, and the type test below is
    // skipped.
    if (g_FeatDigitalHdi != 0) {
        wnd->setItemText(IDC_EMV_JOY_UNIT, "% der Auslenkung");
        wnd->setItemText(IDC_EMV_POS_UNIT, "\xC2\xB5m_pp");
        return;
    }
    wnd->setItemText(IDC_EMV_JOY_UNIT, "Steps (10 bit digit)");
    wnd->setItemText(IDC_EMV_POS_UNIT, (g_ControllerType & 0x4) != 0 ? "mm_pp" : "pp");
}

void CDialogEMV::StorePage() {}

void CDialogEMV::OnPageShown() {
    ui::Page* wnd = Window();
    g_PollState = 0;
    m_pMainDlg->enableItem(IDC_STOP, true);
    SetLed(IDC_EMV_IO1_5V_ERROR, kPicLedOff);
    SetLed(IDC_EMV_IO1_STATUS_ERROR, kPicLedOff);
    // Makes the next ETS sample the new reference, so that changes from an earlier visit to the
    // page are not shown.
    m_bIoRestart = 1;
    // Needs both a type outside the mask and at least one ETS input present. SampleEtsInputs uses
    // the same flag to decide whether to ask the controller at all.
    m_bEtsShown = (g_ControllerType & kTypesWithoutEtsGroup) == 0 && g_EtsPresentMask != 0 ? 1 : 0;
    const bool io1 = g_CapIoCard1 != 0;
    for (std::size_t i = 0; i < 24; ++i) {
        wnd->showItem(kEmvIo1StateIds[i], io1);
        wnd->showItem(kEmvIo1ChangeIds[i], io1);
    }
    for (int id : {IDC_EMV_IO1_5V_ERROR, IDC_EMV_IO1_STATUS_ERROR}) wnd->showItem(id, io1);
    for (int id : kIo1Labels) wnd->showItem(id, io1);
    // Clears the LEDs even where they are hidden, so that no old state appears if a later
    // controller shows them.
    SetLeds(kEmvIo1StateIds.data(), 24, 0, kPicLedOn);
    SetLeds(kEmvIo1ChangeIds.data(), 24, 0, kPicLedRed);
    SetLeds(kEmvLimitStateIds.data(), 8, 0, kPicLedOn);
    SetLeds(kEmvLimitChangeIds.data(), 8, 0, kPicLedRed);
    SetLeds(kEmvAuxInIds.data(), 4, 0, kPicLedRed);
    SetLeds(kEmvAuxOutIds.data(), 4, 0, kPicLedRed);
    SetLed(IDC_EMV_TRIGGER_IN, kPicLedOff);
    for (int id : kEmvNoiseIds) wnd->setItemText(id, "-");
    for (int id : kJoystickIds) wnd->setItemText(id, "-");
    for (int id : kEtsLabels) wnd->showItem(id, m_bEtsShown != 0);
    for (std::size_t i = 0; i < 3; ++i) {
        wnd->showItem(kEmvEtsStateIds[i], m_bEtsShown != 0);
        wnd->showItem(kEmvEtsChangeIds[i], m_bEtsShown != 0);
    }
    SetLeds(kEmvEtsStateIds.data(), 3, 0, kPicLedOn);
    SetLeds(kEmvEtsChangeIds.data(), 3, 0, kPicLedRed);
    wnd->setItemText(IDC_EMV_SUPPLY_NOISE, "-");
    wnd->setItemText(IDC_EMV_HDI_NOISE, "-");
    wnd->setItemText(IDC_EMV_STATUS, "");
    const bool overloads = (g_ControllerType & kTypesWithTriggerIn) != 0;
    wnd->setItemText(IDC_EMV_SUPPLY_LABEL, overloads ? "+5V(EXT) Noise:" : "+5VEXT1 Noise:");
    for (int id : kOverloadControls) wnd->showItem(id, overloads);
    for (int id : {IDC_EMV_OVERLOAD_MOT, IDC_EMV_OVERLOAD_AXIS4, IDC_EMV_OVERLOAD_AUX, IDC_EMV_OVERLOAD_ENC,
                   IDC_EMV_OVERLOAD_AUX_HIGH})
        SetLed(id, kPicLedOff);
    RefreshPage();
    // The stored id guards against starting the timer twice when the page is shown again without
    // having been hidden.
    if (m_nTimer1 == 0) {
        wnd->setTimer(kTimerId, kTimerMs);
        m_nTimer1 = static_cast<int>(kTimerId);
    }
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}

void CDialogEMV::OnPageHidden() {
    ui::Page* wnd = Window();
    // The timer goes first, so that no poll starts between the commands below.
    KillPageTimer(m_nTimer1);
    const bool reachable = ControllerReachable();
    // The boxes are cleared even if the controller cannot be reached, so the page comes back with
    // nothing switched on; only the commands depend on the connection.
    if (wnd->isChecked(IDC_EMV_NOISE_MEASURE)) {
        wnd->check(IDC_EMV_NOISE_MEASURE, false);
        if (reachable) g_Driver->TVQ_SendString("!encnoise 0\r", nullptr, 0, 0, kCommandTimeoutMs);
    }
    if (wnd->isChecked(IDC_EMV_IO_MEASURE)) {
        wnd->check(IDC_EMV_IO_MEASURE, false);
        if (reachable) g_Driver->TVQ_SendString("!emvdata 0\r", nullptr, 0, 0, kCommandTimeoutMs);
    }
    for (int id : {IDC_EMV_NOISE_RESET, IDC_EMV_IO_RESET}) {
        wnd->check(id, false);
        wnd->enableItem(id, false);
    }
    wnd->check(IDC_EMV_CAL_INIT, false);
    wnd->check(IDC_EMV_MOVE, false);
    if (!reachable) return;
    if (g_Settings.AbortOnDlgChange != 0) g_Driver->TVQ_StopAxes();
    g_Driver->TVQ_SetAutoStatus(1);
}

// Sends the encoder position command again if the main window or the settings ask for it. Callers
// must have checked that the controller is reachable, as g_Driver is used without a test.
void CDialogEMV::RestoreEncoderMode() {
    if (m_pMainDlg->isChecked(IDC_ENCODER) || g_Settings.ShowEncPos != 0)
        g_Driver->TVQ_SendString("!encpos 1\r", nullptr, 0, 0, kCommandTimeoutMs);
}

void CDialogEMV::OnMeasureEncoderNoise() {
    ui::Page* wnd = Window();
    if (!ControllerReachable()) return;
    g_PollingSuspended = 1;
    wnd->check(IDC_EMV_NOISE_RESET, false);
    if (wnd->isChecked(IDC_EMV_NOISE_MEASURE)) {
        wnd->enableItem(IDC_EMV_NOISE_RESET, true);
        wnd->setItemText(IDC_EMV_STATUS, "");
        const bool filter = wnd->isChecked(IDC_EMV_AVERAGING);
        // The argument carries mode and filter: 3 starts with averaging, 2 without, 0 stops, and
        // OnResetEncoderNoise sends 1.
        g_Driver->TVQ_SendString(filter ? "!encnoise 3\r" : "!encnoise 2\r", nullptr, 0, 0,
                                 kCommandTimeoutMs);
        RestoreEncoderMode();
    } else {
        wnd->enableItem(IDC_EMV_NOISE_RESET, false);
        g_Driver->TVQ_SendString("!encnoise 0\r", nullptr, 0, 0, kCommandTimeoutMs);
    }
    g_PollingSuspended = 0;
}

void CDialogEMV::OnAveragingFilter() {
    ui::Page* wnd = Window();
    // With no measurement running there is nothing to switch over; OnMeasureEncoderNoise reads the
    // box when it starts.
    if (!ControllerReachable() || !wnd->isChecked(IDC_EMV_NOISE_MEASURE)) return;
    g_PollingSuspended = 1;
    const bool filter = wnd->isChecked(IDC_EMV_AVERAGING);
    g_Driver->TVQ_SendString(filter ? "!encnoise 3\r" : "!encnoise 2\r", nullptr, 0, 0, kCommandTimeoutMs);
    g_PollingSuspended = 0;
}

void CDialogEMV::OnResetEncoderNoise() {
    ui::Page* wnd = Window();
    // The box serves as a push button: it is unchecked again at the end, and a click that leaves
    // it unchecked does nothing.
    if (!wnd->isChecked(IDC_EMV_NOISE_RESET)) return;
    g_PollingSuspended = 1;
    wnd->setItemText(IDC_EMV_STATUS, "");
    if (wnd->isChecked(IDC_EMV_NOISE_MEASURE) && ControllerReachable())
        g_Driver->TVQ_SendString("!encnoise 1\r", nullptr, 0, 0, kCommandTimeoutMs);
    wnd->check(IDC_EMV_NOISE_RESET, false);
    g_PollingSuspended = 0;
}

// Kinds 10, 15 and 12 give four, three and two axis fields. Any other kind hides all four and
// shows a dash in the label.
void CDialogEMV::ShowJoystickKind(int kind) {
    ui::Page* wnd = Window();
    int shown = 0;
    const char* label = "Joystick Noise [-]";
    if (kind == 10) {
        shown = 4;
        label = "Joystick Noise [X Y Z A]";
    } else if (kind == 15) {
        shown = 3;
        label = "Joystick Noise [X Y Z]";
    } else if (kind == 12) {
        shown = 2;
        label = "Joystick Noise [X Y]";
    }
    wnd->setItemText(IDC_EMV_JOY_LABEL, label);
    for (int axis = 0; axis < 4; ++axis) wnd->showItem(kJoystickIds[axis], axis < shown);
}

void CDialogEMV::OnMeasureIo() {
    ui::Page* wnd = Window();
    if (!ControllerReachable()) return;
    // Gives the worker thread a chance to finish its current task before this handler uses the
    // driver itself.
    WaitForThreadIdle(50);
    g_PollingSuspended = 1;
    wnd->check(IDC_EMV_IO_RESET, false);
    if (!wnd->isChecked(IDC_EMV_IO_MEASURE)) {
        wnd->enableItem(IDC_EMV_IO_RESET, false);
        g_Driver->TVQ_SendString("!emvdata 0\r", nullptr, 0, 0, kCommandTimeoutMs);
        // This early way out has to release the polling as well, or the timer would stay silent.
        g_PollingSuspended = 0;
        return;
    }
    wnd->setItemText(IDC_EMV_STATUS, "");
    g_Driver->TVQ_SendString("\r!digout 6 1\r", nullptr, 0, 0, 500);
    PauseServing(70);
    // Zeroed and one byte longer than the size passed on, so the text ends even after a reply of
    // the full 24 characters.
    char reply[25] = {};
    if (g_Driver->TVQ_SendString("?hdi\r", reply, 24, 1, kCommandTimeoutMs) == 0) {
        // The device and a second number.
        const std::string text = reply;
        ReplyScan scan(text);
        int kind = 0;
        double second = 0.0;
        // A reply of another shape, or a failed query, leaves label and fields as they were, and
        // the measurement starts all the same.
        if (scan.Int(kind) && scan.Number(second) && scan.Whole()) ShowJoystickKind(kind);
    }
    wnd->enableItem(IDC_EMV_IO_RESET, true);
    g_Driver->TVQ_SendString("!emvdata 2\r", nullptr, 0, 0, kCommandTimeoutMs);
    RestoreEncoderMode();
    m_bIoRestart = 1;
    g_PollingSuspended = 0;
}

void CDialogEMV::OnResetIo() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_EMV_IO_RESET)) return;
    g_PollingSuspended = 1;
    wnd->setItemText(IDC_EMV_STATUS, "");
    if (wnd->isChecked(IDC_EMV_IO_MEASURE) && ControllerReachable()) {
        // The ETS change flags are kept on this page and not in the controller, so the reset has
        // to restart them here besides sending the command.
        m_bIoRestart = 1;
        g_Driver->TVQ_SendString("!emvdata 1\r", nullptr, 0, 0, kCommandTimeoutMs);
    }
    wnd->check(IDC_EMV_IO_RESET, false);
    g_PollingSuspended = 0;
}

void CDialogEMV::OnPageTimer(unsigned id) {
    // A tick that comes at a bad moment is dropped, not queued; the next one tries again 200 ms
    // later.
    if (id != kTimerId || g_PollingSuspended != 0 || g_WorkerBusy != 0 || g_Connected == 0 ||
        g_Driver == nullptr)
        return;
    CMorvaThread* worker = g_WorkerThread;
    // The read-outs below call the driver directly, so the worker must have no task of its own
    // under way.
    if (worker == nullptr || worker->m_bIdle == 0) return;
    if (g_EmvCalInitStep != 0) {
        RunCalInitStep();
        return;
    }
    ui::Page* wnd = Window();
    // Even counts read the I/O record and then give the worker its status and position tasks; odd
    // counts read the encoder noise and then the ETS inputs. That spreads the traffic over two
    // ticks. Ticks dropped above or used for CAL / INIT do not advance the count.
    const int c = m_nTickCount;
    if (c % 2 == 1 && wnd->isChecked(IDC_EMV_NOISE_MEASURE)) ReadEncoderNoise();
    if (c % 2 == 0 && (g_ControllerType & kTypesWithIoRecord) != 0 && wnd->isChecked(IDC_EMV_IO_MEASURE))
        ReadIoRecord();
    ++m_nTickCount;
    if (m_nTickCount % 2 == 1) {
        worker->PostThreadMessage(WM_TASK_READ_STATUS, 0, 0);
        worker->PostThreadMessage(WM_TASK_READ_POSITIONS, 0, 0);
    } else if (g_EtsPresentMask != 0 && wnd->isChecked(IDC_EMV_IO_MEASURE)) {
        SampleEtsInputs();
    }
}

// A polled read-out: a time-out gets one more read of a line; any failure shows the
// time-out text and gives an empty reply.
bool CDialogEMV::ReadPolled(const char* command, char* reply, int size, int timeoutMs) {
    int r = g_Driver->TVQ_SendString(command, reply, size, 1, timeoutMs);
    if (r == kDriverTimeout) r = g_Driver->TVQ_SendString("", reply, size, 1, kExtraLineTimeoutMs);
    if (r == 0) return true;
    // Callers parse the buffer without looking at the result, so it must not hold part of a failed
    // reply.
    reply[0] = '\0';
    Window()->setItemText(IDC_EMV_STATUS, kTimeoutText);
    return false;
}

void CDialogEMV::ReadEncoderNoise() {
    char reply[256];
    ReadPolled("?encnoise\r", reply, 255, kPollTimeoutMs);
    const char* at = reply;
    // The %n count includes leading blanks, so the next scan starts right behind the token. The
    // width 31 fits the buffer with its terminator. A short or empty reply ends the loop, and the
    // remaining fields keep their previous text.
    for (int id : kEmvNoiseIds) {
        char token[32] = {};
        int used = 0;
        if (std::sscanf(at, "%31s%n", token, &used) != 1) return;
        Window()->setItemText(id, token);
        at += used;
    }
}

void CDialogEMV::ReadIoRecord() {
    char reply[257];
    ReadPolled("?emvdata\r", reply, 256, kPollTimeoutMs);
    // Replies under eight characters, including the empty one after a failure, are not parsed. The
    // previous record then stays in m_nRecord and is shown again.
    if (std::strlen(reply) >= 8) {
        const char* at = reply;
        for (int& value : m_nRecord) {
            int used = 0;
            // Stops at the first item that is not a number. After "3 1 0 0 2 x" entries 0 to 4 are
            // new and entry 5 onward still holds the values of the earlier reply.
            if (std::sscanf(at, "%d%n", &value, &used) != 1) break;
            at += used;
        }
    }
    ShowIoRecord();
}

void CDialogEMV::ShowIoRecord() {
    ui::Page* wnd = Window();
    // Entries 0 and 1 are I/O1 state and change, 2 its error bits, 4 and 5 the limit switches, 7
    // and 9 the AUX outputs and inputs, 10 to 17 a pair per joystick axis, 18 and 19 the supply
    // pair, 20 the HDI supply and 21 the overload flags. Entries 3, 6 and 8 are not displayed.
    std::array<int, 22> r = m_nRecord;
    SetLeds(kEmvIo1StateIds.data(), 24, r[0], kPicLedOn);
    SetLeds(kEmvIo1ChangeIds.data(), 24, r[1], kPicLedRed);
    SetLed(IDC_EMV_IO1_5V_ERROR, (r[2] & 0x40) != 0 ? kPicLedRed : kPicLedOff);
    SetLed(IDC_EMV_IO1_STATUS_ERROR, (r[2] & 0x80) != 0 ? kPicLedRed : kPicLedOff);
    SetLeds(kEmvLimitStateIds.data(), 8, r[4], kPicLedOn);
    SetLeds(kEmvLimitChangeIds.data(), 8, r[5], kPicLedRed);
    SetLeds(kEmvAuxOutIds.data(), 4, r[7], kPicLedRed);
    SetLeds(kEmvAuxInIds.data(), 4, r[9], kPicLedRed);
    if ((g_ControllerType & kTypesWithTriggerIn) != 0)
        SetLed(IDC_EMV_TRIGGER_IN, (r[9] & 0x10) != 0 ? kPicLedRed : kPicLedOff);
    for (int i = 0; i < 4; ++i) {
        // Differences of two replies' values, which may be anything: wider than int.
        const long long d = static_cast<long long>(r[static_cast<std::size_t>(11 + 2 * i)]) -
                            r[static_cast<std::size_t>(10 + 2 * i)];
        // With a digital HDI a difference of 128 becomes 128 / 2.55, shown as 50 percent;
        // otherwise 40 becomes 10 steps. Both divisions truncate, and both bring even the widest
        // difference back into the range of int, so the cast loses nothing.
        wnd->setItemText(
            kJoystickIds[i],
            IntText(static_cast<int>(g_FeatDigitalHdi != 0 ? static_cast<long long>(d / 2.55) : d / 4)));
    }
    const double factor = SupplyFactor();
    // Boards without a factor use 2.44140625 mV per count: readings of 100 and 110 differ by 10
    // and show as 24.
    wnd->setItemText(IDC_EMV_SUPPLY_NOISE, MilliVolts((static_cast<double>(r[19]) - r[18]) *
                                                      (factor != 0.0 ? factor : 2.44140625)));
    // A factor of 0 marks a board that reports neither the HDI supply nor overloads, so the rest
    // of the record is left alone.
    if (factor == 0.0) return;
    wnd->setItemText(IDC_EMV_HDI_NOISE, MilliVolts(r[20] * factor));
    int overloads = r[21];
    const bool board100 = (g_ControllerType & kTypeBoard100) != 0;
    // With fewer than four axes the flag for axis 4 is masked out, so its LED stays off whatever
    // the controller reports.
    if (board100 && g_AxisCount < 4) overloads &= ~0x10;
    SetLed(IDC_EMV_OVERLOAD_MOT, (overloads & 0x20) != 0 ? kPicLedRed : kPicLedOff);
    if (board100) SetLed(IDC_EMV_OVERLOAD_AXIS4, (overloads & 0x10) != 0 ? kPicLedRed : kPicLedOff);
    SetLed(IDC_EMV_OVERLOAD_ENC, (overloads & 0x8) != 0 ? kPicLedRed : kPicLedOff);
    SetLed(IDC_EMV_OVERLOAD_AUX, (overloads & 0x2) != 0 ? kPicLedRed : kPicLedOff);
    SetLed(IDC_EMV_OVERLOAD_AUX_HIGH, (overloads & 0x1) != 0 ? kPicLedRed : kPicLedOff);
}

void CDialogEMV::SampleEtsInputs() {
    // If the ETS group is hidden no query is sent, and this preset text is taken as a sample with
    // all inputs low.
    char reply[257] = "0";
    if (m_bEtsShown != 0 && !ReadPolled("?etsgetio -1\r", reply, 256, kEtsTimeoutMs)) return;
    if (reply[0] == '\0') {
        Window()->setItemText(IDC_EMV_STATUS, kTimeoutText);
        return;
    }
    // The low three bits of an ASCII digit from 0 to 7 are its value: '5' is 0x35 and gives 5, so
    // inputs 0 and 2 are high. Only the first character counts.
    TakeEtsSample(reply[0] & 7);
}

void CDialogEMV::TakeEtsSample(int value) {
    // On a restart the current value becomes the reference and fills all three samples, so the
    // first pass finds no difference and the LEDs start dark.
    if (m_bIoRestart != 0) {
        m_bIoRestart = 0;
        m_nEtsReference = value;
        for (int& sample : m_nEtsSamples) sample = value;
        m_nEtsFlags = 0;
        m_nEtsIndex = 0;
    }
    // The samples form a ring of three, in which the new value replaces the oldest.
    m_nEtsIndex = (m_nEtsIndex + 1) % 3;
    m_nEtsSamples[m_nEtsIndex] = value;
    for (int b = 0; b < 3; ++b) {
        int differing = 0;
        for (int sample : m_nEtsSamples) differing += ((sample ^ m_nEtsReference) >> b) & 1;
        // With reference 0, a first sample of 1 differs once and sets bit 0, which is yellow. A
        // second 1 makes two of three differ and sets bit 4, which is red. The flags are only
        // added to, so a short pulse stays visible until the next restart.
        if (differing >= 2) m_nEtsFlags |= 1 << (4 + b);
        if (differing == 1) m_nEtsFlags |= 1 << b;
    }
    for (int b = 0; b < 3; ++b) {
        const auto i = static_cast<std::size_t>(b);
        SetLed(kEmvEtsStateIds[i], (value & (1 << b)) != 0 ? kPicLedOn : kPicLedOff);
        // Red is tested first, because an input that reached two differing samples has its yellow
        // flag set as well.
        const int change = (m_nEtsFlags & (1 << (4 + b))) != 0 ? kPicLedRed
                           : (m_nEtsFlags & (1 << b)) != 0     ? kPicLedYellow
                                                               : kPicLedOff;
        SetLed(kEmvEtsChangeIds[i], change);
    }
}
