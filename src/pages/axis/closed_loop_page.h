#pragma once
// The closed-loop setup page: per axis the control mode, factors, target window with its
// delay and the lock-in range; below, the time-out and call interval of all axes.
#include <string>

#include "pages/axis/encoder_setup_base.h"

// The ids of one column.
struct ClosedLoopColumnIds {
    int mode, modeLine, factor, factorLabel, moveLabel, factor2, idleLabel, window, windowLabel, windowUnit,
        delay, delayLabel, delayUnit, lockIn, lockInLabel, steps, stepsLabel, stepsUnit, group;
};
extern const ClosedLoopColumnIds kClosedLoopColumns[4];

enum ClosedLoopControl : int {
    IDC_CL_TIMEOUT = 1165,
    IDC_CL_CALL = 1169,
};

// The mode line above an axis's mode list, from the records and the controller.
std::string ClosedLoopModeLine(int axis);

class CDialogClosedLoopSetup : public EncoderSetupBase {
  public:
    CDialogClosedLoopSetup();

    void RefreshPage() override;
    void StorePage() override;
    std::vector<int> NumberFields() const override;
    void UpdateEnables();

  protected:
    void OnInitDialog() override;

  private:
    void FillModeList(int axis);
    void FillLockInList(int axis);
};

extern CDialogClosedLoopSetup g_DialogClosedLoopSetup;
