#pragma once
// The ETS axis correction page: which correction data the current slot holds, its
// transfers between the controller and a .cor file, the rescan and erase of the slot's
// correction data, and the temperature compensation of the four axes with its
// coefficient calculator.
#include <string>

#include "app/page_base.h"
#include "sync/corr_transfer.h"

enum CorrPageControl : int {
    IDC_CORR_TITLE = 1098,
    IDC_CORR_SN = 1644,
    IDC_CORR_OVERVIEW = 1646,
    IDC_CORR_FILE_TO_ETS = 1637,
    IDC_CORR_ETS_TO_FILE = 1638,
    IDC_CORR_RESCAN = 1640,
    IDC_CORR_ERASE = 1642,
    IDC_CORR_DATA_GROUP = 1639,
    IDC_CORR_STATE_GROUP = 1641,
    IDC_CORR_STATUS = 1643,
    IDC_CORR_STATE_SPARE = 1648,
    IDC_CORR_STATE_X = 1649,
    IDC_CORR_STATE_Y = 1651,
    IDC_CORR_STATE_Z = 1650,
    IDC_CORR_STATE_A = 1653,
    IDC_CORR_STATE_2D = 1652,
    IDC_CORR_PROGRESS = 1398,
    IDC_CORR_TEMP_GROUP = 1645,
    IDC_CORR_TEMP_READ = 1655,
    IDC_CORR_TEMP_WRITE = 1656,
    IDC_CORR_TC_CALC = 2110,
    IDC_CORR_ROW_LABEL = 2120,  // + axis
    IDC_CORR_MODE = 1052,       // + axis
    IDC_CORR_REF = 2091,        // + 5 * axis, likewise the next three
    IDC_CORR_CO = 2092,
    IDC_CORR_POS = 2093,
    IDC_CORR_ADR = 2094,
    IDC_CORR_FRACT = 1048,  // + axis
};

// The current slot's EtsFirmware is 4 or above (or the program runs offline): the
// slot keeps temperature compensation.
extern int g_EtsTempCompAvail;

class CCorrDlg : public PageBase {
  public:
    CCorrDlg();

    void RefreshPage(int = 0);
    void StoreTempCompPage();
    void UpdateTempCompRow(int axis);
    void ClearStatusTexts();

    // The correction data of CurrentEtsSlot into a .cor file: 1 on success. Its summary
    // or error goes to a message box, except in batch mode, and to the page's state texts
    // when the page exists.
    int WriteCorFile(const std::string& path);
    // The last WriteCorFile failed because the controller's data could not be read whole.
    bool LastExportReadFailed() const { return m_exportReadFailed; }
    // With it: the first value the controller gave that the file would not take, if that
    // was why.
    const FileRefusal& LastExportRefusal() const { return m_exportRefusal; }
    // Why the last export wrote no file although it read the data whole (errno), 0 otherwise.
    int LastExportSaveError() const { return m_exportSaveError; }
    // One import pass (1 1D, 2 2D, 3 temperature compensation) of a .cor file into
    // CurrentEtsSlot; result is the pass's int[4]. Shows nothing. LastPassFailed tells a
    // pass that failed from one that found nothing of its own in the file, LastPass what
    // failed.
    int ReadCorFile(const std::string& path, int* result, int pass);
    bool LastPassFailed() const { return m_passFailed; }
    const CorrPassReport& LastPass() const { return m_lastPass; }
    int SendAndWaitError(const std::string& command, int seconds);
    void ReadTempComp();
    // Sends and stores the current slot's temperature compensation: true when a command
    // failed; failure, when given, says what failed.
    bool WriteTempCompToEts(CorrFailure* failure = nullptr);
    static void ResetTempComp(int slot, int axis);
    // Imports a dropped .cor file when the page's import is enabled; nonzero when it ran.
    int LoadDroppedFile(const std::string& path);

    void OnFileToEts();
    void OnEtsToFile();
    void OnRescanEts();
    void OnEraseCorrData();
    void OnWriteTempComp();
    void OnTcCalc();
    void OnTempModeChanged(int axis);

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;

  private:
    void SetText(int id, const std::string& text);
    void Flash(int id, int result);
    // The action buttons are check boxes: each acts only while checked, and runs disabled.
    bool BeginAction(int id);
    void EndAction(int id);
    void ShowRescanCounts();
    int ImportFile(const std::string& path, const std::string& name);
    // The error box of a failed import: the page's error text and what failed.
    std::string ImportErrorText(bool german) const;

    std::string m_droppedPath;
    bool m_passFailed = false;
    CorrPassReport m_lastPass;
    // What failed first in the last import (None: nothing programmed, nothing failed).
    CorrPassReport m_importFailure;
    std::string m_importName;
    bool m_exportReadFailed = false;
    FileRefusal m_exportRefusal;
    int m_exportSaveError = 0;
};

extern CCorrDlg g_CorrDlg;
