#pragma once
// The ETS editor page: one slot of the stage memory image with its header, an overview of
// the data the slot holds, the per-axis stage data in a grid of four tabs, two options,
// the side panel's scan, program and clear, the .ets files, and in service mode the
// right-click menus that erase parts of the slot or fill grid columns from the controller.
// The page's grid is in ets_grid_page.cpp, its menus in ets_service_menu.cpp.
#include <string>
#include <vector>

#include "app/page_base.h"
#include "pages/ets/ets_grid.h"

// Controls of the page.
enum EtsPageControl : int {
    IDC_ETS_SERIAL = 1430,
    IDC_ETS_PART_NO = 1432,
    IDC_ETS_NAME = 1433,
    IDC_ETS_SERIAL_LABEL = 1450,
    IDC_ETS_PART_NO_LABEL = 1451,
    IDC_ETS_NAME_LABEL = 1452,
    IDC_ETS_TAB_OVERVIEW = 2312,  // to 2316: Drive, Encoder, CAL / RM, Correction
    IDC_ETS_CONTENT_GROUP = 1513,
    IDC_ETS_HEAD_X = 2317,  // to 2320
    IDC_ETS_FACTORY_LABEL = 1431,
    IDC_ETS_USER_LABEL = 1436,
    IDC_ETS_CORR_LABEL = 1437,
    IDC_ETS_DESCRIPTOR_LABEL = 1438,
    IDC_ETS_LOADER_LABEL = 1439,
    IDC_ETS_CALLRN_LABEL = 1440,
    IDC_ETS_BRAKE_LABEL = 2342,
    IDC_ETS_TEMPCOMP_LABEL = 2343,
    IDC_ETS_WHEEL_LABEL = 2345,
    IDC_ETS_FACTORY_X = 1856,     // to 1859
    IDC_ETS_USER_X = 1860,        // to 1863
    IDC_ETS_CORR1D_X = 1864,      // to 1867
    IDC_ETS_DESCRIPTOR_X = 1868,  // to 1871
    IDC_ETS_LOADER = 1872,
    IDC_ETS_CALLRN_X = 1873,    // to 1876, hidden
    IDC_ETS_CORR2D_X = 2330,    // to 2333 (A hidden)
    IDC_ETS_BRAKE_X = 2334,     // to 2337
    IDC_ETS_TEMPCOMP_X = 2338,  // to 2341
    IDC_ETS_WHEEL = 2344,
    IDC_ETS_WHEEL_TEXT = 2346,
    IDC_ETS_SLASH_X = 2349,  // to 2352 (A hidden)
    IDC_ETS_OPTIONS_GROUP = 1546,
    IDC_ETS_WRITE_USER_DATA = 1515,
    IDC_ETS_USE_DESCRIPTOR = 1517,
    IDC_ETS_READ_BACKLASH = 1541,
};

// The pictures of the overview: data present or absent.
enum EtsPagePicture : int {
    kPicEtsPresent = 449,
    kPicEtsAbsent = 450,
};

// Commands of the service menus.
enum EtsMenuCommand : int {
    ID_ETS_COPY_ALL = 32803,
    ID_ETS_COPY_X = 32804,  // to 32807
    ID_ETS_MENU_CANCEL = 32808,
    ID_ETS_CONTROLLER_TO_ETS = 32812,
    ID_ETS_AXIS_TO_ETS = 32813,
    ID_ETS_POS_TO_LOCKPOS = 32814,
    ID_ETS_LIMITS_TO_AXLEN = 32815,
    ID_ETS_POS_TO_POSSHIFT = 32816,
    ID_ETS_CLEAR_AXIS = 32817,
    ID_ETS_ERASE_SERIAL = 32822,
    ID_ETS_ERASE_FACTORY = 32823,
    ID_ETS_ERASE_FACTORY_X = 32824,  // to 32827
    ID_ETS_ERASE_USER = 32833,
    ID_ETS_ERASE_CORR1D = 32834,
    ID_ETS_ERASE_CORR1D_X = 32835,  // to 32838
    ID_ETS_ERASE_CORR2D = 32839,
    ID_ETS_ERASE_DESCRIPTOR = 32840,
    ID_ETS_ERASE_DESCRIPTOR_X = 32841,  // to 32844
    ID_ETS_ERASE_LOADER = 32845,
    ID_ETS_ERASE_ALL = 32846,
};

// Set the first time the ETS editor is shown, never cleared: the grid, the overview and
// the stores work only after it. Visible: 1 while it is shown.
extern int g_EtsEditorShown;
extern int g_EtsEditorVisible;

// The part mask that erases a whole slot on that firmware: -1 from 1.56 on, 31 from
// 1.464 on, else 15.
int EtsEraseAllMask(double firmware);

class CDialogEts : public PageBase {
  public:
    CDialogEts();

    void RefreshPage(int);
    void RefreshOverview();
    // The controls of all four ETS pages into the current slot of the ETS image.
    void StoreToImage();
    // The grid's number edits.
    std::vector<int> NumberFields() const override;
    void UpdateServiceControls();
    // Reads an .ets file into the slot's stage memory image and shows it; nonzero when it
    // was read.
    int ReadEtsFile(const std::string& path, int slot);

    // ---- grid (ets_grid_page.cpp) ----
    void BuildParameterGrid();
    void ShowCellValue(int p, int a);
    void StoreCellValue(int p, int a);
    static void StoreEtsCell(const ui::Dialog& wnd, int id, EtsAxisData& record, const EtsGridField& field);
    void ShowApplyChecks();
    void StoreApplyChecks();
    void UpdateGridEnables();
    void UpdateRowEnable(int p, int a, bool columnChecked, bool service);
    void UpdateTabMarks();
    void ShowTab(int tab);
    int CurrentTab() const { return m_nTab; }
    // Whether a row's apply box may be enabled, and whether the controller takes the
    // row's value (Part of the row rules by controller type and firmware).
    static bool IsRowAvailable(int p);
    static bool IsRowValueAllowed(int p);
    static bool IsRowSupported(int p);
    // Whether the user can change the row's apply box of axis a now.
    bool IsApplyEditable(int p, int a) const;
    // Ids of the controls the grid registered (with their tabs).
    int RegisteredCount() const { return static_cast<int>(m_Registry.size()); }

    // ---- service menus (ets_service_menu.cpp) ----
    // The right-click: the overview area under the cursor, else the grid column.
    void OnRightButton();
    int OverviewAreaAt() const;
    bool IsCursorOver(int id) const;
    void ShowOverviewMenu(int area);
    void ShowColumnMenu();
    int SelectedColumn() const { return m_nColumn; }
    void OnMenuCommand(int command);
    // The controller's axis settings into the slot's axis records: 1 after copying.
    int CopyAxisParamsToEts(int slot, int first, int last);

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageRead() override;
    void OnPageStore() override;
    void OnPageDefaults() override;
    void OnPageOpenEts() override;
    void OnPageSaveEts() override;

  private:
    struct Registered {
        int id;
        int tab;
    };

    bool SlotSelected() const;
    void RefreshTexts();
    void RefreshPictures();
    std::string WheelDescription() const;
    void FinishSidePanel(int buttonId, bool ok, int caption, int ms);
    void ReleaseFileButtons();
    void SelectLastNode();

    // grid
    void CreateGridRow(const EtsGridRow& row, int& y, int step);
    void AddControl(int id, ui::ControlKind kind, const std::string& text, int x0, int y0, int x1, int y1,
                    unsigned style, int tab);
    void SetGridLabels();
    void FillList(int p, int a);
    void TakePosShift();
    // The tab's controls shown and the others hidden; the refresh uses it alone, so that a
    // Pos. Shift it just printed is not read back rounded.
    void ShowTabControls(int tab);
    void OnApplyCheckClicked(int id);
    void OnColumnCheckClicked(int a);

    // menus
    void OnErasePart(int command);
    void OnCopyColumn(int command);
    void OnSettingsToEts(int first, int last);
    void OnPositionCommand(int command);
    void OnLimitsToAxisLength();
    void OnClearAxisValues();
    void AfterColumnValue();

    std::vector<Registered> m_Registry;
    bool m_bGridBuilt = false;
    int m_nTab = 0;
    int m_nColumn = 0;
};

extern CDialogEts g_DialogEts;
