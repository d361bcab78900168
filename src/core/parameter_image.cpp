/*
 * Owns the parameter image and restores its defaults, for one axis or for the axes together with
 * the controller-wide groups.
 */
#include "core/parameter_image.h"

#include "core/settings.h"

ControllerParams g_CtrlParams;
AxisParams g_AxisParams[4];
OvraAxisParams g_OvraAxisParams[3];
OvraIoParams g_OvraIoParams;
IoCardParams g_IoCardParams[2];
EtsModes g_EtsModes;
HdiSettings g_HdiSettings;
int g_AxisLockState[4];

namespace {

void ResetAxis(int axis) {
    AxisParams& params = g_AxisParams[axis];
    // Carried across the assignment, which would otherwise overwrite it with 0.
    const int scanMode = params.ScanMode;
    params = AxisParams{};
    params.ScanMode = scanMode;
    params.JoyToAxis = axis + 1;
    params.JoystickDir = axis == 3 ? 0 : 2;
    g_AxisLockState[axis] = 0;
    if (axis == 0) {
        g_CtrlParams.MoveDelay = 0;
        g_CtrlParams.MovePause = 0;
    }
}

}  // namespace

void ResetParameterImage(int axis) {
    if (axis > 3) return;
    if (axis >= 0) {
        ResetAxis(axis);
        return;
    }
    // The cast to the base limits the assignment to that group, so the I/O and network fields keep
    // their values.
    static_cast<ControllerTriggerParams&>(g_CtrlParams) = ControllerTriggerParams{};
    static_cast<ControllerSnapshotParams&>(g_CtrlParams) = ControllerSnapshotParams{};
    g_Settings.HideSetup = 0;
    for (int a = 0; a < 4; ++a) ResetAxis(a);
}
