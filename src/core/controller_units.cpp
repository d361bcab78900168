#include "core/controller_units.h"

#include <atomic>

#include "core/parameter_image.h"

namespace {

constexpr int kUnknown = -1;
constexpr int kHighestUnit = 10;
// Added to a unit that may have changed behind the program.
constexpr int kStale = 0x100;

// The unit and its stale mark in one value, so that a reader never sees one without the
// other.
std::atomic<int> g_ControllerUnit[4] = {kUnknown, kUnknown, kUnknown, kUnknown};
// The unit the controller and the image last held both.
std::atomic<int> g_AgreedUnit[4] = {kUnknown, kUnknown, kUnknown, kUnknown};

bool ValidAxis(int axis) {
    return axis >= 0 && axis < 4;
}

}  // namespace

void NoteControllerUnit(int axis, int unit) {
    if (!ValidAxis(axis)) return;
    const bool valid = unit >= 0 && unit <= kHighestUnit;
    g_ControllerUnit[axis] = valid ? unit : kUnknown;
    if (valid && unit == g_AxisParams[axis].Dimension) g_AgreedUnit[axis] = unit;
}

void ForgetControllerUnits() {
    for (int axis = 0; axis < 4; ++axis) {
        g_ControllerUnit[axis] = kUnknown;
        g_AgreedUnit[axis] = kUnknown;
    }
}

void ControllerUnitsMayHaveChanged() {
    for (std::atomic<int>& unit : g_ControllerUnit) {
        int value = unit.load();
        while (value != kUnknown && (value & kStale) == 0 &&
               !unit.compare_exchange_weak(value, value | kStale)) {
        }
    }
}

std::optional<int> ControllerUnit(int axis) {
    if (!ValidAxis(axis)) return std::nullopt;
    const int value = g_ControllerUnit[axis];
    if (value == kUnknown) return std::nullopt;
    return value & ~kStale;
}

bool ControllerUnitCurrent(int axis) {
    if (!ValidAxis(axis)) return false;
    const int value = g_ControllerUnit[axis];
    return value != kUnknown && (value & kStale) == 0;
}

int PositionUnit(int axis) {
    // No axis: millimetres, as a unit code outside the table reads.
    if (!ValidAxis(axis)) return 2;
    return ControllerUnit(axis).value_or(g_AxisParams[axis].Dimension);
}

bool ControllerUnitChangedBehind(int axis) {
    const std::optional<int> unit = ControllerUnit(axis);
    if (!unit) return false;
    const int image = g_AxisParams[axis].Dimension;
    return *unit != image && g_AgreedUnit[axis] == image;
}
