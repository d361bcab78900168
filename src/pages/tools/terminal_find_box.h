#pragma once
// The Find box of the Command Terminal: a modeless window over the page that searches
// the protocol. Closing it only hides it, so it keeps its place for the next search.
#include <functional>

#include "platform/ui/dialog.h"

enum FindBoxControl : int {
    IDC_FIND_CANCEL = 2,
    IDC_FIND_TEXT = 2355,
    IDC_FIND_WHOLE_WORD = 2356,
    IDC_FIND_NEXT = 2357,
    IDC_FIND_RESULT = 2358,
    IDC_FIND_LABEL = 2359,
};

class CDlg3Find : public ui::Dialog {
  public:
    // findNext runs for "Find next" and Enter; openAgain for Ctrl+F.
    CDlg3Find(QWidget* page, std::function<void()> findNext, std::function<void()> openAgain);

    void SetCaptions();
    // Centres the box over its page.
    void CentreOverPage();

    // Enter finds the next match, Ctrl+F opens the box again, Esc hides it.
    bool preTranslateKey(const ui::KeyMessage& message) override;

  protected:
    void onCancel() override;

  private:
    std::function<void()> m_findNext;
    std::function<void()> m_openAgain;
};
