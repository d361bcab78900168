#pragma once
// The soft-limit dialog of axis setup page 2: the lower and upper software limits of all
// four axes, edited at once and read from or sent to the controller directly.
#include <string>

#include "platform/ui/dialog.h"

enum SoftLimitsControl : int {
    IDC_SWLIM_OK = 1,
    IDC_SWLIM_CANCEL = 2,
    IDC_SWLIM_UNIT_MIN_X = 1039,  // to 1042 (A)
    IDC_SWLIM_MAX_X = 1043,       // to 1046 (A)
    IDC_SWLIM_UNIT_MAX_X = 1047,  // to 1050 (A)
    IDC_SWLIM_READ = 1345,
    IDC_SWLIM_SEND = 1346,
    IDC_SWLIM_MIN_GROUP = 1504,
    IDC_SWLIM_MIN_X = 1505,  // to 1508 (A)
    IDC_SWLIM_MAX_GROUP = 1509,
};

// The controller's text for an error number of the limit commands; "Unspecified error" for
// a number it does not name.
const char* SoftLimitErrorText(int error);

class UnitSend;

class CDialogSwLimits : public ui::Dialog {
  public:
    explicit CDialogSwLimits(QWidget* parent);

    int DoModal();
    // Texts in the current language and every limit with its unit's decimals; the edits of
    // an axis whose last read failed stay empty, so that no old value passes for one read.
    void ShowLimits();
    // The eight edits into the records; an edit that holds no number keeps its limit (the
    // empty edits of an axis whose last read failed among them).
    void ReadLimitEdits();
    // False, with the refusal shown, when a limit edit the user can reach holds no number.
    bool LimitEditsHoldNumbers();
    void OnReadClicked();
    void OnSendClicked();
    void OnOK();
    void OnCancel();

  protected:
    bool preTranslateKey(const ui::KeyMessage& message) override;

  private:
    // Whether a Read or Send click may talk to the controller; unchecks the box when not.
    bool TakeButton(int id, int otherId);
    // Whether the controller uses the units the limits are shown in; warns when not.
    static bool UnitsWritten(UnitSend& units);
    void ReleaseButtonText(int id, const char* text);
    static void ShowError(const std::string& text);
    // The last Read did not read the axis's limits.
    bool m_bUnread[4] = {};
};
