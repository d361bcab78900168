/*
 * Holds the fixed table from which the main window's controls are created, in dialog units. Each
 * row gives an id, a kind, a caption, a rectangle and style bits, and MainWindowControls hands the
 * whole table out as a read-only view. Positions right of the page tree are written as the
 * template's value plus one shared shift, so a change of the tree's width moves them together.
 */
#include "app/main_window_layout.h"

#include "app/main_window_ids.h"

namespace {

using ui::ControlKind;
namespace st = ui::style;

// Check boxes drawn as push buttons, so that they can stay pressed. Multi-line is needed for
// captions with a line break, and they start hidden because they share their area with the
// position read-outs.
constexpr unsigned kSidePanel = st::PushLike | st::MultiLine | st::Hidden;
constexpr unsigned kReadOut = st::AlignRight | st::Disabled;
// What lies right of the tree moves with its width.
constexpr int kShift = kTreeWiderDlu;

// With a shift of 12 the tree is 132 wide and ends at 137, the message line starts at 142, and
// STOP runs from 512 to 577 inside a window 584 wide. The axis columns are 17 apart. The ids of an
// axis row are not consecutive, so code that walks the axes needs the id arrays, not id plus axis.
constexpr ui::Control kControls[] = {
    {IDC_AXIS_FRAME, ControlKind::GroupBox, "", {499 + kShift, 158, 65, 35}, st::Hidden},
    {IDC_TREE, ControlKind::TreeView, "", {5, 5, 120 + kShift, 330}, 0},
    {IDC_STOP, ControlKind::Button, "STOP", {500 + kShift, 10, 65, 40}, st::OwnerDraw},
    {IDC_HELP, ControlKind::Button, "Help (F1)", {500 + kShift, 60, 65, 14}, st::Hidden},
    {IDC_CLOSE, ControlKind::Button, "Close", {500 + kShift, 80, 65, 15}, 0},
    {IDC_JOYSTICK, ControlKind::CheckBox, "", {500 + kShift, 100, 65, 40}, st::PushLike | st::Hidden},
    {IDC_ENCODER, ControlKind::CheckBox, "Encoder", {500 + kShift, 290, 65, 15}, st::PushLike | st::Hidden},
    {IDC_CONNECTION_LINE, ControlKind::Static, "Not connected.", {15, 335, 110 + kShift, 15}, 0},
    {IDC_POS_X, ControlKind::Static, "", {500 + kShift, 210, 65, 15}, kReadOut},
    {IDC_POS_Y, ControlKind::Static, "", {500 + kShift, 230, 65, 15}, kReadOut},
    {IDC_POS_Z, ControlKind::Static, "", {500 + kShift, 250, 65, 15}, kReadOut},
    {IDC_POS_A, ControlKind::Static, "", {500 + kShift, 270, 65, 15}, kReadOut},
    {IDC_STATUS_WORD, ControlKind::Static, "---", {500 + kShift, 320, 65, 15}, st::AlignCenter},
    {IDC_POSITION_LABEL, ControlKind::Static, "Position", {500 + kShift, 195, 50, 15}, 0},
    {IDC_STATUS_LABEL, ControlKind::Static, "Status", {500 + kShift, 310, 65, 8}, 0},
    {IDC_MESSAGE_LINE, ControlKind::Static, "", {130 + kShift, 335, 430, 14}, 0},
    {IDC_LAMP, ControlKind::Bitmap, "", {5, 339, 7, 7}, 0},
    {IDC_AXIS_STATE_LABEL, ControlKind::Static, "Axis State", {501 + kShift, 163, 60, 8}, 0},
    {IDC_AXIS_STATE_X, ControlKind::Bitmap, "", {502 + kShift, 175, 11, 10}, 0},
    {IDC_AXIS_STATE_Y, ControlKind::Bitmap, "", {519 + kShift, 175, 11, 10}, 0},
    {IDC_AXIS_STATE_Z, ControlKind::Bitmap, "", {536 + kShift, 175, 11, 10}, 0},
    {IDC_AXIS_STATE_A, ControlKind::Bitmap, "", {553 + kShift, 175, 11, 10}, 0},
    {IDC_LIMIT_X, ControlKind::Bitmap, "", {502 + kShift, 187, 11, 2}, 0},
    {IDC_LIMIT_Y, ControlKind::Bitmap, "", {519 + kShift, 187, 11, 2}, 0},
    {IDC_LIMIT_Z, ControlKind::Bitmap, "", {536 + kShift, 187, 11, 2}, 0},
    {IDC_LIMIT_A, ControlKind::Bitmap, "", {553 + kShift, 187, 11, 2}, 0},
    {IDC_TC_X, ControlKind::Bitmap, "", {502 + kShift, 190, 15, 13}, 0},
    {IDC_TC_Y, ControlKind::Bitmap, "", {519 + kShift, 190, 15, 13}, 0},
    {IDC_TC_Z, ControlKind::Bitmap, "", {536 + kShift, 190, 15, 13}, 0},
    {IDC_TC_A, ControlKind::Bitmap, "", {553 + kShift, 190, 15, 13}, 0},
    {IDC_POS_MARK_X, ControlKind::Bitmap, "", {491 + kShift, 212, 4, 10}, 0},
    {IDC_POS_MARK_Y, ControlKind::Bitmap, "", {491 + kShift, 232, 4, 10}, 0},
    {IDC_POS_MARK_Z, ControlKind::Bitmap, "", {491 + kShift, 252, 4, 10}, 0},
    {IDC_POS_MARK_A, ControlKind::Bitmap, "", {491 + kShift, 272, 4, 10}, 0},
    {IDC_OPEN_ETS, ControlKind::CheckBox, "Open ETS File", {500 + kShift, 180, 65, 20}, kSidePanel},
    {IDC_SAVE_ETS, ControlKind::CheckBox, "Save ETS File", {500 + kShift, 205, 65, 20}, kSidePanel},
    {IDC_DEFAULTS, ControlKind::CheckBox, "Set Defaults\nor Erase", {500 + kShift, 230, 65, 20}, kSidePanel},
    {IDC_READ, ControlKind::CheckBox, "Read from\nController", {500 + kShift, 255, 65, 20}, kSidePanel},
    {IDC_SEND, ControlKind::CheckBox, "Send to\nController", {500 + kShift, 280, 65, 20}, kSidePanel},
    {IDC_STORE, ControlKind::CheckBox, "Store in\nController", {500 + kShift, 305, 65, 20}, kSidePanel},
};

}  // namespace

// The view points at a table with static lifetime, so it stays valid for the whole run and the
// caller has nothing to release.
std::span<const ui::Control> MainWindowControls() {
    return kControls;
}
