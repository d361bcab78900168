/*
 * Edits the motor brake and the filter wheel or revolver settings of one slot in g_EtsImage.
 * RefreshPage points m_pBrake and m_pWheel at that slot's records, and the show, enable and store
 * methods work through these pointers. Small tables pair control ids with record fields, so
 * display and storing walk the same lists. The two assign check boxes write their flag at once,
 * because the enable rules read it from the record; the other controls are written back by
 * StorePage. The check boxes and the reference mode share the bits of WheelFlags and are merged
 * when stored.
 */
#include "pages/ets/ets3_page.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "link/controller_identity.h"
#include "pages/ets/ets_slot_actions.h"
#include "sync/ets_transfer.h"
#include "texts/text_tables.h"

CDialogEts3 g_DialogEts3;

namespace {

using ui::ControlKind;
namespace style = ui::style;
using W = EtsWheelData;

// Ids and fields are paired by position: entry i of kBrakeIds shows entry i of kBrakeFields, so
// both arrays must keep the same order.
constexpr int kBrakeIds[4] = {IDC_ETS3_BRAKE_X, IDC_ETS3_BRAKE_Y, IDC_ETS3_BRAKE_Z, IDC_ETS3_BRAKE_A};
constexpr std::int32_t EtsBrakeData::*kBrakeFields[4] = {&EtsBrakeData::BrakeX, &EtsBrakeData::BrakeY,
                                                         &EtsBrakeData::BrakeZ, &EtsBrakeData::BrakeA};
// Brake controls the enable rule switches besides the edits: the row label and the
// column and voltage labels.
constexpr int kBrakeLabelIds[7] = {IDC_ETS3_BRAKE_LABEL, 1257, 1258, 1259, 1260, 1261, 1262};

// A value is printed with decimals places, then trailing zeros are dropped until minDecimals
// places are left. Where both numbers are equal nothing is dropped.
struct WheelDouble {
    int id;
    double W::*field;
    int decimals;
    int minDecimals;
};
// With 3 and 1 a value of 2 is shown as "2.0", with 3 and 2 as "2.00", and with 6 and 6 as
// "2.000000".
constexpr WheelDouble kWheelDoubles[] = {
    {IDC_ETS3_MOT_CUR, &W::WheelMotCur, 2, 2},   {IDC_ETS3_CTR_S, &W::WheelCtrS, 6, 6},
    {IDC_ETS3_CTR_F1, &W::WheelCtrF1, 1, 1},     {IDC_ETS3_CTR_F2, &W::WheelCtrF2, 1, 1},
    {IDC_ETS3_TWI, &W::WheelTwi, 6, 6},          {IDC_ETS3_VEL, &W::WheelVel, 3, 3},
    {IDC_ETS3_CAL_VEL1, &W::WheelCalVel1, 3, 1}, {IDC_ETS3_CAL_VEL2, &W::WheelCalVel2, 3, 1},
    {IDC_ETS3_ACCEL, &W::WheelAccel, 3, 2},      {IDC_ETS3_STOP_ACCEL, &W::WheelStopAccel, 3, 2},
    {IDC_ETS3_JERK, &W::WheelJerk, 2, 1},        {IDC_ETS3_POS_SHIFT, &W::WheelPosShift, 6, 6},
};

// Holds the signed fields only. WheelEncLines is unsigned and does not fit this pointer type, so
// it is handled by separate lines when shown and stored.
struct WheelInt {
    int id;
    std::int32_t W::*field;
};
constexpr WheelInt kWheelInts[] = {
    {IDC_ETS3_CUR_RED, &W::WheelCurReduction}, {IDC_ETS3_MOT_STEPS, &W::WheelMotSteps},
    {IDC_ETS3_MOT_CPA, &W::WheelMotCPA},       {IDC_ETS3_MOT_CPB, &W::WheelMotCPB},
    {IDC_ETS3_CTR_D, &W::WheelCtrD},
};

// Fields of one byte: what is read keeps its low 8 bits.
struct WheelByte {
    int id;
    std::uint8_t W::*field;
};
constexpr WheelByte kWheelBytes[] = {
    {IDC_ETS3_NUM_POS, &W::WheelNumPos},
    {IDC_ETS3_SWIVEL, &W::WheelSwivelLim},
    {IDC_ETS3_TEETH_MOT, &W::WheelTeethMot},
    {IDC_ETS3_TEETH_WHEEL, &W::WheelTeethWheel},
};

// The field holds the list index itself, so the order of the entries in FillFixedCombos fixes what
// a stored number means. The wheel type and axis work alike but have narrower types and are
// handled apart.
struct WheelCombo {
    int id;
    std::int32_t W::*field;
};
constexpr WheelCombo kWheelCombos[] = {
    {IDC_ETS3_ENC_MOUNT, &W::WheelEncMount},
    {IDC_ETS3_ENC_TYPE, &W::WheelEncType},
    {IDC_ETS3_CTR_SM, &W::WheelCtrSM},
};

// Check box i stands for bit i of kWheelCheckBits, so the two arrays must be changed together.
constexpr int kWheelChecks[3] = {IDC_ETS3_REVERSED, IDC_ETS3_SCURVE, IDC_ETS3_INSTANT_CL};
constexpr std::uint8_t kWheelCheckBits[3] = {kWheelDir, kWheelAccelFunc, kWheelInstantCL};

constexpr int kWheelComboIds[6] = {IDC_ETS3_WHEEL_TYPE, IDC_ETS3_WHEEL_AXIS, IDC_ETS3_REF_MODE,
                                   IDC_ETS3_ENC_MOUNT,  IDC_ETS3_ENC_TYPE,   IDC_ETS3_CTR_SM};

// Three columns of label and control, a row every 14 units.
constexpr int kColA = 12;
constexpr int kColB = 124;
constexpr int kColC = 238;
constexpr int kLabelWidth = 54;
// A label, a gap of 2 and a field take 54 + 2 + 50 = 106 units. The columns therefore end at 118,
// 230 and 344, short of the next column and of the frame's right edge at 348.
constexpr int kFieldWidth = 50;
constexpr int kFirstRowY = 106;
constexpr int kRowPitch = 14;

int RowY(int row) {
    return kFirstRowY + row * kRowPitch;
}

void AddField(std::vector<ui::Control>& table, int column, int row, const char* label, int id) {
    table.push_back({-1, ControlKind::Static, label, {column, RowY(row) + 2, kLabelWidth, 9}, 0});
    table.push_back({id,
                     ControlKind::Edit,
                     "",
                     {column + kLabelWidth + 2, RowY(row), kFieldWidth, 12},
                     style::AlignRight});
}

// Splits the width of one field between two edits: (50 - 2) / 2 = 24 units each with a gap of 2,
// so a pair ends flush with the single fields of its column.
void AddPair(std::vector<ui::Control>& table, int column, int row, const char* label, int first, int second) {
    const int x = column + kLabelWidth + 2;
    const int half = (kFieldWidth - 2) / 2;
    table.push_back({-1, ControlKind::Static, label, {column, RowY(row) + 2, kLabelWidth, 9}, 0});
    table.push_back({first, ControlKind::Edit, "", {x, RowY(row), half, 12}, style::AlignRight});
    table.push_back({second, ControlKind::Edit, "", {x + half + 2, RowY(row), half, 12}, style::AlignRight});
}

void AddCombo(std::vector<ui::Control>& table, int column, int row, const char* label, int id) {
    table.push_back({-1, ControlKind::Static, label, {column, RowY(row) + 2, kLabelWidth, 9}, 0});
    table.push_back(
        {id, ControlKind::ComboBox, "", {column + kLabelWidth + 2, RowY(row) - 1, kFieldWidth, 80}, 0});
}

// The edits and the labels with ids of their own start disabled, and EnableBrakeControls switches
// them on. Labels with id -1 cannot be addressed singly, so the enable rule leaves them alone.
std::vector<ui::Control> BrakeControls() {
    std::vector<ui::Control> t;
    t.push_back({IDC_ETS3_BRAKE_GROUP, ControlKind::GroupBox, "Motor Brake", {6, 2, 342, 72}, 0});
    t.push_back(
        {IDC_ETS3_ASSIGN_BRAKE, ControlKind::CheckBox, "Assign Brake Function", {kColA, 14, 150, 10}, 0});
    static constexpr const char* kHeads[4] = {"1 [X]", "2 [Y]", "3 [Z]", "4 [A]"};
    // The heads take the ids 1257 to 1260, which kBrakeLabelIds lists again for the enable rule. A
    // changed id has to be changed in both places.
    for (int i = 0; i < 4; ++i) {
        const int x = 82 + i * 46;
        t.push_back(
            {1257 + i, ControlKind::Static, kHeads[i], {x, 28, 40, 9}, style::AlignCenter | style::Disabled});
        t.push_back(
            {kBrakeIds[i], ControlKind::Edit, "", {x, 38, 40, 12}, style::AlignRight | style::Disabled});
    }
    t.push_back(
        {IDC_ETS3_BRAKE_LABEL, ControlKind::Static, "Brake Function:", {kColA, 40, 68, 9}, style::Disabled});
    t.push_back({1261, ControlKind::Static, "V Switch:", {kColA, 58, 40, 9}, style::Disabled});
    t.push_back(
        {IDC_ETS3_VBRAKE1, ControlKind::Edit, "", {54, 56, 36, 12}, style::AlignRight | style::Disabled});
    t.push_back({-1, ControlKind::Static, "V", {92, 58, 8, 9}, 0});
    t.push_back({1262, ControlKind::Static, "V Hold:", {108, 58, 34, 9}, style::Disabled});
    t.push_back(
        {IDC_ETS3_VBRAKE2, ControlKind::Edit, "", {144, 56, 36, 12}, style::AlignRight | style::Disabled});
    t.push_back({-1, ControlKind::Static, "V", {182, 58, 8, 9}, 0});
    t.push_back({-1, ControlKind::Static, "V Hold Delay:", {204, 58, 54, 9}, 0});
    t.push_back({IDC_ETS3_BRAKE_DELAY,
                 ControlKind::Edit,
                 "",
                 {260, 56, 40, 12},
                 style::AlignRight | style::Disabled});
    t.push_back({-1, ControlKind::Static, "ms", {302, 58, 14, 9}, 0});
    return t;
}

// Nothing is created disabled here; the first ShowWheelData sets the state from the record.
std::vector<ui::Control> WheelControls() {
    std::vector<ui::Control> t;
    t.push_back({IDC_ETS3_WHEEL_GROUP, ControlKind::GroupBox, "Filter | Revolver", {6, 78, 342, 248}, 0});
    t.push_back(
        {IDC_ETS3_ASSIGN_WHEEL, ControlKind::CheckBox, "Assign Wheel Function", {kColA, 90, 108, 10}, 0});
    t.push_back({IDC_ETS3_WHEEL_TYPE, ControlKind::ComboBox, "", {kColB, 89, 80, 60}, 0});
    t.push_back({IDC_ETS3_WHEEL_AXIS, ControlKind::ComboBox, "", {kColB + 86, 89, 100, 80}, 0});
    AddField(t, kColA, 0, "Positions/rev:", IDC_ETS3_NUM_POS);
    AddField(t, kColA, 1, "Swivel Pos.:", IDC_ETS3_SWIVEL);
    AddField(t, kColA, 2, "Teeth Motor:", IDC_ETS3_TEETH_MOT);
    AddField(t, kColA, 3, "Teeth Wheel:", IDC_ETS3_TEETH_WHEEL);
    t.push_back({IDC_ETS3_REVERSED, ControlKind::CheckBox, "Reversed", {kColA, RowY(4) + 1, 100, 10}, 0});
    t.push_back({IDC_ETS3_SCURVE, ControlKind::CheckBox, "S-Curve", {kColA, RowY(5) + 1, 100, 10}, 0});
    t.push_back({-1, ControlKind::Static, "Instant CLoop:", {kColA, RowY(6) + 2, kLabelWidth, 9}, 0});
    t.push_back({IDC_ETS3_INSTANT_CL,
                 ControlKind::CheckBox,
                 "YES",
                 {kColA + kLabelWidth + 2, RowY(6) + 1, 40, 10},
                 0});
    AddField(t, kColB, 0, "Motor Current:", IDC_ETS3_MOT_CUR);
    AddField(t, kColB, 1, "Cur. Reduction:", IDC_ETS3_CUR_RED);
    AddField(t, kColB, 2, "Motor Steps:", IDC_ETS3_MOT_STEPS);
    AddField(t, kColB, 3, "Motor CPA:", IDC_ETS3_MOT_CPA);
    AddField(t, kColB, 4, "Motor CPB:", IDC_ETS3_MOT_CPB);
    AddField(t, kColB, 5, "Encoder Lines:", IDC_ETS3_ENC_LINES);
    AddCombo(t, kColB, 6, "Encoder:", IDC_ETS3_ENC_MOUNT);
    AddCombo(t, kColB, 7, "Encoder Type:", IDC_ETS3_ENC_TYPE);

    AddCombo(t, kColC, 0, "Lock-In Beh.:", IDC_ETS3_CTR_SM);
    AddField(t, kColC, 1, "Lock-In Range:", IDC_ETS3_CTR_S);
    AddPair(t, kColC, 2, "Fact. M+I:", IDC_ETS3_CTR_F1, IDC_ETS3_CTR_F2);
    AddField(t, kColC, 3, "Target Window:", IDC_ETS3_TWI);
    AddField(t, kColC, 4, "TW Delay:", IDC_ETS3_CTR_D);
    AddField(t, kColC, 5, "Vel [pos/s]:", IDC_ETS3_VEL);
    AddPair(t, kColC, 6, "CalVel I+O:", IDC_ETS3_CAL_VEL1, IDC_ETS3_CAL_VEL2);
    AddField(t, kColC, 7, "Accel:", IDC_ETS3_ACCEL);
    AddField(t, kColC, 8, "Stop Accel:", IDC_ETS3_STOP_ACCEL);
    AddField(t, kColC, 9, "Jerk Limit:", IDC_ETS3_JERK);
    AddField(t, kColC, 10, "Pos. Shift:", IDC_ETS3_POS_SHIFT);
    // The Ref. Mode's texts are long: it has a row of its own below the three columns.
    t.push_back({-1, ControlKind::Static, "Ref. Mode:", {kColA, RowY(11) + 4, kLabelWidth, 9}, 0});
    t.push_back(
        {IDC_ETS3_REF_MODE, ControlKind::ComboBox, "", {kColA + kLabelWidth + 2, RowY(11) + 2, 272, 80}, 0});
    // RowY(12) is 106 + 12 * 14 = 274, which puts this heading at 280, below the row of the
    // reference mode.
    const int corrY = RowY(12) + 6;
    t.push_back({-1, ControlKind::Static, "Position Correction for Pos.:", {kColA, corrY, 160, 9}, 0});
    static constexpr const char* kNumbers[8] = {"1:", "2:", "3:", "4:", "5:", "6:", "7:", "8:"};
    // Lays the eight fields out in two lines of four. Index 5 gives x = 12 + 1 * 82 = 94 and y =
    // 280 + 12 + 14 = 306, the second place of the lower line.
    for (int i = 0; i < 8; ++i) {
        const int x = kColA + (i % 4) * 82;
        const int y = corrY + 12 + (i / 4) * kRowPitch;
        t.push_back({-1, ControlKind::Static, kNumbers[i], {x, y + 2, 10, 9}, 0});
        t.push_back({kEts3PosCorrIds[i], ControlKind::Edit, "", {x + 12, y, 60, 12}, style::AlignRight});
    }
    return t;
}

// Every control of the wheel table.
std::vector<int> WheelControlIds() {
    // Serves the enable rule. The assign check box is left out on purpose of use: if it were
    // disabled along with the rest, the user could not switch the wheel function on again.
    std::vector<int> ids(std::begin(kWheelComboIds), std::end(kWheelComboIds));
    for (const WheelDouble& f : kWheelDoubles) ids.push_back(f.id);
    for (const WheelInt& f : kWheelInts) ids.push_back(f.id);
    for (const WheelByte& f : kWheelBytes) ids.push_back(f.id);
    ids.insert(ids.end(), std::begin(kWheelChecks), std::end(kWheelChecks));
    ids.insert(ids.end(), std::begin(kEts3PosCorrIds), std::end(kEts3PosCorrIds));
    ids.push_back(IDC_ETS3_ENC_LINES);
    return ids;
}

// A control's text read as a signed integer; 0 when it is no number or out of range.
std::int32_t ReadSignedInt(const ui::Dialog& dialog, int id) {
    // Spaces at both ends are ignored, but what remains must be a whole number: " 42 " gives 42,
    // while "12.5", "7x" and an empty text give 0.
    const std::string text = dialog.itemText(id);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    const std::size_t last = text.find_last_not_of(' ');
    // std::from_chars accepts a minus sign but no leading plus, so a plus is stepped over here.
    const char* begin = text.data() + first + (text[first] == '+' ? 1 : 0);
    const char* end = text.data() + last + 1;
    std::int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Checking that parsing reached the end rejects text that merely begins with a number. An
    // out-of-range value is caught by the error code.
    return ec == std::errc() && ptr == end ? value : 0;
}

// The version counts only when the wheel capability is set; without it the answer is false for any
// firmware.
bool WheelFirmwareFrom(double from) {
    return g_CapEtsWheel != 0 && g_FirmwareVersion >= from;
}

}  // namespace

// Prints with the full number of decimals and then trims zeros. For 2.5 with 3 and 1, "2.500" has
// its point at index 1, so keep is 3 and the loop stops at "2.5". Digits other than zero are not
// cut, so 1.234 stays whole.
std::string EtsDeviceDoubleText(double value, int decimals, int minDecimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    const std::size_t point = text.find('.');
    // Without a point there are no decimals to trim, and going on would eat zeros of the whole
    // number, turning "100" into "1".
    if (minDecimals >= decimals || point == std::string::npos) return text;
    const std::size_t keep = point + 1 + static_cast<std::size_t>(minDecimals);
    while (text.size() > keep && text.back() == '0') text.pop_back();
    // A bare point can be left only when minDecimals is 0, as in "2.000" trimmed to "2." and then
    // to "2".
    if (text.back() == '.') text.pop_back();
    return text;
}

// Turns the reference bits into an index of the mode list. The first set bit in the order of
// kWheelRefBits wins if several are set, and 0, the limit switch entry, stands for none.
int EtsWheelRefIndex(std::uint8_t flags) {
    for (int i = 0; i < 4; ++i) {
        if ((flags & kWheelRefBits[i]) != 0) return i + 1;
    }
    return 0;
}

// The reverse of EtsWheelRefIndex: clears the four reference bits, then sets at most one, so the
// modes exclude each other. Index 3 sets kWheelRefBits[2]; an index outside 1 to 4 sets none.
// Other bits pass through unchanged.
std::uint8_t EtsWheelRefFlags(std::uint8_t flags, int index) {
    for (std::uint8_t bit : kWheelRefBits) flags &= static_cast<std::uint8_t>(~bit);
    if (index >= 1 && index <= 4) flags |= kWheelRefBits[index - 1];
    return flags;
}

CDialogEts3::CDialogEts3() : EtsSlotPageBase(425, kPanelRead | kPanelStore) {}

// The fixed lists are filled before the first refresh, because that refresh selects entries in
// them by index.
void CDialogEts3::OnInitDialog() {
    CreateControls();
    FillFixedCombos();
    ui::Page* wnd = Window();
    wnd->onNotify(IDC_ETS3_ASSIGN_BRAKE, ui::Notify::Clicked, [this] { OnAssignBrakeClicked(); });
    wnd->onNotify(IDC_ETS3_ASSIGN_WHEEL, ui::Notify::Clicked, [this] { OnAssignWheelClicked(); });
    RefreshPage(0);
}

void CDialogEts3::CreateControls() {
    std::vector<ui::Control> table = BrakeControls();
    const std::vector<ui::Control> wheel = WheelControls();
    table.insert(table.end(), wheel.begin(), wheel.end());
    ui::Page* wnd = Window();
    wnd->setSizeDlu(354, 332);
    wnd->createControls(table);
}

// The reference mode list is missing here since its texts depend on the firmware;
// RebuildRefModeList fills it at each refresh.
void CDialogEts3::FillFixedCombos() {
    ui::Page* wnd = Window();
    // The order of the entries is part of the stored data, because their index is what gets
    // written. In the axis list 0 means not assigned and 1 to 4 mean X, Y, Z and A, so inserting
    // an entry would shift the meaning of existing records.
    const std::pair<int, std::vector<const char*>> lists[] = {
        {IDC_ETS3_WHEEL_TYPE, {"Filter Wheel", "Obj. Revolver"}},
        {IDC_ETS3_WHEEL_AXIS, {"Flexible / not assigned", "X", "Y", "Z", "A"}},
        {IDC_ETS3_ENC_MOUNT, {"No Encoder", "On Motor", "On Wheel"}},
        {IDC_ETS3_ENC_TYPE, {"MR", "TTL", "1Vpp"}},
        {IDC_ETS3_CTR_SM, {"0", "1", "2", "3", "4", "5"}},
    };
    for (const auto& [id, items] : lists) {
        for (const char* item : items) wnd->addString(id, item);
    }
}

// Both record pointers are set together, before anything is shown, since the slot may differ from
// the last refresh. When no slot can be taken, the pointers and the display stay as they were.
void CDialogEts3::RefreshPage(int) {
    if (!TakeCurrentSlot()) return;
    m_pBrake = &g_EtsImage.Brake[m_nSlot];
    m_pWheel = &g_EtsImage.Wheel[m_nSlot];
    if (g_CurrentPage == this && m_pMainDlg != nullptr) SetEtsSidePanelCaptions(*m_pMainDlg);
    ui::Page* wnd = Window();
    // These two texts are set again on each refresh, so a changed language shows up the next time
    // the page is refreshed.
    const bool german = g_Language == 1;
    wnd->setItemText(IDC_ETS3_ASSIGN_BRAKE, german ? "Brems-Funktion zuweisen" : "Assign Brake Function");
    wnd->setItemText(IDC_ETS3_BRAKE_GROUP, german ? "Motor-Bremse" : "Motor Brake");
    ShowBrakeData();
    ShowWheelData();
}

// Expects m_pBrake to be set, as RefreshPage does just before the call. The enabling can come
// first because it looks at the record, not at the check box.
void CDialogEts3::ShowBrakeData() {
    ui::Page* wnd = Window();
    EnableBrakeControls();
    for (int i = 0; i < 4; ++i) wnd->setItemText(kBrakeIds[i], std::to_string(m_pBrake->*kBrakeFields[i]));
    FormatTrimmedDouble(*wnd, IDC_ETS3_VBRAKE1, m_pBrake->Vbrake1, 1, false);
    FormatTrimmedDouble(*wnd, IDC_ETS3_VBRAKE2, m_pBrake->Vbrake2, 1, false);
    wnd->setItemText(IDC_ETS3_BRAKE_DELAY, std::to_string(m_pBrake->BrakeDelay));
    wnd->check(IDC_ETS3_ASSIGN_BRAKE, m_pBrake->AssignBrake != 0);
}

void CDialogEts3::ShowWheelData() {
    if (m_pWheel == nullptr || !WindowExists()) return;
    ui::Page* wnd = Window();
    const EtsWheelData& w = *m_pWheel;
    wnd->check(IDC_ETS3_ASSIGN_WHEEL, w.AssignWheel != 0);
    EnableWheelControls();
    wnd->setCurSel(IDC_ETS3_WHEEL_TYPE, w.WheelType);
    wnd->setCurSel(IDC_ETS3_WHEEL_AXIS, w.WheelAxis);
    for (const WheelCombo& f : kWheelCombos) wnd->setCurSel(f.id, w.*f.field);
    for (const WheelByte& f : kWheelBytes) SetTextIfChanged(f.id, std::to_string(w.*f.field));
    for (const WheelInt& f : kWheelInts) SetTextIfChanged(f.id, std::to_string(w.*f.field));
    // The unsigned count is shown as a signed number to match ReadSignedInt, which reads it back.
    // A stored 4294967295 appears as -1, and storing -1 gives 4294967295 again.
    SetTextIfChanged(IDC_ETS3_ENC_LINES, std::to_string(static_cast<std::int32_t>(w.WheelEncLines)));
    for (const WheelDouble& f : kWheelDoubles) SetDlgItemDouble(f.id, w.*f.field, f.decimals, f.minDecimals);
    for (int i = 0; i < 8; ++i) SetDlgItemDouble(kEts3PosCorrIds[i], w.WheelPosCorr[i], 6, 6);
    for (int i = 0; i < 3; ++i) wnd->check(kWheelChecks[i], (w.WheelFlags & kWheelCheckBits[i]) != 0);
    // The rebuild empties the list, so the selection has to be made after it.
    RebuildRefModeList();
    wnd->setCurSel(IDC_ETS3_REF_MODE, EtsWheelRefIndex(w.WheelFlags));
    // Comes last so that the reference mode list already holds the texts for this firmware.
    for (int id : kWheelComboIds) FitComboDropWidth(*wnd, id);
}

// The list has five entries whatever the firmware, so an index means the same mode everywhere and
// agrees with EtsWheelRefIndex. Only the texts differ: with the wheel capability and firmware
// 1.790, entries 2 and 3 show as supported and entry 4 does not.
void CDialogEts3::RebuildRefModeList() {
    ui::Page* wnd = Window();
    const bool centerRef = WheelFirmwareFrom(1.788);
    const bool calToE0 = WheelFirmwareFrom(1.794);
    wnd->resetContent(IDC_ETS3_REF_MODE);
    wnd->addString(IDC_ETS3_REF_MODE, "0 - Limit Switch");
    wnd->addString(IDC_ETS3_REF_MODE, "1 - Encoder Reference Mark");
    wnd->addString(IDC_ETS3_REF_MODE,
                   centerRef ? "2 - CAL to Center Ref + move to pos 0 (switch active at lower position)"
                             : "2 - (Center Ref low  not supported)");
    wnd->addString(IDC_ETS3_REF_MODE,
                   centerRef ? "3 - CAL to Center Ref + move to pos 0 (switch active at upper position)"
                             : "3 - (Center Ref high not supported)");
    wnd->addString(IDC_ETS3_REF_MODE, calToE0 ? "4 - CAL to E0 + Encoder Reference Mark"
                                              : "4 - (CAL to E0 + Encoder Ref not supported)");
}

// The fields need both the controller's brake capability and the slot's assign flag. The assign
// check box is in none of the lists, so it stays usable while the rest is disabled.
void CDialogEts3::EnableBrakeControls() {
    if (m_pBrake == nullptr || !WindowExists()) return;
    ui::Page* wnd = Window();
    const bool enabled = g_CapEtsBrake != 0 && m_pBrake->AssignBrake != 0;
    for (int id : kBrakeIds) wnd->enableItem(id, enabled);
    for (int id : kBrakeLabelIds) wnd->enableItem(id, enabled);
    for (int id : {IDC_ETS3_VBRAKE1, IDC_ETS3_VBRAKE2, IDC_ETS3_BRAKE_DELAY}) wnd->enableItem(id, enabled);
}

void CDialogEts3::EnableWheelControls() {
    if (m_pWheel == nullptr || !WindowExists()) return;
    ui::Page* wnd = Window();
    const bool enabled = g_CapEtsWheel != 0 && m_pWheel->AssignWheel != 0;
    for (int id : WheelControlIds()) wnd->enableItem(id, enabled);
    // The mask covers bits 8 to 12 of the controller type, and one of them is enough: 0x0100
    // passes, 0x00FF does not. The firmware condition must hold as well.
    const bool jerk = g_FirmwareVersion >= 1.808 && (g_ControllerType & 0x1F00) != 0;
    // Has to follow the loop, which also covers the jerk field and would otherwise enable it
    // without the extra condition.
    wnd->enableItem(IDC_ETS3_JERK, enabled && jerk);
}

// Stores nothing until the page has been shown and refreshed. Checking m_pBrake is enough for both
// records, because RefreshPage sets the two pointers together.
void CDialogEts3::StorePage() {
    if (!m_bShown || m_pBrake == nullptr || !WindowExists()) return;
    StoreBrake();
    StoreWheel();
}

void CDialogEts3::StoreBrake() {
    ui::Page* wnd = Window();
    EtsBrakeData& b = *m_pBrake;
    // A field that holds no number keeps the stage memory's value.
    for (int i = 0; i < 4; ++i) StoreWindowTruncated(*wnd, kBrakeIds[i], b.*kBrakeFields[i]);
    StoreWindowNumber(*wnd, IDC_ETS3_VBRAKE1, b.Vbrake1);
    StoreWindowNumber(*wnd, IDC_ETS3_VBRAKE2, b.Vbrake2);
    // This field goes through ReadSignedInt, so text that is no whole number gives 0. The result
    // is cut to 16 bits: 70000 is stored as 70000 - 65536 = 4464.
    b.BrakeDelay = static_cast<std::uint16_t>(ReadSignedInt(*wnd, IDC_ETS3_BRAKE_DELAY));
    b.AssignBrake = wnd->isChecked(IDC_ETS3_ASSIGN_BRAKE) ? 1 : 0;
    // The flag may have just changed in the record, so the enabled state is brought in line with
    // it, but only while this page is the current one.
    if (g_CurrentPage == this) EnableBrakeControls();
}

// Writes the fields whether or not the wheel function is assigned, so switching it off does not
// drop the values entered.
void CDialogEts3::StoreWheel() {
    ui::Page* wnd = Window();
    EtsWheelData& w = *m_pWheel;
    w.WheelType = static_cast<std::uint8_t>(wnd->curSel(IDC_ETS3_WHEEL_TYPE));
    w.WheelAxis = static_cast<std::int8_t>(wnd->curSel(IDC_ETS3_WHEEL_AXIS));
    // The cast wraps and does not clamp: 300 is stored as 300 - 256 = 44, and -1 as 255.
    for (const WheelByte& f : kWheelBytes) w.*f.field = static_cast<std::uint8_t>(ReadSignedInt(*wnd, f.id));
    // Starts from the stored flags and not from 0, so a bit that no control here covers survives
    // the store.
    std::uint8_t flags = w.WheelFlags;
    for (int i = 0; i < 3; ++i) {
        // The bit is cleared first and set again only if the box is checked, so an unchecked box
        // removes it.
        flags &= static_cast<std::uint8_t>(~kWheelCheckBits[i]);
        if (wnd->isChecked(kWheelChecks[i])) flags |= kWheelCheckBits[i];
    }
    // Replaces only the reference bits, so the three check box bits merged above are kept.
    w.WheelFlags = EtsWheelRefFlags(flags, wnd->curSel(IDC_ETS3_REF_MODE));
    for (const WheelCombo& f : kWheelCombos) w.*f.field = wnd->curSel(f.id);
    for (const WheelInt& f : kWheelInts) w.*f.field = ReadSignedInt(*wnd, f.id);
    w.WheelEncLines = static_cast<std::uint32_t>(ReadSignedInt(*wnd, IDC_ETS3_ENC_LINES));
    for (const WheelDouble& f : kWheelDoubles) StoreWindowNumber(*wnd, f.id, w.*f.field);
    for (int i = 0; i < 8; ++i) StoreWindowNumber(*wnd, kEts3PosCorrIds[i], w.WheelPosCorr[i]);
    w.AssignWheel = wnd->isChecked(IDC_ETS3_ASSIGN_WHEEL) ? 1 : 0;
}

// Names the 26 fields that may hold decimals or are stored by the window number helpers: 2
// voltages, 4 brake fields, 8 corrections and 12 wheel values. Fields read by ReadSignedInt, such
// as the brake delay and the encoder lines, are not in the list.
std::vector<int> CDialogEts3::NumberFields() const {
    std::vector<int> ids = {IDC_ETS3_VBRAKE1, IDC_ETS3_VBRAKE2};
    ids.insert(ids.end(), std::begin(kBrakeIds), std::end(kBrakeIds));
    ids.insert(ids.end(), std::begin(kEts3PosCorrIds), std::end(kEts3PosCorrIds));
    for (const WheelDouble& f : kWheelDoubles) ids.push_back(f.id);
    return ids;
}

void CDialogEts3::SetDlgItemDouble(int id, double value, int decimals, int minDecimals) {
    SetTextIfChanged(id, EtsDeviceDoubleText(value, decimals, minDecimals));
}

// Compares first, so a refresh that brings the same value leaves the control's text alone.
void CDialogEts3::SetTextIfChanged(int id, const std::string& text) {
    if (Window()->itemText(id) != text) Window()->setItemText(id, text);
}

// The flag goes into the record before EnableBrakeControls runs, as that is where it is read. The
// brake edits keep what was typed, and StoreBrake picks it up later.
void CDialogEts3::OnAssignBrakeClicked() {
    if (m_pBrake == nullptr) return;
    m_pBrake->AssignBrake = Window()->isChecked(IDC_ETS3_ASSIGN_BRAKE) ? 1 : 0;
    if (g_CurrentPage == this) EnableBrakeControls();
}

// Follows the brake's order, record first and enabling second. Only the assign flag is written
// here; the other wheel fields wait for StoreWheel.
void CDialogEts3::OnAssignWheelClicked() {
    if (m_pWheel == nullptr) return;
    m_pWheel->AssignWheel = Window()->isChecked(IDC_ETS3_ASSIGN_WHEEL) ? 1 : 0;
    if (g_CurrentPage == this) EnableWheelControls();
}
