#pragma once
// The slide loader page: the loader's 29 parameters with the labels of its variant,
// their parameter-set files and transfers, the loader's own sequences, the sensor
// measurement, position capture into the parameters and the manual adjust mode.
#include <QPointer>
#include <string>

#include "app/page_base.h"
#include "platform/ui/prompter.h"
#include "sync/error_protocol.h"

// Controls of the loader page besides the parameter rows (see kLoaderRows in the page).
enum PalloraControl : int {
    IDC_PQ_GROUP = 1671,
    IDC_PQ_FILE_GROUP = 1141,
    IDC_PQ_LOAD_FILE = 1347,
    IDC_PQ_SAVE_FILE = 1348,
    IDC_PQ_FUNCTIONS_GROUP = 1723,
    IDC_PQ_INIT = 1349,
    IDC_PQ_EJECT = 1350,
    IDC_PQ_GET_SLIDE = 1351,
    IDC_PQ_PUT_SLIDE = 1352,
    IDC_PQ_COL = 1711,
    IDC_PQ_ROW = 1724,
    IDC_PQ_COL_LABEL = 1756,
    IDC_PQ_ROW_LABEL = 1757,
    IDC_PQ_ETS_TEXT = 1727,
    IDC_PQ_SENSORZ = 1353,
    IDC_PQ_ADJUST = 1935,
    IDC_PQ_ADJUST_STATUS = 1936,
    IDC_PQ_ETS_GROUP = 1725,
};

// One parameter row: edit, label, unit and, where it has one, its "< POS" button (0 none).
struct LoaderRow {
    int edit;
    int label;
    int unit;
    int capture;
};
extern const LoaderRow kLoaderRows[29];

// Labels and units of the four label sets (Pallora, Quenby, LindowLoader, Brask).
extern const char* const g_LoaderLabels[4][29];
extern const char* const g_LoaderUnits[4][29];

// The last parameter number the controller holds: 20, 24 or 28.
int LoaderLastParameter();
// Parameters 19 and 20 exist from firmware 1.587 on.
bool LoaderHasPrioParameters();
// The label set and the captions of the connected loader.
int LoaderLabelSet();
const char* LoaderGroupCaption();
int LoaderFunctionsCaptionEntry();

// Waits while the calls of other threads are carried out.
void LoaderPause(int ms);

// Puts back the four units read before the loader's own unit 9 was set, whatever became
// of that change, also after STOP; 0 when the controller confirms them. A put-back whose
// answer did not come is checked by reading the units. What the controller then has is
// what the program knows of its units; when it does not say, they are asked again before
// a value in them goes out.
int PutUnitsBack(const int (&units)[4]);

// The units a capture found before it set unit 9, and whether it could not put them back.
struct LoaderUnitsBefore {
    int units[4] = {9, 9, 9, 9};
    bool notPutBack = false;
};

// A message box of the loader page.
ui::Answer AskLoader(const std::string& text, ui::Icon icon, ui::Buttons buttons, int defaultButton,
                     const std::string& caption);

class CDialogPallora : public PageBase {
  public:
    CDialogPallora();

    void RefreshPage();
    void StorePage();
    std::vector<int> NumberFields() const override;
    static void ResetLoaderParameters();
    static int IsLoaderUsable();
    void EnableParameterEdits(int enable);
    void EnableFunctionButtons(int enable);

    // ---- Parameter-set files and the controller ------------------------------------------
    int SaveLoaderParameterSet(const std::string& path);
    int LoadLoaderParameterSet(const std::string& path);
    // 1 when every parameter was read (or the loader is not usable), else 0. Quiet: no
    // window, no worker stop, no identification; the caller has paused the worker.
    int ReadLoaderParameters(int quiet);
    int WriteLoaderParameters();
    static void AddProtocolLine(ErrorProtocolWindow* window, const std::string& text);
    void OnLoadFile();
    void OnSaveFile();

    // ---- Loader functions and capture -----------------------------------------------------
    void OnInitSequence();
    void OnEject();
    void OnPutSlide();
    void OnGetSlide();
    void OnSensorZ();
    void OnCapturePosition(int buttonId);
    static int GetAxisPositionInDimension9(int axis, double& position, LoaderUnitsBefore* before = nullptr);
    // The box of a capture that could not put the axes' units back: the units the
    // controller now uses where they differ, or that it did not say.
    static void TellUnitsNotPutBack(const LoaderUnitsBefore& before);
    static int GetModuleAxisPosition(int axis, double& position);

    // ---- Manual adjust mode -----------------------------------------------------------------
    void EnterLoaderAdjustMode();
    // 1 when everything saved went back without error (or nothing was to go back). With
    // ask, the question before and the result box after; without (the close), everything
    // saved goes back as the question's OK has it, and nothing is shown.
    int LeaveLoaderAdjustMode(bool ask = true);

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageRead() override;
    void OnPageSend() override;
    void OnPageStore() override;
    void OnPageDefaults() override;

  private:
    void CreateControls();
    void ConnectNotifications();
    void SetSidePanelCaptions();
    void ShowEtsText();
    void ShowLabelsAndUnits();
    void ShowValues();
    void EnableCaptureButtons(int enable);
    // The frame of the side-panel actions: the button's result word, caption and release.
    void FinishAction(int buttonId, int textEntry, const std::string& word);
    int StoreInEts();
    int EraseEtsData(int& eraseCode);
    int RestartController();
    // The check boxes of the file and function actions: result word, caption, release.
    void ReleaseBox(int id, const std::string& caption, const std::string* word);
    void RunLoaderCommand(int id, int textEntry, const std::string& command, int timeoutMs, bool init);
    bool FunctionBoxPressed() const;
    int SensorQuestion(const std::string& report);
    bool ReadSensorReport(std::string& report);
    int CaptureSource(int buttonId, int& moduleAxis) const;
    // Adjust mode steps.
    bool ConfirmAdjustEntry();
    int RunAdjustEntry();
    int SaveLimitsAndWiden();
    int SaveConfigFlags();
    int SaveVelocitiesAndJoystick();
    void DriveToMagazine();
    int RestoreAdjustSettings();
    void EndAdjustMode();
    void ShowAdjustStatus();

    ErrorProtocol m_ErrorProtocol;
};

extern CDialogPallora g_DialogPallora;
