#pragma once
// The Position List page: a list of target positions typed in place, inserted as zeros or
// at the current position, read from or written to the controller's snapshot array, loaded
// from and saved to list files; a double click moves the stage to a row. Start, Halt,
// Abort, "<" and ">" drive the run the worker performs; the page keeps the run's options
// in PositionListSettings and mirrors its three run buttons for the worker.
#include <atomic>
#include <string>
#include <vector>

#include "app/page_base.h"
#include "pages/tools/position_list_ctrl.h"

// Controls of the page.
enum PositionListControl : int {
    IDC_POSLIST = 1049,
    IDC_POSLIST_INSERT_ROW = 1199,
    IDC_POSLIST_INSERT_POS = 1211,
    IDC_POSLIST_DELETE_ROW = 1201,
    IDC_POSLIST_DELETE_ALL = 1207,
    IDC_POSLIST_LOAD = 1126,
    IDC_POSLIST_SAVE = 1053,
    IDC_POSLIST_FROM_ITEM = 1203,
    IDC_POSLIST_FROM_VALUE = 1202,
    IDC_POSLIST_TO_ITEM = 1205,
    IDC_POSLIST_TO_VALUE = 1206,
    IDC_POSLIST_LOOP = 1212,
    IDC_POSLIST_LOOPS = 1217,
    IDC_POSLIST_RELATIVE = 1213,
    IDC_POSLIST_MOVE_ON_DBLCLK = 1218,
    IDC_POSLIST_COUNTER_RESET = 1406,
    IDC_POSLIST_COUNTER = 1402,
    IDC_POSLIST_MODE_AUTO = 1181,
    IDC_POSLIST_MODE_STEP = 1182,
    IDC_POSLIST_MODE_ATTACH = 1183,
    IDC_POSLIST_PAUSE = 1180,
    IDC_POSLIST_IO_OPTIONS = 1184,
    IDC_POSLIST_START = 1204,
    IDC_POSLIST_HALT = 1208,
    IDC_POSLIST_ABORT = 1209,
    IDC_POSLIST_PREVIOUS = 1210,
    IDC_POSLIST_NEXT = 1214,
    IDC_POSLIST_STATE = 1906,
    IDC_POSLIST_PAUSE_TEXT = 1980,
    IDC_POSLIST_GROUP_LIST = 1215,
    IDC_POSLIST_GROUP_MOVE = 1216,
};

// Commands of the page's popup menu.
enum PositionListCommand : int {
    ID_PAGEMENU_CANCEL = 32808,
    ID_POSLIST_MOVE_TO_ROW = 32818,
    ID_POSLIST_WRITE_POSITION = 32819,
    ID_POSLIST_READ_SNAPSHOTS = 32820,
    ID_POSLIST_WRITE_SNAPSHOTS = 32821,
};

// Run states of WM_POSLIST_STATE and their pictures.
enum PositionListState : int {
    kListStateEnded = 0,
    kListStateMoving = 1,
    kListStateStopped = 2,
    kListStateArrived = 3,
};
enum PositionListPicture : int {
    kPicListPrevious = 211,
    kPicListNext = 212,
    kPicListMoving = 367,
    kPicListStopped = 368,
    kPicListArrived = 369,
};

class CDialog5 : public PageBase {
  public:
    CDialog5();

    void RefreshPage();
    void ShowSettings();
    void StorePage();
    std::vector<int> NumberFields() const override;

    // The list and its rows.
    CMyListCtrl& List() { return m_list; }
    // Inserts a row: after the selected row (or at the end) when row < 0, else at row;
    // the first count cells of X..A get the values (d + 2 decimals, trailing zeros cut),
    // the time stamp when TimeStamp is on; selects it.
    void SetPositionRow(int renumber, int row, int count, double x, double y, double z, double a);
    // The list becomes the rows given, numbered, their cells as SetPositionRow fills them;
    // no row selected.
    void ReplaceRows(const std::vector<ListFileRow>& rows);
    void RenumberRows();
    // Presses or releases Start, Halt or Abort, and the mirror the worker reads.
    void CheckRunButton(int id, bool checked);
    // Reads a list file into the list; non-zero when the file was opened. chosen: the user
    // chose the file (Load, a drop), and every refusal says why; otherwise it is the list the
    // settings name, whose file gone, a folder or one that cannot be opened stays silent.
    int LoadPositionListFile(std::string path, bool chosen = false);
    void OnLoadList();
    void SavePositionListFile();

    // Editing the list.
    void OnInsertRow();
    void OnInsertCurrentPosition();
    void OnDeleteRow();
    void OnDeleteAll();
    void MoveToSelectedRow();
    void OnPageDoubleClick();
    void OnContextMenu();
    void WriteActualPosition();
    void ReadSnapshotArray();
    void OnTransmitSnapshotArray();
    void TransmitSnapshotArray();

    // The run.
    void OnStartPositionList();
    void OnAbortPositionList();
    void OnStepRequest(int step);
    void OnCounterReset();
    void OnIoOptions();
    // The end of a run (user-interface thread).
    void StopPositionList();
    // Shows m_nLoopCounter (user-interface thread).
    void UpdateLoopCounter();
    void OnListState(int state);
    int StatePicture() const { return m_nStatePicture; }

    // Passes completed, across runs until "Counter = 0" or a load; the run counts it.
    std::atomic<unsigned> m_nLoopCounter{0};
    // The check states of Start, Halt and Abort for the worker, updated with the buttons.
    std::atomic<int> m_bStartChecked{0};
    std::atomic<int> m_bHaltChecked{0};
    std::atomic<int> m_bAbortChecked{0};

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;

  private:
    class MouseWatch;

    void CreateControls();
    void ConnectNotifications();
    void ConnectRunButtons();
    void SetCaptions();
    void OnStartReleased();
    void EnableListEditing(int enable);
    void EnableModeRadios(bool enable);
    void UpdateModeControls();
    void OnLoopsChange();
    void ShowLoopCounter();
    void SetStatePicture(int picture);
    void FlashInsertRowOk();
    void MoveStageToRow(int row);
    bool RowHoldsTarget(int row);
    // The axes the list's positions are for: what a unit not yet written keeps from going out.
    static int ListAxes();
    bool RunningList() const;
    std::string TimeStampText() const;
    // The cells of a row at index with the row's values.
    PositionListCells RowCells(int index, const ListFileRow& row) const;

    CMyListCtrl m_list;
    MouseWatch* m_mouseWatch = nullptr;
    int m_nStatePicture = 0;
    bool m_bSettingLoops = false;
};

extern CDialog5 g_PositionListPage;

// The decimals of a value of the axis's position unit (a unit outside the table counts as
// mm): list cells show two more, list files this many.
int PositionListDecimals(int axis);

// The save type the Save button remembers for the run of the program: -1 before the
// first save, else 1 (.qpl) or 2 (.csv).
extern int g_PositionListSaveType;
