#pragma once
// The module's I/O page: its snapshot input, the snapshot mode and the stop input.
#include "pages/tools/ovra_setup_base.h"

enum OvraIoControl : int {
    IDC_OVRA_IO_HIGH = 1022,
    IDC_OVRA_IO_LOW = 1027,
    IDC_OVRA_IO_STOP_POL = 1234,
    IDC_OVRA_IO_SNAPSHOT = 1830,
    IDC_OVRA_IO_MODE = 1893,
};

class CDialogOvraIoSetup : public OvraSetupBase {
  public:
    CDialogOvraIoSetup();

    void RefreshPage() override;
    void StorePage() override;
    // The stop input's list is chosen only while the snapshot mode is "Stop Input Modes".
    void OnModeChosen();

  protected:
    void OnInitDialog() override;
};

extern CDialogOvraIoSetup g_DialogOvraIoSetup;
