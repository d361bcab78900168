/*
 * Checks the global parameter records after InitDefaults and after ResetParameterImage, which
 * restores only part of them. The expected axis, trigger and snapshot values sit in helper
 * functions; the trigger and snapshot helper serves both the defaults test and the reset test. For
 * the reset, the records are first set to defaults, then scrambled with other values, then reset,
 * so that a field shows whether it was restored or left alone. The records are shared by the tests
 * and stay changed afterwards, which is why a test has to call InitDefaults before it looks at
 * them.
 */
#include "core/parameter_image.h"

#include <gtest/gtest.h>

#include "core/init_defaults.h"
#include "core/settings.h"
#include "unit/field_cases.h"

namespace {

using AxisInt = FieldCase<AxisParams, int>;
using AxisDouble = FieldCase<AxisParams, double>;
// Builds one table row: the field's name as text for the failure message, a pointer to the member
// and the expected value. Record may be a base of the type being checked, as a pointer to a base
// member converts to one of the derived type. That is how ControllerTriggerParams fields appear in
// a ControllerParams table.
#define F(Record, field, value) \
    { #field, &Record::field, value }

// Takes a zero-based axis from 0 to 3 and doesn't check it before indexing. Two fields depend on
// the axis: JoyToAxis is the axis number plus one, so axis 0 expects 1 and axis 3 expects 4, and
// JoystickDir is 0 for axis 3 but 2 for the others.
void ExpectAxisDefaults(int axis) {
    const AxisParams& p = g_AxisParams[axis];
    // Without this prefix a failure in the shared tables would not tell which of the four axes it
    // came from.
    const std::string where = "axis " + std::to_string(axis) + ": ";
    // A member pointer's type includes the type of the field, so int and double fields need
    // separate tables. A field whose type changes has to move to the other one. ScanMode is not
    // listed; the reset test checks it separately, as a field that keeps its value.
    ExpectFields<AxisParams, int>(p,
                                  {F(AxisParams, Active, 1),
                                   F(AxisParams, Dimension, 2),
                                   F(AxisParams, AxisDirection, 0),
                                   F(AxisParams, Autostatus, 1),
                                   F(AxisParams, CurrentReduction, 100),
                                   F(AxisParams, CurrentDelay, 0),
                                   F(AxisParams, MotorSteps, 200),
                                   F(AxisParams, MotorTable, 0),
                                   F(AxisParams, AccelFunc, 0),
                                   F(AxisParams, JoystickMode, 2),
                                   F(AxisParams, JoystickDir, axis == 3 ? 0 : 2),
                                   F(AxisParams, JoyWindow, 14),
                                   F(AxisParams, JoyCurve, 0),
                                   F(AxisParams, JoyToAxis, axis + 1),
                                   F(AxisParams, JoyChangeAxis, 0),
                                   F(AxisParams, HwFilter, 1),
                                   F(AxisParams, HdiMode, 1),
                                   F(AxisParams, AxisSelect, 0),
                                   F(AxisParams, NoSetLimit, 0),
                                   F(AxisParams, SoftLimit, 1),
                                   F(AxisParams, LimitSw0Type, 1),
                                   F(AxisParams, LimitSw0Active, 1),
                                   F(AxisParams, LimitSw0Polarity, 0),
                                   F(AxisParams, LimitSwRefType, 1),
                                   F(AxisParams, LimitSwRefActive, 0),
                                   F(AxisParams, LimitSwRefPolarity, 0),
                                   F(AxisParams, LimitSwEndType, 1),
                                   F(AxisParams, LimitSwEndActive, 1),
                                   F(AxisParams, LimitSwEndPolarity, 0),
                                   F(AxisParams, LimitSwDirection, 0),
                                   F(AxisParams, CalMode, 0),
                                   F(AxisParams, ExtMode, 0),
                                   F(AxisParams, CalRequired, 0),
                                   F(AxisParams, CalDirection, 0),
                                   F(AxisParams, RefDir, 0),
                                   F(AxisParams, CalTimeout, 60),
                                   F(AxisParams, KeepRm, 0),
                                   F(AxisParams, LimMode, 0),
                                   F(AxisParams, Encoder, 0),
                                   F(AxisParams, EncType, 0),
                                   F(AxisParams, EncDir, 0),
                                   F(AxisParams, EncNas, 0),
                                   F(AxisParams, EncoderRefSignal, 0),
                                   F(AxisParams, AbsEncoderFormat, 24),
                                   F(AxisParams, AbsEncoderSsiShift, 1),
                                   F(AxisParams, EncSearchDir, 0),
                                   F(AxisParams, ControllerMode, 0),
                                   F(AxisParams, ControllerTWDelay, 250),
                                   F(AxisParams, ControllerTimeout, 2000),
                                   F(AxisParams, ControllerCall, 5),
                                   F(AxisParams, CtrSM, 0),
                                   F(AxisParams, BlSmooth, 0),
                                   F(AxisParams, PrecMode, 0),
                                   F(AxisParams, ModuloMode, 0),
                                   F(AxisParams, EcoMove, 0),
                                   F(AxisParams, Brake, 0),
                                   F(AxisParams, CurKiLim, 26200),
                                   F(AxisParams, MotCP1, 0),
                                   F(AxisParams, MotCP2, 0),
                                   F(AxisParams, MotCP3, 0),
                                   F(AxisParams, MotCP4, 0)},
                                  where);
    // A new floating-point axis field belongs here. If a reset is to restore it as well, Scramble
    // and AxisWasReset need it too, since the reset test doesn't run this table.
    ExpectFields<AxisParams, double>(p,
                                     {F(AxisParams, Gear, 1.0),
                                      F(AxisParams, Pitch, 1.0),
                                      F(AxisParams, MotorCurrent, 1.0),
                                      F(AxisParams, MaxCur, -1.0),
                                      F(AxisParams, VMax, 100.0),
                                      F(AxisParams, AMax, 1.0),
                                      F(AxisParams, Vel, 10.0),
                                      F(AxisParams, SecVel, 10.0),
                                      F(AxisParams, Accel, 0.1),
                                      F(AxisParams, StopAccel, 0.5),
                                      F(AxisParams, Jerk, 500.0),
                                      F(AxisParams, ScanVel, 1.0),
                                      F(AxisParams, JoyVel, 20.0),
                                      F(AxisParams, KeySpeed1, 1.0),
                                      F(AxisParams, KeySpeed2, 10.0),
                                      F(AxisParams, HwFactor, 1.0),
                                      F(AxisParams, HwFactorB, 14.0),
                                      F(AxisParams, TbFactor, 1.0),
                                      F(AxisParams, LimitMin, -1000.0),
                                      F(AxisParams, LimitMax, 1000.0),
                                      F(AxisParams, CalibOffset, 0.0),
                                      F(AxisParams, RmOffset, 0.0),
                                      F(AxisParams, PosShift, 0.0),
                                      F(AxisParams, CalBSpeed, 50.0),
                                      F(AxisParams, CalVel1, 10.0),
                                      F(AxisParams, CalVel2, 0.5),
                                      F(AxisParams, RmVel1, 10.0),
                                      F(AxisParams, RmVel2, 0.5),
                                      F(AxisParams, EncoderRefSpeed, 5.0),
                                      F(AxisParams, EncoderPeriod, 0.5),
                                      F(AxisParams, EncVel, 2.0),
                                      F(AxisParams, AbsEncoderResolution, 78.125),
                                      F(AxisParams, AbsEncoderMaxFreq, 5.0),
                                      F(AxisParams, AbsEncoderTimeout, 20.0),
                                      F(AxisParams, AbsEncoderAckLen, 0.0),
                                      F(AxisParams, TargetWindow, 0.001),
                                      F(AxisParams, ControllerFactor, 2.0),
                                      F(AxisParams, ControllerFactor2, 2.0),
                                      F(AxisParams, ControllerSteps, 0.1),
                                      F(AxisParams, BackLash, 0.0),
                                      F(AxisParams, AngleCorr, 0.0),
                                      F(AxisParams, PrecDist, 0.0),
                                      F(AxisParams, CurKp, 2.5),
                                      F(AxisParams, CurKi, 0.5),
                                      F(AxisParams, CurKv, 0.3),
                                      F(AxisParams, MotCP5, 0.0)},
                                     where);
    // The lock state lives in an array of its own beside the axis records, so the tables above
    // can't reach it.
    EXPECT_EQ(g_AxisLockState[axis], 0) << where;
}

// Holds only what both InitDefaults and a reset with a negative axis restore, because both tests
// call it. A controller field that a reset leaves alone, such as RS232Baud, must not be added here
// or the reset test fails; it belongs in the defaults test.
void ExpectTriggerAndSnapshotDefaults() {
    const ControllerParams& c = g_CtrlParams;
    ExpectFields<ControllerParams, int>(
        c,
        {F(ControllerTriggerParams, TriggerAxis, 1), F(ControllerTriggerParams, TriggerSignal, 40),
         F(ControllerTriggerParams, TriggerMode, 0),
         F(ControllerTriggerParams, UseTriggerSecondWidthDelay, 0),
         F(ControllerTriggerParams, TriggerSecondDelay, 0), F(ControllerTriggerParams, TriggerSecondWidth, 0),
         F(ControllerTriggerParams, TriggerOutput, 1), F(ControllerTriggerParams, TriggerComp, 0),
         F(ControllerTriggerParams, Trigger, 0), F(ControllerTriggerParams, TriggerEncoder, 0),
         F(ControllerSnapshotParams, SnapshotMode, 0), F(ControllerSnapshotParams, SnapshotLevel, 0),
         F(ControllerSnapshotParams, SnapshotFilter, 10), F(ControllerSnapshotParams, SnapshotCounter, 0),
         F(ControllerSnapshotParams, SnapshotEnable, 0), F(ControllerSnapshotParams, SnapshotWrapMode, 2),
         F(ControllerSnapshotParams, SnapshotPreset, 0)});
    ExpectFields<ControllerParams, double>(
        c, {F(ControllerTriggerParams, TriggerFreq, 2500.0), F(ControllerTriggerParams, TriggerDistance, 0.0),
            F(ControllerTriggerParams, TriggerBWidth, 40.0), F(ControllerTriggerParams, TriggerBDelay, 0.0),
            F(ControllerTriggerParams, TriggerBFrequ, 100.0)});
    // Arrays go through ExpectArray because a table row compares a single value.
    ExpectArray(c.Prehome, {0.0, 0.0, 0.0, 0.0}, "Prehome");
    ExpectArray(c.Home, {0.0, 0.0, 0.0, 0.0}, "Home");
    ExpectArray(c.SnapshotJump, {0.0, 0.0, 0.0, 0.0}, "SnapshotJump");
    ExpectArray(c.SnapshotAxis, {0, 0, 0, 0}, "SnapshotAxis");
}

TEST(ParameterImage, DefaultsAfterInitDefaults) {
    InitDefaults();
    // The axis records are checked one by one with the real index, as the expected JoyToAxis and
    // JoystickDir are worked out from it.
    for (int axis = 0; axis < 4; ++axis) ExpectAxisDefaults(axis);
    ExpectTriggerAndSnapshotDefaults();

    const ControllerParams& c = g_CtrlParams;
    // These fields stay out of the shared helper because a reset treats them differently.
    // RS232Baud, uSteps and VBrake1 survive any of the resets tried below, while MoveDelay and
    // MovePause go back to 0 for some axis arguments and not for others.
    ExpectFields<ControllerParams, int>(
        c, {F(ControllerIoParams, StatusOut, 0), F(ControllerIoParams, StopPol, 0),
            F(ControllerIoParams, NoLed, 0), F(ControllerIoParams, AnaMode, 0),
            F(ControllerIoParams, Resolution, 4), F(ControllerIoParams, RS232Baud, 57600),
            F(ControllerIoParams, BrakeDelay, 100), F(ControllerIoParams, BrakeMode, 0),
            F(ControllerIoParams, MoveDelay, 0), F(ControllerIoParams, MovePause, 0),
            F(ControllerIoParams, uSteps, 819200)});
    ExpectFields<ControllerParams, double>(
        c, {F(ControllerIoParams, AnaOutP0, 0.0), F(ControllerIoParams, AnaOutP1, 0.0),
            F(ControllerIoParams, VBrake1, 24.0), F(ControllerIoParams, VBrake2, 24.0)});
    ExpectArray(c.ADigInTyp, {1, 1, 1, 1, 1}, "ADigInTyp");
    ExpectArray(c.ADigInFunc, {0, 0, 1, 2, 0}, "ADigInFunc");
    ExpectArray(c.ADigOutPreset, {0, 0, 0, 0}, "ADigOutPreset");
    // The three addresses have their own string type, so the comparison goes through str().
    EXPECT_EQ(c.IPaddr.str(), "0.0.0.0");
    EXPECT_EQ(c.Netmask.str(), "255.255.255.0");
    EXPECT_EQ(c.Gateway.str(), "192.168.1.254");
}

TEST(ParameterImage, ModuleCardEtsAndHdiDefaults) {
    InitDefaults();
    // The same values are expected for each element, so unlike the main axes no index is needed
    // and the loop follows the size of the array.
    for (const OvraAxisParams& o : g_OvraAxisParams) {
        // These defaults are not a copy of the AxisParams ones and can't share a table with them.
        // CalTimeout is 90 here and 60 there.
        ExpectFields<OvraAxisParams, int>(
            o,
            {F(OvraAxisParams, Active, 1), F(OvraAxisParams, AxisDirection, 0),
             F(OvraAxisParams, MotorSteps, 200), F(OvraAxisParams, CurrentReduction, 100),
             F(OvraAxisParams, CurDelay, 0), F(OvraAxisParams, SwType_E0, 1), F(OvraAxisParams, SwType_EE, 1),
             F(OvraAxisParams, SoftLimit, 1), F(OvraAxisParams, CalTimeout, 90), F(OvraAxisParams, MotCPA, 0),
             F(OvraAxisParams, MotCPB, 0), F(OvraAxisParams, SwDir, 0), F(OvraAxisParams, JoyDir, 1)});
        // Several values differ from the main axes here too: Accel is 0.2 instead of 0.1,
        // StopAccel 1.5 instead of 0.5 and MotorCurrent 0.7 instead of 1.0.
        ExpectFields<OvraAxisParams, double>(
            o, {F(OvraAxisParams, Vel, 10.0), F(OvraAxisParams, Accel, 0.2),
                F(OvraAxisParams, StopAccel, 1.5), F(OvraAxisParams, Pitch, 1.0),
                F(OvraAxisParams, Gear, 1.0), F(OvraAxisParams, MotorCurrent, 0.7),
                F(OvraAxisParams, CalibOffset, 0.0), F(OvraAxisParams, RmOffset, 0.0),
                F(OvraAxisParams, CalVel1, 10.0), F(OvraAxisParams, CalVel2, 0.5),
                F(OvraAxisParams, RmVel1, 10.0), F(OvraAxisParams, RmVel2, 0.5)});
    }
    // SnapshotMode starts at -1 here, while the controller's field of the same name starts at 0.
    ExpectFields<OvraIoParams, int>(g_OvraIoParams,
                                    {F(OvraIoParams, Snapshot, 0), F(OvraIoParams, SnapshotMode, -1),
                                     F(OvraIoParams, SnapshotLevel, 0), F(OvraIoParams, StopPol, 0)});

    struct CardCase {
        int typ, inPol, outPreset;
    };
    // Typ and InPol differ between the two cards, so the expected values come from a table in the
    // order of g_IoCardParams. The messages count from one: index 0 is reported as card 1.
    const CardCase cards[] = {{16777215, 63, 0}, {4095, 4095, 0}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(g_IoCardParams[i].Typ, cards[i].typ) << "card " << i + 1;
        EXPECT_EQ(g_IoCardParams[i].InPol, cards[i].inPol) << "card " << i + 1;
        EXPECT_EQ(g_IoCardParams[i].OutPreset, cards[i].outPreset) << "card " << i + 1;
    }
    // The reset test changes Mode to 1 and expects it to stay, so this default of 4 comes back
    // only through InitDefaults.
    EXPECT_EQ(g_EtsModes.Mode, 4);
    EXPECT_EQ(g_EtsModes.PosMode, 0);

    // The HDI settings are read member by member because they mix numbers, a character, arrays and
    // a text. KeyMode is the one that the reset test changes and expects to find unchanged.
    const HdiSettings& h = g_HdiSettings;
    EXPECT_EQ(h.KeyMode, 0);
    EXPECT_EQ(h.ZwTravel1, 0.1);
    EXPECT_EQ(h.ZwTravel2, 0.01);
    EXPECT_EQ(h.ZwTravel3, 1.0);
    EXPECT_EQ(h.ZwAxis, 'z');
    ExpectArray(h.JoySpeed, {10.0, 10.0, 10.0, 10.0}, "JoySpeed");
    ExpectArray(h.KeyFunc, {0, 0, 0, 0}, "KeyFunc");
    ExpectArray(h.KeyFuncParam, {0, 0, 0, 0}, "KeyFuncParam");
    EXPECT_EQ(h.KeyFuncText.str(), "-");
    EXPECT_EQ(h.KeyFuncLock, 0);
}

// Puts a value other than its default into every field a reset may or may not touch.
void Scramble() {
    // Each number must differ from the default of each axis, or a reset could not be told from no
    // reset. JoyToAxis gets 9 because its defaults run from 1 to 4, and JoystickDir gets 9 because
    // its defaults are 0 and 2.
    for (int a = 0; a < 4; ++a) {
        AxisParams& p = g_AxisParams[a];
        p.Vel = 99.0;
        // Set to be kept: the reset test expects 7 on all four axes whatever the argument, even on
        // those whose other fields are restored.
        p.ScanMode = 7;
        p.JoyToAxis = 9;
        p.JoystickDir = 9;
        p.MaxCur = 3.5;
        p.MotCP1 = 3;
        p.MotCP5 = 1.5;
        p.EncoderRefSpeed = 0.2;
        g_AxisLockState[a] = 5;
    }
    // From here to Home, SnapshotAxis and HideSetup are the fields that a negative axis argument
    // restores. One changed element per array is enough, as the helper compares whole arrays.
    g_CtrlParams.TriggerAxis = 3;
    g_CtrlParams.TriggerFreq = 1.0;
    g_CtrlParams.SnapshotCounter = 5;
    g_CtrlParams.SnapshotEnable = 1;
    g_CtrlParams.Home[2] = 5.0;
    g_CtrlParams.SnapshotAxis[3] = 1;
    // Two different values, so that a mix-up of MoveDelay and MovePause would show. They follow a
    // rule of their own and also go back to 0 for axis 0.
    g_CtrlParams.MoveDelay = 7;
    g_CtrlParams.MovePause = 8;
    g_Settings.HideSetup = 1;

    // The fields from here on must come through a reset unchanged whatever axis is passed. A new
    // field of this kind needs a value here and an expectation at the end of the reset test.
    g_CtrlParams.IPaddr = "10.0.0.1";
    g_CtrlParams.RS232Baud = 9600;
    g_CtrlParams.uSteps = 1;
    g_CtrlParams.VBrake1 = 12.0;
    g_CtrlParams.ADigInFunc[2] = 9;
    g_IoCardParams[0].Typ = 1;
    g_EtsModes.Mode = 1;
    g_HdiSettings.KeyMode = 3;
    g_OvraAxisParams[1].Vel = 3.0;
    g_OvraIoParams.SnapshotMode = 2;
}

// Wants each axis field that Scramble changes back at its default, apart from ScanMode, which a
// reset keeps. Both the shared defaults and the two that depend on the axis are covered: for axis
// 3 that means JoyToAxis 4 and JoystickDir 0.
bool AxisWasReset(int a) {
    const AxisParams& p = g_AxisParams[a];
    return p.Vel == 10.0 && p.MaxCur == -1.0 && p.MotCP1 == 0 && p.MotCP5 == 0.0 &&
           p.EncoderRefSpeed == 5.0 && p.JoyToAxis == a + 1 && p.JoystickDir == (a == 3 ? 0 : 2) &&
           g_AxisLockState[a] == 0;
}

// This is not the opposite of AxisWasReset. An axis that was only partly restored, say with Vel at
// 10.0 but MaxCur still at 3.5, fails both, so either expectation catches it.
bool AxisUntouched(int a) {
    const AxisParams& p = g_AxisParams[a];
    return p.Vel == 99.0 && p.MaxCur == 3.5 && p.JoyToAxis == 9 && g_AxisLockState[a] == 5;
}

// Pins down how far a reset reaches. A negative axis restores all four axes and the controller
// groups, 0 to 3 restore that axis alone, and 4 or more restore nothing, so an argument out of
// range must not touch an axis record.
TEST(ParameterImage, ResetParameterImageScope) {
    struct Case {
        int axis;
        bool axesReset[4];
        bool controllerGroupsReset;  // trigger, snapshot, homing and HideSetup
        // Kept apart from the flag above because axis 0 sets only this one: it restores MoveDelay
        // and MovePause but leaves trigger, snapshot, homing and HideSetup alone.
        bool moveDelayReset;
    };
    const Case cases[] = {
        {-1, {true, true, true, true}, true, true},      {-2, {true, true, true, true}, true, true},
        {0, {true, false, false, false}, false, true},   {1, {false, true, false, false}, false, false},
        {2, {false, false, true, false}, false, false},  {3, {false, false, false, true}, false, false},
        {4, {false, false, false, false}, false, false}, {100, {false, false, false, false}, false, false},
    };
    for (const Case& c : cases) {
        // The order matters. InitDefaults clears what the previous case left and gives the fields
        // that Scramble skips their defaults, which the trigger and snapshot helper compares too.
        // Scramble must then come before the reset, or there would be nothing to restore.
        InitDefaults();
        Scramble();
        ResetParameterImage(c.axis);
        const std::string where = "axis argument " + std::to_string(c.axis);

        for (int a = 0; a < 4; ++a) {
            // The table picks which of the two checks has to hold. For argument 1, axis 1 must
            // pass AxisWasReset while axes 0, 2 and 3 must pass AxisUntouched.
            EXPECT_EQ(c.axesReset[a] ? AxisWasReset(a) : AxisUntouched(a), true) << where << ", axis " << a;
            EXPECT_EQ(g_AxisParams[a].ScanMode, 7) << where;
        }
        // After a full reset the helper compares the complete groups. Otherwise a few scrambled
        // values stand for them, and finding them unchanged shows that the reset of a single axis
        // did not spill over.
        if (c.controllerGroupsReset) {
            ExpectTriggerAndSnapshotDefaults();
            EXPECT_EQ(g_Settings.HideSetup, 0) << where;
        } else {
            EXPECT_EQ(g_CtrlParams.TriggerAxis, 3) << where;
            EXPECT_EQ(g_CtrlParams.TriggerFreq, 1.0) << where;
            EXPECT_EQ(g_CtrlParams.SnapshotCounter, 5) << where;
            EXPECT_EQ(g_CtrlParams.Home[2], 5.0) << where;
            EXPECT_EQ(g_Settings.HideSetup, 1) << where;
        }
        // 7 and 8 are the values from Scramble. For argument 0 both fields are back at 0 although
        // TriggerAxis still holds 3.
        EXPECT_EQ(g_CtrlParams.MoveDelay, c.moveDelayReset ? 0 : 7) << where;
        EXPECT_EQ(g_CtrlParams.MovePause, c.moveDelayReset ? 0 : 8) << where;

        // Never touched by a reset.
        EXPECT_EQ(g_CtrlParams.IPaddr.str(), "10.0.0.1") << where;
        // Serial speed, step count, brake voltage, input functions and the records of the I/O
        // cards, ETS, HDI and Ovra module keep their scrambled values in all eight cases, full
        // resets included.
        EXPECT_EQ(g_CtrlParams.RS232Baud, 9600) << where;
        EXPECT_EQ(g_CtrlParams.uSteps, 1) << where;
        EXPECT_EQ(g_CtrlParams.VBrake1, 12.0) << where;
        EXPECT_EQ(g_CtrlParams.ADigInFunc[2], 9) << where;
        EXPECT_EQ(g_IoCardParams[0].Typ, 1) << where;
        EXPECT_EQ(g_EtsModes.Mode, 1) << where;
        EXPECT_EQ(g_HdiSettings.KeyMode, 3) << where;
        EXPECT_EQ(g_OvraAxisParams[1].Vel, 3.0) << where;
        EXPECT_EQ(g_OvraIoParams.SnapshotMode, 2) << where;
    }
}

}  // namespace
