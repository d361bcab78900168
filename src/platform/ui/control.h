#pragma once
// One line of a dialog's control table, and the notifications controls raise.
#include <string_view>

namespace ui {

enum class ControlKind {
    Static,
    Edit,
    Button,
    CheckBox,
    Radio,
    GroupBox,
    ComboBox,
    ListBox,
    ListView,
    TreeView,
    Slider,
    ProgressBar,
    IpAddress,
    Bitmap,
};

// Style flags of a control; combine with |.
namespace style {
inline constexpr unsigned Hidden = 0x1;
inline constexpr unsigned Disabled = 0x2;
inline constexpr unsigned PushLike = 0x4;        // check box drawn as a button that stays down
inline constexpr unsigned MultiLine = 0x8;       // button or check box text on several lines
inline constexpr unsigned ReadOnly = 0x10;       // edit
inline constexpr unsigned AlignRight = 0x20;     // static, edit
inline constexpr unsigned AlignCenter = 0x40;    // static, edit
inline constexpr unsigned Group = 0x80;          // a radio that starts a new group
inline constexpr unsigned DropDown = 0x100;      // combo box with an edit field; otherwise a drop-down list
inline constexpr unsigned Notify = 0x200;        // static or bitmap that reports clicks
inline constexpr unsigned Vertical = 0x400;      // slider, progress bar
inline constexpr unsigned OwnerDraw = 0x800;     // button drawn by the dialog's draw handler
inline constexpr unsigned ExtendedSel = 0x1000;  // list box: several lines chosen with Shift and Ctrl
inline constexpr unsigned LowerCase = 0x2000;  // edit, combo box edit field: typed letters become lower case
inline constexpr unsigned Number = 0x4000;     // edit: only digits can be typed
}  // namespace style

// Rectangle in dialog units: left, top, width, height.
struct DluRect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

struct Control {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    std::string_view text;
    DluRect rect;
    unsigned style = 0;
};

enum class Notify {
    Clicked,        // button, check box, radio; static or bitmap with style::Notify; item view click
    DoubleClicked,  // list box, list view, tree view; static or bitmap with style::Notify
    TextChanged,    // edit and IP address: typed or set by the program; combo box edit field: typed
    SetFocus,
    KillFocus,
    SelChange,   // combo box and list box chosen by the user; list and tree view current item changed
    SelEndOk,    // combo box: the user's choice is accepted
    RightClick,  // list box, list view, tree view
    Scroll,      // slider moved by the user
};

}  // namespace ui
