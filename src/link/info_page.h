#pragma once
// The Info page: what is connected. The page sets its labels for the connected model and
// prepares the switch pictures; the worker fills in the values while the page is shown
// (link/info_readout.h), and reports the switch bits it reads.
#include <array>

#include "app/page_base.h"

// Controls of the Info page. The worker writes the value fields by these ids.
enum InfoControl : int {
    IDC_INFO_PROGRAM = 1002,
    IDC_INFO_VERSION = 1003,
    IDC_INFO_HW_CODE = 1004,
    IDC_INFO_MODEL = 1005,
    IDC_INFO_AMPLIFIERS = 1006,
    IDC_INFO_MOTOR = 1007,
    IDC_INFO_PSE = 1008,
    IDC_INFO_DIGITAL = 1009,
    IDC_INFO_SERIAL = 1010,
    IDC_INFO_HDI = 1011,
    IDC_INFO_ENCODER = 1012,
    IDC_INFO_TEMP = 1013,
    IDC_INFO_DLL = 1014,
    IDC_INFO_IO = 1015,
    IDC_INFO_MOTOR_CURRENT = 1016,
    IDC_INFO_MOTOR_POWER = 1017,
    IDC_INFO_AUX = 1018,
    IDC_INFO_IO2 = 1019,
    IDC_INFO_PROGRAM_LABEL = 1083,
    IDC_INFO_VERSION_LABEL = 1084,
    IDC_INFO_SERIAL_LABEL = 1085,
    IDC_INFO_HW_CODE_LABEL = 1086,
    IDC_INFO_MODEL_LABEL = 1087,
    IDC_INFO_HDI_LABEL = 1088,
    IDC_INFO_ENCODER_LABEL = 1089,
    IDC_INFO_AMPLIFIERS_LABEL = 1090,
    IDC_INFO_PSE_LABEL = 1091,
    IDC_INFO_MOTOR_LABEL = 1092,
    IDC_INFO_DIGITAL_LABEL = 1093,
    IDC_INFO_TEMP_LABEL = 1094,
    IDC_INFO_DLL_LABEL = 1095,
    IDC_INFO_IO_LABEL = 1096,
    IDC_INFO_AUX_LABEL = 1097,
    IDC_INFO_SWITCHES = 1336,
    IDC_INFO_E0_X = 1337,   // 1337..1340: zero-side limit switches X, Y, Z, A
    IDC_INFO_EE_X = 1341,   // 1341..1344: end-side limit switches
    IDC_INFO_REF_X = 1345,  // 1345..1348: reference switches
    IDC_INFO_DET_BUTTON = 1434,
    IDC_INFO_REF_LABEL = 2087,
};

// The value fields that show "---" while nothing is connected and "-" after a failed query.
inline constexpr int kInfoValueFields[] = {
    IDC_INFO_VERSION, IDC_INFO_HW_CODE, IDC_INFO_MODEL, IDC_INFO_AMPLIFIERS, IDC_INFO_MOTOR, IDC_INFO_PSE,
    IDC_INFO_DIGITAL, IDC_INFO_SERIAL,  IDC_INFO_HDI,   IDC_INFO_ENCODER,    IDC_INFO_TEMP,  IDC_INFO_IO};

// Pictures of the switch indicators.
enum InfoPicture : int {
    kPicSwitchActive = 181,     // red
    kPicSwitchOff = 183,        // dark grey: not monitored or axis absent
    kPicSwitchMonitored = 184,  // green
    kPicReferenceActive = 235,  // yellow
    kPicSwitchNeutral = 370,    // light grey: no indicator
};

// What the page shows for an axis's reference switch: 0 nothing, 1 beside both limit
// switches, 2 alone (the limit-switch pictures neutral).
extern std::array<int, 4> g_InfoRefState;

class CDialogInfo : public PageBase {
  public:
    CDialogInfo();

    void RefreshInfo();
    // Handler of WM_SWITCH_STATE: bit i E0 of axis i, bit 4+i its reference switch,
    // bit 8+i its EE switch.
    void OnSwitchState(unsigned bits);
    void OnDetConfiguration();

    // The picture a switch indicator shows; 0 before any was set.
    int SwitchPicture(int controlId) const;

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;

  private:
    void SetLabels();
    void SetVisibility();
    void BlankValues();
    void PrepareSwitchPictures();
    void SetSwitchPicture(int controlId, int picture);

    std::array<int, 12> m_shown = {};
};

extern CDialogInfo g_DialogInfo;
