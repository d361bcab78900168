#pragma once
// The Position Correction page: measures the position error of one axis against a glass
// scale, marker by marker, and writes it into the axis's 1D correction table. The long
// steps run as the worker's jobs (link/corr_points.h), which answer with messages.
#include "app/page_base.h"

enum CorrectionControl : int {
    IDC_CORR_AXIS_X = 1999,  // 1999 ... 2002
    IDC_CORR_RECORRECT = 2014,
    IDC_CORR_NEW = 2015,
    IDC_CORR_CHECK = 2017,
    IDC_CORR_SAVE = 2018,
    IDC_CORR_STEP = 2019,
    IDC_CORR_STEP_UNIT = 2022,
    IDC_CORR_CALIBRATE = 1338,
    IDC_CORR_CAL_AND_RM = 2006,
    IDC_CORR_STAGE_MODE = 2007,
    IDC_CORR_DESCRIPTION = 1556,
    IDC_CORR_INDEX = 2010,
    IDC_CORR_BACK = 2021,
    IDC_CORR_FORWARD = 2020,
    IDC_CORR_SET_POINT = 1340,
    IDC_CORR_POINT_LIST = 2011,
    IDC_CORR_POSITION = 1033,
    IDC_CORR_DIFF = 1035,
    IDC_CORR_INSPECTOR = 2013,
    IDC_CORR_WRITE = 1342,
    IDC_CORR_CANCEL = 2016,
    IDC_CORR_STEP_LABEL = -2,
    IDC_CORR_INSPECTOR_LABEL = -3,
};

class CDialogCorrection : public PageBase {
  public:
    CDialogCorrection();

    void RefreshPage();
    void StorePage();

    void SetState(int state);
    void CheckSetup(int axis);
    void ReadStepSize(int read);
    void RestoreAxisSetup();
    // Switches on the correction a New Correction switched off, once its preparation has
    // answered.
    void RestoreCorrection();
    // What an acquisition holds in the controller goes back without a question (the
    // disconnect, the close), as its CANCEL gives it back: the resolution, the unit and
    // CAL mode of its axis, the correction a New Correction switched off. The acquisition
    // is over.
    void PutBackAcquisition();
    void WriteCorrection();
    void OnKind(int id);
    void OnCalibrate();
    void OnSetPoint();
    void OnBack();
    void OnForward();
    void OnCancel();
    void OnSaveCorrection();
    void OnCalibrated(int result);
    void OnStepped(int direction);
    void OnPointSet(int result);

    int m_nTimer1 = 0;

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageTimer(unsigned id) override;

  private:
    bool JoystickReady(int axis);
    bool WriteNewTable(bool& asked);
    bool WriteDeltas();
    void EndWrite(bool ok);
    int m_nDisplayType = -1;
};

extern CDialogCorrection g_DialogCorrection;
