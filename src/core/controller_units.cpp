#include "core/controller_units.h"

#include <atomic>
#include <mutex>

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
// The marks so far; a note and a mark never interleave, so that a note taken before a
// mark is either marked by it or sees it.
std::mutex g_NoteLock;
std::atomic<unsigned> g_Marks{0};

bool ValidAxis(int axis) {
    return axis >= 0 && axis < 4;
}

}  // namespace

unsigned ControllerUnitMarks() {
    return g_Marks.load();
}

void NoteControllerUnit(int axis, int unit, unsigned since) {
    if (!ValidAxis(axis)) return;
    const bool valid = unit >= 0 && unit <= kHighestUnit;
    const std::lock_guard<std::mutex> lock(g_NoteLock);
    const bool marked = g_Marks.load() != since;
    g_ControllerUnit[axis] = valid ? (marked ? unit | kStale : unit) : kUnknown;
    if (valid && unit == g_AxisParams[axis].Dimension) g_AgreedUnit[axis] = unit;
}

void ForgetControllerUnits() {
    const std::lock_guard<std::mutex> lock(g_NoteLock);
    // An answer still on its way belongs to the connection before.
    ++g_Marks;
    for (int axis = 0; axis < 4; ++axis) {
        g_ControllerUnit[axis] = kUnknown;
        g_AgreedUnit[axis] = kUnknown;
    }
}

void ControllerUnitsMayHaveChanged() {
    const std::lock_guard<std::mutex> lock(g_NoteLock);
    ++g_Marks;
    for (std::atomic<int>& unit : g_ControllerUnit) {
        const int value = unit.load();
        if (value != kUnknown) unit = value | kStale;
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
