#pragma once
// Start-up decisions that need no window: the service marker and the validity of a
// saved window position.
#include <string>

struct ServiceMode {
    int serviceFile = 0;
    int serviceRestricted = 1;
    int interfaceType = 2;
};

// The code that unlocks full service mode: KELVANE_SERVICE_CODE, "QZ" when unset.
std::string ServiceCode();

// Reads the marker file: present → serviceFile 1; the service code within the first 14
// characters of its first line → unrestricted with interface type 1. A name that is no
// regular file (a folder, a pipe, a device) or cannot be read is no marker.
ServiceMode ReadServiceMarker(const std::string& path);

// The path of name in folder (ending in '/'): the exact name when it exists, else the
// first entry whose name matches it ignoring case, as the Windows program found it;
// the exact path when there is neither.
std::string FindFileIgnoringCase(const std::string& folder, const std::string& name);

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
