// Identification from the version reply alone (no driver: every follow-up query fails),
// and the flag rules of model bits and firmware thresholds.
#include "link/identification.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ets_image.h"
#include "link/controller_identity.h"

namespace {

// Takes the reply by value because IdentifyController changes its argument. The copy lets the
// tests pass string literals.
unsigned Identify(std::string reply) {
    return IdentifyController(reply);
}

// Identification leaves its results in globals that outlive a test. They are reset before each
// test so that no result depends on the order in which the tests run.
class IdentificationTest : public testing::Test {
  protected:
    void SetUp() override {
        g_ControllerType = 0;
        g_FirmwareVersion = 0.0;
        g_OfflineMode = 0;
        g_EtsPresentMask = 0;
    }
    // Offline mode changes what the capability flags report, so it must not leak into tests
    // outside this fixture.
    void TearDown() override { g_OfflineMode = 0; }
};

struct ModelCase {
    const char* reply;
    unsigned type;
};

// Longer names must win over the shorter ones they contain. MORVA-RUBA-XJ gives 0x100008, but with
// XJW behind the version number it gives 0x200008, while a plain XJ name gives 0x8. MORVA-RUBA3
// and MORVA-3-RUBA are different models, 0x20 and 0x800. Letter case in the reply does not matter.
TEST_F(IdentificationTest, ModelTokensGiveTheFamilyBits) {
    const ModelCase cases[] = {
        {"MORVA-XJ-WOB, Version 1.650, Apr 02 2015", 0x8},
        {"MORVA-RUBA-XJ, Version 1.700 XJW, Apr 02 2015", 0x200008},
        {"MORVA-RUBA-XJ, Version 1.700, Apr 02 2015", 0x100008},
        {"morva-ruba, version 1.700, apr 02 2015", 0x100008},
        {"MORVA-RUBA3, Version 1.700, Apr 02 2015", 0x20},
        {"MORVA-UXJ, Version 1.700, Apr 02 2015", 0x10},
        {"MORVA-XJG-BNL, Version 1.700, Apr 02 2015", 0x40},
        {"MORVA-HYD, Version 1.700, Apr 02 2015", 0x80},
        {"MORVA-LM-Y, Version 1.700, Apr 02 2015", 0x4},
        {"MORVA-FPK1987, Version 1.500, Apr 02 2009", 0x400004},
        {"MORVA-QRN-H, Version 1.700, Apr 02 2015", 0x2},
        {"MORVA-U2-MERTOL, Version 1.700, Apr 02 2015", 0x200},
        {"MORVA-QRNY21, Version 1.700, Apr 02 2015", 0x400},
        {"MORVA-3-RUBA-MERTOL, Version 1.700, Apr 02 2015", 0x800},
        {"MORVA-XJ-OSKELAN, Version 1.700, Apr 02 2015", 0x1000},
        {"MORVA-RUBA-XJ-EMV, Version 1.700 XJW, Apr 02 2015", 0x200008},
        {"MORVA-3-RUBA-EMV, Version 1.700, Apr 02 2015", 0x800},
        {"MORVA-U-EMV, Version 1.700, Apr 02 2015", 0x10},
        // No token: the model is unknown but the reply still names the family.
        {"MORVA-NEW, Version 1.700, Apr 02 2015", 0},
        // The blank after the comma is part of that token.
        {"MORVA-3-RUBA-EMV,Version 1.700, Apr 02 2015", 0},
    };
    for (const ModelCase& c : cases) {
        // Cleared for each case, so that the type of the row before cannot pass for a result. This
        // matters most for the rows that expect 0.
        g_ControllerType = 0;
        EXPECT_EQ(Identify(c.reply), c.type) << c.reply;
        EXPECT_EQ(g_ControllerType, c.type) << c.reply;
    }
}

// Calls IdentifyController directly, because the Identify helper would change only its own copy.
TEST_F(IdentificationTest, TheReplyIsUpperCasedInPlace) {
    std::string reply = "morva-xj, version 1.650, apr 02 2015";
    IdentifyController(reply);
    EXPECT_EQ(reply, "MORVA-XJ, VERSION 1.650, APR 02 2015");
}

// Both replies give the same type 0x100, so the type cannot tell the two stages apart and the flag
// has to. The second call also shows that the flag set by the first one is cleared again.
TEST_F(IdentificationTest, OnlyThePlainPiezoTokenMarksThePiezoStage) {
    EXPECT_EQ(Identify("MORVA-WORKBAY-PIEZO, Version 1.845, Nov 20 2023"), 0x100u);
    EXPECT_EQ(g_PiezoStage, 1);
    EXPECT_EQ(Identify("MORVA-WORKBAY-PIEZO-EMV, Version 1.845, Nov 20 2023"), 0x100u);
    EXPECT_EQ(g_PiezoStage, 0);
}

// The version is the number behind the word that contains "ersion". Three outcomes are kept apart:
// a number is taken over, a missing word leaves the old version standing, and a word without a
// number behind it gives 9.99.
TEST_F(IdentificationTest, FirmwareVersionFollowsTheWordHoldingErsion) {
    Identify("MORVA-XJ, Version 1.650, Apr 02 2015");
    EXPECT_DOUBLE_EQ(g_FirmwareVersion, 1.65);
    EXPECT_DOUBLE_EQ(g_ReportedFirmwareVersion, 1.65);

    // A value that differs from the reply's 1.650 shows that nothing is written when the word is
    // missing.
    g_FirmwareVersion = 1.5;
    Identify("MORVA-XJ, Release 1.650, Apr 02 2015");
    EXPECT_DOUBLE_EQ(g_FirmwareVersion, 1.5);

    Identify("MORVA-XJ, Version unknown, Apr 02 2015");
    EXPECT_DOUBLE_EQ(g_FirmwareVersion, 9.99);
}

// The reply carries a readable version, 1.900, yet the preset 1.2 must survive, because the family
// name is what allows the rest to be read. The feature values checked last are those that go with
// type 0.
TEST_F(IdentificationTest, AReplyWithoutTheFamilyNameLeavesTypeZeroAndTheVersion) {
    g_FirmwareVersion = 1.2;
    EXPECT_EQ(Identify("SOMETHING, Version 1.900, Apr 02 2015"), 0u);
    EXPECT_DOUBLE_EQ(g_FirmwareVersion, 1.2);
    EXPECT_EQ(g_FeatDigitalHdi, 0);
    EXPECT_EQ(g_EncoderInputCount, 3);
}

// The version as the controller states it, the version the program goes on with, and two flags
// taken from the build date.
struct Build160Case {
    const char* reply;
    double reported;
    double fw;
    int build2014;
    int late;
};

// Version 1.600 covers many builds, and the date in the reply tells them apart. For QRN the step
// to 1.61 comes with September 2013, for U with December 2013. The two flags follow the date for
// QRN: 2014 sets the first, October 2015 the second. For U both stay 0, and its 2017 build keeps
// 1.6. Version 1.601 is left alone whatever its date.
TEST_F(IdentificationTest, LateBuildsOfFirmware160RunAs161) {
    const Build160Case cases[] = {
        {"MORVA-QRN, Version 1.600, Aug 30 2013, 10:00:00", 1.6, 1.6, 0, 0},
        {"MORVA-QRN, Version 1.600, Sep 02 2013, 10:00:00", 1.6, 1.61, 0, 0},
        {"MORVA-QRN, Version 1.600, Dec 02 2013, 10:00:00", 1.6, 1.61, 0, 0},
        {"MORVA-QRN, Version 1.600, Mar 02 2014, 10:00:00", 1.6, 1.61, 1, 0},
        {"MORVA-QRN, Version 1.600, Sep 30 2015, 10:00:00", 1.6, 1.61, 1, 0},
        {"MORVA-QRN, Version 1.600, Oct 01 2015, 10:00:00", 1.6, 1.61, 1, 1},
        {"MORVA-QRN, Version 1.600, Jan 01 2016, 10:00:00", 1.6, 1.61, 1, 1},
        {"MORVA-QRN, Version 1.601, Jan 01 2016, 10:00:00", 1.601, 1.601, 0, 0},
        {"MORVA-U, Version 1.600, Nov 02 2013, 10:00:00", 1.6, 1.6, 0, 0},
        {"MORVA-U, Version 1.600, Dec 02 2013, 10:00:00", 1.6, 1.61, 0, 0},
        {"MORVA-U, Version 1.600, Jan 02 2016, 10:00:00", 1.6, 1.61, 0, 0},
        {"MORVA-U, Version 1.600, Jan 02 2017, 10:00:00", 1.6, 1.6, 0, 0},
    };
    for (const Build160Case& c : cases) {
        // The globals are not reset between rows, so every call has to write both flags. The 1.601
        // row follows one that set them both and expects 0.
        Identify(c.reply);
        EXPECT_DOUBLE_EQ(g_FirmwareVersion, c.fw) << c.reply;
        EXPECT_DOUBLE_EQ(g_ReportedFirmwareVersion, c.reported) << c.reply;
        EXPECT_EQ(g_Fw160Build2014, c.build2014) << c.reply;
        EXPECT_EQ(g_LateFw160, c.late) << c.reply;
    }
}

struct ModelIndexCase {
    unsigned type;
    int index;
};

// A type found as a whole wins: 0x400004 gives 4, although its bit 0x4 alone gives 3. Otherwise
// single bits decide, so 0x1000010 gives 7 just as 0x10 does. With several bits set the order of
// the tests counts: 0x2000018 holds 0x8 and 0x10 and gives 2, the index of 0x8. A known bit is not
// enough in every case, as 0x2000040 gives 0 while 0x40 gives 6.
TEST_F(IdentificationTest, ModelIndexByExactTypeThenByBits) {
    const ModelIndexCase cases[] = {
        {0, 0},          {0x1, 0},        {0x2, 1},        {0x4, 3},       {0x8, 2},       {0x10, 7},
        {0x20, 9},       {0x40, 6},       {0x80, 8},       {0x100, 10},    {0x200, 11},    {0x400, 12},
        {0x800, 13},     {0x1000, 14},    {0x100008, 5},   {0x200008, 5},  {0x400004, 4},  {0x1000004, 3},
        {0x1000100, 10}, {0x1000010, 7},  {0x1000800, 13}, {0x3000004, 3}, {0x5000004, 3}, {0x15000100, 10},
        {0x5000100, 10}, {0x9000100, 10}, {0x2000018, 2},  {0x2000040, 0},
    };
    for (const ModelIndexCase& c : cases) EXPECT_EQ(GetModelIndex(c.type), c.index) << std::hex << c.type;
}

// fw and reported are separate inputs because some rules look at the version the controller stated
// and not at the adjusted one. The position in flags is the index shown when a check fails.
struct FeatureCase {
    unsigned type;
    double fw;
    double reported;
    // digital HDI, encoder inputs, temp comp, brake, wheel, piezo, key functions,
    // backlash smooth, speed command, current loop, motor power, stop distance, jerk,
    // jerk control
    int flags[14];
};

// Rows of the same type lie on either side of a threshold. For 0x100, stop distance appears
// between 1.820 and 1.826, jerk between 1.826 and 1.837, and jerk control between 1.837 and 1.850.
// The two 0x5000004 rows differ in the reported version alone, and backlash smoothing goes from 1
// at 1.732 to 0 at 1.82. Motor power holds the model bit, such as 0x800, instead of 1.
TEST_F(IdentificationTest, FeatureFlagsFollowModelBitsAndThresholds) {
    const FeatureCase cases[] = {
        {0x100, 1.850, 1.850, {1, 4, 1, 1, 1, 1, 1, 1, 1, 0, 0x100, 1, 1, 1}},
        {0x100, 1.837, 1.837, {1, 4, 1, 1, 1, 1, 1, 1, 1, 0, 0x100, 1, 1, 0}},
        {0x100, 1.826, 1.826, {1, 4, 1, 1, 1, 1, 1, 1, 1, 0, 0x100, 1, 0, 0}},
        {0x100, 1.820, 1.820, {1, 4, 1, 1, 1, 1, 1, 1, 1, 0, 0x100, 0, 0, 0}},
        {0x200, 1.840, 1.840, {1, 2, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1}},
        {0x800, 1.790, 1.790, {1, 3, 1, 1, 1, 1, 1, 1, 1, 0, 0x800, 0, 0, 0}},
        {0x800, 1.774, 1.774, {1, 3, 1, 1, 1, 0, 0, 1, 1, 0, 0x800, 0, 0, 0}},
        {0x4, 1.750, 1.750, {0, 3, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x1000004, 1.760, 1.760, {0, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x5000004, 1.69, 1.732, {0, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {0x5000004, 1.69, 1.82, {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x10, 1.6, 1.6, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x10, 1.59, 1.59, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x20, 1.748, 1.748, {1, 3, 1, 1, 0, 0, 0, 0, 1, 0, 0x20, 0, 0, 0}},
        {0x8, 1.650, 1.650, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x1000, 1.9, 1.9, {1, 2, 1, 0, 1, 0, 1, 1, 1, 1, 0x1000, 1, 1, 1}},
    };
    for (const FeatureCase& c : cases) {
        UpdateFeatureFlags(c.type, c.fw, c.reported);
        // Must keep the same order as the flags in FeatureCase, because the two arrays are
        // compared by index.
        const int got[14] = {g_FeatDigitalHdi,   g_EncoderInputCount,  g_CapEtsTempComp,
                             g_CapEtsBrake,      g_CapEtsWheel,        g_CapEtsPiezo,
                             g_FeatKeyFunctions, g_FeatBacklashSmooth, g_FeatSpeedCommand,
                             g_FeatCurrentLoop,  g_FeatMotorPower,     g_FeatStopDistCheck,
                             g_FeatJerk,         g_FeatJerkControl};
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(got[i], c.flags[i]) << "type " << std::hex << c.type << " fw " << c.fw << " flag " << i;
    }
}

// The first three fields are inputs that are copied into globals, the last four are the flags
// expected from them.
struct CapabilityCase {
    unsigned type;
    double fw;
    int etsMask;
    int model18, calPosMot, etsCorrData, etsExtended;
};

// The first two rows differ only in the stage memory mask, and only the correction data flag drops
// to 0 with it. The two 0x4 rows at 1.7299 and 1.7301 enclose the threshold of the extended flag.
TEST_F(IdentificationTest, CapabilityFlagsFollowTypeFirmwareAndStageMemories) {
    const CapabilityCase cases[] = {
        {0x100, 1.85, 1, 0, 1, 1, 1},     {0x100, 1.85, 0, 0, 1, 0, 1},     {0x100, 1.7229, 1, 0, 0, 0, 0},
        {0x8, 1.75, 1, 1, 1, 0, 0},       {0x10, 1.75, 1, 1, 1, 0, 0},      {0x40, 1.75, 1, 0, 0, 0, 0},
        {0x4, 1.7299, 1, 0, 1, 1, 0},     {0x4, 1.7301, 1, 0, 1, 1, 1},     {0x1000004, 1.75, 1, 0, 0, 0, 0},
        {0x3000004, 1.69, 1, 0, 0, 0, 0}, {0x1000100, 1.85, 1, 0, 1, 1, 1}, {0x20, 1.75, 1, 0, 1, 1, 1},
    };
    for (const CapabilityCase& c : cases) {
        // UpdateCapabilityFlags has no parameters and works from these globals, so all three must
        // be set before the call.
        g_ControllerType = c.type;
        g_FirmwareVersion = c.fw;
        g_EtsPresentMask = c.etsMask;
        UpdateCapabilityFlags();
        EXPECT_EQ(g_CapModel18, c.model18) << std::hex << c.type << " " << c.fw;
        EXPECT_EQ(g_CapCalPosMot, c.calPosMot) << std::hex << c.type << " " << c.fw;
        EXPECT_EQ(g_CapEtsCorrData, c.etsCorrData) << std::hex << c.type << " " << c.fw;
        EXPECT_EQ(g_CapEtsExtended, c.etsExtended) << std::hex << c.type << " " << c.fw;
    }
}

// Without a controller no feature should be closed to the user, so nearly all flags are expected
// to be on. The two flags set to 1 at the start must be cleared by the offline path, which a start
// value of 0 could not show.
TEST_F(IdentificationTest, OfflineModeClaimsEveryCapability) {
    g_ConfigCompat = 1;
    g_FeatDigitalHdi = 1;
    SetOfflineIdentity();
    g_OfflineMode = 1;
    // With an empty mask an online controller of type 0x100 gets no correction data flag. Here the
    // flag is still expected to be 1, so offline mode overrides the mask.
    g_EtsPresentMask = 0;
    UpdateCapabilityFlags();
    EXPECT_DOUBLE_EQ(g_FirmwareVersion, 9.99);
    EXPECT_DOUBLE_EQ(g_ReportedFirmwareVersion, 9.99);
    // This type leads to model index 10, the same as plain 0x100.
    EXPECT_EQ(g_ControllerType, 0x1000100u);
    EXPECT_EQ(g_AxisCount, 4);
    EXPECT_EQ(g_EncoderKind, 0x200008);
    EXPECT_EQ(g_FeatDigitalHdi, 0);
    EXPECT_EQ(g_ConfigCompat, 0);
    EXPECT_EQ(g_EncoderInputCount, 4);
    // Motor power is a plain 1 in offline mode, whereas UpdateFeatureFlags stores the model bit in
    // it. Code that reads it should test for non-zero.
    for (int flag : {g_CapUniversalEncoder, g_CapAbsoluteEncoder, g_EncoderConfig,
                     g_CapTriggerOutput,    g_CapSnapshotInput,   g_CapIoCard1,
                     g_CapIoCard2,          g_CapOvraModule,      g_CapEts,
                     g_CapEtsTempComp,      g_CapEtsBrake,        g_CapEtsWheel,
                     g_CapEtsPiezo,         g_FeatKeyFunctions,   g_FeatBacklashSmooth,
                     g_FeatSpeedCommand,    g_FeatCurrentLoop,    g_FeatMotorPower,
                     g_FeatStopDistCheck,   g_FeatJerk,           g_FeatJerkControl,
                     g_MotorType23,         g_MotorType45,        g_CapCalPosMot,
                     g_CapEtsCorrData})
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(g_ZAxisOnly, 0);
}

}  // namespace
