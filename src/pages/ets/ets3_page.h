#pragma once
// The ETS device functions page: the motor brake and the filter wheel or objective
// revolver of the current slot. The values live in the ETS image; the page stores them
// back when it is left or programmed.
#include <cstdint>
#include <string>

#include "core/ets_image.h"
#include "pages/ets/ets_slot_page_base.h"

enum Ets3Control : int {
    IDC_ETS3_BRAKE_GROUP = 2117,
    IDC_ETS3_ASSIGN_BRAKE = 2119,
    IDC_ETS3_BRAKE_LABEL = 1236,
    IDC_ETS3_BRAKE_X = 1857,
    IDC_ETS3_BRAKE_Y = 1858,
    IDC_ETS3_BRAKE_Z = 1859,
    IDC_ETS3_BRAKE_A = 1860,
    IDC_ETS3_VBRAKE1 = 1863,
    IDC_ETS3_VBRAKE2 = 1864,
    IDC_ETS3_BRAKE_DELAY = 1865,
    IDC_ETS3_WHEEL_GROUP = 2118,
    IDC_ETS3_ASSIGN_WHEEL = 2120,
    IDC_ETS3_WHEEL_TYPE = 2125,
    IDC_ETS3_WHEEL_AXIS = 1619,
    IDC_ETS3_NUM_POS = 2126,
    IDC_ETS3_SWIVEL = 2144,
    IDC_ETS3_TEETH_MOT = 2127,
    IDC_ETS3_TEETH_WHEEL = 2128,
    IDC_ETS3_REVERSED = 2129,
    IDC_ETS3_REF_MODE = 2130,
    IDC_ETS3_SCURVE = 1645,
    IDC_ETS3_INSTANT_CL = 1646,
    IDC_ETS3_MOT_CUR = 2131,
    IDC_ETS3_CUR_RED = 2132,
    IDC_ETS3_MOT_STEPS = 2133,
    IDC_ETS3_MOT_CPA = 2134,
    IDC_ETS3_MOT_CPB = 2135,
    IDC_ETS3_ENC_LINES = 2136,
    IDC_ETS3_ENC_MOUNT = 1620,
    IDC_ETS3_ENC_TYPE = 1621,
    IDC_ETS3_CTR_SM = 1622,
    IDC_ETS3_CTR_S = 2137,
    IDC_ETS3_CTR_F1 = 2140,
    IDC_ETS3_CTR_F2 = 2141,
    IDC_ETS3_TWI = 2138,
    IDC_ETS3_CTR_D = 2139,
    IDC_ETS3_VEL = 1108,
    IDC_ETS3_CAL_VEL1 = 2142,
    IDC_ETS3_CAL_VEL2 = 2143,
    IDC_ETS3_ACCEL = 1110,
    IDC_ETS3_STOP_ACCEL = 1111,
    IDC_ETS3_JERK = 1112,
    IDC_ETS3_POS_SHIFT = 1113,
};

// The edits of the wheel's position corrections 1 to 8.
inline constexpr int kEts3PosCorrIds[8] = {1114, 1117, 1119, 1120, 1122, 1123, 1124, 1125};

// A double with d decimals whose trailing zeros are removed down to m decimals (and a
// bare point with m 0), as the wheel's fields show their values.
std::string EtsDeviceDoubleText(double value, int decimals, int minDecimals);
// The Ref. Mode combo's index of the wheel flags (bit 1 → 1, 4 → 2, 5 → 3, 6 → 4, else
// 0), and the flags with the bits of an index put in.
int EtsWheelRefIndex(std::uint8_t flags);
std::uint8_t EtsWheelRefFlags(std::uint8_t flags, int index);

class CDialogEts3 : public EtsSlotPageBase {
  public:
    CDialogEts3();

    void RefreshPage(int) override;
    // The controls into the slot last refreshed, while the page is shown.
    void StorePage();
    std::vector<int> NumberFields() const override;
    void ShowWheelData();
    void EnableBrakeControls();
    void EnableWheelControls();
    void OnAssignBrakeClicked();
    void OnAssignWheelClicked();

  protected:
    void OnInitDialog() override;
    void StoreSlot() override { StorePage(); }

  private:
    void CreateControls();
    void FillFixedCombos();
    void RebuildRefModeList();
    void ShowBrakeData();
    void StoreBrake();
    void StoreWheel();
    // A double in the d/m format, written only when the text differs.
    void SetDlgItemDouble(int id, double value, int decimals, int minDecimals);
    void SetTextIfChanged(int id, const std::string& text);

    // The records of the slot last refreshed; none before the first refresh.
    EtsBrakeData* m_pBrake = nullptr;
    EtsWheelData* m_pWheel = nullptr;
};

extern CDialogEts3 g_DialogEts3;
