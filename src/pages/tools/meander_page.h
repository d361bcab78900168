#pragma once
// The Meander page: a raster scan of the stage set up as steps along X, lines along Y and
// optionally layers along Z, serpentine or unidirectional. Start, Halt, Abort and ">" drive
// the run the worker performs; the page keeps the options in MeanderSettings, mirrors its
// run buttons for the worker and shows the run's progress. After a run it offers a move
// back to the start position.
#include <atomic>

#include "app/page_base.h"

// Controls of the page.
enum MeanderControl : int {
    IDC_MEANDER_GROUP = 1138,
    IDC_MEANDER_STANDARD = 1163,
    IDC_MEANDER_UNIDIR = 1164,
    IDC_MEANDER_PIC_STANDARD = 1334,
    IDC_MEANDER_PIC_UNIDIR = 1335,
    IDC_MEANDER_COUNT_X = 1165,
    IDC_MEANDER_COUNT_Y = 1166,
    IDC_MEANDER_COUNT_Z = 1191,
    IDC_MEANDER_LEN_X = 1167,
    IDC_MEANDER_LEN_Y = 1173,
    IDC_MEANDER_LEN_Z = 1193,
    IDC_MEANDER_POS_B = 1174,
    IDC_MEANDER_LABEL_COUNT_X = 1175,
    IDC_MEANDER_LABEL_COUNT_Y = 1176,
    IDC_MEANDER_LABEL_COUNT_Z = 1192,
    IDC_MEANDER_LABEL_LEN_X = 1177,
    IDC_MEANDER_LABEL_LEN_Y = 1178,
    IDC_MEANDER_LABEL_LEN_Z = 1194,
    IDC_MEANDER_LABEL_POS_B = 1179,
    IDC_MEANDER_UNIT_X = 1321,
    IDC_MEANDER_UNIT_Y = 1320,
    IDC_MEANDER_UNIT_Z = 1322,
    IDC_MEANDER_UNIT_B = 1319,
    IDC_MEANDER_PROGRESS_X = 2360,
    IDC_MEANDER_PROGRESS_Y = 2361,
    IDC_MEANDER_MODE_AUTO = 1181,
    IDC_MEANDER_MODE_STEP = 1182,
    IDC_MEANDER_MODE_ATTACH = 1183,
    IDC_MEANDER_PAUSE = 1180,
    IDC_MEANDER_IO_OPTIONS = 1184,
    IDC_MEANDER_START = 1168,
    IDC_MEANDER_HALT = 1171,
    IDC_MEANDER_ABORT = 1172,
    IDC_MEANDER_PREVIOUS = 1169,
    IDC_MEANDER_NEXT = 1170,
    IDC_MEANDER_SWAP = 1185,
    IDC_MEANDER_JOYSTICK = 1186,
    IDC_MEANDER_DISPLAY_STATUS = 1187,
    IDC_MEANDER_MCMD = 1188,
    IDC_MEANDER_RETURN = 1189,
    IDC_MEANDER_ENDLESS = 1190,
    IDC_MEANDER_PAUSE_TEXT = 1980,
};

// Commands of the "Return to start position" popup.
enum MeanderCommand : int {
    ID_MEANDER_CANCEL = 32808,
    ID_MEANDER_RETURN_TO_START = 32849,
};

// The pattern pictures: standard, standard swapped, unidirectional, unidirectional
// swapped, and their inactive looks in the same order.
enum MeanderPicture : int {
    kPicMeanderStandard = 209,
    kPicMeanderStandardSwapped = 226,
    kPicMeanderUnidir = 210,
    kPicMeanderUnidirSwapped = 227,
    kPicMeanderStandardInactive = 337,
    kPicMeanderStandardSwappedInactive = 338,
    kPicMeanderUnidirInactive = 339,
    kPicMeanderUnidirSwappedInactive = 340,
};

class CDialog4 : public PageBase {
  public:
    CDialog4();

    void RefreshPage();
    void ShowSettings();
    void StorePage();
    std::vector<int> NumberFields() const override;

    // Presses or releases Start, Halt or Abort, and the mirror the worker reads.
    void CheckRunButton(int id, bool checked);
    void OnStartMeander();
    void OnAbortMeander();
    void EnableMeanderControls(int enable);
    // The end of a run (user-interface thread).
    void OnMeanderFinished();
    void OnMeanderProgress(unsigned word);
    void OnIoOptions();
    // The right button over "Return to start position" at a global point.
    void OnReturnToStart(int x, int y);
    void ReturnToStartNow();

    // Worker thread, at the start of a run.
    void SetStartPosition(const double position[4]);
    bool StartPositionKnown() const { return m_bStartPosKnown.load() != 0; }

    // The check states of Start, Halt and Abort for the worker, updated with the buttons.
    std::atomic<int> m_bStartChecked{0};
    std::atomic<int> m_bHaltChecked{0};
    std::atomic<int> m_bAbortChecked{0};

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;

  private:
    class ReturnBoxWatch;

    void CreateControls();
    void ConnectNotifications();
    void SetCaptions();
    void EnableZFields(bool enable);
    bool ZFieldsAllowed() const;
    // The axes a run moves: what a unit not yet written keeps from starting.
    int MovedAxes() const;
    void ShowPictures(bool running);
    void EnableModeRadios(bool enable);
    void OnModeChange();
    void OnDisplayStatusCheck();
    void OnReturnToStartCheck();
    void OnEndlessCheck();
    void ClearProgress();
    int DisplayType() const;

    std::atomic<int> m_bStartPosKnown{0};
    std::atomic<double> m_StartPos[4] = {};
};

extern CDialog4 g_MeanderPage;
