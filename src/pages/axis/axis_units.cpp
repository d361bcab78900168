/*
 * Unit lengths are worked out here in millimetres, and the conversion of axis values as well as
 * the list and label texts hang on the unit code. A unit chosen on the page takes one path: the
 * firmware check, the new Dimension, the page's store, then the rescaling by the ratio of the two
 * unit lengths. Storing has to come before rescaling, because typed values are still in the old
 * unit and a newly typed pitch or gear must be in the record before the factors are taken from it.
 */
#include "pages/axis/axis_units.h"

#include <cstdio>

#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "platform/ui/dialog.h"
#include "platform/ui/prompter.h"
#include "sync/position_units.h"
#include "texts/text_tables.h"

namespace {

constexpr double kMicrometre = 0.001;
constexpr double kInch = 25.4;
constexpr double kMil = 0.0254;
constexpr double kFirstFirmwareMmVelUnits = 1.279;
constexpr double kFirstFirmwareMicrometreMmVel = 1.7299;
constexpr int kTextNotSupported = 76;
constexpr int kLockPitch = 0x1;
constexpr int kLockGear = 0x2;

bool ValidUnit(int unit) {
    return unit >= 0 && unit < kUnitCount;
}

std::string Bracketed(int value) {
    return "[" + std::to_string(value) + "]";
}

}  // namespace

std::optional<double> UnitFactor(int unit, double pitch, double gear, int microsteps) {
    // Pitch / gear is the travel of one revolution, the base of codes 0, 3 and 4: pitch 4 and gear
    // 2 give 2 mm per revolution, 2 / 360 mm per degree and, with 50000 microsteps, 0.00004 mm per
    // microstep. A zero among them would mean a zero length or a division by zero, so there is no
    // factor then.
    const bool mechanics = pitch != 0.0 && gear != 0.0;
    switch (unit) {
        case kUnitMicrosteps:
            if (!mechanics || microsteps == 0) return std::nullopt;
            return pitch / gear / microsteps;
        case 1:
        case kUnitMicrometreMmVel:
            return kMicrometre;
        case kUnitMillimetre:
        case kUnitMillimetreMmVel:
            return 1.0;
        case kUnitDegree:
            if (!mechanics) return std::nullopt;
            return pitch / gear / 360.0;
        case kUnitRevolution:
            if (!mechanics) return std::nullopt;
            return pitch / gear;
        case 5:
            return 10.0;
        case 6:
            return 1000.0;
        case 7:
            return kInch;
        case 8:
            return kMil;
        default:
            return std::nullopt;
    }
}

std::optional<double> AxisUnitFactor(int axis, int unit) {
    const AxisParams& p = g_AxisParams[axis];
    return UnitFactor(unit, p.Pitch, p.Gear, g_CtrlParams.uSteps);
}

int UnitDecimals(int unit) {
    return g_UnitDecimals[ValidUnit(unit) ? unit : kUnitMillimetre];
}

std::string UnitName(int unit) {
    return ValidUnit(unit) ? g_TextUnits[static_cast<std::size_t>(unit)] : "";
}

std::vector<std::string> UnitListEntries(int storedUnit) {
    std::vector<std::string> entries;
    // An entry's position is its unit code, which FillUnitList and UnitListName rely on. Code 10
    // therefore gets an entry on older firmware too, only with another text.
    for (int unit = 0; unit <= 8; ++unit) entries.push_back(UnitName(unit));
    entries.push_back(UnitName(kUnitMillimetreMmVel) + " + mm vel");
    if (g_FirmwareVersion >= kFirstFirmwareMicrometreMmVel) {
        entries.push_back(UnitName(kUnitMicrometreMmVel) + " + mm vel");
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "(%d not supported)", kUnitMicrometreMmVel);
        entries.emplace_back(text);
    }
    if (storedUnit == kUnitListEntries) entries.push_back(std::to_string(kUnitListEntries));
    return entries;
}

void FillUnitList(ui::Dialog& dialog, int comboId, int storedUnit) {
    dialog.resetContent(comboId);
    for (const std::string& entry : UnitListEntries(storedUnit)) dialog.addString(comboId, entry);
    // Code 11 finds the extra twelfth entry and is selected; 12 lies past the eleven entries, so
    // nothing is.
    dialog.setCurSel(comboId, storedUnit < dialog.count(comboId) ? storedUnit : -1);
}

void ConvertUnitFields(int axis, int oldUnit, int newUnit) {
    // The range check has to stand before the records are indexed by axis.
    if (axis < 0 || axis > 3 || oldUnit == newUnit) return;
    if (oldUnit >= kUnitListEntries || newUnit >= kUnitListEntries) return;
    const std::optional<double> from = AxisUnitFactor(axis, oldUnit);
    const std::optional<double> to = AxisUnitFactor(axis, newUnit);
    if (!from || !to) return;
    // Old length over new length keeps the distance the same: from mm to µm the scale is 1 / 0.001
    // = 1000, so a window of 0.5 becomes 500.
    const double scale = *from / *to;
    AxisParams& p = g_AxisParams[axis];
    // A further field held in the axis's position unit has to join this list, or it would keep its
    // old number under the new unit.
    for (double* value : {&p.CalibOffset, &p.RmOffset, &p.PosShift, &p.PrecDist, &p.TargetWindow,
                          &p.ControllerSteps, &p.LimitMin, &p.LimitMax, &g_CtrlParams.Prehome[axis],
                          &g_CtrlParams.Home[axis], &g_CtrlParams.SnapshotJump[axis],
                          &g_ManualMoveSettings.HomePos[axis]})
        *value *= scale;
}

// Firmware 1.5, between the two thresholds, takes code 9 but not code 10.
bool UnitRefused(int unit) {
    if (unit >= kUnitMillimetreMmVel && g_FirmwareVersion < kFirstFirmwareMmVelUnits) return true;
    return unit == kUnitMicrometreMmVel && g_FirmwareVersion < kFirstFirmwareMicrometreMmVel;
}

UnitChange ChangeAxisUnit(int axis, int selectedUnit, const std::function<void()>& storePage) {
    if (UnitRefused(selectedUnit)) {
        ui::MessageRequest warning;
        warning.text = g_TextAxisSetup[kTextNotSupported];
        warning.caption = "Kelvane";
        warning.icon = ui::Icon::Warning;
        ui::prompter().messageBox(warning);
        return UnitChange::Refused;
    }
    // The axis must be 0 to 3, since it is used as an index unchecked. The old code is kept
    // because the conversion needs both.
    const int oldUnit = g_AxisParams[axis].Dimension;
    g_AxisParams[axis].Dimension = selectedUnit;
    if (oldUnit == selectedUnit) return UnitChange::Unchanged;
    if (storePage) storePage();
    ConvertUnitFields(axis, oldUnit, selectedUnit);
    return UnitChange::Changed;
}

UnitLabelTexts UnitLabels(int axis, int unit) {
    const int locks = g_AxisLockState[axis];
    // Only degrees and revolutions reach the velocity and acceleration labels. An axis in inches
    // still reads mm/s and m/s², in line with ConvertUnitFields, which leaves velocities alone.
    const bool angular = unit == kUnitDegree || unit == kUnitRevolution;
    const std::string perRevolution = "/" + UnitName(kUnitRevolution);
    UnitLabelTexts texts;
    texts.active = Bracketed(g_AxisParams[axis].Active);
    texts.unit = Bracketed(unit);
    texts.pitch = (locks & kLockPitch) != 0 ? "ETS" : "mm";
    texts.gear = (locks & kLockGear) != 0 ? "ETS" : "1/n";
    texts.motorSteps = perRevolution;
    texts.resolutionEnabled = axis == 0;
    texts.resolution = axis == 0 ? perRevolution : "(@ X)";
    texts.velocity = (angular ? UnitName(unit) : UnitName(kUnitMillimetre)) + "/s";
    texts.acceleration = (angular ? UnitName(unit) : std::string("m")) + "/s²";
    texts.backlash = "µm";
    return texts;
}

void UpdateUnitLabels(ui::Dialog& dialog, const UnitLabelIds& ids, int axis, int unit) {
    const UnitLabelTexts texts = UnitLabels(axis, unit);
    dialog.setItemText(ids.active, texts.active);
    dialog.setItemText(ids.unit, texts.unit);
    dialog.setItemText(ids.pitch, texts.pitch);
    dialog.setItemText(ids.gear, texts.gear);
    dialog.setItemText(ids.motorSteps, texts.motorSteps);
    dialog.setItemText(ids.resolution, texts.resolution);
    dialog.enableItem(ids.resolution, texts.resolutionEnabled);
    dialog.setItemText(ids.velocity, texts.velocity);
    dialog.setItemText(ids.secureVelocity, texts.velocity);
    dialog.setItemText(ids.acceleration, texts.acceleration);
    dialog.setItemText(ids.backlash, texts.backlash);
}

std::string UnitListName(int unit) {
    if (!ValidUnit(unit)) return std::to_string(unit);
    // Asking for stored unit 0 keeps the extra "11" out of the list.
    return UnitListEntries(0)[static_cast<std::size_t>(unit)];
}
