#pragma once
// "I/O Options" of a position list or meander run: what releases each step (nothing, an
// HDI key of the input device, an AUX input of the controller) and what each arrival
// fires (the trigger output). One modal dialog serves both runs; g_IoOptionsListVariant,
// set by the caller, chooses the run whose RunIoOptions it edits. It works on the copy
// g_IoOptionsWork, so only OK changes the run's options.
#include "platform/ui/dialog.h"

enum RunIoOptionsControl : int {
    IDC_IO_GROUP_INPUT = 1553,
    IDC_IO_GROUP_OUTPUT = 1554,
    IDC_IO_INPUT_NONE = 1022,
    IDC_IO_INPUT_PC_KEY = 1027,
    IDC_IO_INPUT_HDI_KEY = 1308,
    IDC_IO_INPUT_AUX = 1026,
    IDC_IO_PC_KEY = 1550,
    IDC_IO_FORWARD_KEY = 1551,
    IDC_IO_FORWARD_LABEL = 1563,
    IDC_IO_BACK_KEY = 1562,
    IDC_IO_BACK_LABEL = 1564,
    IDC_IO_AUX_INPUT = 1552,
    IDC_IO_ACTIVE_LOW = 1307,
    IDC_IO_ACTIVE_HIGH = 1028,
    IDC_IO_EDGE = 1557,
    IDC_IO_STOP_KEY = 1558,
    IDC_IO_STOP_LABEL = 1559,
    IDC_IO_OUTPUT_NONE = 1029,
    IDC_IO_OUTPUT_TRIGGER = 1024,
    IDC_IO_OUTPUT_SHUTTER = 1025,
    IDC_IO_JOYSTICK_NOTE = 1556,
    IDC_IO_OK = 1,
    IDC_IO_CANCEL = 1555,
};

class CMeanderIoOptions : public ui::Dialog {
  public:
    explicit CMeanderIoOptions(QWidget* parent);

    // Shows the dialog; 1 after OK, 0 after Cancel.
    int DoModal();
    void OnInitDialog();
    // Enables the controls of the chosen input.
    void UpdateIoOptionControls();
    void ReadIoOptionControls();
    void OnOK();
    void OnCancel();

  protected:
    void onCancel() override { OnCancel(); }

  private:
    bool ListVariant() const;
    void ShowWorkingCopy();
    void GateByController();
    bool Refused(const char* text);
};
