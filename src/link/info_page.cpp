/*
 * Lays out the Info page from a fixed control table, labels it for the connected model and turns
 * switch reports into lamp pictures. OnInitDialog creates the controls and hooks up the switch
 * message and the "?" box, then RefreshInfo runs the label, visibility and picture steps, as it
 * does again when the page is shown. PrepareSwitchPictures works out g_InfoRefState from the axis
 * parameters and OnSwitchState draws from it, so changed parameters need a RefreshInfo before the
 * next report is drawn. Of the value fields the page fills in just the program and driver lines
 * and, without a connection, the placeholders.
 */
#include "link/info_page.h"

#include <QPainter>
#include <cstdio>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "platform/ui/prompter.h"
#include "res/pictures.h"
#include "texts/text_tables.h"

CDialogInfo g_DialogInfo;
std::array<int, 4> g_InfoRefState = {};

namespace {

using ui::ControlKind;
namespace style = ui::style;

constexpr const char* kProgramName = "Kelvane";
constexpr const char* kProgramVersion = "2.24";

// The fixed captions of the switch group: the axes above the columns, the rows beside them.
enum SwitchCaption : int {
    // Y, Z and A use kCaptionX + 1 to + 3, so 2081 to 2084 are taken and a new caption id must
    // stay clear of them.
    kCaptionX = 2081,
    kCaptionE0 = 2085,
    kCaptionEE = 2086,
};

// Label column, the "?" box, value column, in dialog units.
constexpr int kLabelX = 10;
constexpr int kLabelW = 92;
// The labels end at 10 + 92 = 102 and the "?" box takes 103 to 113, so it just fits in front of
// the value column.
constexpr int kValueX = 116;
constexpr int kValueW = 244;
constexpr int kLine = 9;
// A two-line field moves the next row down by 20 units instead of 12: the version at 34 is
// followed by the serial number at 54.
constexpr int kTwoLines = 17;

constexpr ui::Control Label(int id, int y) {
    return {id, ControlKind::Static, "", {kLabelX, y, kLabelW, kLine}, 0};
}
constexpr ui::Control Value(int id, int y, int height = kLine, int x = kValueX, int width = kValueW,
                            unsigned flags = 0) {
    return {id, ControlKind::Static, "", {x, y, width, height}, flags};
}
// Columns are 22 units apart, the same step as the axis captions: column 3 lies at 54 + 66 = 120,
// under the "A" at 122.
constexpr ui::Control Led(int id, int column, int y, unsigned flags = 0) {
    return {id, ControlKind::Bitmap, "", {54 + 22 * column, y, 10, 10}, flags};
}
constexpr ui::Control Caption(int id, const char* text, int x, int y, int width) {
    return {id, ControlKind::Static, text, {x, y, width, kLine}, 0};
}

// The indicator ids of a row must run on from its first id in axis order, since the code below
// reaches them as first id + axis. The reference row starts hidden; PrepareSwitchPictures shows
// what the axes need.
constexpr ui::Control kControls[] = {
    Label(IDC_INFO_PROGRAM_LABEL, 10),
    Value(IDC_INFO_PROGRAM, 10),
    Label(IDC_INFO_DLL_LABEL, 22),
    Value(IDC_INFO_DLL, 22),
    Label(IDC_INFO_VERSION_LABEL, 34),
    Value(IDC_INFO_VERSION, 34, kTwoLines),
    Label(IDC_INFO_SERIAL_LABEL, 54),
    Value(IDC_INFO_SERIAL, 54),
    Label(IDC_INFO_HW_CODE_LABEL, 66),
    {IDC_INFO_DET_BUTTON, ControlKind::CheckBox, "?", {kValueX - 13, 65, 10, 10}, style::PushLike},
    Value(IDC_INFO_HW_CODE, 66),
    Label(IDC_INFO_MODEL_LABEL, 78),
    Value(IDC_INFO_MODEL, 78, kTwoLines),
    Label(IDC_INFO_HDI_LABEL, 98),
    Value(IDC_INFO_HDI, 98, kTwoLines),
    Label(IDC_INFO_ENCODER_LABEL, 118),
    Value(IDC_INFO_ENCODER, 118, kTwoLines),
    Label(IDC_INFO_AMPLIFIERS_LABEL, 138),
    Value(IDC_INFO_AMPLIFIERS, 138),
    Label(IDC_INFO_PSE_LABEL, 150),
    Value(IDC_INFO_PSE, 150),
    Label(IDC_INFO_MOTOR_LABEL, 162),
    Value(IDC_INFO_MOTOR, 162, kLine, kValueX, 70),
    Value(IDC_INFO_MOTOR_CURRENT, 162, kLine, kValueX + 74, 70),
    Value(IDC_INFO_MOTOR_POWER, 162, kLine, kValueX + 148, 70),
    Label(IDC_INFO_DIGITAL_LABEL, 174),
    Value(IDC_INFO_DIGITAL, 174),
    Label(IDC_INFO_IO_LABEL, 186),
    Value(IDC_INFO_IO, 186, kLine, kValueX, 70),
    Value(IDC_INFO_IO2, 186, kLine, kValueX + 74, 70),
    Label(IDC_INFO_TEMP_LABEL, 198),
    Value(IDC_INFO_TEMP, 198),
    Label(IDC_INFO_AUX_LABEL, 210),
    Value(IDC_INFO_AUX, 210),
    {IDC_INFO_SWITCHES, ControlKind::GroupBox, "", {kLabelX, 226, 150, 66}, 0},
    Caption(kCaptionX, "X", 56, 238, 8),
    Caption(kCaptionX + 1, "Y", 78, 238, 8),
    Caption(kCaptionX + 2, "Z", 100, 238, 8),
    Caption(kCaptionX + 3, "A", 122, 238, 8),
    Caption(kCaptionE0, "E0:", 20, 250, 30),
    Caption(IDC_INFO_REF_LABEL, "REF:", 20, 263, 30),
    Caption(kCaptionEE, "EE:", 20, 276, 30),
    Led(IDC_INFO_E0_X, 0, 249),
    Led(IDC_INFO_E0_X + 1, 1, 249),
    Led(IDC_INFO_E0_X + 2, 2, 249),
    Led(IDC_INFO_E0_X + 3, 3, 249),
    Led(IDC_INFO_REF_X, 0, 262, style::Hidden),
    Led(IDC_INFO_REF_X + 1, 1, 262, style::Hidden),
    Led(IDC_INFO_REF_X + 2, 2, 262, style::Hidden),
    Led(IDC_INFO_REF_X + 3, 3, 262, style::Hidden),
    Led(IDC_INFO_EE_X, 0, 275),
    Led(IDC_INFO_EE_X + 1, 1, 275),
    Led(IDC_INFO_EE_X + 2, 2, 275),
    Led(IDC_INFO_EE_X + 3, 3, 275),
};

constexpr int kPictureIds[] = {kPicSwitchActive, kPicSwitchOff, kPicSwitchMonitored, kPicReferenceActive,
                               kPicSwitchNeutral};

// The neutral indicator: a flat light grey disc, no lamp.
QPixmap NeutralIndicator() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(222, 222, 222));
    p.setPen(QPen(QColor(200, 200, 200), 1));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    return pm;
}

// Value fields left empty while nothing is connected.
constexpr int kEmptyFields[] = {IDC_INFO_MOTOR_CURRENT, IDC_INFO_MOTOR_POWER, IDC_INFO_AUX, IDC_INFO_IO2};

// True when at least one bit of the mask is set, so a mask names a group of models: 0x1210 covers
// 0x1000, 0x200 and 0x10.
bool Model(unsigned mask) {
    return (g_ControllerType & mask) != 0;
}

std::string ProgramLine() {
    char text[96];
    // The date and time are those of the compilation of this source file, so they stay the same
    // when only other files are rebuilt.
    std::snprintf(text, sizeof text, "%s %s, %s, %s", kProgramName, kProgramVersion, __DATE__, __TIME__);
    return text;
}

std::string DriverText() {
    if (g_Driver == nullptr) return "---";
    char text[128] = {};
    // The buffer is one larger than the length passed and starts zeroed, so the text stays
    // terminated. A failed call reads the same as no driver.
    if (g_Driver->TVQ_GetDLLVersionString(text, 127) != 0) return "---";
    return text;
}

// The axis count the switch pictures go by; the first axis keeps its pictures always.
bool AxisBeyondCount(int axis) {
    // With two axes, Z and A (2 and 3) are beyond the count. With a count of 0, X still is not.
    return axis > 0 && axis >= g_AxisCount;
}

// Lines of the "?" box: the encoder kind, the axes and the options a hardware code holds.
std::string DetConfigurationLines(unsigned code) {
    std::string text;
    // The encoder bits are compared as a whole, so absolute plus universal needs its own case, and
    // a mix without one, such as 0x3, adds no line.
    switch (code & 0x20000F) {
        case 0x1:
            text += "--> 1Vpp Encoder\n";
            break;
        case 0x2:
            text += "--> MR Encoder\n";
            break;
        case 0x4:
            text += "--> TTL Encoder\n";
            break;
        case 0x8:
            text += "--> Universal Encoder\n";
            break;
        case 0x200000:
            text += "--> Absolute Encoder\n";
            break;
        case 0x200008:
            text += "--> Absolute + Universal Encoder\n";
            break;
        default:
            break;
    }
    // Bits 4 to 7 are shown as they stand, without the limit of 4 that AxesOfHardwareCode applies:
    // 0x20034 gives "3 Axes".
    text += "--> " + std::to_string((code >> 4) & 0xF) + " Axes\n";
    static constexpr std::pair<unsigned, const char*> kOptions[] = {
        {0x100, "Display"},          {0x200, "Speedpoti"},
        {0x400, "Hand Wheel"},       {0x800, "Snapshot"},
        {0x1000, "TVR In"},          {0x2000, "Trigger Out"},
        {0x8000, "TVR Out"},         {0x10000, "Digital IO-1 Port"},
        {0x20000, "Multi I/O Port"}, {0x40000, "Trackball"},
        {0x80000, "ETS available"},  {0x100000, "3-Axis OVRA Module"},
    };
    // Lines come in table order, and a set bit without an entry, such as 0x4000, is passed over.
    for (const auto& [bit, name] : kOptions)
        if ((code & bit) != 0) text += std::string("--> ") + name + "\n";
    return text;
}

}  // namespace

CDialogInfo::CDialogInfo() : PageBase(169) {}

void CDialogInfo::OnInitDialog() {
    // Registered before the loop below asks for it, because this picture is drawn by code.
    RegisterPicture(kPicSwitchNeutral, NeutralIndicator);
    // Drawn now and kept, so that the switch reports only look them up.
    for (int id : kPictureIds) Picture(id);
    ui::Page* wnd = Window();
    wnd->setSizeDlu(366, 300);
    wnd->createControls(kControls);
    wnd->onMessage(WM_SWITCH_STATE, [this](ui::WParam bits, ui::LParam) -> ui::MsgResult {
        OnSwitchState(static_cast<unsigned>(bits));
        return 0;
    });
    wnd->onNotify(IDC_INFO_DET_BUTTON, ui::Notify::Clicked, [this] { OnDetConfiguration(); });
    // Comes last because it writes into the controls created above.
    RefreshInfo();
}

void CDialogInfo::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, false);
    RefreshInfo();
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
    // Set after RefreshInfo, which puts back whatever state it found; from here on it is 3,
    // whatever the state was before the page was shown.
    g_PollState = 3;
}

void CDialogInfo::RefreshInfo() {
    // Leaves before the polling flags are touched, so a call without a window changes nothing.
    if (!WindowExists()) return;
    // Polling stays away meanwhile; both are given back as they were, so a caller that
    // holds polling off for its own exchange keeps it off.
    const int pollState = g_PollState.exchange(0);
    const int suspended = g_PollingSuspended.exchange(1);
    ui::Page* wnd = Window();
    wnd->setItemText(IDC_INFO_PROGRAM, ProgramLine());
    wnd->setItemText(IDC_INFO_DLL, DriverText());
    // While connected, the value fields keep their last texts until the worker writes new ones.
    if (g_Connected == 0) BlankValues();
    SetLabels();
    SetVisibility();
    PrepareSwitchPictures();
    // Nothing restores these two on an early exit, so a return added between the exchanges and
    // here would leave polling off.
    g_PollState = pollState;
    g_PollingSuspended = suspended;
}

void CDialogInfo::BlankValues() {
    ui::Page* wnd = Window();
    // The program and driver lines are not in this list, so they stay readable without a
    // connection.
    for (int id : kInfoValueFields) wnd->setItemText(id, "---");
    for (int id : kEmptyFields) wnd->setItemText(id, "");
}

void CDialogInfo::SetLabels() {
    ui::Page* wnd = Window();
    // Pairs a label with its row in g_TextInfo; where a model group measures something else, the
    // row depends on the type. Type 0x200, for example, takes row 10 for the PSE label, 11 for the
    // motor, 13 for digital, 16 for the temperature and 18 for I/O. The auxiliary label is missing
    // here because SetVisibility sets it along with its visibility.
    const std::pair<int, int> labels[] = {
        {IDC_INFO_PROGRAM_LABEL, 0},
        {IDC_INFO_DLL_LABEL, 1},
        {IDC_INFO_VERSION_LABEL, 2},
        {IDC_INFO_SERIAL_LABEL, 3},
        {IDC_INFO_HW_CODE_LABEL, 4},
        {IDC_INFO_MODEL_LABEL, 5},
        {IDC_INFO_HDI_LABEL, 6},
        {IDC_INFO_ENCODER_LABEL, 7},
        {IDC_INFO_AMPLIFIERS_LABEL, 8},
        {IDC_INFO_PSE_LABEL, Model(0x1210) ? 10 : 9},
        {IDC_INFO_MOTOR_LABEL, Model(0x120) ? 12 : 11},
        {IDC_INFO_DIGITAL_LABEL, Model(0x100) ? 14 : 13},
        {IDC_INFO_TEMP_LABEL, Model(0x1E10) ? 16 : 15},
        {IDC_INFO_IO_LABEL, Model(0x820) ? 19 : 18},
        {IDC_INFO_SWITCHES, 21},
    };
    for (const auto& [id, row] : labels) wnd->setItemText(id, g_TextInfo[row]);
}

void CDialogInfo::SetVisibility() {
    ui::Page* wnd = Window();
    const bool motorPower = g_FeatMotorPower != 0;
    wnd->showItem(IDC_INFO_MOTOR_CURRENT, motorPower);
    wnd->showItem(IDC_INFO_MOTOR_POWER, motorPower);
    wnd->showItem(IDC_INFO_IO2, Model(0x100) && (g_CapIoCard1 != 0 || g_CapIoCard2 != 0));
    // The auxiliary row has a meaning for two model groups and is hidden for the rest. The label
    // is emptied as well, so no text of an earlier model stays behind.
    bool aux = true;
    if (Model(0x820)) {
        wnd->setItemText(IDC_INFO_AUX_LABEL, "AUX-ruba 24V:");
    } else if (Model(0x1700)) {
        wnd->setItemText(IDC_INFO_AUX_LABEL, g_TextInfo[17]);
    } else {
        wnd->setItemText(IDC_INFO_AUX_LABEL, "");
        aux = false;
    }
    wnd->showItem(IDC_INFO_AUX_LABEL, aux);
    wnd->showItem(IDC_INFO_AUX, aux);
}

void CDialogInfo::PrepareSwitchPictures() {
    const bool connected = g_Connected != 0;
    for (int axis = 0; axis < 4; ++axis) {
        // Axes that are present keep their pictures until the next switch report, so a refresh
        // does not make them flicker to grey.
        if (connected && !AxisBeyondCount(axis)) continue;
        SetSwitchPicture(IDC_INFO_E0_X + axis, kPicSwitchOff);
        SetSwitchPicture(IDC_INFO_EE_X + axis, kPicSwitchOff);
        SetSwitchPicture(IDC_INFO_REF_X + axis, kPicSwitchNeutral);
    }
    if (!connected) {
        // State 1 makes the reference row visible while nothing is connected, with the neutral
        // pictures set above.
        g_InfoRefState.fill(1);
    } else {
        const bool piezo = g_PiezoStage != 0;
        for (int axis = 0; axis < 4; ++axis) {
            const bool calToReference = g_AxisParams[axis].CalDirection >= 2 && g_AxisCount >= axis + 1;
            // The condition reads as (calToReference or piezo on X or Y) ? 1 : 0. The piezo case
            // does not look at the axis count.
            g_InfoRefState[axis] = calToReference || (axis < 2 && piezo) ? 1 : 0;
        }
        for (int axis = 0; axis < 4; ++axis) {
            const AxisParams& params = g_AxisParams[axis];
            if (g_InfoRefState[axis] == 0) SetSwitchPicture(IDC_INFO_REF_X + axis, kPicSwitchNeutral);
            // An axis in state 1 with just its zero-side limit switch active moves on to 2, so the
            // reference lamp stands alone: CalDirection 2 with LimitSw0Active 1 and
            // LimitSwEndActive 0 ends as 2. The loop above must have given the state first.
            if (g_InfoRefState[axis] == 1 && params.LimitSw0Active != 0 && params.LimitSwEndActive == 0) {
                g_InfoRefState[axis] = 2;
                SetSwitchPicture(IDC_INFO_E0_X + axis, kPicSwitchNeutral);
            }
        }
    }
    ui::Page* wnd = Window();
    bool anyReference = false;
    // Runs after the states are final, because visibility depends on whether they are above 0; the
    // "REF:" caption goes once no axis has a lamp.
    for (int axis = 0; axis < 4; ++axis) {
        wnd->showItem(IDC_INFO_REF_X + axis, g_InfoRefState[axis] > 0);
        anyReference = anyReference || g_InfoRefState[axis] > 0;
    }
    wnd->showItem(IDC_INFO_REF_LABEL, anyReference);
}

void CDialogInfo::OnSwitchState(unsigned bits) {
    for (int axis = 0; axis < 4; ++axis) {
        // The rule differs from AxisBeyondCount: the count rules out A alone, while models in
        // 0x1218 have neither Z nor A, whatever the count says.
        const bool absent = (axis > 2 && axis >= g_AxisCount) || (axis > 1 && Model(0x1218));
        const AxisParams& params = g_AxisParams[axis];
        const int state = g_InfoRefState[axis];
        const bool zeroSide = params.LimitSw0Active != 0 && !absent;
        const bool endSide = params.LimitSwEndActive != 0 && !absent;
        // Worked through for Y in state 1 with both limit switches active and bits 0x220: bit 1 is
        // clear, so E0 is green; bit 5 is set, so the reference is yellow; bit 9 is set, so EE is
        // red.
        int e0 = kPicSwitchOff;
        if (zeroSide)
            e0 = state == 2             ? kPicSwitchNeutral
                 : ((bits >> axis) & 1) ? kPicSwitchActive
                                        : kPicSwitchMonitored;
        // Without an active zero-side switch the reference bit is ignored, and the lamp is dark
        // for an axis that has one and neutral for an axis that has none.
        int reference = state != 0 ? kPicSwitchOff : kPicSwitchNeutral;
        if (zeroSide)
            reference = state < 1                    ? kPicSwitchNeutral
                        : ((bits >> (4 + axis)) & 1) ? kPicReferenceActive
                                                     : kPicSwitchOff;
        int ee = kPicSwitchOff;
        // Tested before the end-side switch, so a lamp standing alone keeps EE neutral whatever
        // that bit says.
        if (state == 2) {
            ee = kPicSwitchNeutral;
        } else if (endSide) {
            ee = ((bits >> (8 + axis)) & 1) ? kPicSwitchActive : kPicSwitchMonitored;
        }
        SetSwitchPicture(IDC_INFO_E0_X + axis, e0);
        SetSwitchPicture(IDC_INFO_REF_X + axis, reference);
        SetSwitchPicture(IDC_INFO_EE_X + axis, ee);
    }
}

void CDialogInfo::OnDetConfiguration() {
    ui::Page* wnd = Window();
    // The box is a check box drawn as a button; a click that leaves it unchecked asks for nothing.
    if (!wnd->isChecked(IDC_INFO_DET_BUTTON)) return;
    const std::string field = wnd->itemText(IDC_INFO_HW_CODE).substr(0, 63);
    // Cuts the four characters "DET=" that DetText puts in front: "DET=0x20034" leaves "0x20034",
    // and %x accepts the 0x. The placeholders "---" and "-" are too short, leave an empty string
    // and open no message box.
    const std::string code = field.size() > 4 ? field.substr(4) : std::string();
    unsigned value = 0;
    if (std::sscanf(code.c_str(), "%x", &value) == 1) {
        const std::string text = "DET Configuration " + code + " =\n\n" + DetConfigurationLines(value);
        ui::prompter().messageBox(
            {text, kProgramName, ui::Buttons::Ok, ui::Icon::Information, 0, std::nullopt});
    }
    // Released after the message box has closed, and also when there was no code to show, so the
    // button is ready for the next click.
    wnd->check(IDC_INFO_DET_BUTTON, false);
}

void CDialogInfo::SetSwitchPicture(int controlId, int picture) {
    // The ids 1337 to 1348 map to slots 0 to 11, which relies on the E0, EE and REF rows following
    // each other without a gap. There is no range check here, so callers must pass an indicator
    // id.
    const int slot = controlId - IDC_INFO_E0_X;
    m_shown[static_cast<std::size_t>(slot)] = picture;
    Window()->setItemImage(controlId, Picture(picture));
}

int CDialogInfo::SwitchPicture(int controlId) const {
    const int slot = controlId - IDC_INFO_E0_X;
    // Unlike the setter, this accepts ids outside the indicators and answers 0 for them.
    if (slot < 0 || slot >= static_cast<int>(m_shown.size())) return 0;
    return m_shown[static_cast<std::size_t>(slot)];
}
