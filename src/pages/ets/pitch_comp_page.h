#pragma once
// The Pitch Comp X+Y window: starts the pitch-compensation measurement of X and Y, shows
// its results, reads the stored set, writes it to the controller or the stage memory and
// clears it. Built for one modal run from the Manual Move page; the Manual Move page fills
// its result fields when a measurement ends.
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"

enum PitchCompControl : int {
    IDC_PITCHCOMP_MEASURE = 1992,
    IDC_PITCHCOMP_COMPROMISE = 1995,
    IDC_PITCHCOMP_STORE = 1627,
    IDC_PITCHCOMP_WRITE_ETS = 1451,
    IDC_PITCHCOMP_READ = 1345,
    IDC_PITCHCOMP_CLEAR = 1628,
    IDC_PITCHCOMP_LENGTH_X = 1993,
    IDC_PITCHCOMP_LENGTH_Y = 1994,
    IDC_PITCHCOMP_LIN_X = 1988,
    IDC_PITCHCOMP_LIN_Y = 1990,
    IDC_PITCHCOMP_AMP_X = 1989,
    IDC_PITCHCOMP_AMP_Y = 1991,
    IDC_PITCHCOMP_PH_X = 1400,
    IDC_PITCHCOMP_PH_Y = 1401,
};

class CDialogPitchComp : public ui::Dialog {
  public:
    explicit CDialogPitchComp(QWidget* parent);
    ~CDialogPitchComp() override;

    int DoModal();
    void OnInitDialog();
    void ClearResults();
    // Writes the X and Y results to the controller, with toEts also to the stage memory
    // slot: 1 when everything was accepted.
    int WritePitchComp(int toEts);

    void OnCompromise();
    void OnMeasure();
    void OnRead();
    void OnWrite(int id);
    void OnClear();
    // The results of a measurement or read as the Manual Move page hands them over.
    void ShowResults();

    int HasData = 0;
    int EtsSlot = -1;

  protected:
    bool preTranslateKey(const ui::KeyMessage& message) override;

  private:
    void OnEscape();
    // False (and the box unticked) when not connected or another action box is ticked.
    bool Allowed(int id);
    bool WriteEtsValues();
    bool ClearAxis(int axis);
};

// The open window, null while none is open.
extern CDialogPitchComp* g_PitchCompWindow;

// The Manual Move page's "Pitch Comp X+Y": the window, run modally over the owner.
void OpenPitchCompWindow(QWidget* owner);
// The Manual Move page's handler of WM_PITCHCOMP_DONE.
void OnPitchCompDone(int wParam, int lParam);
