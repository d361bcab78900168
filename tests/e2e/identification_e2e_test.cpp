// Identification of each simulated controller through the real driver library: the
// model, firmware adjustments, hardware options and the flags that gate the pages.
#include <gtest/gtest.h>

#include "common/program_test.h"
#include "common/test_sim.h"
#include "core/ets_image.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/identification.h"

namespace {

// Expected values are given by position, so the order of the fields is part of every test below.
// The two versions are neighbours of the same type, and swapping them still compiles: fw is the
// one the program works with, reported the one kept in g_ReportedFirmwareVersion.
struct Identity {
    unsigned type;
    double fw;
    double reported;
    int axes;
    int encoderKind;
};

class IdentificationE2e : public ProgramTest {
  protected:
    // The simulator has to be running before the driver can connect to it. A failed ASSERT leaves
    // only this helper, and the calling code goes on.
    void Connect(const std::string& profile) {
        sim_ = TestSim::Start(SimSetup::Tcp(profile));
        ASSERT_TRUE(sim_);
        ASSERT_EQ(sim_->ConnectDriver(BindDriver()), 0);
    }
    // For controllers whose query must return 0: only then are the capability flags updated. Tests
    // of other outcomes, or of the query alone, call Connect and query themselves.
    void Identify(const std::string& profile) {
        Connect(profile);
        ASSERT_EQ(QueryControllerVersion(), 0);
        UpdateCapabilityFlags();
    }

    // Held by the fixture so that the simulator keeps answering after Connect returns, through the
    // test body and TearDown.
    std::unique_ptr<TestSim> sim_;
};

// Uses EXPECT throughout, so one run reports every field that differs. The versions are compared
// with a tolerance of a few last bits.
void ExpectIdentity(const Identity& want) {
    EXPECT_EQ(g_ControllerType, want.type);
    EXPECT_DOUBLE_EQ(g_FirmwareVersion, want.fw);
    EXPECT_DOUBLE_EQ(g_ReportedFirmwareVersion, want.reported);
    EXPECT_EQ(g_AxisCount, want.axes);
    EXPECT_EQ(g_EncoderKind, want.encoderKind);
}

TEST_F(IdentificationE2e, WorkbayHasEveryWorkbayGate) {
    Identify("workbay");
    ExpectIdentity({0x100, 1.85, 1.85, 4, 1});
    EXPECT_EQ(g_SerialNumber, "2412C0457");
    EXPECT_EQ(g_ControllerVersionText, "MORVA-WORKBAY, Version 1.850, Mar 12 2024, 10:11:12 [SN 2412C0457]");
    EXPECT_EQ(g_CapIoCard1, 1);
    EXPECT_EQ(g_CapIoCard2, 1);
    EXPECT_EQ(g_CapEts, 1);
    EXPECT_EQ(g_CapSnapshotInput, 0x800);
    EXPECT_EQ(g_CapTriggerOutput, 0x2000);
    EXPECT_EQ(g_MotorType23, 1);
    EXPECT_EQ(g_MotorType45, 0);
    // Only the range is checked here; qrn-160 gives -1 instead.
    EXPECT_GE(g_SaveCounter, 0);
    EXPECT_EQ(g_EncoderInputCount, 4);
    for (int flag : {g_FeatKeyFunctions, g_FeatJerk, g_FeatJerkControl, g_FeatStopDistCheck, g_CapEtsPiezo,
                     g_CapEtsBrake, g_CapEtsWheel, g_CapEtsTempComp, g_CapCalPosMot, g_CapEtsExtended})
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(g_FeatCurrentLoop, 0);
    EXPECT_EQ(g_PiezoStage, 0);
    // No stage memory has been found yet.
    EXPECT_EQ(g_CapEtsCorrData, 0);
}

// A Z-only controller counts the three axis channels up to Z, the one it drives.
TEST_F(IdentificationE2e, PiezoWorkbayIsZOnlyWithUniversalEncoder) {
    Identify("workbay-piezo");
    ExpectIdentity({0x100, 1.845, 1.845, 3, 8});
    EXPECT_EQ(g_ZAxisOnly, 1);
    EXPECT_EQ(g_PiezoStage, 1);
    EXPECT_EQ(g_CapUniversalEncoder, 1);
    // Both motor flags are set together here, so neither excludes the other.
    EXPECT_EQ(g_MotorType23, 1);
    EXPECT_EQ(g_MotorType45, 1);
    EXPECT_EQ(g_FeatJerkControl, 1);
}

TEST_F(IdentificationE2e, U2HasCurrentLoopAndAbsoluteEncoder) {
    Identify("u2");
    ExpectIdentity({0x200, 1.84, 1.84, 3, 4});
    EXPECT_EQ(g_FeatCurrentLoop, 1);
    EXPECT_EQ(g_CapAbsoluteEncoder, 1);
    EXPECT_EQ(g_MotorType23, 0);
    EXPECT_EQ(g_MotorType45, 1);
    // Encoder inputs are counted apart from axes: two inputs here against three axes.
    EXPECT_EQ(g_EncoderInputCount, 2);
    EXPECT_EQ(g_CapIoCard1, 0);
    EXPECT_EQ(g_CapEtsTempComp, 0);
}

TEST_F(IdentificationE2e, ThreeRubaReadsConfigCompatButNoMotorTypes) {
    Identify("3ruba");
    ExpectIdentity({0x800, 1.79, 1.79, 2, 2});
    EXPECT_EQ(g_ConfigCompat, 1);
    EXPECT_EQ(g_MotorType23, 0);
    EXPECT_EQ(g_MotorType45, 0);
    EXPECT_EQ(g_FeatJerk, 0);
    EXPECT_EQ(g_FeatStopDistCheck, 0);
    EXPECT_EQ(g_CapEtsPiezo, 1);
}

TEST_F(IdentificationE2e, QrnyWhoseProbeAnswers4RunsAs169) {
    Identify("qrny-169");
    // The working version drops to 1.69 while the reported one stays 1.82; the version text
    // carries both.
    ExpectIdentity({0x4, 1.69, 1.82, 3, 1});
    EXPECT_EQ(g_ControllerVersionText,
              "MORVA-QRNY, Version 1.820, Feb 10 2019, 08:30:00 [SN 1902C3346] - handling system 1.69");
    EXPECT_EQ(g_CapIoCard1, 1);
    EXPECT_EQ(g_CapEtsTempComp, 0);
    EXPECT_EQ(g_CapCalPosMot, 0);
    EXPECT_EQ(g_CapEtsExtended, 0);
}

TEST_F(IdentificationE2e, QrnyWithTrayLoaderIsCappedAt169) {
    Identify("qrny-tray");
    ExpectIdentity({0x3000004, 1.69, 1.75, 3, 1});
    // The type still has its high bits set (0x3000004), yet the index is that of a plain model
    // number.
    EXPECT_EQ(GetModelIndex(g_ControllerType), 3);
    EXPECT_EQ(g_CapEtsTempComp, 0);
    EXPECT_EQ(g_CapEtsExtended, 0);
}

TEST_F(IdentificationE2e, QrnyWithKorvinelLoaderIsCappedAt169WithoutBacklashSmoothing) {
    Identify("qrny-korvinel");
    // The low part of the type, 0x4, is the same as with the tray loader; only the high part
    // differs, and the subtype is kept in a global of its own.
    ExpectIdentity({0x5000004, 1.69, 1.81, 3, 1});
    EXPECT_EQ(g_LoaderSubType, 0x2000);
    EXPECT_EQ(g_FeatBacklashSmooth, 0);
}

TEST_F(IdentificationE2e, Qrn160OfLateBuildRunsAs161) {
    Identify("qrn-160");
    // Here the working version is raised, from 1.6 to 1.61, where the QRNY cases lower it.
    ExpectIdentity({0x2, 1.61, 1.6, 2, 4});
    EXPECT_EQ(g_Fw160Build2014, 0);
    EXPECT_EQ(g_LateFw160, 0);
    // A serial number with a dash is kept but not shown.
    EXPECT_EQ(g_SerialNumber, "13110-021");
    EXPECT_EQ(g_ControllerVersionText, "MORVA-QRN, Version 1.600, Nov 05 2013, 16:40:00");
    EXPECT_EQ(g_SaveCounter, -1);
    EXPECT_EQ(g_CapCalPosMot, 0);
}

TEST_F(IdentificationE2e, XjIsModel8BelowTheCalibrationGates) {
    Identify("xj");
    ExpectIdentity({0x8, 1.65, 1.65, 3, 4});
    EXPECT_EQ(g_CapModel18, 1);
    EXPECT_EQ(g_EncoderInputCount, 2);
    EXPECT_EQ(g_FeatDigitalHdi, 0);
    EXPECT_EQ(g_CapCalPosMot, 0);
}

TEST_F(IdentificationE2e, OlderFamilyAnswersOnlyVer) {
    Connect("vorix");
    EXPECT_EQ(QueryControllerVersion(), 0);
    EXPECT_EQ(g_ControllerType, 1u);
    // The working version is 1.0 although the text says 3.12: the number in the text is not taken
    // over.
    EXPECT_DOUBLE_EQ(g_FirmwareVersion, 1.0);
    EXPECT_EQ(g_ControllerVersionText, "VORIX-3 Version 3.12");
    EXPECT_EQ(g_AxisCount, 3);
}

TEST_F(IdentificationE2e, QuiraControllerIsNotIdentified) {
    // The link itself comes up, as Connect asserts; it is the query that fails.
    Connect("workbay-quira");
    EXPECT_EQ(QueryControllerVersion(), 4007);
    EXPECT_EQ(g_ControllerVersionText, "-");
    EXPECT_EQ(g_ControllerType, 0u);
}

TEST_F(IdentificationE2e, NotConnectedChangesNothing) {
    sim_ = TestSim::Start(SimSetup::Tcp());
    BindDriver();
    // Values set by hand, so that a query that cleared or overwrote them would show.
    g_ControllerType = 0x8;
    g_FirmwareVersion = 1.5;
    EXPECT_EQ(QueryControllerVersion(), 4006);
    EXPECT_EQ(g_ControllerType, 0x8u);
    EXPECT_DOUBLE_EQ(g_FirmwareVersion, 1.5);
}

}  // namespace
