#pragma once
// Axis setup page 2: the CAL and RM limit switches and their swap, CAL/RM offsets,
// velocities and time-out, CAL and reference direction, position shift, limit mode, the
// soft-limit switch and the soft-limit dialog. One page object serves the four axes.
#include "pages/axis/axis_page_base.h"

enum AxisSetup2Control : int {
    IDC_LIMITS_TITLE = 1098,
    IDC_LIMITS_CAL_SWITCH = 1113,
    IDC_LIMITS_RM_SWITCH = 1114,
    IDC_LIMITS_CAL_REQUIRED = 1115,
    IDC_LIMITS_CAL_OFFSET = 1116,
    IDC_LIMITS_RM_OFFSET = 1117,
    IDC_LIMITS_SOFT_LIMIT = 1118,
    IDC_LIMITS_CAL_VEL1 = 1119,
    IDC_LIMITS_RM_VEL1 = 1120,
    IDC_LIMITS_RELEASE_VEL = 1121,
    IDC_LIMITS_TIMEOUT = 1122,
    IDC_LIMITS_POS_SHIFT = 1123,
    IDC_LIMITS_CAL_DIRECTION = 1124,
    IDC_LIMITS_COPY = 1125,
    IDC_LIMITS_CAL_VEL2 = 1126,
    IDC_LIMITS_RM_VEL2 = 1128,
    IDC_LIMITS_LIM_MODE = 1129,
    IDC_LIMITS_NO_SET_LIMIT = 1130,
    IDC_LIMITS_AXIS_PAGE = 1131,
    IDC_LIMITS_KEEP_RM = 1132,
    IDC_LIMITS_CAL_OFFSET_UNIT = 1323,
    IDC_LIMITS_RM_OFFSET_UNIT = 1324,
    IDC_LIMITS_POS_SHIFT_UNIT = 1325,
    IDC_LIMITS_LIM_MODE_AT_X = 1326,
    IDC_LIMITS_CAL_SWITCH_LABEL = 1360,
    IDC_LIMITS_RM_SWITCH_LABEL = 1361,
    IDC_LIMITS_CAL_REQUIRED_LABEL = 1362,
    IDC_LIMITS_CAL_OFFSET_LABEL = 1363,
    IDC_LIMITS_RM_OFFSET_LABEL = 1364,
    IDC_LIMITS_RELEASE_VEL_LABEL = 1368,
    IDC_LIMITS_KEEP_RM_LABEL = 1374,
    IDC_LIMITS_LIM_MODE_LABEL = 1376,
    IDC_LIMITS_AUTOSTATUS = 1377,
    IDC_LIMITS_SWAP = 1423,
    IDC_LIMITS_RELEASE_VEL_UNIT = 1597,
    IDC_LIMITS_CAL_VEL_UNIT = 1598,
    IDC_LIMITS_RM_VEL_UNIT = 1599,
    IDC_LIMITS_EDIT_SOFT_LIMITS = 1755,
    IDC_LIMITS_REF_DIRECTION = 2057,
    // Controls the template leaves unnumbered but the page writes.
    IDC_LIMITS_CAL_PICTURE = 1620,
    IDC_LIMITS_RM_PICTURE = 1621,
    IDC_LIMITS_CAL_PICTURE_LABEL = 1622,
    IDC_LIMITS_POS_SHIFT_LABEL = 1623,
    IDC_LIMITS_CAL_DIRECTION_LABEL = 1624,
    IDC_LIMITS_REF_DIRECTION_LABEL = 1625,
};

// The switch pictures, one per switch-type entry 0 to 4.
enum SwitchPicture : int {
    kPicSwitchDisabled = 201,
    kPicSwitchPullUpNo = 171,
    kPicSwitchPullUpNc = 173,
    kPicSwitchPullDownNc = 174,
    kPicSwitchPullDownNo = 175,
};

class CDialogAxisSetup2 : public AxisPageBase {
  public:
    CDialogAxisSetup2();

    void RefreshPage(int setTitle);
    void StorePage() override;
    std::vector<int> NumberFields() const override;

  protected:
    void OnInitDialog() override;

  private:
    void ConnectNotifications();
    void SetLanguageTexts();
    void FillLimitModeList(const AxisParams& p);
    void FillCalDirectionList(int calDirection);
    void ShowUnitLabels(const AxisParams& p);
    void ShowValues(const AxisParams& p);
    void ApplyEnableRules(const AxisParams& p);
    void ShowSwitchPictures();
    void ShowCalLabel(const AxisParams& p);
    void OnSwapClicked();
    void OnReleaseVelocityChanged();
    void OnEditSoftLimits();

    int m_nLanguage = -1;                    // the language the labels were last loaded in
    bool m_bShowingReleaseVelocity = false;  // the page itself writes the release velocity
};

extern CDialogAxisSetup2 g_DialogAxisSetup2;
