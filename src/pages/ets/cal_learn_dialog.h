#pragma once
// The Cal Learn window: the user chooses axes, directions, tasks and where the results go,
// starts and aborts the worker's Cal Learn job, and sees the learned positions. Its own
// buttons show what the controller holds, make it read the ETS and delete learned data.
// Built for one modal run from the Manual Move page.
#include <QWidget>
#include <initializer_list>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"

enum CalLrnControl : int {
    IDC_CL_DEFAULT_X = 2207,  // X 2207-2209, Y 2210-2212, Z 2213-2215, A 2216-2218: default, 0, 1
    IDC_CL_LABEL_X = 1832,    // 1832 ... 1835
    IDC_CL_ENCODER = 2145,
    IDC_CL_MOTOR = 2146,
    IDC_CL_PITCH = 2147,
    IDC_CL_ENC_PERIODS = 2167,
    IDC_CL_MOT_PERIODS = 2166,
    IDC_CL_TEST_ONLY = 2155,
    IDC_CL_FORCE_ENCREF = 2165,
    IDC_CL_STORE_MORVA = 2148,
    IDC_CL_STORE_DEFAULT = 2149,
    IDC_CL_STORE_ETS0 = 2151,  // 2151 ... 2154
    IDC_CL_START = 1339,
    IDC_CL_EXIT = 1032,
    IDC_CL_CLEAR = 2150,
    IDC_CL_SHOW_DATA = 1345,
    IDC_CL_READ_ETS = 1346,
    IDC_CL_DELETE = 1628,
    IDC_CL_GROUP_AXES = 1998,
    IDC_CL_GROUP_TASKS = 2238,
    IDC_CL_GROUP_STORE = 2239,
    IDC_CL_STATUS = 2169,
    IDC_CL_NOTE = 2168,
    IDC_CL_REPORT = 2170,
    IDC_CL_ENCREF = 2240,
    IDC_CL_PITCH_HEAD_X = 2236,
    IDC_CL_PITCH_HEAD_Y = 2237,
};

// The five ETS store boxes: default, ETS 0 to ETS 3.
inline constexpr int kCalLrnStoreBoxes[5] = {IDC_CL_STORE_DEFAULT, IDC_CL_STORE_ETS0, IDC_CL_STORE_ETS0 + 1,
                                             IDC_CL_STORE_ETS0 + 2, IDC_CL_STORE_ETS0 + 3};

// Reduces n learned positions of one period (65536 or 16384 counts) to one value: the
// midpoint of the spread, after lifting the small values by a period when the spread
// crosses the period's end; a trimmed mean when they stay spread over more than half a
// period (0 with fewer than three); 0 when a sample is 0. A result of 0 becomes 1.
int ReduceCalLearnSamples(int* samples, int n, int period);

// The report's title at the end of a job.
std::string CalLearnTitle(const std::string& log);

// The ETS assignment text with the given characters (k = bit k + 16) set to value; empty
// when the text is no valid assignment text (16 to 22 characters).
std::string SetAssignChars(const std::string& text, std::initializer_list<int> chars, char value);

class CDialogCalLrn : public ui::Dialog {
  public:
    explicit CDialogCalLrn(QWidget* parent);
    ~CDialogCalLrn() override;

    int DoModal();
    void OnInitDialog();
    void OnStart();
    void OnStoreResults();
    void OnShowData();
    void OnReadEts();
    void OnDelete();
    void OnClearButtons();
    void OnExit();
    void ClearCalLearnResults();
    void EnableCalLearnControls(bool enable);

    double AxisPitch[4] = {};
    double AxisEncPeriod[4] = {};
    int AxisDir[4] = {};
    int AxisEncType[4] = {};
    int CalDirFixed[4] = {};
    int MotorPeriodUm[4] = {};
    int EncoderPeriodUm[4] = {};
    int EncAmplitude[4] = {};
    int DefaultSlot = -1;
    int StoreTargetWord = 0;
    int DeleteSlot = -1;

  protected:
    void onCancel() override;
    bool preTranslateKey(const ui::KeyMessage& message) override;

  private:
    void ConnectHandlers();
    void ComputePeriods();
    void ShowPeriods();
    void ApplyDirectionRules();
    void OnDirectionBox(int axis, int which);
    void OnStoreBox(int id);
    void UpdateStoreTarget();
    void OnTestOnly();
    int SelectionMask() const;
    void SetTaskMasks(int selection);
    bool AmplifiersOn();
    bool RefusePitchWithoutEts();
    void LayOutResults();
    void LayOutResultArea(int c, int pitch);
    void LayOutSelectableAxes();
    void ChooseStoreTarget();
    void BlinkNotStored();
    void NothingToDo(int selection);
    void Abort();
    void Reduce(int axis, int direction);
    void ShowLrnValue(int axis, int direction, bool motor, int value);
    void OnProgress(int wParam, int lParam);
    void OnJobFinished();
    void OnJobAborted();
    void OnPitchDone(int wParam);
    void ShowPitch(int axis);
    void UncheckCalRm();
    void Blink(int button, const char* caption, int group);
    bool StoreEtsCalLearn(int axis);
    void StorePitchComp();
    void StoreInController();
    double EncoderUm(int axis, int counts) const;
    double MotorUm(int axis, int counts) const;
    void Log(const std::string& text, bool show = true);

    QWidget* m_pOwner = nullptr;
};
