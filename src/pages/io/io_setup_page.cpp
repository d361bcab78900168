/*
 * Shows and edits the controller's general, AUX, analog, brake and communication settings, which
 * live in global parameter structures shared with the rest of the program. RefreshPage copies
 * those values into the controls and decides from type bits and firmware version which ones are
 * enabled. StorePage copies the controls back, disabled ones included, so the controls must have
 * been filled before it runs. Hiding the page, the right mouse button and sending the IP settings
 * all store first, and the read, send and store actions hand StorePage on as a callback.
 */
#include "pages/io/io_setup_page.h"

#include <cstdio>
#include <cstdlib>
#include <span>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/number_input.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "pages/io/io_card_common.h"
#include "pages/io/io_setup_rules.h"
#include "platform/ui/input.h"
#include "platform/ui/result_word.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

CDialogIoSetup g_DialogIoSetup;

namespace {

using ui::ControlKind;
namespace st = ui::style;

// Negative ids go to frames and captions that only the control table uses, which keeps them apart
// from the positive ids the code addresses.
constexpr int kGeneralFrame = -1;
constexpr int kInputsFrame = -2;
constexpr int kAnalogFrame = -3;
constexpr int kOutputsFrame = -4;
constexpr int kCommFrame = -5;
constexpr int kMicrometre = -6;
constexpr int kStatusOutCaption = -7;
constexpr int kStopCaption = -8;
constexpr int kBaudCaption = -11;
constexpr int kIpCaption = -12;
constexpr int kNetmaskCaption = -13;
constexpr int kGatewayCaption = -14;
// The table also uses this value minus 1 and minus 2, so -16 and -17 are taken although they have
// no names.
constexpr int kBrakeAxisCaption0 = -15;  // to -17 (Z); A is 1953

constexpr int kIpOkFlashMs = 250;
constexpr int kIpErrorFlashMs = 500;

// Indexes into g_TextMisc; they have to follow the order of that text table.
enum MiscText : int {
    kTextEtsMode = 13,
    kTextBrakeAssignment = 15,
    kTextMotorBrake = 16,
};

// Positions are in dialog units. Captions left empty here are filled in by the Show methods, and
// the controls that repeat per AUX channel come from ColumnControls.
constexpr ui::Control kControls[] = {
    {kGeneralFrame, ControlKind::GroupBox, "", {4, 2, 360, 78}, 0},
    {IDC_IOSET_ETS_MODE_CAPTION, ControlKind::Static, "", {10, 15, 70, 8}, 0},
    {IDC_IOSET_ETS_MODE, ControlKind::ComboBox, "", {82, 13, 276, 100}, 0},
    {IDC_IOSET_RESOLUTION_CAPTION, ControlKind::Static, "", {10, 31, 84, 8}, 0},
    {IDC_IOSET_RESOLUTION, ControlKind::ComboBox, "", {96, 29, 84, 100}, 0},
    {kMicrometre, ControlKind::Static, "\u00b5m", {183, 31, 12, 8}, 0},
    {IDC_IOSET_LED_CAPTION, ControlKind::Static, "Status LED forced Off:", {200, 31, 86, 8}, 0},
    {IDC_IOSET_NO_LED, ControlKind::CheckBox, "Off", {290, 30, 40, 10}, 0},
    {kStatusOutCaption, ControlKind::Static, "Status Out:", {10, 47, 60, 8}, 0},
    {IDC_IOSET_STATUS_OUT, ControlKind::ComboBox, "", {72, 45, 150, 100}, 0},
    {kStopCaption, ControlKind::Static, "Stop Input:", {10, 63, 60, 8}, 0},
    {IDC_IOSET_STOP_INPUT, ControlKind::ComboBox, "", {72, 61, 286, 100}, 0},
    {kInputsFrame, ControlKind::GroupBox, "AUX-I/O Inputs", {4, 82, 360, 60}, 0},
    // The analog modes are sentences: the list takes the group's width under its caption.
    {kAnalogFrame, ControlKind::GroupBox, "Analog", {4, 144, 360, 56}, 0},
    {IDC_IOSET_ANALOG_MODE_CAPTION, ControlKind::Static, "Analog Mode:", {10, 156, 80, 8}, 0},
    {IDC_IOSET_ANALOG_MODE, ControlKind::ComboBox, "", {8, 166, 353, 100}, 0},
    {1252, ControlKind::Static, "Analog Out Preset:", {10, 184, 74, 8}, 0},
    {1976, ControlKind::Static, "0:", {86, 184, 10, 8}, 0},
    {IDC_IOSET_PRESET0, ControlKind::Edit, "", {98, 182, 36, 12}, st::AlignRight},
    {1977, ControlKind::Static, "1:", {142, 184, 10, 8}, 0},
    {IDC_IOSET_PRESET1, ControlKind::Edit, "", {154, 182, 36, 12}, st::AlignRight},
    {1978, ControlKind::Static, "%", {194, 184, 10, 8}, 0},
    {kOutputsFrame, ControlKind::GroupBox, "AUX-I/O Outputs", {4, 202, 172, 48}, 0},
    {IDC_IOSET_OUT_PRESET_CAPTION, ControlKind::Static, "Preset HIGH:", {10, 229, 56, 8}, 0},
    {IDC_IOSET_PIN_READOUT, ControlKind::Static, "", {10, 239, 156, 8}, 0},
    {IDC_IOSET_BRAKE_FRAME, ControlKind::GroupBox, "", {180, 202, 184, 116}, 0},
    {IDC_IOSET_BRAKE_CAPTION, ControlKind::Static, "", {186, 214, 120, 8}, 0},
    {kBrakeAxisCaption0, ControlKind::Static, "1 [X]", {186, 224, 36, 8}, 0},
    {kBrakeAxisCaption0 - 1, ControlKind::Static, "2 [Y]", {226, 224, 36, 8}, 0},
    {kBrakeAxisCaption0 - 2, ControlKind::Static, "3 [Z]", {266, 224, 36, 8}, 0},
    {IDC_IOSET_BRAKE_A_CAPTION, ControlKind::Static, "4 [A]", {306, 224, 36, 8}, 0},
    {IDC_IOSET_BRAKE_X, ControlKind::Edit, "", {186, 234, 36, 12}, st::AlignRight},
    {IDC_IOSET_BRAKE_X + 1, ControlKind::Edit, "", {226, 234, 36, 12}, st::AlignRight},
    {IDC_IOSET_BRAKE_X + 2, ControlKind::Edit, "", {266, 234, 36, 12}, st::AlignRight},
    {IDC_IOSET_BRAKE_X + 3, ControlKind::Edit, "", {306, 234, 36, 12}, st::AlignRight},
    {1257, ControlKind::Static, "V Switch:", {186, 254, 54, 8}, 0},
    {IDC_IOSET_V_SWITCH, ControlKind::Edit, "", {242, 252, 36, 12}, st::AlignRight},
    {1258, ControlKind::Static, "V", {282, 254, 14, 8}, 0},
    {1259, ControlKind::Static, "V Hold:", {186, 270, 54, 8}, 0},
    {IDC_IOSET_V_HOLD, ControlKind::Edit, "", {242, 268, 36, 12}, st::AlignRight},
    {1260, ControlKind::Static, "V", {282, 270, 14, 8}, 0},
    {1261, ControlKind::Static, "V Hold Delay", {186, 286, 54, 8}, 0},
    {IDC_IOSET_HOLD_DELAY, ControlKind::Edit, "", {242, 284, 36, 12}, st::AlignRight},
    {1262, ControlKind::Static, "ms", {282, 286, 14, 8}, 0},
    {IDC_IOSET_BRAKE_MODE, ControlKind::CheckBox, "Brake Mode @ idle", {186, 302, 120, 10}, 0},
    // The IP settings and their SEND button together, all above the window's lower edge.
    {kCommFrame, ControlKind::GroupBox, "Communication", {4, 252, 172, 72}, 0},
    {kBaudCaption, ControlKind::Static, "RS232 Baud:", {10, 265, 46, 8}, 0},
    {IDC_IOSET_BAUD, ControlKind::ComboBox, "", {58, 263, 62, 100}, st::DropDown},
    {kIpCaption, ControlKind::Static, "IP Address:", {10, 279, 46, 8}, 0},
    {IDC_IOSET_IP_ADDRESS, ControlKind::IpAddress, "", {58, 277, 62, 12}, 0},
    {kNetmaskCaption, ControlKind::Static, "Net Mask:", {10, 293, 46, 8}, 0},
    {IDC_IOSET_NETMASK, ControlKind::IpAddress, "", {58, 291, 62, 12}, 0},
    {kGatewayCaption, ControlKind::Static, "Gateway:", {10, 307, 46, 8}, 0},
    {IDC_IOSET_GATEWAY, ControlKind::IpAddress, "", {58, 305, 62, 12}, 0},
    {IDC_IOSET_SEND_IP, ControlKind::Button, "SEND IP >>", {124, 291, 48, 26}, 0},
};

constexpr const char* kResolutionItems[] = {"1000", "100", "10", "1", "0.1 (default 100nm)", "0.01", "0.001"};
// Unlike the other lists, this one is matched and stored by its text, so the items must be plain
// numbers.
constexpr const char* kBaudItems[] = {"9600", "19200", "38400", "57600", "115200"};
// Here and in the function list the item index is the stored value, so new items belong at the
// end.
constexpr const char* kTypeItems[] = {"Pull Down", "Pull Up"};
constexpr const char* kFunctionItems[] = {"0: Default", "1: Stop Signal", "2: SnapShot"};
constexpr const char* kInputCaptions[] = {"ADIGIN 0", "ADIGIN 1", "ADIGIN 2", "ADIGIN 3", "ADIGIN 4"};
constexpr const char* kDigits[] = {"0", "1", "2", "3"};

// Tests the type of the current controller, so its result can change with the global from one
// refresh to the next.
bool Any(unsigned bits) {
    return (g_ControllerType & bits) != 0;
}

// Text longer than 63 characters is cut, which keeps very large values within the buffer.
std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}



// A list field keeps its value while its list shows no selection, so that a value the
// list cannot show survives a visit of the page.
void StoreSelection(const ui::Dialog& wnd, int id, int& field) {
    const int selected = wnd.curSel(id);
    if (selected >= 0) field = selected;
}

// Builds the controls that repeat per AUX channel, so that their positions follow from the channel
// index.
std::vector<ui::Control> ColumnControls() {
    std::vector<ui::Control> table;
    for (int k = 0; k < 5; ++k) {
        // Columns start at 10, 77, 144, 211 and 278. With a width of 66 they leave one unit
        // between them, and the last ends at 344, inside the frame's right edge at 364.
        const int x = 10 + k * 67;
        table.push_back({kIoSetInputCaptions[k], ControlKind::Static, kInputCaptions[k], {x, 93, 66, 8}, 0});
        table.push_back({kIoSetInputTypes[k], ControlKind::ComboBox, "", {x, 104, 66, 100}, 0});
        table.push_back({kIoSetInputFunctions[k], ControlKind::ComboBox, "", {x, 121, 66, 100}, 0});
    }
    for (int k = 0; k < 4; ++k) {
        // The digits and their boxes start at 70, 92, 114 and 136, to the right of the "Preset
        // HIGH:" caption.
        const int x = 70 + k * 22;
        table.push_back(
            {kIoSetOutputDigits[k], ControlKind::Static, kDigits[k], {x, 218, 10, 8}, st::AlignCenter});
        table.push_back({kIoSetOutputPresets[k], ControlKind::CheckBox, "", {x, 228, 12, 10}, 0});
    }
    return table;
}

}  // namespace

CDialogIoSetup::CDialogIoSetup() : PageBase(287) {}

// The controls must exist before lists are filled and handlers attached, and the fixed lists must
// be filled before RefreshPage selects in them. The ETS mode, status output, stop input and analog
// mode lists stay empty here, because their items depend on the controller and each refresh
// rebuilds them.
void CDialogIoSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 332);
    wnd->createControls(kControls);
    const std::vector<ui::Control> columns = ColumnControls();
    wnd->createControls(columns);
    for (const char* item : kResolutionItems) wnd->addString(IDC_IOSET_RESOLUTION, item);
    for (const char* item : kBaudItems) wnd->addString(IDC_IOSET_BAUD, item);
    for (int k = 0; k < 5; ++k) {
        for (const char* item : kTypeItems) wnd->addString(kIoSetInputTypes[k], item);
        for (const char* item : kFunctionItems) wnd->addString(kIoSetInputFunctions[k], item);
    }
    wnd->onNotify(IDC_IOSET_RESOLUTION, ui::Notify::SelEndOk, [this] { OnResolutionChosen(); });
    wnd->onNotify(IDC_IOSET_SEND_IP, ui::Notify::Clicked, [this] { OnSendIpAddress(); });
    wnd->onMessage(ui::kMsgMouseMove, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        OnMouseMove();
        return 0;
    });
    wnd->onMessage(ui::kMsgRButtonDown, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        // Stored first, so that the shared parameters hold what the page shows by the time the
        // popup opens.
        StorePage();
        RunSetupPagePopup();
        return 0;
    });
    RefreshPage();
}

// ---- Refresh -----------------------------------------------------------------------------

void CDialogIoSetup::RefreshPage() {
    // Without a window there is nothing to fill, so a refresh may be asked for before the page has
    // been created.
    if (!WindowExists()) return;
    // The main dialog's buttons are shared between pages, so they are relabelled only while this
    // page is the current one.
    if (g_CurrentPage == this) {
        // Relies on the ids of the three buttons being consecutive from IDC_READ, in the order of
        // g_TextIoButtons.
        for (int i = 0; i < 3; ++i)
            m_pMainDlg->setItemText(IDC_READ + i, g_TextIoButtons[static_cast<std::size_t>(i)]);
        m_pMainDlg->setItemText(IDC_DEFAULTS, "---");
    }
    ShowGeneral();
    ShowBrake();
    ShowAuxInputs();
    ShowAnalog();
    ShowCommunication();
}

// Rebuilds a list whose items depend on the controller. A value outside the list shows no
// selection, and StoreSelection then leaves the field alone: a value of 7 in a list of five items
// is still 7 after the page is stored.
void CDialogIoSetup::FillList(int id, const std::vector<std::string>& items, int selected) {
    ui::Page* wnd = Window();
    wnd->resetContent(id);
    for (const std::string& item : items) wnd->addString(id, item);
    wnd->setCurSel(id, selected >= 0 && selected < static_cast<int>(items.size()) ? selected : -1);
    FitComboDropWidth(*wnd, id);
}

void CDialogIoSetup::ShowGeneral() {
    ui::Page* wnd = Window();
    const ControllerParams& p = g_CtrlParams;
    wnd->enableItem(IDC_IOSET_LED_CAPTION, g_FirmwareVersion >= 1.5399);
    wnd->check(IDC_IOSET_NO_LED, p.NoLed != 0);
    // Without the service file the mode can be seen but not changed.
    wnd->enableItem(IDC_IOSET_ETS_MODE, g_ServiceFile != 0);
    wnd->setItemText(IDC_IOSET_ETS_MODE_CAPTION, g_TextMisc[kTextEtsMode]);
    FillList(IDC_IOSET_ETS_MODE, EtsModeItems(g_FirmwareVersion, g_EtsModes.Mode), g_EtsModes.Mode);
    ShowResolutionCaption(p.Resolution);
    wnd->setCurSel(IDC_IOSET_RESOLUTION, p.Resolution);
    FitComboDropWidth(*wnd, IDC_IOSET_RESOLUTION);
    FillList(IDC_IOSET_STATUS_OUT, StatusOutItems(g_ControllerType, p.StatusOut), p.StatusOut);
    FillList(IDC_IOSET_STOP_INPUT, StopInputItems(g_FirmwareVersion), p.StopPol);
}

// Shows the stored index, not the step size: the default of 0.1 reads as 4. Refreshing, storing
// and choosing an item all call this, so the caption follows the parameter.
void CDialogIoSetup::ShowResolutionCaption(int resolution) {
    char text[48];
    std::snprintf(text, sizeof text, "Position Resolution: %d", resolution);
    Window()->setItemText(IDC_IOSET_RESOLUTION_CAPTION, text);
}

void CDialogIoSetup::ShowBrake() {
    ui::Page* wnd = Window();
    const ControllerParams& p = g_CtrlParams;
    wnd->setItemText(IDC_IOSET_BRAKE_FRAME, g_TextMisc[kTextMotorBrake]);
    wnd->setItemText(IDC_IOSET_BRAKE_CAPTION, g_TextMisc[kTextBrakeAssignment]);
    // The bound lies just below 1.645, so a version of 1.645 passes even if its binary value is
    // rounded slightly down. The mask covers 0x4, 0x20, 0x100, 0x400 and 0x800.
    const bool functions = g_FirmwareVersion > 1.6449 && Any(0xD24);
    for (int axis = 0; axis < 4; ++axis) {
        wnd->enableItem(IDC_IOSET_BRAKE_X + axis, functions);
        wnd->setItemText(IDC_IOSET_BRAKE_X + axis, Printed("%.0lf", g_AxisParams[axis].Brake));
    }
    // The caption of the fourth axis is also greyed out on 0x20 and 0x800 controllers.
    wnd->enableItem(IDC_IOSET_BRAKE_A_CAPTION, functions && !Any(0x820));
    // The voltage fields and the hold delay depend on the type alone (0x100, 0x400 or 0x800); the
    // idle brake mode below also needs firmware 1.772.
    const bool voltages = Any(0xD00);
    for (int id : {IDC_IOSET_V_SWITCH, IDC_IOSET_V_HOLD, IDC_IOSET_HOLD_DELAY}) wnd->enableItem(id, voltages);
    for (int id : kIoSetBrakeCaptions) wnd->enableItem(id, voltages);
    wnd->enableItem(IDC_IOSET_BRAKE_MODE, voltages && g_FirmwareVersion >= 1.772);
    wnd->setItemText(IDC_IOSET_V_SWITCH, Printed("%.1lf", p.VBrake1));
    wnd->setItemText(IDC_IOSET_V_HOLD, Printed("%.1lf", p.VBrake2));
    wnd->setItemText(IDC_IOSET_HOLD_DELAY, std::to_string(p.BrakeDelay));
    wnd->check(IDC_IOSET_BRAKE_MODE, p.BrakeMode != 0);
}

void CDialogIoSetup::ShowAuxInputs() {
    ui::Page* wnd = Window();
    const ControllerParams& p = g_CtrlParams;
    const AuxInputColumns c = AuxInputEnables(g_ControllerType, g_ConfigCompat);
    // The type list of input 3 is switched together with input 0, while its caption and function
    // list follow their own flag below.
    for (int id : {kIoSetInputCaptions[0], kIoSetInputTypes[0], kIoSetInputFunctions[0], kIoSetInputTypes[3]})
        wnd->enableItem(id, c.p0);
    for (int k : {1, 2}) {
        for (int id : {kIoSetInputCaptions[k], kIoSetInputTypes[k], kIoSetInputFunctions[k]})
            wnd->enableItem(id, c.p12);
    }
    for (int id : {kIoSetInputCaptions[3], kIoSetInputFunctions[3]}) wnd->enableItem(id, c.p3);
    for (int id : {kIoSetInputCaptions[4], kIoSetInputTypes[4], kIoSetInputFunctions[4]})
        wnd->enableItem(id, c.p4);
    // Values are filled in for disabled inputs too, because StorePage reads all five channels
    // whether they are enabled or not.
    for (int k = 0; k < 5; ++k) {
        wnd->setCurSel(kIoSetInputTypes[k], p.ADigInTyp[k]);
        wnd->setCurSel(kIoSetInputFunctions[k], p.ADigInFunc[k]);
        FitComboDropWidth(*wnd, kIoSetInputTypes[k]);
        FitComboDropWidth(*wnd, kIoSetInputFunctions[k]);
    }
    // The mask covers the five type bits from 0x100 to 0x1000.
    const bool outputs = Any(0x1F00);
    wnd->enableItem(IDC_IOSET_OUT_PRESET_CAPTION, outputs);
    for (int k = 0; k < 4; ++k) {
        wnd->enableItem(kIoSetOutputDigits[k], outputs);
        wnd->enableItem(kIoSetOutputPresets[k], outputs);
        wnd->check(kIoSetOutputPresets[k], p.ADigOutPreset[k] != 0);
    }
}

void CDialogIoSetup::ShowAnalog() {
    ui::Page* wnd = Window();
    const ControllerParams& p = g_CtrlParams;
    // These are the types of the brake assignment plus 0x2, with an earlier firmware bound.
    const bool modes = g_FirmwareVersion > 1.5799 && Any(0xD26);
    wnd->enableItem(IDC_IOSET_ANALOG_MODE, modes);
    wnd->enableItem(IDC_IOSET_ANALOG_MODE_CAPTION, modes);
    // The items depend on type and firmware, so a mode this controller does not list shows no
    // selection and is kept on storing.
    FillList(IDC_IOSET_ANALOG_MODE, AnalogModeItems(g_ControllerType, g_FirmwareVersion), p.AnaMode);
    wnd->setItemText(IDC_IOSET_PRESET0, Printed("%.2lf", p.AnaOutP0));
    wnd->setItemText(IDC_IOSET_PRESET1, Printed("%.2lf", p.AnaOutP1));
    // This mask excludes types, where the others admit them: a type with none of these bits gets
    // the preset fields once its firmware is new enough.
    const bool presets = g_FirmwareVersion > 1.5709 && !Any(0x12D8);
    for (int id : {IDC_IOSET_PRESET0, IDC_IOSET_PRESET1}) wnd->enableItem(id, presets);
    for (int id : kIoSetPresetCaptions) wnd->enableItem(id, presets);
}

void CDialogIoSetup::ShowCommunication() {
    ui::Page* wnd = Window();
    const ControllerParams& p = g_CtrlParams;
    // OnSendIpAddress tests the same type bit and firmware version; the two conditions have to
    // change together.
    const bool network = Any(0x100) && g_FirmwareVersion >= 1.732;
    for (int id : {IDC_IOSET_IP_ADDRESS, IDC_IOSET_NETMASK, IDC_IOSET_GATEWAY, IDC_IOSET_SEND_IP})
        wnd->enableItem(id, network);
    const std::string baud = std::to_string(static_cast<unsigned>(p.RS232Baud));
    const int index = wnd->findStringExact(IDC_IOSET_BAUD, baud);
    wnd->setCurSel(IDC_IOSET_BAUD, index);
    // A rate that is not in the list, such as 250000, is shown as text after the selection has
    // been cleared. StorePage reads the text, so such a rate is not lost for want of a list entry.
    if (index < 0) wnd->setItemText(IDC_IOSET_BAUD, baud);
    FitComboDropWidth(*wnd, IDC_IOSET_BAUD);
    wnd->setItemText(IDC_IOSET_IP_ADDRESS, p.IPaddr.str());
    wnd->setItemText(IDC_IOSET_NETMASK, p.Netmask.str());
    wnd->setItemText(IDC_IOSET_GATEWAY, p.Gateway.str());
}

// ---- Store -------------------------------------------------------------------------------

void CDialogIoSetup::StorePage() {
    if (!WindowExists()) return;
    const ui::Page* wnd = Window();
    ControllerParams& p = g_CtrlParams;
    p.NoLed = wnd->isChecked(IDC_IOSET_NO_LED) ? 1 : 0;
    StoreSelection(*wnd, IDC_IOSET_ETS_MODE, g_EtsModes.Mode);
    const int resolution = wnd->curSel(IDC_IOSET_RESOLUTION);
    // Differs from StoreSelection: no selection becomes 0 instead of keeping the old value, and
    // the result always lies within the seven items.
    p.Resolution = resolution < 0 ? 0 : (resolution > 6 ? 6 : resolution);
    // The limit may have changed the value, so the caption is written again.
    ShowResolutionCaption(p.Resolution);
    StoreSelection(*wnd, IDC_IOSET_STATUS_OUT, p.StatusOut);
    StoreSelection(*wnd, IDC_IOSET_STOP_INPUT, p.StopPol);
    for (int k = 0; k < 5; ++k) {
        StoreSelection(*wnd, kIoSetInputTypes[k], p.ADigInTyp[k]);
        StoreSelection(*wnd, kIoSetInputFunctions[k], p.ADigInFunc[k]);
    }
    StoreSelection(*wnd, IDC_IOSET_ANALOG_MODE, p.AnaMode);
    // A field that holds no number keeps the image's value.
    StoreWindowNumber(*wnd, IDC_IOSET_PRESET0, p.AnaOutP0);
    StoreWindowNumber(*wnd, IDC_IOSET_PRESET1, p.AnaOutP1);
    for (int axis = 0; axis < 4; ++axis) StoreWindowTruncated(*wnd, IDC_IOSET_BRAKE_X + axis, g_AxisParams[axis].Brake);
    StoreWindowNumber(*wnd, IDC_IOSET_V_SWITCH, p.VBrake1);
    StoreWindowNumber(*wnd, IDC_IOSET_V_HOLD, p.VBrake2);
    StoreWindowTruncated(*wnd, IDC_IOSET_HOLD_DELAY, p.BrakeDelay);
    p.BrakeMode = wnd->isChecked(IDC_IOSET_BRAKE_MODE) ? 1 : 0;
    // Taken from the text and not from the selection, so a rate outside the list counts too.
    p.RS232Baud = ClampedBaud(wnd->itemText(IDC_IOSET_BAUD));
    // The three addresses are stored as they stand; OnSendIpAddress checks their form before it
    // uses them.
    p.IPaddr = wnd->itemText(IDC_IOSET_IP_ADDRESS);
    p.Netmask = wnd->itemText(IDC_IOSET_NETMASK);
    p.Gateway = wnd->itemText(IDC_IOSET_GATEWAY);
    for (int k = 0; k < 4; ++k) p.ADigOutPreset[k] = wnd->isChecked(kIoSetOutputPresets[k]) ? 1 : 0;
}

// Writes the choice to the parameters at once, without waiting for StorePage, so that the caption
// shows the new index right away. The limits are the same as in StorePage.
void CDialogIoSetup::OnResolutionChosen() {
    const int selected = Window()->curSel(IDC_IOSET_RESOLUTION);
    g_CtrlParams.Resolution = selected < 0 ? 0 : (selected > 6 ? 6 : selected);
    ShowResolutionCaption(g_CtrlParams.Resolution);
}

// ---- Actions -----------------------------------------------------------------------------

// Addresses that are not plain dotted IPv4 (a settings file may bring anything) are never
// put into a command.
void CDialogIoSetup::OnSendIpAddress() {
    // Repeats the conditions that enable the button and adds the connection and the driver, which
    // ShowCommunication does not look at. When one fails, the method ends without showing a
    // result.
    if (g_Connected == 0 || !Any(0x100) || g_FirmwareVersion < 1.732 || g_Driver == nullptr) return;
    // Brings the addresses on screen into the parameters that the commands are built from. It
    // stores the whole page, not just these three fields.
    StorePage();
    const ControllerParams& p = g_CtrlParams;
    const std::pair<const char*, const BoundedText<16>*> settings[] = {
        {"!ipaddr %s\r", &p.IPaddr}, {"!netmask %s\r", &p.Netmask}, {"!gateway %s\r", &p.Gateway}};
    bool ok = true;
    // All three are checked before the first is sent, so a malformed gateway cannot leave the
    // controller with a new address and an old gateway.
    for (const auto& [form, value] : settings) ok = ok && IsDottedIpv4(value->str());
    for (const auto& [form, value] : settings) {
        if (!ok) break;
        // The longest command is 9 characters of name and space, up to 15 of address and the
        // carriage return: 25 plus the terminator.
        char command[48];
        std::snprintf(command, sizeof command, form, value->c_str());
        // A nonzero result counts as failure and stops the loop. Settings sent before it are not
        // taken back, so a failed net mask leaves the new address already sent.
        if (g_Driver->TVQ_SendString(command, nullptr, 0, 0, 100) != 0) ok = false;
    }
    // The same error word covers a malformed address, when nothing was sent, and a failed command;
    // it stays twice as long as the OK.
    ui::showResultWord(*Window(), IDC_IOSET_SEND_IP, ok ? " < OK > " : " < ERROR! > ",
                       ok ? kIpOkFlashMs : kIpErrorFlashMs);
}

void CDialogIoSetup::OnPageRead() {
    RunWholeImageAction(*m_pMainDlg, IDC_READ, [this] { StorePage(); });
}

// Lists the edit fields that StorePage reads as numbers, so a new one has to be added in both
// places. The baud rate is left out because ClampedBaud handles its text.
std::vector<int> CDialogIoSetup::NumberFields() const {
    return {IDC_IOSET_PRESET0, IDC_IOSET_PRESET1, IDC_IOSET_BRAKE_X,     IDC_IOSET_BRAKE_X + 1, IDC_IOSET_BRAKE_X + 2,
            IDC_IOSET_BRAKE_X + 3, IDC_IOSET_V_SWITCH, IDC_IOSET_V_HOLD, IDC_IOSET_HOLD_DELAY};
}

void CDialogIoSetup::OnPageSend() {
    // Sending and storing both stop here, before StorePage can run, when the check of the number
    // fields fails. Reading has no such check.
    if (!NumberFieldsReady(IDC_SEND)) return;
    RunWholeImageAction(*m_pMainDlg, IDC_SEND, [this] { StorePage(); });
}

void CDialogIoSetup::OnPageStore() {
    if (!NumberFieldsReady(IDC_STORE)) return;
    RunWholeImageAction(*m_pMainDlg, IDC_STORE, [this] { StorePage(); });
}

// Runs on each mouse move over the page and shows the name of the output whose digit lies under
// the cursor. Cursor and control rectangles are both in screen coordinates, so they compare
// directly.
void CDialogIoSetup::OnMouseMove() {
    ui::Page* wnd = Window();
    const QPoint at = ui::cursorPos();
    for (int k = 0; k < 4; ++k) {
        if (!wnd->itemScreenRect(kIoSetOutputDigits[k]).contains(at)) continue;
        const char* name = AuxOutputName(g_ControllerType, k);
        // An output without a name on this controller leaves the loop and is treated like empty
        // space, which clears an older name.
        if (name == nullptr) break;
        wnd->setItemText(IDC_IOSET_PIN_READOUT, name);
        m_bHoverText = true;
        return;
    }
    // The flag tells whether a name is on display, so the text is cleared once and not again on
    // every further move.
    if (!m_bHoverText) return;
    m_bHoverText = false;
    wnd->setItemText(IDC_IOSET_PIN_READOUT, "");
}

void CDialogIoSetup::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, false);
    // Fills the controls from the shared parameters again on each showing, since other code may
    // have changed them while the page was hidden.
    RefreshPage();
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}

// Keeps the edits when the user leaves the page. The number check of OnPageSend is not made here,
// so a field without a number simply keeps its old parameter value.
void CDialogIoSetup::OnPageHidden() {
    StorePage();
}
