/*
 * Decides what the axis pages offer, enable and convert from the firmware version, the controller
 * type, the feature flags and the axis records. Most functions only read these globals and return
 * a list, a flag or a number for the caller to show. Writing goes through three of them:
 * FactorChange and StoreSwitchEntry fill fields the caller passes in, while TakeReleaseVelocity
 * writes g_AxisParams directly. The switch and release velocity functions come in pairs that share
 * one table or factor, so display and storage stay inverse to each other.
 */
#include "pages/axis/axis_setup_rules.h"

#include <QTreeWidget>
#include <cmath>

#include "app/kelvane_dlg.h"
#include "app/main_window_ids.h"
#include "app/page_helpers.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "pages/axis/axis_setup_page.h"
#include "pages/axis/axis_units.h"
#include "sync/controller_model.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

namespace {

constexpr double kMinFactor = 1e-6;
constexpr double kMinReleaseVelocity = 1e-4;
constexpr double kMaxAxisRatio = 10000000.0;
// The release velocity is typed per axis from this firmware on; before, X's sets all.
constexpr double kPerAxisReleaseFirmware = 1.504;

bool LoaderModel() {
    return g_ControllerType == 0x5000004 || g_ControllerType == 0x1000004;
}

// The stage flag is controller-wide, but it concerns X and Y alone; Z and A keep their normal
// rules.
bool PiezoAxis(int axis) {
    return g_PiezoStage != 0 && axis <= 1;
}

// The switch-type entries 1 to 4 by type and polarity.
struct SwitchChoice {
    int type;
    int polarity;
};
// The position is the list entry minus one, so reordering rows changes what a selection stores.
constexpr SwitchChoice kSwitchChoices[] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};

}  // namespace

int ClampAxis(int axis) {
    return axis < 0 ? 0 : (axis > 3 ? 3 : axis);
}

char AxisLetter(int axis) {
    return "XYZA"[ClampAxis(axis)];
}

void SetAxisSidePanelCaptions(CKelvaneDlg* mainDlg) {
    if (mainDlg == nullptr) return;
    mainDlg->setItemText(IDC_READ, g_TextAxisSetup[7]);
    mainDlg->setItemText(IDC_SEND, g_TextAxisSetup[10]);
    mainDlg->setItemText(IDC_STORE, g_TextAxisSetup[11]);
    mainDlg->setItemText(IDC_DEFAULTS, g_TextAxisSetup[8]);
}

void SelectAxisNode(CKelvaneDlg* mainDlg, int node) {
    if (mainDlg == nullptr || mainDlg->NodeItem(node) == nullptr) return;
    mainDlg->SelectNode(node);
    mainDlg->item(IDC_TREE)->setFocus();
}

std::string StoreFailWord(int result) {
    return result == kStoreCancelled ? "---" : "";
}

int StoreFailMs(int result) {
    return result == kStoreCancelled ? 500 : 750;
}

int CalModeEntryCount() {
    // Tested before the firmware, so these models get three entries whatever version they report.
    if (LoaderModel()) return 3;
    if (g_FirmwareVersion >= 1.716999) return 6;
    if (g_FirmwareVersion >= 1.713999) return 5;
    return 3;
}

// A stored function of 2 or 3 whose feature is absent still gets a substitute entry. With both
// features off, value 3 yields four entries, so index 3 exists.
std::vector<std::string> AccelFuncEntries(int accelFunc) {
    std::vector<std::string> entries = {g_TextAxisSetup[89], g_TextAxisSetup[90]};
    if (g_FeatJerk != 0) {
        entries.emplace_back(g_TextAxisSetup[91]);
    } else if (accelFunc >= 2) {
        entries.emplace_back(g_TextAxisSetup[93]);
    }
    if (g_FeatJerkControl != 0) {
        entries.emplace_back(g_TextAxisSetup[92]);
    } else if (accelFunc >= 3) {
        entries.emplace_back(g_TextAxisSetup[93]);
    }
    return entries;
}

std::string JerkUnit(int unit) {
    if (unit == kUnitDegree || unit == kUnitRevolution) return UnitName(unit) + "/s\u00b3";
    return "m/s\u00b3";
}

std::vector<EnableRule> AxisPage1EnableRules(int axis) {
    const bool piezo = PiezoAxis(axis);
    // For a piezo axis 0x40F locks pitch, gear, motor current, motor steps and motor table, on top
    // of the axis's own lock bits.
    const int l = g_AxisLockState[ClampAxis(axis)] | (piezo ? 0x40F : 0);
    // A service file lifts the lock bits, but only on a controller without a piezo stage; with
    // one, even Z and A keep theirs.
    const int e = g_ServiceFile != 0 && g_PiezoStage == 0 ? 0 : l;
    const double fw = g_FirmwareVersion;
    const bool calMode = ((!IsVorix() && fw >= 1.316) || TypeHas(0x1F38)) && !piezo;
    const bool modulo = !piezo && fw > 1.525;
    const bool eco = !piezo && fw >= 1.5698;
    const bool precision = !piezo && fw >= 1.768 && TypeHas(0x1F00);
    return {
        {IDC_AXIS_PITCH, (e & 0x1) == 0},
        {IDC_AXIS_GEAR, (e & 0x2) == 0},
        {IDC_AXIS_MOTOR_CURRENT, (e & 0x4) == 0},
        {IDC_AXIS_MOTOR_STEPS, (e & 0x8) == 0},
        {IDC_AXIS_REVERSED, (e & 0x200) == 0},
        {IDC_AXIS_MOTOR_TABLE, (e & 0x400) == 0},
        {IDC_AXIS_BACKLASH, fw > 1.402 && !piezo && (e & 0x800) == 0},
        {IDC_AXIS_REDUCTION, !piezo},
        {IDC_AXIS_REDUCTION_DELAY, !piezo},
        {IDC_AXIS_CAL_MODE, calMode},
        {IDC_AXIS_MODULO, modulo},
        {IDC_AXIS_MODULO_LABEL, modulo},
        {IDC_AXIS_ECO_MOVE, eco},
        {IDC_AXIS_ECO_MOVE_LABEL, eco},
        // Z and A have no piezo stage, so their list stays enabled.
        {IDC_AXIS_ACCEL_FUNC, axis > 1 || g_PiezoStage == 0},
        {IDC_AXIS_JERK, g_FeatJerk != 0},
        {IDC_AXIS_SECVEL, (!IsVorix() && fw >= 1.14) || TypeHas(0x1F38)},
        {IDC_AXIS_BL_SMOOTH, !piezo && g_FeatBacklashSmooth != 0},
        {IDC_AXIS_PREC_MODE, precision},
        {IDC_AXIS_PREC_DIST, precision},
        {IDC_AXIS_REGULATOR_LABEL, g_FeatCurrentLoop != 0},
    };
}

// Returns new/old so the caller can rescale dependent values: 2 changed to 4 gives 2. If the field
// holds no usable value, the last good one stands in. With neither, the field is still stored but
// no ratio is returned.
std::optional<double> FactorChange(const ui::Dialog& dialog, int id, double& field, double& last) {
    const std::optional<double> typed = WindowNumber(dialog, id);
    if (!typed || *typed < kMinFactor) return std::nullopt;
    const double value = *typed;
    double old = field;
    if (old > kMinFactor) {
        last = old;
    } else {
        old = last;
    }
    field = value;
    if (old < kMinFactor) return std::nullopt;
    return value / old;
}

int SwitchEntry(int active, int type, int polarity) {
    if (active == 0) return 0;
    for (int i = 0; i < 4; ++i) {
        if (kSwitchChoices[i].type == type && kSwitchChoices[i].polarity == polarity) return i + 1;
    }
    // Active, but the type and polarity match no row, so no entry fits.
    return -1;
}

void StoreSwitchEntry(int entry, int& active, int& type, int& polarity) {
    // The -1 from SwitchEntry lands here and leaves the record untouched.
    if (entry < 0 || entry > 4) return;
    active = entry == 0 ? 0 : 1;
    // Type and polarity survive switching off.
    if (entry == 0) return;
    type = kSwitchChoices[entry - 1].type;
    polarity = kSwitchChoices[entry - 1].polarity;
}

namespace {

double ReleaseFactor(const AxisParams& p) {
    // Outside degrees, pitch 5 and gear 1 give 0.05, so a stored 20 is shown as 1.
    return (p.Dimension == kUnitDegree ? 3.6 : 0.01) * p.Pitch / p.Gear;
}

bool FactorsUsable(const AxisParams& p) {
    return p.Pitch >= kMinFactor && p.Gear >= kMinFactor;
}

}  // namespace

std::optional<double> ReleaseVelocityShown(const AxisParams& p) {
    if (!FactorsUsable(p)) return std::nullopt;
    return p.CalBSpeed * ReleaseFactor(p);
}

void TakeReleaseVelocity(int axis, double shown) {
    const bool perAxis = g_FirmwareVersion >= kPerAxisReleaseFirmware;
    if (axis < 0 || axis > 3 || (axis != 0 && !perAxis) || shown <= kMinReleaseVelocity) return;
    AxisParams& own = g_AxisParams[axis];
    if (!FactorsUsable(own)) return;
    const double stored = shown / ReleaseFactor(own);
    own.CalBSpeed = stored;
    if (perAxis) return;
    const double xRatio = own.Pitch / own.Gear;
    for (int other = 1; other < 4; ++other) {
        AxisParams& p = g_AxisParams[other];
        if (!FactorsUsable(p)) continue;
        // Equalises the shown velocity: with X ratio 4 and Y ratio 2, r is 2, so 20 on X becomes
        // 40 on Y, and both show 0.8 outside degrees.
        const double r = xRatio / (p.Pitch / p.Gear);
        if (r > kMinFactor && r < kMaxAxisRatio) p.CalBSpeed = r * stored;
    }
}

bool CalRmVelocitiesEnabled() {
    // X's record decides for all axes.
    return g_AxisParams[0].ExtMode != 0 && (g_FirmwareVersion > 1.318 || TypeHas(0x1738));
}
