/*
 * Checks the start-up values of the global ETS image and how far each reset function reaches into
 * it. The image holds four slots, and each slot has four axis, descriptor and temperature records
 * besides its header, option, brake, wheel and piezo data. Each reset test first calls
 * InitDefaults, then Scramble to move sampled fields off their defaults, then the reset under
 * test. Afterwards it walks the slots and expects either defaults or the scrambled values. The
 * same default helpers serve the start-up test and the reset tests, so both are held to one set of
 * numbers. The last two tests need no image and work on local records.
 */
#include "core/ets_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/init_defaults.h"
#include "core/parameter_image.h"
#include "unit/field_cases.h"

namespace {

#define F(Record, field, value) \
    { #field, &Record::field, value }

// States what a reset axis looks like, both after InitDefaults and after ResetEtsSlot. EncRef,
// EncFreq, EncTout, EncAck and SsiShift are left out on purpose: ResetEtsSlot keeps them, so
// demanding defaults here would fail for a scrambled axis.
void ExpectAxisDataDefaults(const EtsAxisData& a, const std::string& where) {
    EXPECT_EQ(a.Apply, 0u) << where;
    EXPECT_EQ(a.AssignWord(), 0u) << where;
    EXPECT_EQ(a.AssignBitsAux, 0u) << where;
    EXPECT_EQ(a.MotorSteps, 200u) << where;
    // Doubles are compared exactly, which holds because a default is a stored constant and not the
    // result of a calculation.
    ExpectFields<EtsAxisData, double>(
        a, {F(EtsAxisData, PitchDefault, 1.0),  F(EtsAxisData, PitchTolerance, 0.01),
            F(EtsAxisData, GearDefault, 1.0),   F(EtsAxisData, CurDefault, 1.0),
            F(EtsAxisData, CurMax, 1.25),       F(EtsAxisData, VelMax, 200.0),
            F(EtsAxisData, AccelMax, 2.0),      F(EtsAxisData, EncPeriod, 0.5),
            F(EtsAxisData, BackLash, 0.0),      F(EtsAxisData, AngleCorr, 0.0),
            F(EtsAxisData, AxLen, 0.0),         F(EtsAxisData, LockPos, 0.0),
            F(EtsAxisData, JerkMax, 10.0),      F(EtsAxisData, CalibOffset, 0.0),
            F(EtsAxisData, RmOffset, 0.0),      F(EtsAxisData, PosShift, 0.0),
            F(EtsAxisData, MotCR, 1.0),         F(EtsAxisData, PitchComp_Lin, 0.0),
            F(EtsAxisData, PitchComp_Amp, 0.0), F(EtsAxisData, PitchComp_Ph, 0.0),
            F(EtsAxisData, PitchComp_GA, 0.0),  F(EtsAxisData, PitchComp_GP, 0.0),
            F(EtsAxisData, EncRes, 78.125),     F(EtsAxisData, StopDist, 0.0)},
        where);
    // A second table is needed because one ExpectFields call handles members of a single type.
    ExpectFields<EtsAxisData, std::int32_t>(
        a,
        {F(EtsAxisData, AxisDir, 0),       F(EtsAxisData, Sw0Active, 1),   F(EtsAxisData, SwRefActive, 0),
         F(EtsAxisData, SwEndActive, 1),   F(EtsAxisData, Sw0Polarity, 0), F(EtsAxisData, SwRefPolarity, 0),
         F(EtsAxisData, SwEndPolarity, 0), F(EtsAxisData, Sw0Type, 1),     F(EtsAxisData, SwRefType, 1),
         F(EtsAxisData, SwEndType, 1),     F(EtsAxisData, SwDirection, 0), F(EtsAxisData, EncType, 0),
         F(EtsAxisData, MotorTable, 0),    F(EtsAxisData, HdiDir, 0),      F(EtsAxisData, CalDir, 0),
         F(EtsAxisData, RefDir, 0),        F(EtsAxisData, EncDir, 0),      F(EtsAxisData, MotCPA, 0),
         F(EtsAxisData, MotCPB, 0),        F(EtsAxisData, MotCPC, 0),      F(EtsAxisData, MotCPS, 0),
         F(EtsAxisData, CalLrnPos0, 0),    F(EtsAxisData, CalLrnPos1, 0),  F(EtsAxisData, CalLrnPosMot0, 0),
         F(EtsAxisData, CalLrnPosMot1, 0), F(EtsAxisData, EncForm, 24)},
        where);
}

// Used at start-up and for the slots that ResetEtsOptionData selects. The numbered values are not
// uniform (Vel1 is 10 between two 25s, and CtrD runs 100, 200, 50), so a default written to the
// wrong index shows up.
void ExpectDescriptorDefaults(const EtsDescriptorAxis& d, const std::string& where) {
    ExpectFields<EtsDescriptorAxis, double>(
        d,
        {F(EtsDescriptorAxis, Vel0, 25.0), F(EtsDescriptorAxis, Vel1, 10.0), F(EtsDescriptorAxis, Vel2, 25.0),
         F(EtsDescriptorAxis, Accel0, 0.5), F(EtsDescriptorAxis, Accel1, 0.2),
         F(EtsDescriptorAxis, Accel2, 0.5), F(EtsDescriptorAxis, StopAccel0, 1.5),
         F(EtsDescriptorAxis, StopAccel1, 1.5), F(EtsDescriptorAxis, StopAccel2, 1.5),
         F(EtsDescriptorAxis, Twi0, 0.001), F(EtsDescriptorAxis, Twi1, 0.001),
         F(EtsDescriptorAxis, Twi2, 0.001), F(EtsDescriptorAxis, VelAccel, 0.2),
         F(EtsDescriptorAxis, HwFactor, 14.0), F(EtsDescriptorAxis, HwFactorB, 1.4),
         F(EtsDescriptorAxis, TbFactor, 0.5), F(EtsDescriptorAxis, JoyVel, 25.0),
         F(EtsDescriptorAxis, KeySpeed0, 20.0), F(EtsDescriptorAxis, KeySpeed1, 2.0)},
        where);
    ExpectFields<EtsDescriptorAxis, std::int32_t>(
        d,
        {F(EtsDescriptorAxis, CtrD0, 100), F(EtsDescriptorAxis, CtrD1, 200), F(EtsDescriptorAxis, CtrD2, 50),
         F(EtsDescriptorAxis, HwStartup, 1), F(EtsDescriptorAxis, AxisMode, 3)},
        where);
}

// The reference of 25.0 and the fraction setting of 7 are not zero, so a record that was merely
// zero-filled fails here.
void ExpectTempCompDefaults(const EtsTempCompAxis& t, const std::string& where) {
    EXPECT_EQ(t.EtsTempMode, 0) << where;
    EXPECT_EQ(t.EtsTempCo, 0.0) << where;
    EXPECT_EQ(t.EtsTempPos, 0.0) << where;
    EXPECT_EQ(t.EtsTempRef, 25.0) << where;
    EXPECT_EQ(t.EtsTempAdr, 0) << where;
    EXPECT_EQ(t.EtsTempFract, 7) << where;
}

// Brake and wheel are checked together because ResetEtsSlot resets both along with the axes.
// Several defaults are not zero, among them 24.0 for both brake voltages and 2 for WheelEncMount,
// so clearing the memory would not be enough.
void ExpectBrakeAndWheelDefaults(int slot) {
    const std::string where = "slot " + std::to_string(slot) + ": ";
    const EtsBrakeData& b = g_EtsImage.Brake[slot];
    EXPECT_EQ(b.AssignBrake, 0) << where;
    EXPECT_EQ(b.BrakeX + b.BrakeY + b.BrakeZ + b.BrakeA, 0) << where;
    EXPECT_EQ(b.Vbrake1, 24.0) << where;
    EXPECT_EQ(b.Vbrake2, 24.0) << where;
    EXPECT_EQ(b.BrakeDelay, 100) << where;

    const EtsWheelData& w = g_EtsImage.Wheel[slot];
    EXPECT_EQ(w.AssignWheel, 0) << where;
    EXPECT_EQ(w.WheelType, 0) << where;
    EXPECT_EQ(w.WheelAxis, 0) << where;
    EXPECT_EQ(w.WheelNumPos, 0) << where;
    EXPECT_EQ(w.WheelTeethMot, 0) << where;
    EXPECT_EQ(w.WheelTeethWheel, 0) << where;
    EXPECT_EQ(w.WheelFlags, 0) << where;
    EXPECT_EQ(w.WheelSwivelLim, 0) << where;
    EXPECT_EQ(w.WheelEncLines, 0u) << where;
    ExpectFields<EtsWheelData, std::int32_t>(
        w,
        {F(EtsWheelData, WheelMotSteps, 200), F(EtsWheelData, WheelMotCPA, 0),
         F(EtsWheelData, WheelMotCPB, 0), F(EtsWheelData, WheelCurReduction, 100),
         F(EtsWheelData, WheelEncMount, 2), F(EtsWheelData, WheelEncType, 2), F(EtsWheelData, WheelCtrSM, 1),
         F(EtsWheelData, WheelCtrD, 30)},
        where);
    ExpectFields<EtsWheelData, double>(
        w,
        {F(EtsWheelData, WheelMotCur, 1.0), F(EtsWheelData, WheelTwi, 0.0001),
         F(EtsWheelData, WheelCtrS, 0.001), F(EtsWheelData, WheelCtrF1, 0.2),
         F(EtsWheelData, WheelCtrF2, 1.0), F(EtsWheelData, WheelVel, 5.0), F(EtsWheelData, WheelCalVel1, 3.0),
         F(EtsWheelData, WheelCalVel2, 0.2), F(EtsWheelData, WheelAccel, 0.05),
         F(EtsWheelData, WheelStopAccel, 0.1), F(EtsWheelData, WheelPosShift, 0.0),
         F(EtsWheelData, WheelJerk, 0.0)},
        where);
    for (double corr : w.WheelPosCorr) EXPECT_EQ(corr, 0.0) << where;
}

// A piezo word counts as unset when all its bits are one. Passing false demands that each of the
// 32 words differs from that marker, not that it holds a particular value; the 0x1234 and 0
// written by Scramble both qualify.
void ExpectPiezoUnset(int slot, bool unset) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(g_EtsImage.Piezo[slot].PiezoDataX[i] == 0xFFFFFFFFu, unset)
            << "slot " << slot << " X" << i + 1;
        // Printed names count from 1, so index 15 is reported as Y16.
        EXPECT_EQ(g_EtsImage.Piezo[slot].PiezoDataY[i] == 0xFFFFFFFFu, unset)
            << "slot " << slot << " Y" << i + 1;
    }
}

TEST(EtsImage, StartUpValuesAfterInitDefaults) {
    // Spoils globals and several kinds of record first. Without this the test could pass on values
    // that were already in place before InitDefaults ran.
    g_EtsPresentMask = 5;
    WriteUserData = 1;
    g_EtsImage.Header[2].StageSN = "12345";
    g_EtsImage.Header[2].FixFlags[1] = 1;
    g_EtsImage.Axis[1][3].Apply = 1;
    g_EtsImage.Axis[1][3].SetAssignWord(0x10000);
    g_EtsImage.TempComp[3][2].EtsTempRef = 20.0;
    InitDefaults();

    EXPECT_EQ(g_EtsPresentMask, 0);
    EXPECT_EQ(WriteUserData, 0);
    EXPECT_EQ(g_EtsModes.Mode, 4);
    EXPECT_EQ(g_EtsModes.PosMode, 0);
    for (int s = 0; s < 4; ++s) {
        const std::string where = "slot " + std::to_string(s) + ": ";
        const EtsSlotHeader& h = g_EtsImage.Header[s];
        // The serial number's empty state is eight dashes, unlike the part name and number, which
        // become truly empty.
        EXPECT_EQ(h.StageSN.str(), "--------") << where;
        EXPECT_TRUE(h.PartName.empty()) << where;
        EXPECT_TRUE(h.PartNo.empty()) << where;
        EXPECT_EQ(h.EtsFirmware, 0) << where;
        EXPECT_EQ(h.AcSaved, 0) << where;
        for (int a = 0; a < 4; ++a) {
            // The OR is zero only if all eight flag values are zero, so one check covers them; a
            // failure names the axis but not the flag array.
            const int flags = h.FixFlags[a] | h.ParamFlags[a] | h.CorrFlags[a] | h.OptFlags[a] |
                              h.ParStructFlags[a] | h.TempCompFlags[a] | h.AddStructFlags[a] |
                              h.ExtParStructFlags[a];
            EXPECT_EQ(flags, 0) << where << "axis " << a;
            ExpectAxisDataDefaults(g_EtsImage.Axis[s][a], where + "axis " + std::to_string(a) + " ");
            ExpectDescriptorDefaults(g_EtsImage.Descriptor[s][a],
                                     where + "descriptor " + std::to_string(a) + " ");
            ExpectTempCompDefaults(g_EtsImage.TempComp[s][a], where + "temp comp " + std::to_string(a));
        }
        const EtsOptionUse& use = g_EtsImage.OptionUse[s];
        EXPECT_EQ(use.UseX | use.UseY | use.UseZ | use.UseA, 0) << where;
        ExpectBrakeAndWheelDefaults(s);
        ExpectPiezoUnset(s, true);
    }
}

// Gives every record of every slot values other than its defaults.
void Scramble() {
    for (int s = 0; s < 4; ++s) {
        EtsSlotHeader& h = g_EtsImage.Header[s];
        // The slot number goes into the serial, so a header copied from another slot would be
        // noticed as well as a cleared one.
        h.StageSN = "SN" + std::to_string(s);
        h.PartName = "Stage";
        h.PartNo = "P-1";
        h.FixFlags[0] = 1;
        h.AcSaved = 1;
        g_EtsImage.OptionUse[s] = {1, 1, 1, 1};
        for (int a = 0; a < 4; ++a) {
            EtsAxisData& axis = g_EtsImage.Axis[s][a];
            axis.Apply = 1;
            // Sets both halves of the word, 0x0005 in AssignBits and 0x0003 in AssignBitsExt, so a
            // reset that clears only one half is caught.
            axis.SetAssignWord(0x30005);
            axis.MotorSteps = 400;
            axis.CurMax = 2.0;
            // These five fields are the ones ResetEtsSlot must keep. They need recognisable values
            // here, because the test looks for them even in the slots it has reset.
            axis.EncRef = 3;
            axis.EncFreq = 2.5;
            axis.EncTout = 40.0;
            axis.EncAck = 1.5;
            axis.SsiShift = 2;
            g_EtsImage.Descriptor[s][a].Vel0 = 1.0;
            g_EtsImage.Descriptor[s][a].CtrD2 = 7;
            g_EtsImage.TempComp[s][a].EtsTempFract = 3;
        }
        g_EtsImage.Brake[s].AssignBrake = 1;
        g_EtsImage.Brake[s].BrakeDelay = 7;
        g_EtsImage.Wheel[s].AssignWheel = 1;
        // The default is 2, so zero is the changed value here.
        g_EtsImage.Wheel[s].WheelEncMount = 0;
        g_EtsImage.Piezo[s].PiezoDataX.fill(0x1234);
        // Zero differs from the all-ones marker and is therefore data; a reset must turn it back
        // into the marker.
        g_EtsImage.Piezo[s].PiezoDataY.fill(0);
    }
}

// Models the slot argument of ResetEtsSlot and ResetEtsOptionData: any negative number selects all
// slots, 0 to 3 selects one, and 4 or more matches none. So -7 resets everything and 100 resets
// nothing. ResetEtsPiezoData follows another rule and does not use this helper.
bool InSlots(int argument, int slot) {
    return argument < 0 || argument == slot;
}

// Covers what neither ResetEtsSlot nor ResetEtsOptionData may change, in the selected slot as
// well: header, temperature compensation and piezo data. Option use and descriptors are left to
// the callers, because one of the two functions does reset them.
void ExpectUntouchedExceptAxisBrakeWheel(int s, const std::string& where) {
    const EtsSlotHeader& h = g_EtsImage.Header[s];
    EXPECT_EQ(h.StageSN.str(), "SN" + std::to_string(s)) << where;
    EXPECT_EQ(h.PartName.str(), "Stage") << where;
    EXPECT_EQ(h.PartNo.str(), "P-1") << where;
    EXPECT_EQ(h.FixFlags[0], 1) << where;
    EXPECT_EQ(h.AcSaved, 1) << where;
    for (int a = 0; a < 4; ++a) EXPECT_EQ(g_EtsImage.TempComp[s][a].EtsTempFract, 3) << where;
    EXPECT_EQ(g_EtsImage.Piezo[s].PiezoDataX[15], 0x1234u) << where;
}

// A selected slot gets default axis, brake and wheel records, while the others keep the scrambled
// values. With argument 2, slot 2 returns to 200 motor steps and slots 0, 1 and 3 stay at 400.
TEST(EtsImage, ResetEtsSlot) {
    for (int argument : {-1, -7, 0, 1, 2, 3, 4, 100}) {
        // Each argument starts from a rebuilt image; otherwise a slot reset in an earlier round
        // could hide a missing reset in this one.
        InitDefaults();
        Scramble();
        ResetEtsSlot(argument);
        for (int s = 0; s < 4; ++s) {
            const std::string where =
                "argument " + std::to_string(argument) + ", slot " + std::to_string(s) + ": ";
            ExpectUntouchedExceptAxisBrakeWheel(s, where);
            // Option use and descriptors survive even in a selected slot, since they belong to
            // ResetEtsOptionData.
            EXPECT_EQ(g_EtsImage.OptionUse[s].UseA, 1) << where;
            EXPECT_EQ(g_EtsImage.Descriptor[s][2].Vel0, 1.0) << where;
            for (int a = 0; a < 4; ++a) {
                const EtsAxisData& axis = g_EtsImage.Axis[s][a];
                const std::string at = where + "axis " + std::to_string(a) + " ";
                if (InSlots(argument, s)) {
                    ExpectAxisDataDefaults(axis, at);
                } else {
                    EXPECT_EQ(axis.Apply, 1u) << at;
                    EXPECT_EQ(axis.AssignWord(), 0x30005u) << at;
                    EXPECT_EQ(axis.MotorSteps, 400u) << at;
                    EXPECT_EQ(axis.CurMax, 2.0) << at;
                }
                // Kept by the reset in every case.
                EXPECT_EQ(axis.EncRef, 3) << at;
                EXPECT_EQ(axis.EncFreq, 2.5) << at;
                EXPECT_EQ(axis.EncTout, 40.0) << at;
                EXPECT_EQ(axis.EncAck, 1.5) << at;
                EXPECT_EQ(axis.SsiShift, 2) << at;
            }
            if (InSlots(argument, s)) {
                ExpectBrakeAndWheelDefaults(s);
            } else {
                EXPECT_EQ(g_EtsImage.Brake[s].AssignBrake, 1) << where;
                EXPECT_EQ(g_EtsImage.Brake[s].BrakeDelay, 7) << where;
                EXPECT_EQ(g_EtsImage.Wheel[s].AssignWheel, 1) << where;
                EXPECT_EQ(g_EtsImage.Wheel[s].WheelEncMount, 0) << where;
            }
        }
    }
}

// The counterpart of ResetEtsSlot with the same argument rule: here option use and descriptors
// return to defaults, while axes, brake and wheel keep their scrambled values in every slot.
TEST(EtsImage, ResetEtsOptionData) {
    for (int argument : {-1, -3, 0, 1, 2, 3, 4, 100}) {
        InitDefaults();
        Scramble();
        ResetEtsOptionData(argument);
        for (int s = 0; s < 4; ++s) {
            const std::string where =
                "argument " + std::to_string(argument) + ", slot " + std::to_string(s) + ": ";
            ExpectUntouchedExceptAxisBrakeWheel(s, where);
            EXPECT_EQ(g_EtsImage.Axis[s][1].MotorSteps, 400u) << where;
            EXPECT_EQ(g_EtsImage.Brake[s].BrakeDelay, 7) << where;
            EXPECT_EQ(g_EtsImage.Wheel[s].AssignWheel, 1) << where;
            const EtsOptionUse& use = g_EtsImage.OptionUse[s];
            if (InSlots(argument, s)) {
                // OR is zero only when all four flags were cleared. The other branch uses AND,
                // which stays 1 only when none of them was touched.
                EXPECT_EQ(use.UseX | use.UseY | use.UseZ | use.UseA, 0) << where;
                for (int a = 0; a < 4; ++a) ExpectDescriptorDefaults(g_EtsImage.Descriptor[s][a], where);
            } else {
                EXPECT_EQ(use.UseX & use.UseY & use.UseZ & use.UseA, 1) << where;
                EXPECT_EQ(g_EtsImage.Descriptor[s][3].Vel0, 1.0) << where;
                EXPECT_EQ(g_EtsImage.Descriptor[s][3].CtrD2, 7) << where;
            }
        }
    }
}

// A negative argument does not mean all slots here. Both -1 and 4 leave every slot as it was,
// because argument == s is then false for each s.
TEST(EtsImage, ResetEtsPiezoDataTakesOnlyOneValidSlot) {
    for (int argument : {-1, 0, 1, 2, 3, 4}) {
        InitDefaults();
        Scramble();
        ResetEtsPiezoData(argument);
        for (int s = 0; s < 4; ++s) {
            ExpectPiezoUnset(s, argument == s);
            EXPECT_EQ(g_EtsImage.Header[s].StageSN.str(), "SN" + std::to_string(s));
            EXPECT_EQ(g_EtsImage.Axis[s][0].MotorSteps, 400u);
        }
    }
}

// Resets slot 2, axis 1 and expects the other 15 records to keep the scrambled fraction of 3,
// which catches swapped indices as well as a reset of the whole slot.
TEST(EtsImage, ResetTempCompTouchesOneRecord) {
    InitDefaults();
    Scramble();
    ResetTempComp(2, 1);
    for (int s = 0; s < 4; ++s) {
        for (int a = 0; a < 4; ++a) {
            const std::string where = "slot " + std::to_string(s) + " axis " + std::to_string(a);
            if (s == 2 && a == 1) {
                ExpectTempCompDefaults(g_EtsImage.TempComp[s][a], where);
            } else {
                EXPECT_EQ(g_EtsImage.TempComp[s][a].EtsTempFract, 3) << where;
            }
        }
    }
    // Outside the image nothing is written.
    ResetTempComp(-1, 0);
    ResetTempComp(4, 0);
    ResetTempComp(0, 4);
    ResetTempComp(0, -1);
    // Samples the first and last records of the table, next to the edges the four calls step over.
    EXPECT_EQ(g_EtsImage.TempComp[0][0].EtsTempFract, 3);
    EXPECT_EQ(g_EtsImage.TempComp[3][3].EtsTempFract, 3);
}

TEST(EtsImage, AssignmentWordHalves) {
    EtsAxisData axis;
    // The low half, 0x8765, has its top bit set deliberately. If it were held as a signed 16-bit
    // value, joining the halves would extend the sign and overwrite the upper 0x1234.
    axis.SetAssignWord(0x12348765);
    EXPECT_EQ(axis.AssignBits, 0x8765);
    EXPECT_EQ(axis.AssignBitsExt, 0x1234);
    EXPECT_EQ(axis.AssignWord(), 0x12348765u);
    EXPECT_EQ(axis.AssignBitsAux, 0);
}

// Assigning a longer text cuts it without an error. The limits are 9 characters for the serial, 27
// for the part name and 23 for the part number, so "1234567890AB" keeps only its first nine.
TEST(EtsImage, HeaderTextLimits) {
    EtsSlotHeader h;
    h.StageSN = "1234567890AB";
    h.PartName = std::string(70, 'n');
    h.PartNo = std::string(30, 'p');
    EXPECT_EQ(h.StageSN.str(), "123456789");
    EXPECT_EQ(h.PartName.str().size(), 27u);
    EXPECT_EQ(h.PartNo.str().size(), 23u);
}

}  // namespace
