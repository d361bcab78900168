/*
 * Checks that InitDefaults brings the global settings records to their documented start values,
 * and that the storage behind them behaves as the rest of the program expects. The tests first
 * write other values into some fields, then call InitDefaults and compare, so a field that merely
 * kept its initial value is not mistaken for one that was reset. The records are process-wide, so
 * what one test writes stays until InitDefaults or the test itself puts it back. Further tests
 * cover the short global names that alias record fields, the numeric locale, the loader parameter
 * table and the length limit of text fields.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <iterator>
#include <string>

#include "core/init_defaults.h"
#include "core/language.h"
#include "core/loader_params.h"
#include "unit/field_cases.h"

namespace {

// Builds one row for ExpectFields: the field's name as text, a pointer to the member, and the
// expected value. Record may be a base of the record under test, since a pointer to a base member
// converts to a pointer to a member of the derived type. That is how CommonSettings rows fit a
// ProgramSettings check.
#define F(Record, field, value) \
    { #field, &Record::field, value }

TEST(Settings, ProgramSettingsDefaults) {
    // Both fields are moved off their defaults first. They must come back as -10000000 and "COM1",
    // which shows that InitDefaults writes them.
    g_Settings.WinLeft = 5;
    g_Settings.ComName = "COM9";
    InitDefaults();
    const ProgramSettings& s = g_Settings;
    EXPECT_EQ(s.FileVersion, 2.24);
    // One call covers fields of a single type, here int. The file version, a floating-point value,
    // and the port name, a text, are therefore compared on their own.
    ExpectFields<ProgramSettings, int>(s, {F(CommonSettings, IgnoreIniKelvaneSettings, 0),
                                           F(CommonSettings, ShowEncPos, 0),
                                           F(CommonSettings, LastDialog, 1),
                                           F(CommonSettings, UseColor, 1),
                                           F(CommonSettings, CsvFormat, 1),
                                           F(CommonSettings, DetectCtrlChange, 0),
                                           F(CommonSettings, TimeStamp, 0),
                                           F(CommonSettings, ShowErrorProtocol, 0),
                                           F(CommonSettings, WinFlags, 0),
                                           F(CommonSettings, WinShow, 1),
                                           F(CommonSettings, WinLeft, -10000000),
                                           F(CommonSettings, WinTop, -10000000),
                                           F(CommonSettings, WinRight, 10000000),
                                           F(CommonSettings, WinBottom, 10000000),
                                           F(CommonSettings, HideSetup, 0),
                                           F(CommonSettings, AbortOnDlgChange, 0),
                                           F(CommonSettings, ESCkeyMode, 2),
                                           F(CommonSettings, LeftHandCursor, 0),
                                           F(ConnectSettings, BaudRate, 57600),
                                           F(ConnectSettings, AutoConnect, 0),
                                           F(ConnectSettings, ScanEts, 0),
                                           F(ConnectSettings, SendPars, 0),
                                           F(ConnectSettings, ShowProt, 0),
                                           F(ConnectSettings, ProtMode, 1),
                                           F(ConnectSettings, ClearProt, 0),
                                           F(ConnectSettings, OldComDetectMethod, 0)});
    EXPECT_EQ(s.ComName.str(), "COM1");
    EXPECT_EQ(g_ServiceFile, 0);
    EXPECT_EQ(g_ServiceRestricted, 1);
    EXPECT_EQ(g_InterfaceType, 1);
}

TEST(Settings, GlobalNamesShareTheSettingsStorage) {
    InitDefaults();
    // Comparing addresses proves that the two names are one variable; equal values could also come
    // from two copies. The locale language is only required to hold the same value after the
    // defaults are set.
    EXPECT_EQ(&g_Settings.Language, &g_Language);
    EXPECT_EQ(g_LocaleLanguage, g_Language);

    // Each value goes in through the short global name and is read back through the record. A
    // global that became a separate variable would leave the record at its default and fail below.
    // The address has 11 characters, so the port name's limit of 15 does not cut it.
    g_PortName = "192.168.0.7";
    g_BaudRate = 115200;
    g_AutoConnect = 1;
    g_ScanEtsOnConnect = 1;
    g_SendSetupOnConnect = 1;
    g_ShowProtocolWindow = 1;
    g_ProtocolLevel = 3;
    g_QplFile = "/tmp/list.qpl";
    EXPECT_EQ(g_Settings.ComName.str(), "192.168.0.7");
    EXPECT_EQ(g_Settings.BaudRate, 115200);
    EXPECT_EQ(g_Settings.AutoConnect, 1);
    EXPECT_EQ(g_Settings.ScanEts, 1);
    EXPECT_EQ(g_Settings.SendPars, 1);
    EXPECT_EQ(g_Settings.ShowProt, 1);
    EXPECT_EQ(g_Settings.ProtMode, 3);
    // This alias points into the position list record, not into the program settings like the ones
    // above.
    EXPECT_EQ(g_PositionListSettings.QplFile, "/tmp/list.qpl");
}

TEST(Settings, NumbersUseADecimalPointAfterInitDefaults) {
    // Switches to a locale whose name differs from "C", so that the name read back below shows
    // whether InitDefaults set it. If the system does not have this locale, the call changes
    // nothing.
    std::setlocale(LC_NUMERIC, "C.utf8");
    InitDefaults();
    // A null locale argument asks for the current name without changing it.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    // The printf family takes its decimal character from LC_NUMERIC. Under a locale with a decimal
    // comma this text would be "2,5", and numbers written as text would no longer have the
    // expected form.
    std::snprintf(text, sizeof text, "%.1f", 2.5);
    EXPECT_STREQ(text, "2.5");
}

TEST(Settings, PageSettingsDefaults) {
    // Values left over from use: the count must return to 1 and the file name to empty.
    g_MeanderSettings.CountX = 12;
    g_PositionListSettings.Io.Edge = 0;
    g_QplFile = "old.qpl";
    InitDefaults();

    const ManualMoveSettings& m = g_ManualMoveSettings;
    // Per-axis defaults, indexed by axis. They are not uniform: the first two axes are enabled
    // with steps 1 and 2 for calibration and range measurement, while the last two hold 0.
    ExpectArray(m.Ena, {1, 1, 0, 0}, "Ena");
    ExpectArray(m.CurJoyStep, {1.0, 1.0, 1.0, 1.0}, "CurJoyStep");
    ExpectArray(m.CurJoySpeed, {10.0, 10.0, 10.0, 10.0}, "CurJoySpeed");
    ExpectArray(m.CalibStep, {1, 2, 0, 0}, "CalibStep");
    ExpectArray(m.RmStep, {1, 2, 0, 0}, "RmStep");
    ExpectArray(m.HomePos, {0.0, 0.0, 0.0, 0.0}, "HomePos");
    ExpectArray(m.VCal, {10.0, 10.0, 10.0, 10.0}, "VCal");
    ExpectArray(m.ACal, {0.5, 0.5, 0.5, 0.5}, "ACal");
    ExpectFields<ManualMoveSettings, int>(
        m, {F(ManualMoveSettings, CurJoyKeys, 0), F(ManualMoveSettings, CurJoyType, 0),
            F(ManualMoveSettings, AnyKey, 0), F(ManualMoveSettings, UseCalRmVel, 1),
            F(ManualMoveSettings, UseCalRmAccel, 0)});

    ExpectFields<IoMonitorSettings, int>(
        g_IoMonitorSettings,
        {F(IoMonitorSettings, DigOutVal, 0), F(IoMonitorSettings, EDigOutVal, 0),
         F(IoMonitorSettings, EDigRlyVal, 0), F(IoMonitorSettings, AdigOutVal, 0),
         F(IoMonitorSettings, AnaSliderLog0, 0), F(IoMonitorSettings, AnaSliderLog1, 0)});
    EXPECT_EQ(g_IoMonitorSettings.AnaOutVal0, 0.0);
    EXPECT_EQ(g_IoMonitorSettings.AnaOutVal1, 0.0);

    ExpectFields<TerminalSettings, int>(
        g_TerminalSettings, {F(TerminalSettings, ProtCommands, 1), F(TerminalSettings, Timeout, 1000),
                             F(TerminalSettings, KeepSentData, 1)});

    // The options are declared in MeanderOptions but checked on the whole settings record. The
    // nested Io options and the step request have their own test below.
    ExpectFields<MeanderSettings, int>(
        g_MeanderSettings,
        {F(MeanderOptions, Unidir, 0), F(MeanderOptions, CountX, 1), F(MeanderOptions, CountY, 1),
         F(MeanderOptions, CountZ, 0), F(MeanderOptions, WaitForKey, 0), F(MeanderOptions, AttachIO, 0),
         F(MeanderOptions, SwapXY, 0), F(MeanderOptions, EnaJoy, 0), F(MeanderOptions, UpdateStatusPos, 1),
         F(MeanderOptions, MCmd, 0), F(MeanderOptions, MoveBackToStartPos, 0),
         F(MeanderOptions, EndlessLoop, 0)});
    // The second template argument fixes the value type of a list, so the double fields need a
    // call separate from the int fields.
    ExpectFields<MeanderSettings, double>(
        g_MeanderSettings,
        {F(MeanderOptions, LenX, 0.0), F(MeanderOptions, LenY, 0.0), F(MeanderOptions, LenZ, 0.0),
         F(MeanderOptions, PosB, 0.0), F(MeanderOptions, Pause, 0.0)});

    ExpectFields<PositionListSettings, int>(
        g_PositionListSettings,
        {F(PositionListOptions, FromItem, 0), F(PositionListOptions, ToItem, 0),
         F(PositionListOptions, ValFromItem, 1), F(PositionListOptions, ValToItem, 1),
         F(PositionListOptions, Loop, 0), F(PositionListOptions, Relative, 0),
         F(PositionListOptions, MoveOnDoubleClick, 0), F(PositionListOptions, Loops, 1),
         F(PositionListOptions, WaitForKey, 0), F(PositionListOptions, AttachIO, 0)});
    EXPECT_EQ(g_PositionListSettings.Pause, 0.0);
    EXPECT_EQ(g_QplFile, "");

    ExpectFields<EncoderInfoSettings, int>(
        g_EncoderInfoSettings,
        {F(EncoderInfoSettings, FastOsc, 0), F(EncoderInfoSettings, OscData, 1),
         F(EncoderInfoSettings, OscColor, 1), F(EncoderInfoSettings, FastOscDelay, 20),
         F(EncoderInfoSettings, DefaultOscDelay, 200), F(EncoderInfoSettings, DrawRefMark, 0)});
    const EncoderInfoSettings& e = g_EncoderInfoSettings;
    // These arrays hold one entry per axis, so each axis's window has its own place and state.
    ExpectArray(e.AmpWindow, {0, 0, 0, 0}, "AmpWindow");
    ExpectArray(e.WinFlags, {0, 0, 0, 0}, "WinFlags");
    ExpectArray(e.WinShow, {1, 1, 1, 1}, "WinShow");
    ExpectArray(e.WinLeft, {-10000000, -10000000, -10000000, -10000000}, "WinLeft");
    ExpectArray(e.WinRight, {10000000, 10000000, 10000000, 10000000}, "WinRight");
    ExpectArray(e.WinTop, {-10000000, -10000000, -10000000, -10000000}, "WinTop");
    ExpectArray(e.WinBottom, {10000000, 10000000, 10000000, 10000000}, "WinBottom");

    ExpectFields<ScopeSettings, int>(
        g_ScopeSettings,
        {F(ScopeSettings, Function, 0), F(ScopeSettings, Source, 0), F(ScopeSettings, YAuto, 0),
         F(ScopeSettings, Measure, 1), F(ScopeSettings, ShowMot, 0), F(ScopeSettings, Settling, 0),
         F(ScopeSettings, DistTime, 0), F(ScopeSettings, Return, 1)});
    // With YAuto at 0 above, the start values of the vertical range are the fixed limits -1 and 1.
    ExpectFields<ScopeSettings, double>(
        g_ScopeSettings,
        {F(ScopeSettings, Value, 1.0), F(ScopeSettings, ValueDist, 1.0), F(ScopeSettings, ValueTime, 5.0),
         F(ScopeSettings, YMax, 1.0), F(ScopeSettings, YMin, -1.0)});
    ExpectFields<OvraSpeedSettings, double>(
        g_OvraSpeedSettings, {F(OvraSpeedSettings, Speed1, 10.0), F(OvraSpeedSettings, Speed2, 10.0),
                              F(OvraSpeedSettings, Speed3, 10.0)});
}

TEST(Settings, RunIoOptionsDefaultsAndTheUntouchedStepRequest) {
    // InitDefaults must leave the step requests alone, so they get two different nonzero values
    // here. The working copy of the I/O options and its variant flag are changed too, but these
    // must be reset.
    g_MeanderSettings.StepRequest = 1;
    g_PositionListSettings.StepRequest = -1;
    g_IoOptionsWork.OptionInput = 3;
    g_IoOptionsListVariant = 1;
    InitDefaults();

    // Three separate instances of one type must get the same defaults. Pointers keep the loop on
    // the live globals; an array of values would compare copies.
    const RunIoOptions* instances[] = {&g_MeanderSettings.Io, &g_PositionListSettings.Io, &g_IoOptionsWork};
    for (const RunIoOptions* io : instances) {
        ExpectFields<RunIoOptions, int>(
            *io,
            {F(RunIoOptions, OptionInput, 0), F(RunIoOptions, OptionOutput, 0), F(RunIoOptions, IoInPol, 0),
             F(RunIoOptions, Edge, 1), F(RunIoOptions, Keyboard, 0), F(RunIoOptions, HdiKey, 0),
             F(RunIoOptions, HdiKey2, 0), F(RunIoOptions, AuxIoIn, 0), F(RunIoOptions, HdiStopKey, 0)});
    }
    EXPECT_EQ(g_IoOptionsListVariant, 0);
    // Both requests must still hold the values from before InitDefaults, sign included.
    EXPECT_EQ(g_MeanderSettings.StepRequest, 1);
    EXPECT_EQ(g_PositionListSettings.StepRequest, -1);
    // InitDefaults does not clear these fields, so the test must do it itself; otherwise the
    // requests would stay set for later tests in the process.
    g_MeanderSettings.StepRequest = 0;
    g_PositionListSettings.StepRequest = 0;
}

TEST(Settings, FunctionKeyDefaults) {
    // Only record 5 is changed, yet all 13 are checked, so a loop in InitDefaults that stopped
    // early or skipped a record would show.
    g_FKeys[5].FKeyType = 4;
    g_FKeys[5].FKeyFileName = "keys.mac";
    InitDefaults();
    for (int i = 0; i < 13; ++i) {
        const FKeyRecord& k = g_FKeys[i];
        const std::string where = "F-key " + std::to_string(i);
        // The number in the name is the array index, so the names run from "F-0" to "F-12".
        EXPECT_EQ(k.FKeyName.str(), "F-" + std::to_string(i)) << where;
        EXPECT_EQ(k.FKeyType, 0) << where;
        EXPECT_EQ(k.ShowFKeyName, 0) << where;
        EXPECT_EQ(k.FKeyCommands.str(), "!accel 0.2 0.2") << where;
        EXPECT_TRUE(k.FKeyFileName.empty()) << where;
        ExpectArray(k.Vel, {10.0, 10.0, 10.0, 10.0}, "Vel");
        ExpectArray(k.KeyJSVel, {10.0, 10.0, 10.0, 10.0}, "KeyJSVel");
        ExpectArray(k.KeyJSVec, {1.0, 1.0, 1.0, 1.0}, "KeyJSVec");
        EXPECT_EQ(k.DialogCall, 1) << where;
    }
}

TEST(Settings, IoLabelsAndLoaderParametersAreCleared) {
    // One entry in each label array gets a text, and the loader parameters get values of both
    // kinds: Par0 and Par28 are real, Par15 is an integer. All of them must be cleared.
    g_IoLabels.In[23] = "Door";
    g_IoLabels.Out[0] = "Lamp";
    g_IoLabels.Ein[11] = "Foot switch";
    g_IoLabels.Eout[7] = "Horn";
    g_LoaderParams.Par0_Xcenter = 12.5;
    g_LoaderParams.Par15_Maga_Size = 4;
    g_LoaderParams.Par28 = -1.0;
    InitDefaults();
    for (const auto& label : g_IoLabels.In) EXPECT_TRUE(label.empty());
    for (const auto& label : g_IoLabels.Out) EXPECT_TRUE(label.empty());
    for (const auto& label : g_IoLabels.Ein) EXPECT_TRUE(label.empty());
    for (const auto& label : g_IoLabels.Eout) EXPECT_TRUE(label.empty());
    for (const LoaderParamInfo& p : kLoaderParamTable) {
        // A table entry points to either a real or an integer member, and the other pointer is
        // null. The test must choose before it dereferences, because going through a null member
        // pointer is undefined. Both branches yield a double, so one comparison with 0.0 serves
        // both kinds.
        const double value = p.real ? g_LoaderParams.*p.real : g_LoaderParams.*p.integer;
        EXPECT_EQ(value, 0.0) << p.key;
    }
}

TEST(Settings, LoaderParameterTableByNumber) {
    // The parameter numbers stored as integers; every other number must be real. The two
    // expectations in the loop together require exactly one non-null pointer per entry, which the
    // clearing test above relies on.
    const int integers[] = {15, 16, 17, 18, 25, 26};
    for (int n = 0; n < kLoaderParamCount; ++n) {
        const bool isInteger = std::find(std::begin(integers), std::end(integers), n) != std::end(integers);
        EXPECT_EQ(kLoaderParamTable[n].integer != nullptr, isInteger) << n;
        EXPECT_EQ(kLoaderParamTable[n].real != nullptr, !isInteger) << n;
    }
    // Samples from the start, middle and end show that the table index equals the number in the
    // key. An entry inserted or dropped in between would shift the later ones.
    EXPECT_STREQ(kLoaderParamTable[0].key, "Par0_Xcenter");
    EXPECT_STREQ(kLoaderParamTable[14].key, "Par14_Seated_dZ");
    EXPECT_STREQ(kLoaderParamTable[18].key, "Par18_MagnetDelay");
    EXPECT_STREQ(kLoaderParamTable[24].key, "Par24_Sens4Z0");
    EXPECT_STREQ(kLoaderParamTable[28].key, "Par28");
}

TEST(Settings, TextFieldsKeepTheirCharacterLimit) {
    struct Case {
        std::string written;
        std::string kept;
    };
    // ComName holds at most 15 characters, whatever their encoded size.
    const Case cases[] = {
        {"COM1", "COM1"},
        {"123456789012345", "123456789012345"},
        {"1234567890123456789", "123456789012345"},
        {"\u00E4\u00E4" + std::string(20, 'a'), "\u00E4\u00E4" + std::string(13, 'a')},
    };
    for (const Case& c : cases) {
        g_PortName = c.written;
        EXPECT_EQ(g_Settings.ComName.str(), c.kept);
    }
    // Key names and I/O labels hold 23 characters. The texts are plain ASCII, so the size in bytes
    // equals the number of characters.
    g_FKeys[1].FKeyName = std::string(40, 'n');
    EXPECT_EQ(g_FKeys[1].FKeyName.str().size(), 23u);
    g_IoLabels.In[0] = std::string(30, 'l');
    EXPECT_EQ(g_IoLabels.In[0].str().size(), 23u);
    // Puts the defaults back so that the shortened names do not reach later tests.
    InitDefaults();
}

}  // namespace
