#pragma once
// The main window's controls as its dialog template gives them, in dialog units.
#include <vector>

enum class ControlKind {
    Tree,
    Button,
    OwnerButton,
    PushCheck,        // push-like check box, multi-line text
    PushBitmapCheck,  // push-like check box showing a picture
    Text,
    TextRight,
    TextCentre,
    Picture,
    GroupBox,
};

struct ControlSpec {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, w, h;
    bool visible;
    bool enabled;
    int picture;  // initial picture, 0 for none
};

inline constexpr int kMainWidthDlu = 572;
inline constexpr int kMainHeightDlu = 350;

const std::vector<ControlSpec>& MainWindowControls();
