#pragma once
// The program's own settings: how it starts, connects and looks, what each tool
// page showed last, the PC function keys and the user's I/O labels. Every saved
// field carries the name of its INI key; an array field holds the keys that
// share its stem, with the suffix given beside it. The member initialisers are
// the defaults that InitDefaults stores.
#include <atomic>
#include <string>

#include "core/bounded_text.h"
#include "core/language.h"

// Keys of "[Common]" except Language, which is g_Language (language.h).
struct CommonSettings {
    double FileVersion = 2.24;
    int IgnoreIniKelvaneSettings = 0;
    int ShowEncPos = 0;
    int LastDialog = 1;  // page-tree node 0 to 77
    int UseColor = 1;    // 0 white, 1 system colour, 2 dark
    int CsvFormat = 1;
    int DetectCtrlChange = 0;
    int TimeStamp = 0;
    int ShowErrorProtocol = 0;
    int WinFlags = 0;
    int WinShow = 1;
    // -10000000 and 10000000 stand for "no stored position".
    int WinLeft = -10000000;
    int WinTop = -10000000;
    int WinRight = 10000000;
    int WinBottom = 10000000;
    int HideSetup = 0;
    int AbortOnDlgChange = 0;
    int ESCkeyMode = 2;  // 0 unused, 1 STOP in the main window, 2 STOP in every window
    int LeftHandCursor = 0;
};

// Keys of "[Connect]".
struct ConnectSettings {
    BoundedText<16> ComName{"COM1"};  // COM port name or IPv4 address
    int BaudRate = 57600;
    int AutoConnect = 0;
    int ScanEts = 0;
    int SendPars = 0;
    int ShowProt = 0;
    int ProtMode = 1;  // 1 PC time, 2 time difference, 3 none
    int ClearProt = 0;
    int OldComDetectMethod = 0;
};

struct ProgramSettings : CommonSettings, ConnectSettings {
    int& Language = g_Language;
};

extern ProgramSettings g_Settings;

// Other names of fields of g_Settings; the same storage.
extern BoundedText<16>& g_PortName;
extern int& g_BaudRate;
extern int& g_AutoConnect;
extern int& g_ScanEtsOnConnect;
extern int& g_SendSetupOnConnect;
extern int& g_ShowProtocolWindow;
extern int& g_ProtocolLevel;

// Section "[DLG\1]", Manual Move page.
struct ManualMoveSettings {
    int Ena[4] = {1, 1, 0, 0};  // EnaX ... EnaA
    int CurJoyKeys = 0;
    int CurJoyType = 0;
    int AnyKey = 0;
    double CurJoyStep[4] = {1.0, 1.0, 1.0, 1.0};       // CurJoyStepX ... CurJoyStepA
    double CurJoySpeed[4] = {10.0, 10.0, 10.0, 10.0};  // CurJoySpeedX ... CurJoySpeedA
    int CalibStep[4] = {1, 2, 0, 0};                   // CalibStep1 ... CalibStep4
    int RmStep[4] = {1, 2, 0, 0};                      // RmStep1 ... RmStep4
    double HomePos[4] = {};                            // HomePosX ... HomePosA
    double VCal[4] = {10.0, 10.0, 10.0, 10.0};         // VCalX ... VCalA
    double ACal[4] = {0.5, 0.5, 0.5, 0.5};             // ACalX ... ACalA
    int UseCalRmVel = 1;
    int UseCalRmAccel = 0;
};

// Section "[DLG\2]", I/O monitor page.
struct IoMonitorSettings {
    int DigOutVal = 0;
    int EDigOutVal = 0;
    int EDigRlyVal = 0;
    int AdigOutVal = 0;
    double AnaOutVal0 = 0.0;
    double AnaOutVal1 = 0.0;
    int AnaSliderLog0 = 0;
    int AnaSliderLog1 = 0;
};

// Section "[DLG\3]", command terminal.
struct TerminalSettings {
    int ProtCommands = 1;
    int Timeout = 1000;
    int KeepSentData = 1;
};

// Inputs and outputs a list or meander run is attached to. The meander does
// not use HdiKey2 and HdiStopKey.
struct RunIoOptions {
    int OptionInput = 0;
    int OptionOutput = 0;
    int IoInPol = 0;
    int Edge = 1;
    int Keyboard = 0;
    int HdiKey = 0;
    int HdiKey2 = 0;
    int AuxIoIn = 0;
    int HdiStopKey = 0;
};

// The saved part of section "[DLG\4]", meander page and run.
struct MeanderOptions {
    int Unidir = 0;
    int CountX = 1;
    int CountY = 1;
    int CountZ = 0;
    double LenX = 0.0;
    double LenY = 0.0;
    double LenZ = 0.0;
    double PosB = 0.0;
    double Pause = 0.0;
    int WaitForKey = 0;
    int AttachIO = 0;
    int SwapXY = 0;
    int EnaJoy = 0;
    int UpdateStatusPos = 1;
    int MCmd = 0;
    int MoveBackToStartPos = 0;
    int EndlessLoop = 0;
    RunIoOptions Io;
};

// The page and the worker's run both write the step request, so it is atomic;
// it has no INI key and InitDefaults leaves it alone.
struct MeanderSettings : MeanderOptions {
    std::atomic<int> StepRequest{0};  // -1 previous, 1 next, 0 none
};

// The saved part of section "[DLG\5]", position list page and run.
struct PositionListOptions {
    int FromItem = 0;
    int ToItem = 0;
    int ValFromItem = 1;
    int ValToItem = 1;
    int Loop = 0;
    int Relative = 0;
    int MoveOnDoubleClick = 0;
    int Loops = 1;
    double Pause = 0.0;
    int WaitForKey = 0;
    int AttachIO = 0;
    RunIoOptions Io;
    std::string QplFile;  // the last list file, any length
};

struct PositionListSettings : PositionListOptions {
    std::atomic<int> StepRequest{0};  // -1 previous, 1 next, 0 none
};

// Section "[EncoderInfo]", encoder monitor page: the amplitude window of each
// axis and its placement; the per-axis keys end in the axis letter.
struct EncoderInfoSettings {
    int FastOsc = 0;
    int OscData = 1;
    int OscColor = 1;
    int FastOscDelay = 20;
    int DefaultOscDelay = 200;
    int DrawRefMark = 0;
    int AmpWindow[4] = {};  // AmpWindowX ... AmpWindowA
    int WinFlags[4] = {};   // WinFlagsX ...
    int WinShow[4] = {1, 1, 1, 1};
    int WinLeft[4] = {-10000000, -10000000, -10000000, -10000000};
    int WinRight[4] = {10000000, 10000000, 10000000, 10000000};
    int WinTop[4] = {-10000000, -10000000, -10000000, -10000000};
    int WinBottom[4] = {10000000, 10000000, 10000000, 10000000};
};

// Section "[Scope]", oscilloscope page.
struct ScopeSettings {
    int Function = 0;
    int Source = 0;
    double Value = 1.0;
    double ValueDist = 1.0;
    double ValueTime = 5.0;
    double YMax = 1.0;
    double YMin = -1.0;
    int YAuto = 0;
    int Measure = 1;
    int ShowMot = 0;
    int Settling = 0;
    int DistTime = 0;
    int Return = 1;
};

// Section "[Ovra]", Ovra module page.
struct OvraSpeedSettings {
    double Speed1 = 10.0;
    double Speed2 = 10.0;
    double Speed3 = 10.0;
};

// One PC function key, sections "[FKeys\1]" to "[FKeys\12]".
struct FKeyRecord {
    int FKeyType = 0;  // action type 0 to 7
    int ShowFKeyName = 0;
    BoundedText<24> FKeyName;  // "F-%d" with the record index
    // One command per line: lines end in a line feed and may hold carriage returns.
    BoundedText<64> FKeyCommands{"!accel 0.2 0.2"};
    BoundedText<256> FKeyFileName;
    double Vel[4] = {10.0, 10.0, 10.0, 10.0};       // VelX ... VelA
    double KeyJSVel[4] = {10.0, 10.0, 10.0, 10.0};  // KeyJSVelX ... KeyJSVelA
    double KeyJSVec[4] = {1.0, 1.0, 1.0, 1.0};      // KeyJSVecX ... KeyJSVecA
    int DialogCall = 1;                             // page-tree node
};

// Section "[IONames]": the user's names of the digital inputs and outputs.
struct IoLabelTable {
    BoundedText<24> In[24];   // In0 ... In23, card 1 (I/O-1 port)
    BoundedText<24> Out[8];   // Out0 ... Out7, card 1
    BoundedText<24> Ein[12];  // Ein0 ... Ein11, card 2 (Multi I/O port)
    BoundedText<24> Eout[8];  // Eout0 ... Eout7, card 2
};

extern ManualMoveSettings g_ManualMoveSettings;
extern IoMonitorSettings g_IoMonitorSettings;
extern TerminalSettings g_TerminalSettings;
extern MeanderSettings g_MeanderSettings;
extern PositionListSettings g_PositionListSettings;
extern std::string& g_QplFile;  // g_PositionListSettings.QplFile
extern EncoderInfoSettings g_EncoderInfoSettings;
extern ScopeSettings g_ScopeSettings;
extern OvraSpeedSettings g_OvraSpeedSettings;
// Index = key number; record 0 is neither saved nor executed.
extern FKeyRecord g_FKeys[13];
extern IoLabelTable g_IoLabels;

// Working copy of the shared I/O Options dialog, and which run it edits
// (1 the position list, 0 the meander); not saved.
extern RunIoOptions g_IoOptionsWork;
extern int g_IoOptionsListVariant;

// Start-up values that the service rules set again after InitDefaults.
extern int g_ServiceFile;
extern int g_ServiceRestricted;
extern int g_InterfaceType;
