#pragma once
// The program's copy of every controller parameter it can read, edit, send,
// store, reset and save. Every saved field carries the name of its INI key; an
// array field holds the keys that share its stem, with the suffix given beside
// it (X, Y, Z, A for axes, or the number). The member initialisers are the
// defaults that ResetParameterImage and InitDefaults store.
#include "core/bounded_text.h"

// One axis, sections "[Morva\X]" to "[Morva\A]".
struct AxisParams {
    int Active = 1;
    int Dimension = 2;
    double Gear = 1.0;
    double Pitch = 1.0;
    int AxisDirection = 0;
    int Autostatus = 1;
    double MotorCurrent = 1.0;
    int CurrentReduction = 100;
    int CurrentDelay = 0;
    int MotorSteps = 200;
    int MotorTable = 0;
    double MaxCur = -1.0;  // read only from the controller; no INI key
    double VMax = 100.0;
    double AMax = 1.0;
    double Vel = 10.0;
    double SecVel = 10.0;
    double Accel = 0.1;
    double StopAccel = 0.5;
    int AccelFunc = 0;
    double Jerk = 500.0;
    int ScanMode = 0;  // survives every reset
    double ScanVel = 1.0;
    int JoystickMode = 2;
    int JoystickDir = 2;  // 0 for A
    int JoyWindow = 14;
    int JoyCurve = 0;
    int JoyToAxis = 0;  // axis index + 1
    int JoyChangeAxis = 0;
    double JoyVel = 20.0;
    double KeySpeed1 = 1.0;
    double KeySpeed2 = 10.0;
    int HwFilter = 1;
    double HwFactor = 1.0;
    double HwFactorB = 14.0;
    double TbFactor = 1.0;
    int HdiMode = 1;
    int AxisSelect = 0;
    int NoSetLimit = 0;
    int SoftLimit = 1;
    double LimitMin = -1000.0;
    double LimitMax = 1000.0;
    int LimitSw0Type = 1;
    int LimitSw0Active = 1;
    int LimitSw0Polarity = 0;
    int LimitSwRefType = 1;
    int LimitSwRefActive = 0;
    int LimitSwRefPolarity = 0;
    int LimitSwEndType = 1;
    int LimitSwEndActive = 1;
    int LimitSwEndPolarity = 0;
    int LimitSwDirection = 0;
    int CalMode = 0;
    int ExtMode = 0;
    int CalRequired = 0;
    int CalDirection = 0;
    int RefDir = 0;
    double CalibOffset = 0.0;
    double RmOffset = 0.0;
    double PosShift = 0.0;
    double CalBSpeed = 50.0;
    double CalVel1 = 10.0;
    double CalVel2 = 0.5;
    double RmVel1 = 10.0;
    double RmVel2 = 0.5;
    int CalTimeout = 60;
    int KeepRm = 0;
    int LimMode = 0;
    int Encoder = 0;
    int EncType = 0;  // 1 = TTL; the INI key "EncTTL" is derived from it
    int EncDir = 0;
    int EncNas = 0;
    int EncoderRefSignal = 0;
    double EncoderRefSpeed = 5.0;  // the INI value is this times 100
    double EncoderPeriod = 0.5;
    double EncVel = 2.0;
    double AbsEncoderResolution = 78.125;
    int AbsEncoderFormat = 24;
    double AbsEncoderMaxFreq = 5.0;
    double AbsEncoderTimeout = 20.0;
    double AbsEncoderAckLen = 0.0;
    int AbsEncoderSsiShift = 1;
    int EncSearchDir = 0;
    double TargetWindow = 0.001;
    int ControllerMode = 0;
    double ControllerFactor = 2.0;
    double ControllerFactor2 = 2.0;
    double ControllerSteps = 0.1;
    int ControllerTWDelay = 250;
    int ControllerTimeout = 2000;
    int ControllerCall = 5;
    int CtrSM = 0;
    double BackLash = 0.0;
    int BlSmooth = 0;
    double AngleCorr = 0.0;
    int PrecMode = 0;
    double PrecDist = 0.0;
    int ModuloMode = 0;
    int EcoMove = 0;
    int Brake = 0;
    double CurKp = 2.5;
    double CurKi = 0.5;
    double CurKv = 0.3;
    int CurKiLim = 26200;
    // The reply of "?motcp"; no INI keys.
    int MotCP1 = 0;
    int MotCP2 = 0;
    int MotCP3 = 0;
    int MotCP4 = 0;
    double MotCP5 = 0.0;
};

// The groups of ControllerParams are separate bases so that each can be put
// back to its defaults on its own while the fields keep their plain names.

// Trigger group of "[Morva]"; reset by ResetParameterImage.
struct ControllerTriggerParams {
    int TriggerAxis = 1;  // 0 none, 1 X ... 4 A
    double TriggerFreq = 2500.0;
    double TriggerDistance = 0.0;
    int TriggerSignal = 40;
    int TriggerMode = 0;
    int UseTriggerSecondWidthDelay = 0;
    int TriggerSecondDelay = 0;
    int TriggerSecondWidth = 0;
    int TriggerOutput = 1;
    int TriggerComp = 0;
    double TriggerBWidth = 40.0;
    double TriggerBDelay = 0.0;
    double TriggerBFrequ = 100.0;
    int Trigger = 0;
    int TriggerEncoder = 0;
};

// Snapshot and homing group of "[Morva]"; reset by ResetParameterImage.
struct ControllerSnapshotParams {
    int SnapshotMode = 0;
    int SnapshotLevel = 0;
    int SnapshotFilter = 10;
    int SnapshotCounter = 0;  // no INI key
    int SnapshotEnable = 0;   // no INI key
    int SnapshotWrapMode = 2;
    int SnapshotPreset = 0;
    double Prehome[4] = {};       // PrehomeX ... PrehomeA
    double Home[4] = {};          // HomeX ... HomeA
    double SnapshotJump[4] = {};  // SnapshotJumpX ... SnapshotJumpA
    int SnapshotAxis[4] = {};     // SnapshotAxisX ... SnapshotAxisA
};

// I/O, network and brake group of "[Morva]"; set only by InitDefaults
// (MoveDelay and MovePause also by the reset of axis X).
struct ControllerIoParams {
    int StatusOut = 0;
    int StopPol = 0;
    int NoLed = 0;
    int ADigInTyp[5] = {1, 1, 1, 1, 1};   // ADigInTyp0 ... ADigInTyp4
    int ADigInFunc[5] = {0, 0, 1, 2, 0};  // ADigInFunc0 ... ADigInFunc4
    int AnaMode = 0;
    double AnaOutP0 = 0.0;
    double AnaOutP1 = 0.0;
    int Resolution = 4;
    int RS232Baud = 57600;
    BoundedText<16> IPaddr{"0.0.0.0"};
    BoundedText<16> Netmask{"255.255.255.0"};
    BoundedText<16> Gateway{"192.168.1.254"};
    double VBrake1 = 24.0;
    double VBrake2 = 24.0;
    int BrakeDelay = 100;
    int ADigOutPreset[4] = {};  // ADigOutPreset0 ... ADigOutPreset3
    int BrakeMode = 0;
    int MoveDelay = 0;
    int MovePause = 0;
    int uSteps = 819200;
};

// Controller-wide parameters, section "[Morva]".
struct ControllerParams : ControllerTriggerParams, ControllerSnapshotParams, ControllerIoParams {};

// One axis of the Ovra module, sections "[OvraSetup\1]" to "[OvraSetup\3]".
struct OvraAxisParams {
    int Active = 1;
    int AxisDirection = 0;
    double Vel = 10.0;
    double Accel = 0.2;
    double StopAccel = 1.5;
    double Pitch = 1.0;
    double Gear = 1.0;
    int MotorSteps = 200;
    double MotorCurrent = 0.7;
    int CurrentReduction = 100;
    int CurDelay = 0;
    int SwType_E0 = 1;
    int SwType_EE = 1;
    int SoftLimit = 1;
    double CalibOffset = 0.0;
    double RmOffset = 0.0;
    double CalVel1 = 10.0;
    double CalVel2 = 0.5;
    double RmVel1 = 10.0;
    double RmVel2 = 0.5;
    int CalTimeout = 90;
    int MotCPA = 0;
    int MotCPB = 0;
    int SwDir = 0;
    int JoyDir = 1;
};

// Section "[OvraIoSetup]".
struct OvraIoParams {
    int Snapshot = 0;
    int SnapshotMode = -1;
    int SnapshotLevel = 0;
    int StopPol = 0;
};

// One I/O card, sections "[IoCard1]" and "[IoCard2]"; the INI keys carry the
// card: "IoCard1Typ", "IoCard2InPol", ... Bit masks, one bit per input or output.
struct IoCardParams {
    int Typ = 0;
    int InPol = 0;
    int OutPreset = 0;
};

inline constexpr IoCardParams kIoCard1Defaults{16777215, 63, 0};  // 24-input I/O-1 port
inline constexpr IoCardParams kIoCard2Defaults{4095, 4095, 0};    // 12-input Multi I/O port

// Section "[ETS]"; set only once, at start-up.
struct EtsModes {
    int Mode = 4;
    int PosMode = 0;
};

// Input-device parameters, section "[DLG\Hdi]" (written only with the settings).
struct HdiSettings {
    int KeyMode = 0;
    double ZwTravel1 = 0.1;
    double ZwTravel2 = 0.01;
    double ZwTravel3 = 1.0;
    char ZwAxis = 'z';
    double JoySpeed[4] = {10.0, 10.0, 10.0, 10.0};  // JoySpeed1 ... JoySpeed4
    int KeyFunc[4] = {};                            // KeyFunc1 ... KeyFunc4
    int KeyFuncParam[4] = {};                       // KeyFuncParam1 ... KeyFuncParam4
    BoundedText<64> KeyFuncText{"-"};
    int KeyFuncLock = 0;  // no INI key
};

extern ControllerParams g_CtrlParams;
extern AxisParams g_AxisParams[4];
extern OvraAxisParams g_OvraAxisParams[3];
extern OvraIoParams g_OvraIoParams;
extern IoCardParams g_IoCardParams[2];
extern EtsModes g_EtsModes;
extern HdiSettings g_HdiSettings;
// Lock-state bits per axis from "?lockstate"; no INI key.
extern int g_AxisLockState[4];

// Puts the image back to its defaults: a negative axis resets the trigger,
// snapshot and homing groups, HideSetup and all four axes; 0 to 3 that axis
// only; a larger value nothing.
void ResetParameterImage(int axis);
