#include "app/main_window_layout.h"

namespace {

using ui::ControlKind;
namespace st = ui::style;

constexpr unsigned kSidePanel = st::PushLike | st::MultiLine | st::Hidden;
constexpr unsigned kReadOut = st::AlignRight | st::Disabled;

constexpr ui::Control kControls[] = {
    {1908, ControlKind::GroupBox, "", {499, 158, 65, 35}, st::Hidden},
    {1000, ControlKind::TreeView, "", {5, 5, 120, 330}, 0},
    {1030, ControlKind::Button, "STOP", {500, 10, 65, 40}, 0},
    {57670, ControlKind::Button, "Help (F1)", {500, 60, 65, 14}, st::Hidden},
    {1032, ControlKind::Button, "Close", {500, 80, 65, 15}, 0},
    {1392, ControlKind::CheckBox, "", {500, 100, 65, 40}, st::PushLike | st::Hidden},
    {1078, ControlKind::CheckBox, "Encoder", {500, 290, 65, 15}, st::PushLike | st::Hidden},
    {1062, ControlKind::Static, "Not connected.", {15, 335, 110, 15}, 0},
    {1057, ControlKind::Static, "", {500, 210, 65, 15}, kReadOut},
    {1058, ControlKind::Static, "", {500, 230, 65, 15}, kReadOut},
    {1059, ControlKind::Static, "", {500, 250, 65, 15}, kReadOut},
    {1060, ControlKind::Static, "", {500, 270, 65, 15}, kReadOut},
    {1061, ControlKind::Static, "---", {500, 320, 65, 15}, st::AlignCenter},
    {1512, ControlKind::Static, "Position", {500, 195, 50, 15}, 0},
    {1081, ControlKind::Static, "Status", {500, 310, 65, 8}, 0},
    {1063, ControlKind::Static, "", {130, 335, 430, 14}, 0},
    {1072, ControlKind::Bitmap, "", {5, 339, 7, 7}, 0},
    {1510, ControlKind::Static, "Axis State", {501, 163, 60, 8}, 0},
    {1511, ControlKind::Bitmap, "", {502, 175, 11, 10}, 0},
    {1513, ControlKind::Bitmap, "", {519, 175, 11, 10}, 0},
    {1514, ControlKind::Bitmap, "", {536, 175, 11, 10}, 0},
    {1515, ControlKind::Bitmap, "", {553, 175, 11, 10}, 0},
    {1516, ControlKind::Bitmap, "", {502, 187, 11, 2}, 0},
    {1519, ControlKind::Bitmap, "", {519, 187, 11, 2}, 0},
    {1520, ControlKind::Bitmap, "", {536, 187, 11, 2}, 0},
    {1521, ControlKind::Bitmap, "", {553, 187, 11, 2}, 0},
    {1518, ControlKind::Bitmap, "", {502, 190, 15, 13}, 0},
    {1522, ControlKind::Bitmap, "", {519, 190, 15, 13}, 0},
    {1523, ControlKind::Bitmap, "", {536, 190, 15, 13}, 0},
    {1524, ControlKind::Bitmap, "", {553, 190, 15, 13}, 0},
    {1759, ControlKind::Bitmap, "", {491, 212, 4, 10}, 0},
    {1760, ControlKind::Bitmap, "", {491, 232, 4, 10}, 0},
    {1761, ControlKind::Bitmap, "", {491, 252, 4, 10}, 0},
    {1762, ControlKind::Bitmap, "", {491, 272, 4, 10}, 0},
    {1348, ControlKind::CheckBox, "Open ETS File", {500, 180, 65, 20}, kSidePanel},
    {1349, ControlKind::CheckBox, "Save ETS File", {500, 205, 65, 20}, kSidePanel},
    {1381, ControlKind::CheckBox, "Set Defaults\nor Erase", {500, 230, 65, 20}, kSidePanel},
    {1345, ControlKind::CheckBox, "Read from\nController", {500, 255, 65, 20}, kSidePanel},
    {1346, ControlKind::CheckBox, "Send to\nController", {500, 280, 65, 20}, kSidePanel},
    {1347, ControlKind::CheckBox, "Store in\nController", {500, 305, 65, 20}, kSidePanel},
};

}  // namespace

std::span<const ui::Control> MainWindowControls() {
    return kControls;
}
