#pragma once
// The CAL/RM sequence dialog of the Manual Move page: which axes the CAL and RM buttons
// run in which of four consecutive steps, and the velocity and acceleration each axis
// gets during those runs. Built for one modal run; nothing is written before OK.
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"

enum CalRmControl : int {
    IDC_CALRM_CAL_GROUP = 1161,
    IDC_CALRM_CAL_CELL = 1144,  // 1144 + 4 x row + step: row 0-3 X ... A, step 0-3
    IDC_CALRM_RM_GROUP = 1162,
    IDC_CALRM_SPEED_GROUP = 1973,
    IDC_CALRM_USE_VEL = 1189,
    IDC_CALRM_VCAL_X = 1339,  // 1339 ... 1342
    IDC_CALRM_VEL_UNIT = 1343,
    IDC_CALRM_USE_ACCEL = 1190,
    IDC_CALRM_ACAL_X = 1347,  // 1347 ... 1350
    IDC_CALRM_ACCEL_UNIT = 1351,
    IDC_CALRM_OK = 1,
    IDC_CALRM_CANCEL = 2,
};

// The RM matrix's cell of an axis (row) in a step.
int RmCellId(int row, int step);

class CDialogCalRm : public ui::Dialog {
  public:
    explicit CDialogCalRm(QWidget* parent);

    // Shows the dialog and returns 1 after OK, 0 after Cancel.
    int DoModal();
    void OnInitDialog();
    void UpdateVelAccelEnable();
    void OnOK();
    void OnCancel();

  protected:
    void onCancel() override { OnCancel(); }
    bool preTranslateKey(const ui::KeyMessage& message) override;
};
