#pragma once
// Start-up decisions that need no window: the service marker and the validity of a
// saved window position.
#include <string>

struct ServiceMode {
    int serviceFile = 0;
    int serviceRestricted = 1;
    int interfaceType = 2;
};

// Reads the marker file: present → serviceFile 1; "QZ" within the first 14
// characters of its first line → unrestricted with interface type 1.
ServiceMode ReadServiceMarker(const std::string& path);

// The batch run always works in full service mode.
ServiceMode BatchServiceMode();

struct ScreenArea {
    int left = 0;    // left of the virtual screen
    int top = 0;     // top of the virtual screen
    int right = 0;   // left + width of the virtual screen
    int height = 0;  // usable height of the primary screen
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class PlacementChoice { Saved, Centred, Template };

struct Placement {
    PlacementChoice choice = PlacementChoice::Template;
    Rect rect;
};

// Where the window goes: at the saved corner with its current size when that is on
// the screen, else centred when it fits, else where the template put it.
Placement ChoosePlacement(int savedLeft, int savedTop, const Rect& current, const ScreenArea& screen);
