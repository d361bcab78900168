#pragma once
// The module's axis page: the parameters of its three axes side by side.
#include "pages/tools/ovra_setup_base.h"

// The ids of one column (axis 1 to 3).
struct OvraAxisColumnIds {
    int active, direction, vel, accel, stopAccel, pitch, gear, motorSteps, motorCurrent, reduction, curDelay,
        cpa, cpb, swTypeE0, swTypeEE, swDir, softLimit, calOffset, rmOffset, calVel1, calVel2, rmVel1, rmVel2,
        calTimeout, joyDir;
};
extern const OvraAxisColumnIds kOvraAxisColumns[3];

class CDialogOvraSetup : public OvraSetupBase {
  public:
    CDialogOvraSetup();

    void RefreshPage() override;
    void StorePage() override;
    std::vector<int> NumberFields() const override;

  protected:
    void OnInitDialog() override;
};

extern CDialogOvraSetup g_DialogOvraSetup;
