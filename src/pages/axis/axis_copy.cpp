// Copy Axis of both axis setup pages: the record shown copied over one axis or all four,
// keeping each target's joystick assignment, and asking before the switch direction and the
// A axis's joystick direction are taken over.
#include <QCursor>

#include "core/settings.h"
#include "link/controller_identity.h"
#include "pages/axis/axis_setup_page.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

namespace {

// Lets the user pick a target from a popup menu and copies one axis record over it.
// RunCopyAxisMenu stores the page, shows the menu and passes the choice to CopyAxis as an axis
// number or kAllAxes. CopyAxis settles both questions before it writes anything, then leaves the
// copying to CopyRecord. The menu ids for the four axes must stay consecutive, because the target
// is worked out by subtracting ID_COPY_X.
enum CopyCommand : int {
    ID_COPY_ALL = 32803,
    ID_COPY_X = 32804,  // to 32807 (A)
    ID_COPY_NOTHING = 32808,
};

constexpr int kAllAxes = -1;
constexpr int kAxisA = 3;

bool German() {
    return g_Language == 1;
}

const char* CopyCaption() {
    return German() ? "Setup Kopieren" : "Copy Setup";
}

bool AskCopyLimitSwitchDirection() {
    ui::MessageRequest box;
    box.caption = CopyCaption();
    // Outside service mode the user is only informed. The answer is false, so the copy still goes
    // ahead but each target keeps its own switch direction.
    if (g_ServiceFile == 0) {
        box.text =
            German()
                ? "Die abweichende CAL<-->RM Endschalterzuordnung kann nur im Service Modus kopiert werden."
                : "Different CAL<-->RM Limit Switch directions. This parameter can only be copied in "
                  "Service Mode.";
        box.icon = ui::Icon::Information;
        ui::prompter().messageBox(box);
        return false;
    }
    box.text = German()
                   ? "Abweichende Endschalterzuordnung!\n\nSoll die CAL<-->RM Zuordnung überschrieben werden?"
                   : "Different Limit Switch directions!\n\nShould the CAL<-->RM direction be copied to the "
                     "target axes?";
    box.buttons = ui::Buttons::YesNo;
    box.icon = ui::Icon::Warning;
    return ui::prompter().messageBox(box) == ui::Answer::Yes;
}

bool AskCopyJoystickToA() {
    ui::MessageRequest box;
    box.caption = CopyCaption();
    box.text =
        German()
            ? "Durch das Kopieren wird der Joystick für die A-Achse aktiviert.\n\nEine Z Auslenkung wirkt "
              "dann ebenfalls auf A.\n\nSoll diese Joystick-Einstellung mit kopiert werden?"
            : "Copying of the axis setup will enable the A-axis for joystick.\n\nDeflection of the "
              "joystick Z-axis then will be applied to A as well.\n\nShould this joystick setting be "
              "copied to A?";
    box.buttons = ui::Buttons::YesNo;
    box.icon = ui::Icon::Warning;
    box.defaultButton = 1;
    return ui::prompter().messageBox(box) == ui::Answer::Yes;
}

bool DirectionDiffers(const AxisParams& source, int target) {
    if (target != kAllAxes) return source.LimitSwDirection != g_AxisParams[target].LimitSwDirection;
    // Only axes in use are compared, so a differing record beyond g_AxisCount raises no question.
    for (int axis = 0; axis < g_AxisCount && axis < 4; ++axis) {
        if (source.LimitSwDirection != g_AxisParams[axis].LimitSwDirection) return true;
    }
    return false;
}

void CopyRecord(const AxisParams& source, AxisParams& target, bool copyDirection) {
    // Both values must be saved before the assignment, which overwrites the whole record.
    const int joyToAxis = target.JoyToAxis;
    const int direction = target.LimitSwDirection;
    target = source;
    target.JoyToAxis = joyToAxis;
    if (!copyDirection) target.LimitSwDirection = direction;
}

}  // namespace

void CDialogAxisSetup::CopyAxis(const AxisParams& sourceRecord, int target) {
    // Valid targets are -1 for all axes and 0 to 3; anything else changes nothing.
    if (target > 3 || target < kAllAxes) return;
    // The source may be one of the targets.
    const AxisParams source = sourceRecord;
    AxisParams& a = g_AxisParams[kAxisA];
    // The question arises only when the copy would turn the joystick on for A: the source has a
    // direction, A has none, and A is among the targets.
    const bool joystickQuestion = g_AxisCount >= 4 && source.JoystickDir != 0 && a.JoystickDir == 0 &&
                                  (target == kAxisA || target == kAllAxes);
    // The dialog opens only when a direction differs. Without a difference the flag is false, and
    // each target keeps its own value.
    const bool copyDirection = DirectionDiffers(source, target) && AskCopyLimitSwitchDirection();
    const bool copyJoystick = joystickQuestion && AskCopyJoystickToA();
    // Taken before the copy, since the loop below overwrites A's record too.
    const int joystickDirA = a.JoystickDir;
    if (target == kAllAxes) {
        // This reaches records beyond g_AxisCount as well, so they receive the setup although no
        // menu item names them.
        for (AxisParams& record : g_AxisParams) CopyRecord(source, record, copyDirection);
    } else {
        CopyRecord(source, g_AxisParams[target], copyDirection);
    }
    // This also holds when no question was asked: if A already had a joystick direction, it keeps
    // that one instead of taking the source's.
    if (!copyJoystick) a.JoystickDir = joystickDirA;
}

void RunCopyAxisMenu(int ownAxis, const std::function<void()>& storePage) {
    storePage();
    ui::PopupRequest menu;
    menu.items.push_back({ID_COPY_ALL, g_TextAxisSetup[16]});
    for (int axis = 0; axis < 4; ++axis) {
        // X is listed whatever the axis count; with a count of 2 the menu offers X and Y.
        if (axis > 0 && g_AxisCount <= axis) continue;
        menu.items.push_back(
            {ID_COPY_X + axis, g_TextAxisSetup[static_cast<std::size_t>(12 + axis)], axis != ownAxis});
    }
    menu.items.push_back({ID_COPY_NOTHING, g_TextAxisSetup[17]});
    const QPoint at = QCursor::pos();
    menu.x = at.x();
    menu.y = at.y();
    const int chosen = ui::prompter().popupMenu(menu);
    // The nothing item and any other value outside the copy ids end here, before the second store
    // and the copy.
    if (chosen != ID_COPY_ALL && (chosen < ID_COPY_X || chosen > ID_COPY_X + 3)) return;
    // Stored again after the menu closes, so that the copy starts from the page's present
    // contents.
    storePage();
    // A choice of 32806 gives 32806 - 32804 = 2, the third axis.
    CDialogAxisSetup::CopyAxis(*g_CurrentAxisParams, chosen == ID_COPY_ALL ? kAllAxes : chosen - ID_COPY_X);
}
