// The cursor joystick of the Manual Move page: arrow pictures that jog the axes while the
// left button or a jog key is held (Continuous) or move them by one step per press (Steps).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "link/worker_messages.h"
#include "pages/axis/axis_units.h"
#include "pages/axis/value_formats.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/manual_move_pictures.h"
#include "platform/clock.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "texts/text_tables.h"

namespace {

// One arrow: its picture, the direction it moves each axis, the axes that must be usable
// for it (bit 0 X ... bit 3 A), and its pictures by state (0 where it has none).
struct Zone {
    // Control id of the arrow's picture, which also serves as the arrow's identity in
    // m_nPressedArrow.
    int picture;
    // Factor per axis, X to A: 1, -1 or 0. The value from the speed edit is multiplied by it, so
    // the edit holds the amount for both directions.
    int move[4];
    int needs;
    int normal;
    int leftHand;
    int pressed;
    int disabled;
};

// In the order of the hit test; a later hit wins.
constexpr Zone kZones[] = {
    {IDC_ARROW_RIGHT, {1, 0, 0, 0}, 0x1, 143, 443, 191, 326},
    {IDC_ARROW_LEFT, {-1, 0, 0, 0}, 0x1, 144, 442, 192, 325},
    {IDC_ARROW_UP, {0, 1, 0, 0}, 0x2, 142, 444, 190, 327},
    {IDC_ARROW_DOWN, {0, -1, 0, 0}, 0x2, 139, 441, 186, 322},
    {IDC_ARROW_CENTER, {0, 0, 0, 0}, 0x3, kPicArrowCentre, 0, kPicArrowBlank, 0},
    {IDC_ARROW_UP_RIGHT, {1, 1, 0, 0}, 0x3, 140, 0, 187, 329},
    {IDC_ARROW_DOWN_RIGHT, {1, -1, 0, 0}, 0x3, 145, 0, 193, 324},
    {IDC_ARROW_DOWN_LEFT, {-1, -1, 0, 0}, 0x3, 146, 0, 194, 323},
    {IDC_ARROW_UP_LEFT, {-1, 1, 0, 0}, 0x3, 141, 0, 189, 328},
    {IDC_ARROW_Z_UP, {0, 0, 1, 0}, 0x4, 142, 445, 190, 327},
    {IDC_ARROW_Z_DOWN, {0, 0, -1, 0}, 0x4, 139, 446, 186, 322},
    {IDC_ARROW_A_UP, {0, 0, 0, 1}, 0x8, 142, 0, 190, 327},
    {IDC_ARROW_A_DOWN, {0, 0, 0, -1}, 0x8, 139, 0, 186, 322},
};

// The straight arrows of each axis; the diagonals belong to X and Y together.
constexpr int kAxisArrows[4][2] = {
    {IDC_ARROW_RIGHT, IDC_ARROW_LEFT},
    {IDC_ARROW_UP, IDC_ARROW_DOWN},
    {IDC_ARROW_Z_UP, IDC_ARROW_Z_DOWN},
    {IDC_ARROW_A_UP, IDC_ARROW_A_DOWN},
};
// Kept apart from the axis arrows because a diagonal is enabled only when X and Y are both usable.
constexpr int kDiagonals[] = {IDC_ARROW_UP_RIGHT, IDC_ARROW_DOWN_RIGHT, IDC_ARROW_DOWN_LEFT,
                              IDC_ARROW_UP_LEFT};

// Shortest time between two starts. A press 30 ms after the last start is ignored, one after 50 ms
// is accepted.
constexpr int kDebounceMs = 50;
constexpr int kWorkerIdleWaitMs = 50;
constexpr int kSpeedTimeoutMs = 100;
constexpr int kStopTimeoutMs = 150;
// Controller types whose speed command moves an axis whatever its joystick direction.
constexpr unsigned kTypesIgnoringJoystickDir = 0xC0;
// Indices into g_TextManualMove.
constexpr int kTextJoystickCaption = 15;
constexpr int kTextAnyKeyActive = 16;
constexpr int kTextMmPerSecond = 24;
constexpr const char* kAxisSuffixes[4] = {" X", " Y", " Z", " A"};

// The info line about axes the joystick direction keeps still; French reads English.
struct InfoTexts {
    const char* lead;
    const char* tail;
};
// Indexed by TextRow(g_Language), with the letters of the blocked axes put between lead and tail.
constexpr InfoTexts kInfoTexts[3] = {
    {"Cursor-Joystick", " is disabled because the HDI joydir is set to 0."},
    {"Tasten-Joystick für", " ist nicht verfügbar, da die HDI joydir auf 0 gesetzt ist."},
    {"Cursor-Joystick", " is disabled because the HDI joydir is set to 0."},
};

// Returns null for an id that is not in the table. Callers that dereference the result directly
// pass ids from kAxisArrows or kDiagonals, all of which have an entry.
const Zone* ZoneOf(int picture) {
    for (const Zone& zone : kZones) {
        if (zone.picture == picture) return &zone;
    }
    return nullptr;
}

// The controller moves an axis by the speed command only while the joystick drives it,
// unless the model or the short command ignores the joystick direction.
bool SpeedNeedsJoystickDir(int axis, bool withType) {
    // True means the axis is held still. The short command or a nonzero joystick direction rules
    // that out at once; withType decides whether the controller type may do so too.
    if (g_FeatSpeedCommand != 0 || g_AxisParams[axis].JoystickDir != 0) return false;
    return !withType || (g_ControllerType & kTypesIgnoringJoystickDir) == 0;
}

// "%.12lf" without trailing zeros and without a bare trailing point.
std::string SpeedValue(double value) {
    // Room for the largest double: 309 digits before the point, a sign, the point and 12 decimals
    // stay well below 400.
    char text[400];
    std::snprintf(text, sizeof text, "%.12f", value);
    std::string result(text);
    // "2.500000000000" becomes "2.5". "10.000000000000" is first cut to "10." and then loses its
    // point; the zero of the 10 survives because the point stops the search. A comma is handled as
    // well, since the decimal sign follows the C locale.
    result.erase(result.find_last_not_of('0') + 1);
    if (!result.empty() && (result.back() == '.' || result.back() == ',')) result.pop_back();
    return result;
}

bool Continuous(const ui::Dialog& page) {
    return page.isChecked(IDC_JOY_CONTINUOUS);
}

// Stops the worker's task before a jog command goes out.
void AbortWorkerTask() {
    CMorvaThread* worker = g_WorkerThread;
    // Only asks the worker to stop and returns at once. A caller that needs it idle has to wait
    // afterwards, as StartCursorJoystickMove does.
    if (worker != nullptr && worker->m_bIdle == 0) worker->m_bAbort = 1;
}

// The usable arrow under the pointer (IsCursorOver, with the pointer read once: the arrows
// lie on the page); the last of the hit-test order wins.
const Zone* HitArrow(const ui::Dialog& page, const bool usable[4]) {
    int axes = 0;
    // Packs the usable flags into the bit order of Zone::needs. With only X usable the mask is
    // 0x1, so the diagonals and the centre, which need 0x3, cannot be hit.
    for (int axis = 0; axis < 4; ++axis) axes |= usable[axis] ? 1 << axis : 0;
    const QPoint pointer = page.mapFromGlobal(ui::cursorPos());
    const Zone* hit = nullptr;
    for (const Zone& zone : kZones) {
        if ((zone.needs & axes) == zone.needs && page.itemRect(zone.picture).contains(pointer)) hit = &zone;
    }
    return hit;
}

// The speed or step edits of the axes an arrow moves hold numbers; the first that does not
// is refused.
bool SpeedsHoldNumbers(ui::Dialog& page, const Zone& zone) {
    std::vector<int> ids;
    for (int axis = 0; axis < 4; ++axis) {
        // Only the edits this arrow uses are checked, so a bad number in the Z field does not
        // block a move along X. The centre moves no axis and yields an empty list.
        if (zone.move[axis] != 0) ids.push_back(IDC_JOY_SPEED_X + axis);
    }
    return FieldsHoldNumbers(page, ids);
}

// The axes an arrow moves: those it points along that are switched on.
int MovedAxes(const Zone& zone) {
    int mask = 0;
    for (int axis = 0; axis < 4; ++axis) {
        if (zone.move[axis] != 0 && g_ManualMoveSettings.Ena[axis] != 0) mask |= 1 << axis;
    }
    return mask;
}

bool IsLeftHandKey(ui::WParam key) {
    return key == 'W' || key == 'A' || key == 'S' || key == 'D' || key == 'R' || key == 'F';
}

bool IsNumpadDigit(ui::WParam key) {
    // Digits 1 to 9; numpad 0 is left out, and 5 counts although it has no arrow of its own.
    return key >= ui::VK_NUMPAD0 + 1 && key <= ui::VK_NUMPAD0 + 9;
}

}  // namespace

// Translates a key into the picture id of its arrow, or 0 for none. The fixed keys are tried
// first, then the left-hand letters, and last the any-key setting, which gives one arrow to every
// key still left over.
int JogArrowForKey(ui::WParam key, bool leftHand, int anyKey) {
    switch (key) {
        case ui::VK_RIGHT:
        case ui::VK_NUMPAD0 + 6:
            return IDC_ARROW_RIGHT;
        case ui::VK_LEFT:
        case ui::VK_NUMPAD0 + 4:
            return IDC_ARROW_LEFT;
        case ui::VK_UP:
        case ui::VK_NUMPAD0 + 8:
            return IDC_ARROW_UP;
        case ui::VK_DOWN:
        case ui::VK_NUMPAD0 + 2:
            return IDC_ARROW_DOWN;
        case ui::VK_NUMPAD0 + 9:
            return IDC_ARROW_UP_RIGHT;
        case ui::VK_NUMPAD0 + 3:
            return IDC_ARROW_DOWN_RIGHT;
        case ui::VK_NUMPAD0 + 1:
            return IDC_ARROW_DOWN_LEFT;
        case ui::VK_NUMPAD0 + 7:
            return IDC_ARROW_UP_LEFT;
        case ui::VK_PRIOR:
            return IDC_ARROW_Z_UP;
        case ui::VK_NEXT:
            return IDC_ARROW_Z_DOWN;
        default:
            break;
    }
    if (IsLeftHandKey(key)) {
        // With the left-hand layout off these letters return 0 here and do not fall through to the
        // any-key setting.
        if (!leftHand) return 0;
        switch (key) {
            case 'D':
                return IDC_ARROW_RIGHT;
            case 'A':
                return IDC_ARROW_LEFT;
            case 'W':
                return IDC_ARROW_UP;
            case 'S':
                return IDC_ARROW_DOWN;
            case 'R':
                return IDC_ARROW_Z_UP;
            default:
                return IDC_ARROW_Z_DOWN;
        }
    }
    // The setting's size selects the axis and its sign the direction: 1 is X forward, -2 is Y
    // backward. Any other value, 0 included, gives no arrow.
    switch (anyKey) {
        case 1:
            return IDC_ARROW_RIGHT;
        case 2:
            return IDC_ARROW_UP;
        case -1:
            return IDC_ARROW_LEFT;
        case -2:
            return IDC_ARROW_DOWN;
        default:
            return 0;
    }
}

// Builds the speed command with one value per axis present, at most four. An axis that is switched
// off or held by its joystick direction still gets a "0", because the values are told apart by
// position alone. Speeds 2.5, 0 and -1 on three usable axes give "!speed 2.5 0 -1" and a carriage
// return.
std::string CursorSpeedCommand(const double values[4]) {
    std::string command = g_FeatSpeedCommand != 0 ? "sp" : "!speed";
    const int axes = std::min(g_AxisCount, 4);
    for (int axis = 0; axis < axes; ++axis) {
        const bool still = SpeedNeedsJoystickDir(axis, true) || g_ManualMoveSettings.Ena[axis] == 0;
        command += " " + (still ? std::string("0") : SpeedValue(values[axis]));
    }
    // Without axes there would be a command word and no values; the empty string tells
    // SendSpeedOrStep to send nothing.
    if (axes <= 0) return {};
    return command + "\r";
}

// Converts an edit's speed into motor revolutions per second. With gear 2 and pitch 4, 10 mm/s
// become 10 x 2 / 4 = 5 revolutions. Degrees are divided by 360 as well, and a dimension above 8
// passes unconverted. A zero pitch gives 0 instead of a division by zero.
double CursorMotorSpeed(int axis, double value) {
    const AxisParams& p = g_AxisParams[axis];
    if (p.Dimension > 8) return value;
    if (p.Pitch == 0.0) return 0.0;
    const double revolutions = value * p.Gear / p.Pitch;
    return p.Dimension == kUnitDegree ? revolutions / 360.0 : revolutions;
}

const char* CursorStopCommand() {
    return g_FeatSpeedCommand != 0 ? "sp 0 0 0 0\r" : "!speed 0 0 0 0\r";
}

void CDialog1::SetAxisArrows(int axis, bool usable, bool blank) {
    const bool leftHand = g_Settings.LeftHandCursor != 0;
    for (int picture : kAxisArrows[axis]) {
        const Zone& zone = *ZoneOf(picture);
        // The later tests override the earlier ones, so usable wins over blank and blank over
        // disabled. The left-hand picture is taken only where the zone has one, which the A arrows
        // do not.
        int image = zone.disabled;
        if (blank) image = kPicArrowBlank;
        if (usable) image = leftHand && zone.leftHand != 0 ? zone.leftHand : zone.normal;
        SetPicture(picture, image);
    }
}

// Recomputes which axes can be jogged and sets arrows, edits and info line to match. It fills
// m_bUsable, which the hit test relies on, so it has to run after any change of mode, axis check
// boxes or any-key setting.
void CDialog1::UpdateCursorJoystickArrows() {
    ui::Page* wnd = Window();
    for (int axis = 0; axis < 4; ++axis) m_bUsable[axis] = m_bBlocked[axis] = false;
    const bool cont = Continuous(*wnd);
    // Restarts the debounce time, so a press within 50 ms of a refresh starts no move.
    m_nLastStart = steady::nowMs();
    const ManualMoveSettings& s = g_ManualMoveSettings;
    // While any key may jog, typing into the target and speed edits would collide with it, so
    // those of X, Y and Z are locked in that state; A's fields follow it the other way round in
    // part, as the lines below show.
    const bool free = !(s.CurJoyKeys != 0 && s.AnyKey != 0);
    // A lost link moves nothing: the arrows show their disabled pictures.
    const bool linked = g_LinkLost == 0;
    for (int axis = 0; axis < 4; ++axis) {
        const AxisParams& p = g_AxisParams[axis];
        bool present = g_AxisCount > axis && s.Ena[axis] != 0 && p.Active > 0;
        // In Z-only operation X, Y and A count as absent, whatever their own settings say.
        if (axis != 2) present = present && g_ZAxisOnly == 0;
        const int target = IDC_MM_TARGET_X + axis;
        const int speed = IDC_JOY_SPEED_X + axis;
        if (!present) {
            wnd->enableItem(target, false);
            wnd->enableItem(speed, false);
            // Z arrows vanish on a controller with at most two axes, A arrows with fewer than four
            // or in Z-only operation. An axis that is merely switched off keeps its disabled
            // pictures.
            const bool blank =
                (axis == 2 && g_AxisCount <= 2) || (axis == 3 && (g_AxisCount < 4 || g_ZAxisOnly != 0));
            SetAxisArrows(axis, false, blank);
            continue;
        }
        // A is held still by its joystick direction whatever the controller type.
        const bool blocked = cont && SpeedNeedsJoystickDir(axis, axis != 3);
        m_bBlocked[axis] = blocked;
        // Blocking applies in Continuous mode only, so an axis with joystick direction 0 can still
        // be moved in steps.
        m_bUsable[axis] = !blocked && linked;
        wnd->enableItem(target, axis == 3 || free);
        wnd->enableItem(speed, !blocked && (axis != 3 || free));
        // A blocked Z gets blank pictures, while the other blocked axes show their disabled ones.
        SetAxisArrows(axis, m_bUsable[axis], blocked && axis == 2);
    }
    const bool diagonals = m_bUsable[0] && m_bUsable[1];
    for (int picture : kDiagonals) {
        const Zone& zone = *ZoneOf(picture);
        SetPicture(picture, diagonals ? zone.normal : zone.disabled);
    }
    ShowJoystickInfo();
}

void CDialog1::ShowJoystickInfo() {
    std::string blocked;
    for (int axis = 0; axis < std::min(g_AxisCount, 4); ++axis) {
        // With X and Z blocked the list becomes " X Z". The leading space of each suffix also
        // separates it from the lead text.
        if (m_bBlocked[axis]) blocked += kAxisSuffixes[axis];
    }
    const InfoTexts& texts = kInfoTexts[TextRow(g_Language)];
    Window()->setItemText(IDC_JOY_INFO, blocked.empty() ? "" : texts.lead + blocked + texts.tail);
}

void CDialog1::ShowCursorJoystickValues() {
    ui::Page* wnd = Window();
    ManualMoveSettings& s = g_ManualMoveSettings;
    // The check boxes go into the settings first, because the refresh of the arrows below reads
    // Ena and not the boxes.
    for (int axis = 0; axis < 4; ++axis) s.Ena[axis] = wnd->isChecked(IDC_MM_CHECK_X + axis) ? 1 : 0;
    UpdateCursorJoystickArrows();
    const bool cont = Continuous(*wnd);
    s.CurJoyType = cont ? 0 : 1;
    for (int axis = 0; axis < 4; ++axis) {
        const int unit = g_AxisParams[axis].Dimension;
        const int edit = IDC_JOY_SPEED_X + axis;
        if (cont) {
            wnd->setItemText(IDC_JOY_UNIT_X + axis, unit == kUnitDegree ? UnitName(kUnitDegree) + "/s"
                                                                        : g_TextManualMove[kTextMmPerSecond]);
            // The edit's change handler stores the value as shown.
            const double speed = s.CurJoySpeed[axis];
            // Speeds below 0.1 in size get up to 3 decimals, so 0.025 does not shrink to a 0.0
            // that the change handler would then store.
            if (std::fabs(speed) < 0.1)
                FormatTrimmedDouble(*wnd, edit, speed, 3, true);
            else
                FormatTrimmedDouble(*wnd, edit, speed, 1, false);
        } else {
            wnd->setItemText(IDC_JOY_UNIT_X + axis, UnitName(unit));
            wnd->setItemText(edit, FixedDecimals(s.CurJoyStep[axis], UnitDecimals(unit)));
        }
    }
}

void CDialog1::OnSpeedStepChanged(int axis) {
    ManualMoveSettings& s = g_ManualMoveSettings;
    // The conditional picks the variable to write to, not just a value: the same edit fills
    // CurJoySpeed in Continuous mode and CurJoyStep in Steps mode, so the radio must already show
    // the mode the text belongs to.
    StoreWindowNumber(*Window(), IDC_JOY_SPEED_X + axis, Continuous(*Window()) ? s.CurJoySpeed[axis] : s.CurJoyStep[axis]);
}

int CDialog1::UpdateJoystickCaption() {
    const ManualMoveSettings& s = g_ManualMoveSettings;
    std::string caption = g_TextManualMove[kTextJoystickCaption];
    if (s.CurJoyKeys != 0 && s.AnyKey != 0) caption += g_TextManualMove[kTextAnyKeyActive];
    Window()->setItemText(IDC_JOY_GROUP, caption);
    return s.AnyKey;
}

void CDialog1::OnKeyCheck() {
    g_ManualMoveSettings.CurJoyKeys = Window()->isChecked(IDC_JOY_KEYS) ? 1 : 0;
    // The arrows and edits depend on the key box only while an any-key direction is set, so
    // otherwise the refresh is skipped.
    if (UpdateJoystickCaption() != 0) UpdateCursorJoystickArrows();
}

bool CDialog1::IsCursorOver(int picture) const {
    return Window()->itemScreenRect(picture).contains(ui::cursorPos());
}

// Starts a jog for the arrow under the pointer, for mouse and keys alike. It quiets polling and
// the worker, checks numbers and units, sends the move and only then marks the arrow as pressed.
// That mark blocks a second start until the release, so a held key makes one step and no more.
void CDialog1::StartCursorJoystickMove() {
    if (!ControllerReachable() || m_nPressedArrow != 0) return;
    const std::int64_t now = steady::nowMs();
    if (now - m_nLastStart < kDebounceMs) return;
    m_nLastStart = now;
    // The former value is kept and put back on every way out, so a caller that had already
    // suspended polling does not find it running again.
    const int suspended = g_PollingSuspended;
    g_PollingSuspended = 1;
    if (g_WorkerThread != nullptr) {
        AbortWorkerTask();
        WaitForThreadIdle(kWorkerIdleWaitMs);
    }
    const Zone* hit = HitArrow(*Window(), m_bUsable);
    UnitSend units;
    // The units are handled for the moved axes only, and a refusal ends the start with no move
    // sent and no arrow marked. For a diagonal with Y switched off, MovedAxes would give just 0x1.
    if (hit != nullptr && (!SpeedsHoldNumbers(*Window(), *hit) || !units.AxisUnitsWritten(MovedAxes(*hit)))) {
        g_PollingSuspended = suspended;
        return;
    }
    // The centre sends nothing but still counts as pressed below, so it gets its pressed picture
    // and is released like an arrow.
    if (hit != nullptr && hit->picture != IDC_ARROW_CENTER) {
        // The speed or step of each axis the arrow moves, signed by its direction.
        const bool cont = Continuous(*Window());
        double move[4] = {};
        for (int axis = 0; axis < 4; ++axis) {
            if (hit->move[axis] == 0) continue;
            const double value = ParseWindowDouble(*Window(), IDC_JOY_SPEED_X + axis);
            // Only a continuous speed is converted to motor revolutions; a step goes out in the
            // unit shown. A step of 0.5 on the left arrow becomes -0.5 for X.
            move[axis] = hit->move[axis] * (cont ? CursorMotorSpeed(axis, value) : value);
        }
        SendSpeedOrStep(move[0], move[1], move[2], move[3]);
    }
    g_PollingSuspended = suspended;
    if (hit == nullptr) return;
    m_nPressedArrow = hit->picture;
    // Has to be read before the pressed picture is set, since ReleasePressedArrow restores it: it
    // may be the normal or the left-hand one.
    m_nImageBeforePress = PictureShown(hit->picture);
    SetPicture(hit->picture, hit->pressed);
}

// Sends the four signed values as a speed command or as a relative move, depending on the mode.
// Axes that are switched off are set to 0 here, so neither form moves them.
void CDialog1::SendSpeedOrStep(double x, double y, double z, double a) {
    if (!ControllerReachable()) return;
    // Often nested in StartCursorJoystickMove, which has already suspended polling; restoring the
    // saved value keeps it suspended until the outer method is done.
    const int suspended = g_PollingSuspended;
    g_PollingSuspended = 1;
    double values[4] = {x, y, z, a};
    for (int axis = 0; axis < 4; ++axis) {
        if (g_ManualMoveSettings.Ena[axis] == 0) values[axis] = 0.0;
    }
    AbortWorkerTask();
    if (Continuous(*Window())) {
        const std::string command = CursorSpeedCommand(values);
        if (!command.empty()) g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, kSpeedTimeoutMs);
    } else {
        g_Driver->TVQ_MoveRel(values[0], values[1], values[2], values[3], 0);
    }
    g_PollingSuspended = suspended;
}

void CDialog1::SendStopCommands() {
    const int suspended = g_PollingSuspended;
    g_PollingSuspended = 1;
    AbortWorkerTask();
    // A lone carriage return goes first and ends any partly sent line, so that the stop command is
    // read as a line of its own.
    g_Driver->TVQ_SendString("\r", nullptr, 0, 0, kStopTimeoutMs);
    g_Driver->TVQ_SendString(CursorStopCommand(), nullptr, 0, 0, kStopTimeoutMs);
    if (CMorvaThread* worker = g_WorkerThread) {
        // Queued after the stop has been sent, so the worker reads status and positions from after
        // the command rather than from during the jog.
        worker->PostThreadMessage(WM_TASK_READ_STATUS);
        worker->PostThreadMessage(WM_TASK_READ_POSITIONS);
    }
    g_PollingSuspended = suspended;
}

void CDialog1::StopCursorJoystickMove() {
    if (!ControllerReachable() || m_nPressedArrow == 0) return;
    // A step runs to its end by itself.
    if (Continuous(*Window())) SendStopCommands();
    ReleasePressedArrow();
}

void CDialog1::ReleasePressedArrow() {
    SetPicture(m_nPressedArrow, m_nImageBeforePress);
    m_nPressedArrow = 0;
}

// The main window's keys, first presses and repeats: the function keys and Esc, and its Alt
// shortcuts (those the pages pass on, and Alt+B and Alt+T of the connect page).
bool CDialog1::IsMainWindowKey(ui::WParam key, ui::LParam flags) const {
    // The function keys and Esc count with their repeats too, whereas the Alt shortcuts below
    // count on the first press only.
    if ((key >= ui::VK_F2 && key <= ui::VK_F12) || key == ui::VK_ESCAPE) return true;
    if ((flags & ui::kKeyAlt) == 0 || (flags & ui::kKeyRepeat) != 0) return false;
    if (key == 'B' || key == 'T') return true;
    // The range test comes before the search and keeps out a key code of 0, which strchr would
    // find at the string's end.
    return key >= 'A' && key <= 'Z' && std::strchr(ForwardedAltKeys(), static_cast<int>(key)) != nullptr;
}

bool CDialog1::PreTranslateMessage(const ui::KeyMessage& message) {
    if (!message.keyDown()) return OnKeyUp(message.key);
    // The page's own handling comes first, and a key it does not take is offered to the main
    // window.
    return OnKeyDown(message.key, message.data) || ForwardKeyToMainWindow(message);
}

bool CDialog1::OnKeyDown(ui::WParam key, ui::LParam flags) {
    // Tested before any jogging, because with the any-key setting F5 or Esc would otherwise start
    // a move.
    if (IsMainWindowKey(key, flags)) return false;
    // Alt+C is posted, not called, so the dialog opens after this key message has been dealt with.
    // A held key does not open it again, as repeats are excluded.
    if (key == 'C' && (flags & ui::kKeyAlt) != 0 && (flags & ui::kKeyRepeat) == 0) {
        ui::postMessage(Window(), WM_OPEN_CAL_LEARN);
        return true;
    }
    return JogKeyDown(key);
}

bool CDialog1::JogKeyDown(ui::WParam key) {
    const ManualMoveSettings& s = g_ManualMoveSettings;
    // Repeats of a held jog key end here, since the first press has already marked its arrow.
    if (s.CurJoyKeys == 0 || m_nPressedArrow != 0) return false;
    const int arrow = JogArrowForKey(key, g_Settings.LeftHandCursor != 0, s.AnyKey);
    if (arrow == 0) return false;
    // The hit test finds the arrow under the pointer.
    ui::setCursorPos(Window()->itemScreenRect(arrow).center());
    // Takes the focus out of the edits, so that further key presses do not end up as text in a
    // speed field.
    Window()->setItemFocus(IDC_ARROW_UP);
    StartCursorJoystickMove();
    return true;
}

bool CDialog1::OnKeyUp(ui::WParam key) {
    const ManualMoveSettings& s = g_ManualMoveSettings;
    if (s.CurJoyKeys == 0 || m_nPressedArrow == 0) return false;
    // The digits 1 to 9 are treated as one jog key, because on release it only matters that a jog
    // key went up, not which one.
    if (IsNumpadDigit(key)) key = ui::VK_RIGHT;
    const bool jogKey = key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_LEFT ||
                        key == ui::VK_RIGHT || key == ui::VK_UP || key == ui::VK_DOWN;
    bool stops = jogKey;
    // A left-hand letter stops the move only with that layout on, and any other key only with an
    // any-key direction set. This mirrors JogArrowForKey, so keys that cannot start a move do not
    // end one either.
    if (!jogKey) stops = IsLeftHandKey(key) ? g_Settings.LeftHandCursor != 0 : s.AnyKey != 0;
    if (!stops) return false;
    Window()->setItemFocus(IDC_ARROW_UP);
    StopCursorJoystickMove();
    return true;
}
