#pragma once
// The About box: the program's icon, name and version.
#include "platform/ui/dialog.h"

inline constexpr int IDC_ABOUT_TEXT = 1754;
// The window menu's item that opens the About box.
inline constexpr int IDM_ABOUTBOX = 16;

class CAboutDlg : public ui::Dialog {
  public:
    explicit CAboutDlg(QWidget* parent);

    void OnInitDialog();
    // Shows the box over the middle of the window it belongs to until OK, Esc or its close
    // box closes it.
    int DoModal();
    bool preTranslateKey(const ui::KeyMessage& message) override;
};
