/*
 * Builds the input-device setup page and moves its values between the controls and the parameter
 * image in g_AxisParams and g_HdiSettings. RefreshPage fills the controls from the image and
 * StorePage reads them back; SetupEnables and StoreGates, given a fresh description of the
 * controller, decide which fields are usable and which are stored. A key mode choice and most mode
 * box clicks change the image at once, while other edits wait for StorePage, which runs when the
 * page is hidden, before a send or store and before the right-button popup. The lamp warning is
 * worked out from the controls, so they must be filled first.
 */
#include "pages/io/hdi_setup_page.h"

#include <QColor>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/number_input.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "pages/io/hdi_rules.h"
#include "pages/io/io_card_common.h"
#include "platform/ui/input.h"
#include "texts/text_tables.h"

CHdiSetup g_HdiSetup;

namespace {

using ui::ControlKind;
namespace st = ui::style;

// MirrorTravel compares and copies this many leading characters, so a longer entry reaches its
// partner field cut to 15.
constexpr std::size_t kMirrorChars = 15;
const QColor kWarningRed(160, 16, 16);

// Entries 2 to 25 hold the 24 labels of kTextTargets and entries 26 to 28 the captions of three
// main window buttons. A label added to kTextTargets would read the first button caption unless
// the text table and these indexes move with it.
enum HdiSetupText : std::size_t {
    kTextCommonGroup = 2,
    kTextReadButton = 26,
};

// Labels the page sets from its text table, in table order from entry 2.
constexpr int kTextTargets[] = {1451,
                                IDC_HDI_SWAP_XY,
                                IDC_HDI_SWAP_YZ,
                                1426,
                                1447,
                                1465,
                                1453,
                                1436,
                                1477,
                                1439,
                                1440,
                                1377,
                                1374,
                                1375,
                                1376,
                                1461,
                                1443,
                                1483,
                                IDC_HDI_LAMP_ON,
                                IDC_HDI_LAMP_FINE,
                                IDC_HDI_LAMP_MAIN,
                                IDC_HDI_Z_KNOB_TO_A,
                                IDC_HDI_Y_TO_Z,
                                IDC_HDI_Z_AUTO_DISABLE};

// The position in this list is the stored JoystickMode itself, so the entries cannot be reordered.
// The same holds for the curve, target axis and key mode lists below.
constexpr const char* kModeItems[] = {"0 [disabled]", "1", "2 [enabled with position count]*", "3", "4", "5"};
// Here position and value differ: positions 3 and 4 stand for -1 and -2. JoystickDirIndex and
// JoystickDirFromIndex translate between the two and must agree with this order.
constexpr const char* kDirItems[] = {"0 (Off)", "1 (On)", "2 (On, with current reduction)*",
                                     "-1 (On, reversed)", "-2 (On, reversed, with current reduction)"};
constexpr const char* kCurveItems[] = {"0 [logarithmic]*", "1 [linear]", "2 [quadratic]"};
constexpr const char* kToAxisItems[] = {"0 (no axis)", "1", "2", "3", "4"};
constexpr const char* kKeyModeItems[] = {"0 [Disabled]", "1 [Preset to KeySpeed1]",
                                         "2 [Preset to KeySpeed2]"};
constexpr const char* kWheelAxisItems[] = {"X", "Y", "Z", "A"};

// The number rows stand in one column per axis; the lists of the joystick function and
// characteristic, whose entries are longer than such a column, two axes to a row.
constexpr int kCol[4] = {84, 153, 222, 291};
// The columns start 69 units apart, so this width leaves a gap of 2 between neighbouring fields.
constexpr int kColWidth = 67;
constexpr int kPairCol[2] = {84, 224};
constexpr int kPairWidth = 136;
constexpr const char* kAxisLetters[4] = {"X", "Y", "Z", "A"};

// Statics and group boxes with an empty text get it from ShowTexts. The negative ids mark captions
// that are not addressed after creation; they do not overlap those used in ColumnControls. The two
// mirror fields stand at x 222, in the Z column of the coaxial factor rows.
constexpr ui::Control kControls[] = {
    {1451, ControlKind::GroupBox, "", {4, 2, 358, 162}, 0},
    {1374, ControlKind::Static, "", {10, 14, 72, 8}, 0},
    {IDC_HDI_JOY_MODE, ControlKind::ComboBox, "", {84, 12, 136, 100}, 0},
    {IDC_HDI_SWAP_XY, ControlKind::CheckBox, "", {228, 13, 60, 10}, 0},
    {IDC_HDI_SWAP_YZ, ControlKind::CheckBox, "", {294, 13, 62, 10}, 0},
    {1375, ControlKind::Static, "", {10, 28, 72, 8}, 0},
    {1377, ControlKind::Static, "", {10, 56, 72, 8}, 0},
    {1376, ControlKind::Static, "", {10, 84, 72, 8}, 0},
    {IDC_HDI_JOY_WINDOW, ControlKind::Edit, "", {84, 82, 40, 12}, st::AlignRight | st::Number},
    {IDC_HDI_AXIS_SELECT, ControlKind::CheckBox, "Axis Select", {153, 83, 80, 10}, 0},
    {-5, ControlKind::Static, "Key Mode:", {10, 98, 72, 8}, 0},
    {IDC_HDI_KEY_MODE, ControlKind::ComboBox, "", {84, 96, 132, 100}, 0},
    {IDC_HDI_KEY_TOGGLE, ControlKind::CheckBox, "Toggle Mode", {222, 97, 120, 10}, 0},
    {-1, ControlKind::Static, "X", {84, 111, 67, 8}, st::AlignCenter},
    {-2, ControlKind::Static, "Y", {153, 111, 67, 8}, st::AlignCenter},
    {-3, ControlKind::Static, "Z", {222, 111, 67, 8}, st::AlignCenter},
    {-4, ControlKind::Static, "A", {291, 111, 67, 8}, st::AlignCenter},
    {1426, ControlKind::Static, "", {10, 122, 72, 8}, 0},
    {1447, ControlKind::Static, "", {10, 136, 72, 8}, 0},
    {1465, ControlKind::Static, "", {10, 150, 72, 8}, 0},
    {1453, ControlKind::GroupBox, "", {4, 166, 358, 54}, 0},
    {1436, ControlKind::Static, "", {10, 178, 72, 8}, 0},
    {IDC_HDI_ZW_MIRROR1, ControlKind::Edit, "", {222, 176, 67, 12}, st::AlignRight},
    {1477, ControlKind::Static, "", {10, 192, 72, 8}, 0},
    {IDC_HDI_ZW_MIRROR3, ControlKind::Edit, "", {222, 190, 67, 12}, st::AlignRight},
    {1439, ControlKind::Static, "", {10, 206, 72, 8}, 0},
    {IDC_HDI_HW_FILTER, ControlKind::CheckBox, "", {84, 205, 12, 10}, 0},
    {IDC_HDI_WHEEL_TOGGLE, ControlKind::CheckBox, "", {153, 205, 12, 10}, 0},
    {1481, ControlKind::Static, "Toggle Mode", {166, 206, 54, 8}, 0},
    {IDC_HDI_Z_KNOB_TO_A, ControlKind::CheckBox, "", {222, 205, 120, 10}, 0},
    {-6, ControlKind::GroupBox, "Trackball", {4, 222, 358, 42}, 0},
    {1440, ControlKind::Static, "", {10, 234, 72, 8}, 0},
    {IDC_HDI_Y_TO_Z, ControlKind::CheckBox, "", {84, 248, 66, 10}, 0},
    {IDC_HDI_X_SYNC, ControlKind::CheckBox, "X sync to XY", {153, 248, 66, 10}, 0},
    {1461, ControlKind::GroupBox, "", {4, 266, 172, 42}, 0},
    {1443, ControlKind::Static, "", {10, 278, 66, 8}, 0},
    {IDC_HDI_ZW_TRAVEL1, ControlKind::Edit, "", {78, 276, 30, 12}, st::AlignRight},
    {IDC_HDI_ZW_TRAVEL2, ControlKind::Edit, "", {110, 276, 30, 12}, st::AlignRight},
    {IDC_HDI_ZW_TRAVEL3, ControlKind::Edit, "", {142, 276, 30, 12}, st::AlignRight},
    {1483, ControlKind::Static, "", {10, 292, 66, 8}, 0},
    {IDC_HDI_ZW_AXIS, ControlKind::ComboBox, "", {78, 290, 40, 100}, 0},
    {IDC_HDI_LAMP_GROUP, ControlKind::GroupBox, "NORLUME", {180, 266, 182, 42}, 0},
    {IDC_HDI_LAMP_ON, ControlKind::CheckBox, "", {186, 276, 80, 10}, 0},
    {IDC_HDI_LAMP_FINE, ControlKind::CheckBox, "", {268, 276, 90, 10}, 0},
    {IDC_HDI_LAMP_MAIN, ControlKind::CheckBox, "", {186, 287, 172, 10}, 0},
    {IDC_HDI_CONFLICT, ControlKind::Static, "Not possible! F1 = Help.", {186, 298, 172, 8}, st::Hidden},
    {IDC_HDI_QUICK, ControlKind::CheckBox, "Quick", {10, 312, 50, 10}, 0},
    {IDC_HDI_REDIRECT, ControlKind::CheckBox, "Redirect to DRN3", {62, 312, 92, 10}, 0},
    {IDC_HDI_Z_AUTO_DISABLE, ControlKind::CheckBox, "", {157, 312, 98, 10}, 0},
    {IDC_HDI_XY_AUTO_DISABLE, ControlKind::CheckBox, "XY auto-disable", {258, 312, 100, 10}, 0},
};

// Makes the per-axis controls that kControls leaves out. Lists go two axes to a row and number
// fields one column per axis, with the ids taken from the arrays in the header.
std::vector<ui::Control> ColumnControls() {
    std::vector<ui::Control> table;
    const auto edit = [&](int id, int axis, int y, unsigned style) {
        table.push_back({id, ControlKind::Edit, "", {kCol[axis], y, kColWidth, 12}, st::AlignRight | style});
    };
    for (int axis = 0; axis < 4; ++axis) {
        // Axis modulo 2 picks the column and axis divided by 2 the row. For Z (axis 2) that gives
        // x 84 and dy 14, so its direction list stands at y 40, right below that of X at y 26.
        const int x = kPairCol[axis % 2];
        const int dy = (axis / 2) * 14;
        table.push_back({-10 - axis, ControlKind::Static, kAxisLetters[axis], {x, 28 + dy, 8, 8}, 0});
        table.push_back(
            {kHdiJoyDir[axis], ControlKind::ComboBox, "", {x + 9, 26 + dy, kPairWidth - 9, 100}, 0});
        table.push_back({-20 - axis, ControlKind::Static, kAxisLetters[axis], {x, 56 + dy, 8, 8}, 0});
        table.push_back({kHdiJoyToAxis[axis], ControlKind::ComboBox, "", {x + 9, 54 + dy, 28, 100}, 0});
        // The target axis list covers x + 9 to x + 37; this one starts at x + 39 and is 136 - 39 =
        // 97 wide, so both end within the pair's width.
        table.push_back(
            {kHdiJoyCurve[axis], ControlKind::ComboBox, "", {x + 39, 54 + dy, kPairWidth - 39, 100}, 0});
        edit(kHdiJoyVel[axis], axis, 120, 0);
        edit(kHdiKeySpeed1[axis], axis, 134, 0);
        edit(kHdiKeySpeed2[axis], axis, 148, 0);
        // The Z and A factor fields are created hidden because the travel mirrors and their
        // surroundings take that space. They still exist, so ShowKeysAndFactors and
        // StoreKeysAndFactors can treat all four axes alike.
        const unsigned coaxial = axis >= 2 ? st::Hidden : 0;
        edit(kHdiHwFactor[axis], axis, 176, coaxial);
        edit(kHdiHwFactorB[axis], axis, 190, coaxial);
        edit(kHdiTbFactor[axis], axis, 232, axis == 3 ? st::Hidden : 0);
    }
    return table;
}

// Gathers the facts the rules in hdi_rules depend on. It is built anew for each use, since the key
// mode and the external mode of axis X are settings that can change while the page is open.
HdiController Controller() {
    HdiController c;
    c.type = g_ControllerType;
    c.fw = g_FirmwareVersion;
    c.axisCount = g_AxisCount;
    c.extModeX = g_AxisParams[0].ExtMode;
    c.keyMode = g_HdiSettings.KeyMode;
    c.digitalHdi = g_FeatDigitalHdi != 0;
    c.fw160Dated2014 = g_Fw160Build2014 != 0;
    return c;
}

// Gives three decimals, so 1.23456 appears as 1.235. snprintf cuts the text at the buffer size
// instead of writing past it.
std::string Printed(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3lf", value);
    return text;
}


// A list shows no selection for a value outside it; the field then keeps that value, so that
// the next send does not carry the list's "nothing chosen" instead.
void StoreSelection(const ui::Dialog& wnd, int id, int& field) {
    const int selected = wnd.curSel(id);
    if (selected >= 0) field = selected;
}

// A value the list has no entry for clears the selection: with the three curve entries, 2 selects
// the last one and 3 selects nothing. StoreSelection relies on this to leave such a value in
// place.
void ShowSelection(ui::Dialog& wnd, int id, int value) {
    wnd.setCurSel(id, value >= 0 && value < wnd.count(id) ? value : -1);
    FitComboDropWidth(wnd, id);
}

// For settings that have one control on the page but a copy in each axis's parameters. The page
// shows the copy of axis X and writes all copies alike.
template <typename Field>
void ForAllAxes(Field field) {
    for (AxisParams& axis : g_AxisParams) field(axis);
}

}  // namespace

CHdiSetup::CHdiSetup() : PageBase(239) {}

void CHdiSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 328);
    wnd->createControls(kControls);
    const std::vector<ui::Control> columns = ColumnControls();
    wnd->createControls(columns);
    // The lists must have their entries before RefreshPage runs, because ShowSelection checks each
    // value against the entry count and would otherwise select nothing.
    for (const char* item : kModeItems) wnd->addString(IDC_HDI_JOY_MODE, item);
    for (const char* item : kKeyModeItems) wnd->addString(IDC_HDI_KEY_MODE, item);
    for (const char* item : kWheelAxisItems) wnd->addString(IDC_HDI_ZW_AXIS, item);
    for (int axis = 0; axis < 4; ++axis) {
        for (const char* item : kDirItems) wnd->addString(kHdiJoyDir[axis], item);
        for (const char* item : kCurveItems) wnd->addString(kHdiJoyCurve[axis], item);
        for (const char* item : kToAxisItems) wnd->addString(kHdiJoyToAxis[axis], item);
    }
    ConnectControls();
    RefreshPage();
}

void CHdiSetup::ConnectControls() {
    ui::Page* wnd = Window();
    for (const HdiModeBox& box : kHdiModeBoxes) {
        // A click on this box does not touch HdiMode at once; its bit is collected with the others
        // in StorePage.
        if (box.id == IDC_HDI_SWAP_YZ) continue;
        wnd->onNotify(box.id, ui::Notify::Clicked, [this, box] { OnModeBoxClicked(box.id, box.bit); });
    }
    // The warning depends on the directions, the wheel axis and the lamp box, so a choice in any
    // of these lists checks it again. The lamp box does so through OnModeBoxClicked.
    for (int id : kHdiJoyDir) wnd->onNotify(id, ui::Notify::SelEndOk, [this] { CheckLampWheelConflict(); });
    wnd->onNotify(IDC_HDI_ZW_AXIS, ui::Notify::SelEndOk, [this] { CheckLampWheelConflict(); });
    wnd->onNotify(IDC_HDI_KEY_MODE, ui::Notify::SelEndOk, [this] { OnKeyModeChosen(); });
    // Each of the two travels is shown in two fields that can both be edited, so the pairs are
    // listed in both directions. The second travel has no mirror.
    const std::pair<int, int> mirrors[] = {{IDC_HDI_ZW_TRAVEL1, IDC_HDI_ZW_MIRROR1},
                                           {IDC_HDI_ZW_MIRROR1, IDC_HDI_ZW_TRAVEL1},
                                           {IDC_HDI_ZW_TRAVEL3, IDC_HDI_ZW_MIRROR3},
                                           {IDC_HDI_ZW_MIRROR3, IDC_HDI_ZW_TRAVEL3}};
    for (const auto& [from, to] : mirrors)
        wnd->onNotify(from, ui::Notify::TextChanged, [this, from, to] { MirrorTravel(from, to); });
    wnd->onMessage(ui::kMsgRButtonDown, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        // Pending edits go into the image before the popup opens, so that its actions do not start
        // from older values.
        StorePage();
        RunSetupPagePopup();
        return 0;
    });
}

// ---- Refresh -----------------------------------------------------------------------------

void CHdiSetup::RefreshPage() {
    if (!WindowExists()) return;
    // The buttons belong to the main window and are shared by the pages, so a refresh in the
    // background must not relabel them.
    if (g_CurrentPage == this) {
        // Relies on the ids of the three buttons following each other from IDC_READ on, in the
        // order of their table entries.
        for (int i = 0; i < 3; ++i)
            m_pMainDlg->setItemText(IDC_READ + i,
                                    g_TextHdiSetup[kTextReadButton + static_cast<std::size_t>(i)]);
        m_pMainDlg->setItemText(IDC_DEFAULTS, "---");
    }
    ShowTexts();
    ShowJoystick();
    ShowKeysAndFactors();
    ShowModeBits();
    ShowWheel();
    // Has to come last: it reads the direction lists, the lamp box and the wheel axis list, which
    // the calls above have just set.
    CheckLampWheelConflict();
}

void CHdiSetup::ShowTexts() {
    ui::Page* wnd = Window();
    for (std::size_t k = 0; k < std::size(kTextTargets); ++k)
        wnd->setItemText(kTextTargets[k], g_TextHdiSetup[kTextCommonGroup + k]);
}

void CHdiSetup::ShowJoystick() {
    ui::Page* wnd = Window();
    const HdiSetupEnables e = SetupEnables(Controller());
    const AxisParams& x = g_AxisParams[0];
    ShowSelection(*wnd, IDC_HDI_JOY_MODE, x.JoystickMode);
    for (int axis = 0; axis < 4; ++axis) {
        const AxisParams& p = g_AxisParams[axis];
        // The signed direction is turned into a list position first; -1, for example, belongs to
        // the fourth entry, at position 3.
        wnd->setCurSel(kHdiJoyDir[axis], JoystickDirIndex(p.JoystickDir));
        FitComboDropWidth(*wnd, kHdiJoyDir[axis]);
        ShowSelection(*wnd, kHdiJoyCurve[axis], p.JoyCurve);
        wnd->enableItem(kHdiJoyCurve[axis], e.joyCurve);
        ShowSelection(*wnd, kHdiJoyToAxis[axis], p.JoyToAxis);
        wnd->enableItem(kHdiJoyToAxis[axis], e.joyToAxis);
        wnd->setItemText(kHdiJoyVel[axis], Printed(p.JoyVel));
        wnd->enableItem(kHdiJoyVel[axis], e.joyVel);
    }
    wnd->setItemText(IDC_HDI_JOY_WINDOW, std::to_string(x.JoyWindow));
    wnd->enableItem(IDC_HDI_JOY_WINDOW, e.joyWindow);
    wnd->check(IDC_HDI_SWAP_XY, x.JoyChangeAxis != 0);
    wnd->enableItem(IDC_HDI_SWAP_XY, e.swapXy);
    // Only the enabling happens here. The check mark of this box is an HdiMode bit and is set in
    // ShowModeBits.
    wnd->enableItem(IDC_HDI_SWAP_YZ, e.swapYz);
    wnd->check(IDC_HDI_AXIS_SELECT, x.AxisSelect != 0);
    wnd->enableItem(IDC_HDI_AXIS_SELECT, e.axisSelect);
}

void CHdiSetup::ShowKeysAndFactors() {
    ui::Page* wnd = Window();
    const HdiSetupEnables e = SetupEnables(Controller());
    ShowSelection(*wnd, IDC_HDI_KEY_MODE, g_HdiSettings.KeyMode);
    wnd->enableItem(IDC_HDI_KEY_MODE, e.keySettings);
    for (int axis = 0; axis < 4; ++axis) {
        const AxisParams& p = g_AxisParams[axis];
        const std::pair<int, double> values[] = {{kHdiKeySpeed1[axis], p.KeySpeed1},
                                                 {kHdiKeySpeed2[axis], p.KeySpeed2},
                                                 {kHdiHwFactor[axis], p.HwFactor},
                                                 {kHdiHwFactorB[axis], p.HwFactorB},
                                                 {kHdiTbFactor[axis], p.TbFactor}};
        // The hidden Z and A fields are filled as well, because StoreKeysAndFactors reads them
        // back; left empty, they would no longer match the image.
        for (const auto& [id, value] : values) wnd->setItemText(id, Printed(value));
        wnd->enableItem(kHdiKeySpeed1[axis], e.keySettings);
        wnd->enableItem(kHdiKeySpeed2[axis], e.keySettings);
        wnd->enableItem(kHdiHwFactorB[axis], e.hwFactorB);
        wnd->enableItem(kHdiHwFactor[axis], e.factors);
        wnd->enableItem(kHdiTbFactor[axis], e.factors);
    }
    wnd->check(IDC_HDI_HW_FILTER, g_AxisParams[0].HwFilter != 0);
    wnd->enableItem(IDC_HDI_HW_FILTER, e.hwFilter);
}

void CHdiSetup::ShowModeBits() {
    ui::Page* wnd = Window();
    const HdiSetupEnables e = SetupEnables(Controller());
    const int mode = g_AxisParams[0].HdiMode;
    // Each box shows its own bit. With mode 0x205 the wheel toggle (0x1), the lamp (0x4) and the
    // Y/Z swap (0x200) are checked and the others are not.
    for (const HdiModeBox& box : kHdiModeBoxes) wnd->check(box.id, (mode & box.bit) != 0);
    const std::pair<int, bool> enables[] = {{IDC_HDI_WHEEL_TOGGLE, e.wheelToggle},
                                            {IDC_HDI_KEY_TOGGLE, e.keyToggle},
                                            {IDC_HDI_LAMP_ON, e.lamp},
                                            {IDC_HDI_LAMP_FINE, e.lampModes},
                                            {IDC_HDI_LAMP_MAIN, e.lampModes},
                                            {IDC_HDI_Z_KNOB_TO_A, e.zKnobToA},
                                            {IDC_HDI_X_SYNC, e.xSync},
                                            {IDC_HDI_Y_TO_Z, e.yToZ},
                                            {IDC_HDI_Z_AUTO_DISABLE, e.zAutoDisable},
                                            {IDC_HDI_QUICK, e.quick},
                                            {IDC_HDI_REDIRECT, e.redirect},
                                            {IDC_HDI_XY_AUTO_DISABLE, e.xyAutoDisable}};
    for (const auto& [id, enabled] : enables) wnd->enableItem(id, enabled);
}

void CHdiSetup::ShowWheel() {
    ui::Page* wnd = Window();
    const HdiSetupEnables e = SetupEnables(Controller());
    const HdiSettings& h = g_HdiSettings;
    // While this is set, MirrorTravel ignores text changes, so filling one field of a pair does
    // not start copying into the other. It must be cleared again below, or later typing would no
    // longer be mirrored.
    m_bRefreshing = true;
    wnd->setItemText(IDC_HDI_ZW_TRAVEL1, Printed(h.ZwTravel1));
    wnd->setItemText(IDC_HDI_ZW_TRAVEL2, Printed(h.ZwTravel2));
    wnd->setItemText(IDC_HDI_ZW_TRAVEL3, Printed(h.ZwTravel3));
    wnd->setItemText(IDC_HDI_ZW_MIRROR1, Printed(h.ZwTravel1));
    wnd->setItemText(IDC_HDI_ZW_MIRROR3, Printed(h.ZwTravel3));
    for (int id : {IDC_HDI_ZW_TRAVEL1, IDC_HDI_ZW_TRAVEL2, IDC_HDI_ZW_TRAVEL3})
        wnd->enableItem(id, e.travels);
    for (int id : {IDC_HDI_ZW_MIRROR1, IDC_HDI_ZW_MIRROR3}) wnd->enableItem(id, e.travelMirrors);
    wnd->setCurSel(IDC_HDI_ZW_AXIS, WheelAxisIndex(h.ZwAxis));
    wnd->enableItem(IDC_HDI_ZW_AXIS, e.wheelAxis);
    m_bRefreshing = false;
}

// ---- Store -------------------------------------------------------------------------------

void CHdiSetup::StorePage() {
    if (!WindowExists()) return;
    const ui::Page* wnd = Window();
    StoreJoystick();
    StoreKeysAndFactors();
    // The bits are gathered from all 13 boxes first and handed over together with the old value,
    // since HdiMode has bits without a box, such as 0x20.
    int checked = 0;
    for (const HdiModeBox& box : kHdiModeBoxes) {
        if (wnd->isChecked(box.id)) checked |= box.bit;
    }
    AxisParams& x = g_AxisParams[0];
    // HdiMode is kept in axis X alone, unlike AxisSelect below, which goes to every axis.
    x.HdiMode = MergedHdiMode(x.HdiMode, checked);
    const int axisSelect = wnd->isChecked(IDC_HDI_AXIS_SELECT) ? 1 : 0;
    ForAllAxes([&](AxisParams& p) { p.AxisSelect = axisSelect; });
    HdiSettings& h = g_HdiSettings;
    // With the gate closed the travels in the image stay as they are, whatever the fields show.
    // The mirror fields need no reading, as MirrorTravel keeps them in step with these.
    if (StoreGates(Controller()).travels) {
        StoreWindowNumber(*wnd, IDC_HDI_ZW_TRAVEL1, h.ZwTravel1);
        StoreWindowNumber(*wnd, IDC_HDI_ZW_TRAVEL2, h.ZwTravel2);
        StoreWindowNumber(*wnd, IDC_HDI_ZW_TRAVEL3, h.ZwTravel3);
    }
    h.ZwAxis = WheelAxisFromIndex(wnd->curSel(IDC_HDI_ZW_AXIS));
}

void CHdiSetup::StoreJoystick() {
    const ui::Page* wnd = Window();
    const HdiStoreGates g = StoreGates(Controller());
    // Starts from the value of axis X so that an empty selection has something to fall back on. If
    // X holds 7, which the list of 0 to 5 cannot show, 7 is kept and also written to the other
    // axes.
    int mode = g_AxisParams[0].JoystickMode;
    StoreSelection(*wnd, IDC_HDI_JOY_MODE, mode);
    ForAllAxes([&](AxisParams& p) { p.JoystickMode = mode; });
    for (int axis = 0; axis < 4; ++axis) {
        AxisParams& p = g_AxisParams[axis];
        p.JoystickDir = JoystickDirFromIndex(wnd->curSel(kHdiJoyDir[axis]));
        // Curve, target axis and speed are taken over only if the controller's gates allow it;
        // otherwise the image keeps its values for them.
        if (g.joyCurve) StoreSelection(*wnd, kHdiJoyCurve[axis], p.JoyCurve);
        if (g.joyToAxis) StoreSelection(*wnd, kHdiJoyToAxis[axis], p.JoyToAxis);
        if (g.joyVel) StoreWindowNumber(*wnd, kHdiJoyVel[axis], p.JoyVel);
    }
    // A field that yields no number leaves JoyWindow unchanged in all axes. Otherwise the number
    // is rounded to an integer once and the same result goes to each axis.
    if (const std::optional<double> window = WindowNumber(*wnd, IDC_HDI_JOY_WINDOW)) {
        const int value = RoundToInt(*window);
        ForAllAxes([&](AxisParams& p) { p.JoyWindow = value; });
    }
    const int swap = wnd->isChecked(IDC_HDI_SWAP_XY) ? 1 : 0;
    ForAllAxes([&](AxisParams& p) { p.JoyChangeAxis = swap; });
}

void CHdiSetup::StoreKeysAndFactors() {
    const ui::Page* wnd = Window();
    const HdiStoreGates g = StoreGates(Controller());
    // One gate covers the key mode and both key speeds, so they are stored together or not at all.
    if (g.keySettings) {
        StoreSelection(*wnd, IDC_HDI_KEY_MODE, g_HdiSettings.KeyMode);
        for (int axis = 0; axis < 4; ++axis) {
            StoreWindowNumber(*wnd, kHdiKeySpeed1[axis], g_AxisParams[axis].KeySpeed1);
            StoreWindowNumber(*wnd, kHdiKeySpeed2[axis], g_AxisParams[axis].KeySpeed2);
        }
    }
    // The coaxial and trackball factors share this gate. The loop includes the axes whose fields
    // are hidden; their fields hold what ShowKeysAndFactors put there.
    if (g.factors) {
        for (int axis = 0; axis < 4; ++axis) {
            AxisParams& p = g_AxisParams[axis];
            StoreWindowNumber(*wnd, kHdiHwFactorB[axis], p.HwFactorB);
            StoreWindowNumber(*wnd, kHdiHwFactor[axis], p.HwFactor);
            StoreWindowNumber(*wnd, kHdiTbFactor[axis], p.TbFactor);
        }
    }
    if (g.hwFilter) {
        const int filter = wnd->isChecked(IDC_HDI_HW_FILTER) ? 1 : 0;
        ForAllAxes([&](AxisParams& p) { p.HwFilter = filter; });
    }
}

// ---- Handlers ----------------------------------------------------------------------------

void CHdiSetup::OnModeBoxClicked(int id, int bit) {
    // Changes just the one bit and leaves the rest of the mode alone: unchecking the lamp (0x4)
    // with mode 0x5 gives 0x5 & ~0x4 = 0x1.
    int& mode = g_AxisParams[0].HdiMode;
    mode = Window()->isChecked(id) ? (mode | bit) : (mode & ~bit);
    if (id == IDC_HDI_LAMP_ON) CheckLampWheelConflict();
}

void CHdiSetup::OnKeyModeChosen() {
    // The choice goes into the image at once, since Controller passes KeyMode on to the enabling
    // rules. Without a selection the old mode stays.
    const int selected = Window()->curSel(IDC_HDI_KEY_MODE);
    if (selected >= 0) g_HdiSettings.KeyMode = selected;
    // The toggle box makes sense only with a key mode other than 0, so entry 0 greys it.
    // ShowModeBits sets the same box from SetupEnables, so a change to this condition has to be
    // matched there.
    Window()->enableItem(IDC_HDI_KEY_TOGGLE,
                         g_ControllerType != 1 && g_FirmwareVersion >= 1.4591 && selected > 0);
}

void CHdiSetup::MirrorTravel(int from, int to) {
    if (m_bRefreshing) return;
    ui::Page* wnd = Window();
    const std::string text = wnd->itemText(from).substr(0, kMirrorChars);
    // The comparison ends the exchange between the two fields: copying into the partner raises its
    // own text change, which then finds equal text and stops. As only the first 15 characters
    // count, a longer entry is not cut in the field being typed in.
    if (text != wnd->itemText(to).substr(0, kMirrorChars)) wnd->setItemText(to, text);
}

// Works from the controls, not the image, so the warning follows a choice before it is stored. It
// can be called from outside at any time and does nothing, keeping the last result, while there is
// no window.
void CHdiSetup::CheckLampWheelConflict() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    const bool old = m_bConflict;
    int directions[4];
    // These are list positions, not JoystickDir values: 0 is off, and 3 and 4 are the reversed
    // directions.
    for (int axis = 0; axis < 4; ++axis) directions[axis] = wnd->curSel(kHdiJoyDir[axis]);
    m_bConflict = LampWheelConflict(wnd->isChecked(IDC_HDI_LAMP_ON), wnd->curSel(IDC_HDI_ZW_AXIS), directions,
                                    g_AxisCount, g_ControllerType, g_FirmwareVersion);
    wnd->showItem(IDC_HDI_CONFLICT, m_bConflict);
    wnd->enableItem(IDC_HDI_LAMP_GROUP, !m_bConflict);
    wnd->setItemTextColor(IDC_HDI_CONFLICT, kWarningRed);
    // Without a conflict the lamp box gets a default-constructed QColor, which is an invalid
    // colour, in place of the warning red.
    wnd->setItemTextColor(IDC_HDI_LAMP_ON, m_bConflict ? kWarningRed : QColor());
    // Repaints only when the result has changed or the page has just been shown; the flag is used
    // up here, so later checks with the same result do not repaint.
    if (m_bConflict != old || m_bRedraw) {
        wnd->update();
        m_bRedraw = false;
    }
}

// ---- Page protocol -----------------------------------------------------------------------

void CHdiSetup::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, false);
    // Must be set before RefreshPage, whose conflict check uses it to force one repaint even if
    // the conflict state is the same as at the last visit.
    m_bRedraw = true;
    RefreshPage();
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}

void CHdiSetup::OnPageHidden() {
    StorePage();
}

void CHdiSetup::OnPageRead() {
    // The store function is passed but not run for IDC_READ, so a read does not first copy the
    // fields into the image.
    RunWholeImageAction(*m_pMainDlg, IDC_READ, [this] { StorePage(); });
}

// Lists 28 fields: three travels, the joystick window and six fields for each axis, hidden ones
// included. The mirrors are left out because they repeat the travels. A number field added to the
// page belongs here too.
std::vector<int> CHdiSetup::NumberFields() const {
    std::vector<int> ids = {IDC_HDI_ZW_TRAVEL1, IDC_HDI_ZW_TRAVEL2, IDC_HDI_ZW_TRAVEL3, IDC_HDI_JOY_WINDOW};
    for (int axis = 0; axis < 4; ++axis)
        ids.insert(ids.end(), {kHdiJoyVel[axis], kHdiKeySpeed1[axis], kHdiKeySpeed2[axis], kHdiHwFactorB[axis],
                               kHdiHwFactor[axis], kHdiTbFactor[axis]});
    return ids;
}

void CHdiSetup::OnPageSend() {
    // Checked before anything else, so that if the fields are not ready the image stays untouched,
    // the button stays enabled and nothing is sent.
    if (!NumberFieldsReady(IDC_SEND)) return;
    RunWholeImageAction(*m_pMainDlg, IDC_SEND, [this] { StorePage(); });
}

void CHdiSetup::OnPageStore() {
    if (!NumberFieldsReady(IDC_STORE)) return;
    RunWholeImageAction(*m_pMainDlg, IDC_STORE, [this] { StorePage(); });
}
