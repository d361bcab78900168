#pragma once
// The Manual Move page: the checked axes move absolutely or relatively to their target
// values, to the centre of their range or to a stored home position; the position counters
// are set; the home position is edited and captured; limit markers show the end switches.
// Its lower part is the cursor joystick: arrows that jog the axes with the mouse or the
// keyboard, continuously or by steps (cursor_joystick.cpp).
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "app/page_base.h"
#include "platform/ui/message.h"

// Controls of the page.
enum ManualMoveControl : int {
    IDC_MM_CHECK_X = 1056,   // 1056 ... 1059: axis X ... A selected
    IDC_MM_TARGET_X = 1035,  // 1035 ... 1038: target values
    IDC_MM_UNIT_X = 1039,    // 1039 ... 1042: their units
    IDC_MOVE_ABSOLUTE = 1043,
    IDC_MOVE_RELATIVE = 1044,
    IDC_MOVE_TO_CENTER = 1045,  // the worker sets its caption while it refuses the move
    IDC_MOVE_HOME = 1046,
    IDC_SET_POS = 1050,
    IDC_SET_ZERO = 1051,
    IDC_EDIT_HOME = 1143,
    IDC_POS_TO_HOME = 1144,
    IDC_CAL_RM_SEQUENCE = 1142,
    IDC_CAL = 1338,
    IDC_RM = 1339,
    IDC_MEASURE_PITCH = 1340,
    IDC_CAL_LEARN_PCOMP = 1655,
    IDC_PITCH_COMP_XY = 1656,
    IDC_MM_GROUP_POSITIONING = 1033,
    IDC_MM_GROUP_ACTIVE = 1082,
    IDC_MM_GROUP_MOVE = 1047,
    IDC_MM_GROUP_SET_GET = 1048,
    // The cursor joystick.
    IDC_JOY_GROUP = 1028,
    IDC_JOY_CONTINUOUS = 1022,
    IDC_JOY_STEPS = 1027,
    IDC_JOY_SPEED_X = 1029,  // 1029 ... 1032: speed or step of X ... A
    IDC_JOY_UNIT_X = 1074,   // 1074 ... 1077: their units
    IDC_JOY_KEYS = 1096,
    IDC_JOY_INFO = 1078,
    // Arrow pictures.
    IDC_ARROW_UP = 1005,
    IDC_ARROW_UP_RIGHT = 1006,
    IDC_ARROW_RIGHT = 1007,
    IDC_ARROW_DOWN_RIGHT = 1008,
    IDC_ARROW_DOWN = 1009,
    IDC_ARROW_DOWN_LEFT = 1010,
    IDC_ARROW_LEFT = 1011,
    IDC_ARROW_UP_LEFT = 1012,
    IDC_ARROW_CENTER = 1013,
    IDC_ARROW_Z_UP = 1014,
    IDC_ARROW_Z_DOWN = 1015,
    IDC_ARROW_A_UP = 1016,
    IDC_ARROW_A_DOWN = 1017,
    // Limit markers, hidden until a switch is reported.
    IDC_MARK_Y_UPPER = 1316,
    IDC_MARK_Y_LOWER = 1320,
    IDC_MARK_Z_UPPER = 1321,
    IDC_MARK_Z_LOWER = 1322,
    IDC_MARK_A_UPPER = 1323,
    IDC_MARK_A_LOWER = 1324,
    IDC_MARK_X_LEFT = 1325,
    IDC_MARK_X_RIGHT = 1326,
};

class CDialog1 : public PageBase {
  public:
    CDialog1();

    void RefreshPage();
    // CAL and RM: the checked axes of the CAL/RM sequence, step by step, on the worker.
    void OnCalibrate();
    void OnRangeMeasure();
    void OnCalRmSequence();
    // 1 when the start may go on, 0 when the user cancelled it.
    int CheckCalRmSpeedLimit(int mask);
    // The end of a calibration or range measure run; restore gives the axes of the run
    // their normal velocity and acceleration back.
    void OnCalRmFinished(int restore);
    void SuspendPolling(int flag);

    // Measure Pitch: a CAL during which the controller measures the spindle pitches.
    void OnMeasurePitch();
    void FinishAutoPitch();
    // What Measure Pitch holds in the controller goes back without a question (the
    // disconnect, the close): the automatic measurement switched off, the pitches read at
    // the start written back (all of them, or after a measured axis only its own); the new
    // pitches are not kept.
    void PutBackMeasurePitch();
    void OnOpenCalLearn();
    void OnCalLrnPComp();

    // Positioning.
    // Reads the four target values when targets is given; the mask of the checked axes
    // among the present ones (bit 0 X ... bit 3 A). A Z-only controller has only Z.
    int GetAxisSelection(double* targets);
    void MoveSelectedAxes(int relative);
    void OnMoveAbsolute();
    void OnMoveRelative();
    void OnMoveToCenter();
    void OnMoveHome();
    void OnSetPos();
    void OnSetZero();
    void OnEditHome();
    void OnSetAsHome();
    void OnAxisCheck();
    // A limit-switch word of the worker: bit i the negative, bit 8 + i the positive end of axis i.
    void OnSwitchState(unsigned word);
    // While the link to the controller is lost, the buttons and arrows that move the axes
    // or set positions are greyed; they come back with the disconnect or the next
    // connection.
    void ShowLinkState();

    // The cursor joystick.
    void UpdateCursorJoystickArrows();
    void ShowCursorJoystickValues();
    void OnSpeedStepChanged(int axis);
    int UpdateJoystickCaption();
    void OnKeyCheck();
    bool IsCursorOver(int picture) const;
    void StartCursorJoystickMove();
    void StopCursorJoystickMove();
    void SendSpeedOrStep(double x, double y, double z, double a);
    // The page's keys before its controls see them: its own first, then the main window's.
    bool PreTranslateMessage(const ui::KeyMessage& message) override;
    // Keyboard jogging and Alt+C; true when handled. The main window's keys are left alone.
    bool OnKeyDown(ui::WParam key, ui::LParam flags);
    bool OnKeyUp(ui::WParam key);

    // The picture a control shows now (its resource number), 0 when none was set.
    int PictureShown(int id) const;
    // The arrow picture pressed now, 0 when none.
    int PressedArrow() const { return m_nPressedArrow; }
    bool AxisUsable(int axis) const { return m_bUsable[axis]; }

    int m_nDisplayCache = -1;  // reset at every page switch
    // The last calibration positions of the Cal Learn job per axis, in micrometres;
    // written by the worker.
    std::atomic<double> m_dCalPosEnc[4] = {};
    std::atomic<double> m_dCalPosMot[4] = {};

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;

  private:
    void CreateControls();
    void ConnectNotifications();
    void LayOutMarkers();
    bool RefusedWhileCalRm(int buttonId);
    void MoveAxes(int mask, const double* values, int relative);
    // False, with the refusal shown, when a target edit of an axis in the mask holds no number.
    bool TargetsHoldNumbers(int mask);
    void SetPicture(int id, int picture);
    void SetAxisArrows(int axis, bool usable, bool blank);
    void ShowJoystickInfo();
    void ReleasePressedArrow();
    void SendStopCommands();
    bool IsMainWindowKey(ui::WParam key, ui::LParam flags) const;
    bool JogKeyDown(ui::WParam key);
    void StartOrStopCalRm(bool calibration);
    void StartCalRm(bool calibration);
    bool StartPitchMeasure();
    bool SwitchAutoPitchOn();
    void SwitchAutoPitchOff();
    void ReleaseMeasurePitch();
    // The result box; true when the user keeps the new pitches.
    bool ReportAutoPitch(const double pitches[4]);
    void ApplyNewPitches(const double pitches[4]);
    void WriteBackOldPitches();

    int m_nLastSwitchWord = -1;
    bool m_bLinkLostShown = false;
    bool m_bUsable[4] = {};
    bool m_bBlocked[4] = {};
    std::int64_t m_nLastStart = 0;
    int m_nPressedArrow = 0;
    int m_nImageBeforePress = 0;
    std::map<int, int> m_pictures;
    // Measure Pitch: the controller's autopitch entries (-1 none) and the pitches in use at
    // the start (-1 not read).
    int m_nAutoPitchAxes[4] = {-1, -1, -1, -1};
    double m_dPitchBefore[4] = {-1.0, -1.0, -1.0, -1.0};
    // From the automatic measurement switched on until the new pitches are kept or the
    // old ones are written back.
    bool m_bPitchHeld = false;
};

extern CDialog1 g_Dialog1;

// The arrow picture a jog key selects (key the virtual key), 0 when the key is no jog key:
// arrows, numeric keypad 1 to 9 but 5, Page Up and Page Down; W, A, S, D, R and F only with
// the left-hand setting; any other key by anyKey (1 X+, 2 Y+, -1 X-, -2 Y-, else none).
int JogArrowForKey(ui::WParam key, bool leftHand, int anyKey);
// The continuous-speed command of the cursor joystick for the four axis values, in
// motor revolutions per second; ends in CR.
std::string CursorSpeedCommand(const double values[4]);
// A speed or step edit's value as the speed command takes it: mm/s (deg/s for degrees) in
// motor revolutions per second by the axis's gear and pitch; units 9 and 10 keep mm/s, and
// an axis without a pitch gets 0.
double CursorMotorSpeed(int axis, double value);
// The box text for a start without axes (English or German, French reads English), with
// the hint to the sequence when axes are checked but none of them is in it.
std::string NoAxisText(const char* english, const char* german, int selection);
// The decimals a pitch reply given with 6 decimals is asked again with (6: it stands):
// fewer for large pitches, more for small ones.
int PitchDecimals(const char* reply);
// The command that writes a pitch back: "!pitch x 2\r", trailing zeros and a bare point
// cut, never below its first 8 characters.
std::string PitchCommand(int axis, double pitch);
// The command that stops a continuous jog.
const char* CursorStopCommand();
