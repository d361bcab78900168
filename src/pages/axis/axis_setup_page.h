#pragma once
// Axis setup page 1: motor, measuring unit, mechanics, velocities, accelerations, backlash,
// precision move, start-up mode, modulo and scan settings and the current regulator of one
// axis. One page object serves the four axes; it edits the axis's record of the parameter
// image and a few controller-wide values, and never talks to the controller itself.
#include <functional>

#include "pages/axis/axis_page_base.h"

enum AxisSetupControl : int {
    IDC_AXIS_TITLE = 1098,
    IDC_AXIS_GEAR = 1100,
    IDC_AXIS_PITCH = 1101,
    IDC_AXIS_REVERSED = 1102,
    IDC_AXIS_MOTOR_CURRENT = 1103,
    IDC_AXIS_ACTIVE = 1104,
    IDC_AXIS_REDUCTION = 1105,
    IDC_AXIS_REDUCTION_DELAY = 1106,
    IDC_AXIS_MOTOR_STEPS = 1107,
    IDC_AXIS_VEL = 1108,
    IDC_AXIS_ACCEL = 1109,
    IDC_AXIS_STOP_ACCEL = 1110,
    IDC_AXIS_ECO_MOVE = 1111,
    IDC_AXIS_MODULO = 1112,
    IDC_AXIS_BACKLASH = 1113,
    IDC_AXIS_DELAY = 1114,
    IDC_AXIS_PAUSE = 1115,
    IDC_AXIS_RESOLUTION = 1116,
    IDC_AXIS_ACCEL_FUNC = 1117,
    IDC_AXIS_SCAN_MODE = 1118,
    IDC_AXIS_SCAN_VEL = 1119,
    IDC_AXIS_PREC_DIST = 1120,
    IDC_AXIS_CUR_KP = 1121,
    IDC_AXIS_MOTOR_TABLE = 1122,
    IDC_AXIS_CAL_MODE = 1123,
    IDC_AXIS_CUR_KI = 1124,
    IDC_AXIS_COPY = 1125,
    IDC_AXIS_CUR_KV = 1126,
    IDC_AXIS_CUR_KILIM = 1127,
    IDC_AXIS_BL_SMOOTH = 1128,
    IDC_AXIS_EXT_MODE = 1129,
    IDC_AXIS_LIMITS_PAGE = 1130,
    IDC_AXIS_PREC_MODE = 1131,
    IDC_AXIS_JERK = 1132,
    IDC_AXIS_ACTIVE_LABEL = 1352,
    IDC_AXIS_UNIT_LABEL = 1353,
    IDC_AXIS_GEAR_LABEL = 1354,
    IDC_AXIS_PITCH_LABEL = 1355,
    IDC_AXIS_DIRECTION_LABEL = 1356,
    IDC_AXIS_VEL_LABEL = 1357,
    IDC_AXIS_ACCEL_LABEL = 1358,
    IDC_AXIS_BACKLASH_LABEL = 1361,
    IDC_AXIS_MOTOR_CURRENT_LABEL = 1370,  // to 1373: reduction to, reduction delay, motor steps
    IDC_AXIS_MAX_CUR = 1375,
    IDC_AXIS_AUTOSTATUS = 1377,
    IDC_AXIS_MOTOR_TABLE_LABEL = 1378,
    IDC_AXIS_EXT_MODE_LABEL = 1379,
    IDC_AXIS_RESOLUTION_LABEL = 1383,
    IDC_AXIS_UNIT = 1099,
    IDC_AXIS_UNIT_NUMBER = 1407,
    IDC_AXIS_ACTIVE_NUMBER = 1409,
    IDC_AXIS_ACCEL_FUNC_NUMBER = 1410,
    IDC_AXIS_SECVEL_LABEL = 1461,
    IDC_AXIS_SECVEL = 1425,
    IDC_AXIS_SCAN_MODE_NOTE = 1966,
    IDC_AXIS_JERK_LABEL = 2253,
    // Labels the template leaves unnumbered but the page writes or enables.
    IDC_AXIS_PITCH_UNIT = 1600,
    IDC_AXIS_GEAR_UNIT = 1601,
    IDC_AXIS_MOTOR_STEPS_UNIT = 1602,
    IDC_AXIS_RESOLUTION_UNIT = 1603,
    IDC_AXIS_VEL_UNIT = 1604,
    IDC_AXIS_SECVEL_UNIT = 1605,
    IDC_AXIS_ACCEL_UNIT = 1606,
    IDC_AXIS_BACKLASH_UNIT = 1607,
    IDC_AXIS_PREC_DIST_UNIT = 1608,
    IDC_AXIS_SCAN_VEL_UNIT = 1609,
    IDC_AXIS_DELAY_UNIT = 1610,
    IDC_AXIS_JERK_UNIT = 1611,
    IDC_AXIS_REGULATOR_LABEL = 1612,
    IDC_AXIS_REGULATOR_PI_LABEL = 1613,
    IDC_AXIS_REGULATOR_KV_LABEL = 1614,
    IDC_AXIS_ECO_MOVE_LABEL = 1615,
    IDC_AXIS_MODULO_LABEL = 1616,
    IDC_AXIS_SCAN_MODE_LABEL = 1617,
};

class CDialogAxisSetup : public AxisPageBase {
  public:
    CDialogAxisSetup();

    void RefreshPage(int setTitle) override;
    // The controls into the record, and on the X page into all four records and the
    // controller-wide values.
    void StorePage() override;
    std::vector<int> NumberFields() const override;

    // Copies the source record over the target axis (0 to 3) or over all four (-1), with the
    // questions on the switch direction and the A axis's joystick; the image only.
    static void CopyAxis(const AxisParams& source, int target);

  protected:
    void OnInitDialog() override;

  private:
    void ConnectNotifications();
    void SetLanguageTexts();
    void ShowValues(const AxisParams& p);
    void ShowXOnlyControls();
    void ApplyEnableRules();
    void FillCalModeList(bool rebuild, int calMode);
    void FillAccelFuncList(int accelFunc);
    void UpdateUnitLabels(int unit);
    void OnActiveSelected();
    void OnUnitSelected();
    void OnAccelFuncSelected();
    void OnGearChanged();
    void OnPitchChanged();

    int m_nLanguage = -1;     // the language the lists and labels were last loaded in
    double m_dLastGear = -1;  // the last gear and pitch above 1e-6; -1: none yet
    double m_dLastPitch = -1;
};

extern CDialogAxisSetup g_DialogAxisSetup;

// The copy menu of both axis pages: the popup at the mouse, then the chosen copy of the
// record shown; storePage runs before the menu and again before a copy.
void RunCopyAxisMenu(int ownAxis, const std::function<void()>& storePage);
