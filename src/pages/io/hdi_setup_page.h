/*
 * Declares the setup page object, the ids of its controls and the table that ties check boxes to
 * HdiMode bits. The ids are shared by the layout, refresh and store code, which walk the per-axis
 * arrays with the axis number as index.
 */
#pragma once
// The input-device setup page: joystick, keys, coaxial drive, trackball, multi-function
// wheel and lamp settings of the parameter image, with the warning when the lamp is on but
// the wheel drives an axis that is switched off.
#include "app/page_base.h"

enum HdiSetupControl : int {
    IDC_HDI_JOY_MODE = 1458,
    IDC_HDI_JOY_WINDOW = 1112,
    IDC_HDI_SWAP_XY = 1484,
    IDC_HDI_SWAP_YZ = 1492,
    IDC_HDI_AXIS_SELECT = 1496,
    IDC_HDI_HW_FILTER = 1438,
    IDC_HDI_KEY_MODE = 1131,
    IDC_HDI_ZW_TRAVEL1 = 1445,
    IDC_HDI_ZW_TRAVEL2 = 1462,
    IDC_HDI_ZW_TRAVEL3 = 1463,
    IDC_HDI_ZW_MIRROR1 = 1478,
    IDC_HDI_ZW_MIRROR3 = 1479,
    IDC_HDI_ZW_AXIS = 1116,
    IDC_HDI_WHEEL_TOGGLE = 1480,
    IDC_HDI_KEY_TOGGLE = 1482,
    IDC_HDI_LAMP_ON = 1485,
    IDC_HDI_Z_KNOB_TO_A = 1486,
    IDC_HDI_LAMP_FINE = 1487,
    IDC_HDI_LAMP_MAIN = 1489,
    IDC_HDI_X_SYNC = 1490,
    IDC_HDI_Y_TO_Z = 1491,
    IDC_HDI_Z_AUTO_DISABLE = 1493,
    IDC_HDI_QUICK = 1494,
    IDC_HDI_REDIRECT = 1495,
    IDC_HDI_XY_AUTO_DISABLE = 1499,
    IDC_HDI_LAMP_GROUP = 1488,
    IDC_HDI_CONFLICT = 2116,
};

// Per-axis controls, X to A.
inline constexpr int kHdiJoyDir[4] = {1459, 1113, 1114, 1115};
// The ids in these arrays are not always consecutive, so a control has to be looked up by axis and
// not computed from the one of X.
inline constexpr int kHdiJoyVel[4] = {1460, 1433, 1434, 1435};
inline constexpr int kHdiJoyCurve[4] = {1127, 1128, 1129, 1130};
inline constexpr int kHdiJoyToAxis[4] = {1132, 1133, 1134, 1135};
inline constexpr int kHdiKeySpeed1[4] = {1455, 1456, 1457, 1464};
inline constexpr int kHdiKeySpeed2[4] = {1469, 1470, 1471, 1472};
inline constexpr int kHdiHwFactor[4] = {1437, 1442, 1444, 1446};
inline constexpr int kHdiHwFactorB[4] = {1473, 1474, 1475, 1476};
inline constexpr int kHdiTbFactor[4] = {1441, 1448, 1449, 1450};

// A check box and the HdiMode bit it stands for.
struct HdiModeBox {
    int id;
    int bit;
};
// Refresh, store and click handling all run over this table, so a new box needs just a row and an
// enabling rule. Each bit may appear once; 0x20 has no box.
inline constexpr HdiModeBox kHdiModeBoxes[13] = {
    {IDC_HDI_WHEEL_TOGGLE, 0x1},
    {IDC_HDI_KEY_TOGGLE, 0x2},
    {IDC_HDI_LAMP_ON, 0x4},
    {IDC_HDI_LAMP_FINE, 0x8},
    {IDC_HDI_LAMP_MAIN, 0x10},
    {IDC_HDI_Z_KNOB_TO_A, 0x40},
    {IDC_HDI_X_SYNC, 0x80},
    {IDC_HDI_Y_TO_Z, 0x100},
    {IDC_HDI_SWAP_YZ, 0x200},
    {IDC_HDI_Z_AUTO_DISABLE, 0x400},
    {IDC_HDI_QUICK, 0x800},
    {IDC_HDI_REDIRECT, 0x1000},
    {IDC_HDI_XY_AUTO_DISABLE, 0x2000},
};

class CHdiSetup : public PageBase {
  public:
    CHdiSetup();

    void RefreshPage();
    void StorePage();
    std::vector<int> NumberFields() const override;
    void CheckLampWheelConflict();
    // Result of the last CheckLampWheelConflict, false until the first one has run.
    bool Conflict() const { return m_bConflict; }

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageRead() override;
    void OnPageSend() override;
    void OnPageStore() override;

  private:
    void ConnectControls();
    void ShowTexts();
    void ShowJoystick();
    void ShowKeysAndFactors();
    void ShowModeBits();
    void ShowWheel();
    void StoreJoystick();
    void StoreKeysAndFactors();
    void OnModeBoxClicked(int id, int bit);
    void OnKeyModeChosen();
    void MirrorTravel(int from, int to);

    bool m_bConflict = false;
    // Set while ShowWheel fills the travel fields, to keep MirrorTravel quiet.
    bool m_bRefreshing = false;
    // Asks the next conflict check for a repaint; set when the page is shown and cleared by that
    // check.
    bool m_bRedraw = false;
};

extern CHdiSetup g_HdiSetup;
