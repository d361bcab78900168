#pragma once
// The home position dialog of the Manual Move page: the home position of the four axes
// (HomePos of the page's settings), which "> Home ..." moves to and "Pos -> Home" captures.
// Built for one modal run; nothing is written before OK.
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"

enum HomePosControl : int {
    IDC_HOME_GROUP = 1333,
    IDC_HOME_X = 1035,  // 1035 ... 1038: X ... A
    IDC_HOME_UNIT_X = 1039,
    IDC_HOME_OK = 1,
    IDC_HOME_CANCEL = 2,
};

class CDialogHomePos : public ui::Dialog {
  public:
    explicit CDialogHomePos(QWidget* parent);

    // Shows the dialog and returns 1 after OK, 0 after Cancel.
    int DoModal();
    void ShowValues();
    void OnOK();
    void OnCancel();

  protected:
    void onCancel() override { OnCancel(); }
    bool preTranslateKey(const ui::KeyMessage& message) override;

  private:
    void OnInitDialog();
};
