#include "core/controller_units.h"

#include <atomic>

#include "core/parameter_image.h"

namespace {

constexpr int kUnknown = -1;
constexpr int kHighestUnit = 10;

std::atomic<int> g_ControllerUnit[4] = {kUnknown, kUnknown, kUnknown, kUnknown};

bool ValidAxis(int axis) {
    return axis >= 0 && axis < 4;
}

}  // namespace

void NoteControllerUnit(int axis, int unit) {
    if (!ValidAxis(axis)) return;
    g_ControllerUnit[axis] = unit >= 0 && unit <= kHighestUnit ? unit : kUnknown;
}

void ForgetControllerUnits() {
    for (std::atomic<int>& unit : g_ControllerUnit) unit = kUnknown;
}

std::optional<int> ControllerUnit(int axis) {
    if (!ValidAxis(axis)) return std::nullopt;
    const int unit = g_ControllerUnit[axis];
    if (unit == kUnknown) return std::nullopt;
    return unit;
}

int PositionUnit(int axis) {
    // No axis: millimetres, as a unit code outside the table reads.
    if (!ValidAxis(axis)) return 2;
    return ControllerUnit(axis).value_or(g_AxisParams[axis].Dimension);
}

bool UnitAwaitsWrite(int axis) {
    const std::optional<int> unit = ControllerUnit(axis);
    return unit && *unit != g_AxisParams[axis].Dimension;
}
