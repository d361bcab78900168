#pragma once
// Position units of an axis, shared by every page that shows or edits axis values.
//
// An axis takes and reports positions in its unit, the Dimension of its AxisParams
// record: 0 microsteps, 1 um, 2 mm, 3 deg, 4 rev, 5 cm, 6 m, 7 inch, 8 mil, 9 mm and
// 10 um (9 and 10 keep their velocities in mm/s). What lives here:
//   - UnitFactor / AxisUnitFactor: the length of one unit in millimetres;
//   - FillUnitList: the unit combo of axis page 1 (11 entries, an extra "11");
//   - ConvertUnitFields: rescales an axis's unit-dependent values on a unit change;
//   - ChangeAxisUnit: the whole rule of a unit chosen on axis page 1, refusal included;
//   - UnitLabelTexts / UpdateUnitLabels: the unit labels of axis page 1;
//   - UnitDecimals / UnitName: decimals and name of a unit code.
// Number formats of axis values are in pages/axis/value_formats.h.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Dialog;
}

inline constexpr int kUnitMicrosteps = 0;
inline constexpr int kUnitMillimetre = 2;
inline constexpr int kUnitDegree = 3;
inline constexpr int kUnitRevolution = 4;
inline constexpr int kUnitMillimetreMmVel = 9;
inline constexpr int kUnitMicrometreMmVel = 10;
// Entries of the unit list; a stored unit of this value gets one more entry "11".
inline constexpr int kUnitListEntries = 11;

// Millimetres per unit; nullopt for a code outside 0..10, or for 0, 3 and 4 when the
// pitch, the gear or (code 0) the microsteps per revolution are 0.
std::optional<double> UnitFactor(int unit, double pitch, double gear, int microsteps);
// The same with the axis's Pitch and Gear and the controller's uSteps.
std::optional<double> AxisUnitFactor(int axis, int unit);

// The decimals a position in that unit is shown with, as g_UnitDecimals holds them (they
// may be negative; callers that print take the magnitude). A code outside 0..10 reads as mm.
int UnitDecimals(int unit);
// The unit's name in the current language; an empty text for a code outside 0..10.
std::string UnitName(int unit);

// The texts of the unit list for a stored unit: the 11 entries, and "11" when the
// stored unit is 11. Entry 10 reads "(10 not supported)" on firmware below 1.7299.
std::vector<std::string> UnitListEntries(int storedUnit);
// Fills a combo with UnitListEntries and selects the stored unit (none when it is larger).
void FillUnitList(ui::Dialog& dialog, int comboId, int storedUnit);

// Rescales the unit-dependent values of one axis from the old to the new unit: in its
// record CalibOffset, RmOffset, PosShift, PrecDist, TargetWindow, ControllerSteps and the
// soft limits, in the controller-wide record its Prehome, Home and SnapshotJump entries,
// and the Manual Move page's home position. Nothing happens when the units are equal,
// either is 11 or more, or a factor is undefined (pitch, gear or microsteps 0).
// Velocities, accelerations and backlash stay.
void ConvertUnitFields(int axis, int oldUnit, int newUnit);

// True when the controller cannot take that unit: 9 and 10 below firmware 1.279, and 10
// (listed as not supported) below 1.7299.
bool UnitRefused(int unit);

enum class UnitChange {
    Refused,    // the message was shown; the combo must show Dimension again
    Unchanged,  // the stored unit was chosen again: nothing stored or converted
    Changed,    // Dimension, the page's other values and the converted fields are stored
};
// A unit chosen in the unit combo of axis page 1: refuses units the controller cannot take
// with the warning "Controller version does not support this Feature!", else sets Dimension,
// runs the page's store (pitch, gear and all else typed so far) and converts the fields.
// The caller then shows the converted precision distance and calls UpdateUnitLabels.
UnitChange ChangeAxisUnit(int axis, int selectedUnit, const std::function<void()>& storePage);

// The unit list's entry of a unit code ("mm + mm vel" for 9), the number for a code
// outside 0..10: how a box names a unit where two codes share a name.
std::string UnitListName(int unit);

// The unit labels of axis page 1 for an axis shown in a unit.
struct UnitLabelTexts {
    std::string active;        // "[%d]" of Active, beside the "Axis:" combo
    std::string unit;          // "[%d]" of the unit, beside the unit combo
    std::string pitch;         // "ETS" when the stage memory locks the pitch, else "mm"
    std::string gear;          // "ETS" when the stage memory locks the gear, else "1/n"
    std::string motorSteps;    // "/rev"
    std::string resolution;    // beside "Dim0 Resolution": "/rev" on X, "(@ X)" elsewhere
    bool resolutionEnabled;    // X only
    std::string velocity;      // velocity and secure velocity: "deg/s", "rev/s" or "mm/s"
    std::string acceleration;  // "deg/s²", "rev/s²" or "m/s²"
    std::string backlash;      // "µm"
};
UnitLabelTexts UnitLabels(int axis, int unit);

// The ids of the labels UpdateUnitLabels writes; the velocity text goes to both velocity labels.
struct UnitLabelIds {
    int active;
    int unit;
    int pitch;
    int gear;
    int motorSteps;
    int resolution;
    int velocity;
    int secureVelocity;
    int acceleration;
    int backlash;
};
void UpdateUnitLabels(ui::Dialog& dialog, const UnitLabelIds& ids, int axis, int unit);
