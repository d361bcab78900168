#include "app/startup_rules.h"

#include <fstream>

ServiceMode ReadServiceMarker(const std::string& path) {
    ServiceMode mode;
    std::ifstream file(path, std::ios::binary);
    if (!file) return mode;
    mode.serviceFile = 1;
    std::string first;
    std::getline(file, first);
    if (first.substr(0, 14).find("QZ") != std::string::npos) {
        mode.serviceRestricted = 0;
        mode.interfaceType = 1;
    }
    return mode;
}

ServiceMode BatchServiceMode() {
    ServiceMode mode;
    mode.serviceFile = 1;
    mode.serviceRestricted = 0;
    return mode;
}

Placement ChoosePlacement(int savedLeft, int savedTop, const Rect& current, const ScreenArea& screen) {
    const int w = current.width;
    const int h = current.height;
    if (savedLeft >= screen.left && savedTop >= screen.top && w > 50 && h > 50 &&
        savedLeft < screen.right - 10 && savedTop < screen.height - 10) {
        return {PlacementChoice::Saved, {savedLeft, savedTop, w, h}};
    }
    if (screen.top >= 0 && h <= screen.height && w > 50 && h > 50) {
        return {PlacementChoice::Centred, {(screen.right - w) / 2, (screen.height - h) / 2, w, h}};
    }
    return {PlacementChoice::Template, current};
}
