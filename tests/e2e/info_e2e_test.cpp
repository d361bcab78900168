// The Info page connected to simulated controllers of every family: what the polling
// fills in, the switch pictures while an axis moves, and what a disconnect leaves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/program_test.h"
#include "common/test_sim.h"
#include "common/wait_bounds.h"
#include "core/language.h"
#include "core/parameter_image.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/info_page.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "sim/profiles.h"
#include "sim/server.h"

namespace {

// A whole read-out of both halves takes four polling ticks; ample for a loaded machine.
const int kFilledMs = waits::Scaled(15000);

using Fields = std::map<int, std::string>;

// Two decimals, rounded, in the very form the page shows, since the tests compare whole strings:
// 2.5 gives "2.50 V".
std::string Volts(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f V", v);
    return text;
}

// A reading of the profile's analog channel, as a number.
double Analog(const sim::Profile& p, const char* channel) {
    // The profile holds its readings as text. stod throws on text that is no number, so a bad
    // entry ends the test instead of being compared as zero.
    return std::stod(p.analog.at(channel));
}

// Each test calls Start with a profile name and then ExpectFields with the texts that profile must
// give. The expected voltages are computed from the profile's own readings, so a changed reading
// needs no change here, while the scaling factors are written out in the tests.
class InfoE2e : public ProgramTest {
  protected:
    // The program connected to the profile through its Connect page, the Info page shown.
    void Start(const std::string& profile) {
        // The simulator has to run first: the port the program connects to is known only from it.
        // The ASSERT_ lines return from the function they stand in, which is why Start returns
        // void.
        sim_ = TestSim::Start(SimSetup::Tcp(profile));
        ASSERT_TRUE(sim_);
        ProgramTest::Start();
        ConnectThroughPage(sim_->Port());
        ASSERT_EQ(g_Connected, 1);
        // The node is selected only after the connection stands; the last check makes sure that
        // the fields read later belong to the page on show.
        dlg_->SelectNode(kNodeInfo);
        ASSERT_EQ(g_CurrentPage, &g_DialogInfo);
    }

    std::string Text(int id) const { return g_DialogInfo.Window()->itemText(id); }

    // Waits until the polling has filled every field as expected, then compares them.
    void ExpectFields(const Fields& expected) {
        // pumpUntil keeps the event loop running, so the program goes on working while the test
        // waits. All the expected texts must be there in the same check; a field that was right
        // once and changed again does not count.
        const bool filled = pumpUntil(
            [&] {
                for (const auto& [id, text] : expected)
                    if (Text(id) != text) return false;
                return true;
            },
            kFilledMs);
        // Compared once more one by one, so that a failure names the control and shows both texts;
        // the result of the wait alone would only say that something was missing.
        for (const auto& [id, text] : expected) EXPECT_EQ(Text(id), text) << "control " << id;
        EXPECT_TRUE(filled);
    }

    // The picture lands beside the test executable and replaces the one of an earlier run. Only
    // the saving is checked, not what the picture shows.
    void Screenshot(const char* name) {
        const QImage shot = dlg_->grab().toImage();
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
    }

    // The name has to be one that findProfile knows, as its result is dereferenced at once.
    static const sim::Profile& Profile(const char* name) { return *sim::findProfile(name); }

    // Owned by the fixture. GoogleTest makes a new fixture object for each test, so no test meets
    // the simulator state another one left.
    std::unique_ptr<TestSim> sim_;
};

// Checks a full page in English and then switches the language twice over the same connection. The
// later lists hold only fields that tell the languages apart.
TEST_F(InfoE2e, Workbay) {
    const sim::Profile& p = Profile("workbay");
    Start(p.name);
    ExpectFields({
        {IDC_INFO_SERIAL, p.serial},
        {IDC_INFO_HW_CODE, "DET=0xb2d41"},
        {IDC_INFO_ENCODER, "1Vpp"},
        {IDC_INFO_MODEL, "QRNY 2, 4 axes, [X 2.50A] [Y 2.50A] [Z 2.50A] [A 2.50A] ETS"},
        {IDC_INFO_VERSION, p.versionLine},
        {IDC_INFO_AMPLIFIERS, "ON, [X Ena] [Y Ena] [Z Ena] [A Ena]"},
        {IDC_INFO_DIGITAL, Volts(Analog(p, "v52"))},
        {IDC_INFO_PSE, Volts(Analog(p, "v27"))},
        {IDC_INFO_MOTOR, Volts(Analog(p, "v28"))},
        {IDC_INFO_MOTOR_CURRENT, "0.42 A"},
        {IDC_INFO_MOTOR_POWER, "20.2 W"},
        {IDC_INFO_TEMP, "34.5 °C"},
        {IDC_INFO_AUX, "51.0 °C"},
        {IDC_INFO_IO, Volts(Analog(p, "v26"))},
        {IDC_INFO_IO2, "23.9 V"},
        {IDC_INFO_HDI, "Trackball and 3 axis Joystick, Multi-Function Wheel [ID:13 100%]"},
    });
    Screenshot("info_page_workbay_en.png");

    // The language is a plain global, so RefreshAll has to follow it. The fields are then waited
    // for rather than read at once, as their texts may need another polling round.
    g_Language = 1;
    dlg_->RefreshAll(0, 0);
    ExpectFields({
        {IDC_INFO_AMPLIFIERS, "AN, [X Ena] [Y Ena] [Z Ena] [A Ena]"},
        {IDC_INFO_ENCODER, "1Vss"},
        {IDC_INFO_HDI, "Trackball mit 3 Achsen Joystick, Multifunktionsrad [ID:13 100%]"},
    });
    Screenshot("info_page_workbay_de.png");

    // "ON" shows that the German "AN" is gone, and the "with" in the input device's text, where
    // English has "and", shows that the page did not simply fall back to English.
    g_Language = 2;
    dlg_->RefreshAll(0, 0);
    ExpectFields({
        {IDC_INFO_AMPLIFIERS, "ON, [X Ena] [Y Ena] [Z Ena] [A Ena]"},
        {IDC_INFO_HDI, "Trackball with 3 axis Joystick, Multi-Function Wheel [ID:13 100%]"},
    });
    Screenshot("info_page_workbay_fr.png");
}

TEST_F(InfoE2e, U2) {
    const sim::Profile& p = Profile("u2");
    Start(p.name);
    // Here the PSE field carries a state word instead of a voltage, and the motor current and
    // power stay empty rather than showing dashes. The percentage is padded to three places, hence
    // the two blanks before 98.
    ExpectFields({
        {IDC_INFO_SERIAL, p.serial},
        {IDC_INFO_HW_CODE, "DET=0x282834"},
        // A TTL interface with an absolute one is no kind of its own; "?enctype 1" names them.
        {IDC_INFO_ENCODER, "Not available  [TTL] [TTL] [SSI][---]"},
        {IDC_INFO_MODEL, "Merant, 3 axes, [X 3.00A] [Y 3.00A] [Z 3.00A] ETS"},
        {IDC_INFO_VERSION, p.versionLine},
        {IDC_INFO_AMPLIFIERS, "ON, [X Ena] [Y Ena] [Z Ena]"},
        {IDC_INFO_DIGITAL, Volts(Analog(p, "v52"))},
        {IDC_INFO_PSE, "ON"},
        {IDC_INFO_MOTOR, Volts(Analog(p, "v28"))},
        {IDC_INFO_MOTOR_CURRENT, ""},
        {IDC_INFO_MOTOR_POWER, ""},
        {IDC_INFO_TEMP, "38.0 °C"},
        {IDC_INFO_AUX, "47.5 °C"},
        {IDC_INFO_IO, Volts(Analog(p, "v26"))},
        {IDC_INFO_HDI, "Joystick 2 axis [ID:12  98%]"},
    });
}

TEST_F(InfoE2e, Qrny) {
    const sim::Profile& p = Profile("qrny-169");
    Start(p.name);
    // Three of the channels are counts that the page must scale, while v51 is already in volts. A
    // v16 count of 512 would give 512 * 0.0048828125 * 2 = "5.00 V".
    ExpectFields({
        {IDC_INFO_SERIAL, p.serial},
        {IDC_INFO_HW_CODE, "DET=0x90031"},
        {IDC_INFO_ENCODER, "1Vpp, [ID_DAC: 517]"},
        {IDC_INFO_MODEL, "QRN-Y2, 3 axes, [X 1.50A] [Y 1.50A] [Z 1.50A] ETS"},
        {IDC_INFO_VERSION, p.versionLine},
        {IDC_INFO_AMPLIFIERS, "ON, [X Ena] [Y Ena] [Z Ena]"},
        // Runs as firmware 1.69: volts channels, and the I/O card's own channel.
        {IDC_INFO_DIGITAL, Volts(Analog(p, "v16") * 0.0048828125 * 2)},
        {IDC_INFO_PSE, Volts(Analog(p, "v11") * 0.01527197265625)},
        {IDC_INFO_MOTOR, Volts(Analog(p, "v12") * 0.0578662109375)},
        {IDC_INFO_TEMP, p.temperature + " °C"},
        {IDC_INFO_IO, Volts(Analog(p, "v51"))},
        {IDC_INFO_HDI, "KDW [ID: 2 100%]"},
    });
}

// On this profile all four voltages are shown unscaled, with the I/O supply taken from v23 and the
// digital one from v26. The AUX field holds a state word here, not a temperature.
TEST_F(InfoE2e, ThreeRuba) {
    const sim::Profile& p = Profile("3ruba");
    Start(p.name);
    ExpectFields({
        {IDC_INFO_SERIAL, p.serial},
        {IDC_INFO_HW_CODE, "DET=0x00822"},
        {IDC_INFO_ENCODER, "MR"},
        {IDC_INFO_MODEL, "V3/Tesmo/wob, 2 axes, [X 2.00A] [Y 2.00A]"},
        {IDC_INFO_VERSION, p.versionLine},
        {IDC_INFO_AMPLIFIERS, "ON, [X Ena] [Y Ena]"},
        {IDC_INFO_DIGITAL, Volts(Analog(p, "v26"))},
        {IDC_INFO_PSE, Volts(Analog(p, "v27"))},
        {IDC_INFO_MOTOR, Volts(Analog(p, "v28"))},
        {IDC_INFO_MOTOR_CURRENT, "0.80 A"},
        {IDC_INFO_MOTOR_POWER, "19.3 W"},
        {IDC_INFO_AUX, "ON"},
        {IDC_INFO_TEMP, p.temperature + " °C"},
        {IDC_INFO_IO, Volts(Analog(p, "v23"))},
        {IDC_INFO_HDI, "Joystick 3 axis [ID:15 100%]"},
    });
}

TEST_F(InfoE2e, Xj) {
    const sim::Profile& p = Profile("xj");
    Start(p.name);
    // One reading feeds two fields, PSE and motor, so it is worked out once. A count of 415 would
    // give 415 * 0.0578662109375 = "24.01 V" in both.
    const std::string supply = Volts(Analog(p, "v12") * 0.0578662109375);
    // The digital and the I/O supply share a factor, but only the I/O one is doubled: a count of
    // 512 would show as "2.50 V" in the first and "5.00 V" in the second. The version field wraps
    // the controller's own version line in a text of its own.
    ExpectFields({
        {IDC_INFO_SERIAL, p.serial},
        {IDC_INFO_HW_CODE, "DET=0x00434"},
        {IDC_INFO_ENCODER, "RS422 TTL"},
        {IDC_INFO_MODEL, "Workbay-E, 3 axes, [X 1.80A] [Y 1.80A] [Z 1.80A]"},
        {IDC_INFO_VERSION, "XJ Version: 1.230  [Firmware: " + p.versionLine + "]"},
        {IDC_INFO_AMPLIFIERS, "ON, [X Ena] [Y Ena] [Z Ena]"},
        {IDC_INFO_DIGITAL, Volts(Analog(p, "v13") * 0.0048828125)},
        {IDC_INFO_PSE, supply},
        {IDC_INFO_MOTOR, supply},
        {IDC_INFO_TEMP, p.temperature + " °C"},
        {IDC_INFO_IO, Volts(Analog(p, "v10") * 2.0 * 0.0048828125)},
        {IDC_INFO_HDI, "Coaxial Drive [ID: 1 100%]"},
    });
}

// This profile has the same hardware code as "xj" but another model text, so the code alone cannot
// decide the model. The factor for v12 differs too: a count of 415 would give "14.71 V" here and
// "24.01 V" there. The amplifier field is left out of the comparison.
TEST_F(InfoE2e, U) {
    const sim::Profile& p = Profile("u");
    Start(p.name);
    ExpectFields({
        {IDC_INFO_SERIAL, p.serial},
        {IDC_INFO_HW_CODE, "DET=0x00434"},
        {IDC_INFO_ENCODER, "RS422 TTL"},
        {IDC_INFO_MODEL, "Merant, 3 axes, [X 2.00A] [Y 2.00A] [Z 2.00A]"},
        {IDC_INFO_VERSION, p.versionLine},
        {IDC_INFO_DIGITAL, Volts(Analog(p, "v13") * 0.0048828125)},
        {IDC_INFO_PSE, "ON"},
        {IDC_INFO_MOTOR, Volts(Analog(p, "v12") * 0.03544921875)},
        {IDC_INFO_TEMP, p.temperature + " °C"},
        {IDC_INFO_IO, Volts(Analog(p, "v10") * 2.0 * 0.0048828125)},
        {IDC_INFO_HDI, "Trackball [ID:14 100%]"},
    });
}

TEST_F(InfoE2e, QrnOfTheOlderFamily) {
    const sim::Profile& p = Profile("qrn-160");
    Start(p.name);
    // Volts per count, taken from the controller's own v15 reading, which is to stand for 2.5 V.
    // Were v15 at 512, k would be 0.0048828125 and k * 1024 would show as "5.00 V". The reading
    // must not be zero.
    const double k = 2.5 / Analog(p, "v15");
    ExpectFields({
        {IDC_INFO_SERIAL, p.serial},
        {IDC_INFO_HW_CODE, "DET=0x00024"},
        {IDC_INFO_ENCODER, "RS422 TTL, [ID_DAC: 260]"},
        // "13110-021": revision 0.
        {IDC_INFO_MODEL, "Workbay, 2 axes, [X 1.20A] [Y 1.20A]"},
        {IDC_INFO_VERSION, p.versionLine},
        {IDC_INFO_AMPLIFIERS, "ON, [X Ena] [Y Ena]"},
        {IDC_INFO_DIGITAL, Volts(k * 1024)},
        {IDC_INFO_IO, Volts(k * 1024)},
        {IDC_INFO_PSE, Volts(Analog(p, "v11") * k * 3.1277)},
        {IDC_INFO_MOTOR, Volts(Analog(p, "v12") * k * 11.851)},
        {IDC_INFO_TEMP, p.temperature + " °C"},
        {IDC_INFO_HDI, "Not connected [ID:16   0%]"},
    });
}

// Despite the name it shares with "xj", this profile's voltages are expected unscaled and from the
// channels v52, v28 and v26, as on the workbay. Serial number, version, encoder and amplifiers are
// not compared here.
TEST_F(InfoE2e, XjOskelan) {
    const sim::Profile& p = Profile("xj-oskelan");
    Start(p.name);
    ExpectFields({
        {IDC_INFO_HW_CODE, "DET=0x80031"},
        {IDC_INFO_MODEL, "osKelan, 3 axes, [X 2.00A] [Y 2.00A] [Z 2.00A] ETS"},
        {IDC_INFO_DIGITAL, Volts(Analog(p, "v52"))},
        {IDC_INFO_PSE, "ON"},
        {IDC_INFO_MOTOR, Volts(Analog(p, "v28"))},
        {IDC_INFO_MOTOR_CURRENT, "0.35 A"},
        {IDC_INFO_MOTOR_POWER, "8.4 W"},
        {IDC_INFO_TEMP, "33.0 °C"},
        {IDC_INFO_AUX, "45.0 °C"},
        {IDC_INFO_IO, Volts(Analog(p, "v26"))},
        {IDC_INFO_HDI, "Joystick 2 axis [ID:12 100%]"},
    });
}

TEST_F(InfoE2e, VorixShowsItsIdentityAndNoLiveValues) {
    const sim::Profile& p = Profile("vorix");
    Start(p.name);
    ExpectFields({
        {IDC_INFO_SERIAL, p.serial},
        {IDC_INFO_HW_CODE, "DET=0x00030"},
        {IDC_INFO_ENCODER, "Not available"},
        {IDC_INFO_MODEL, "Vorix, 3 axes, [X 1.00A] [Y 1.00A] [Z 1.00A]"},
        {IDC_INFO_VERSION, p.verText + " Vorix Controller"},
    });
    // Two more rounds of polling, and still nothing of the live half.
    sim_->Control().clearJournal();
    // The journal was just emptied, so the count starts at zero. Waiting for two serial number
    // queries proves that the polling went on; without that, the checks below could pass merely
    // because nothing had been asked yet.
    ASSERT_TRUE(pumpUntil(
        [&] {
            int identities = 0;
            for (const sim::JournalEntry& e : sim_->Control().journal()) identities += e.line == "?readsn";
            return identities >= 2;
        },
        kFilledMs));
    // rfind with position 0 matches only at the start of the line, so a result of 0 means that the
    // line begins with the word. That is why "anain" and "?anain" are both listed.
    for (const sim::JournalEntry& e : sim_->Control().journal()) {
        for (const char* live : {"anain", "?anain", "temp", "?vbus", "?zwheel", "hdi"})
            EXPECT_NE(e.line.rfind(live, 0), 0u) << e.line;
    }
    for (int id : {IDC_INFO_AMPLIFIERS, IDC_INFO_DIGITAL, IDC_INFO_PSE, IDC_INFO_MOTOR, IDC_INFO_IO,
                   IDC_INFO_TEMP, IDC_INFO_HDI})
        EXPECT_EQ(Text(id), "---") << id;
}

// Waits for a filled field before disconnecting; otherwise dashes that were there from the start
// could pass for the result of the disconnect.
TEST_F(InfoE2e, DisconnectLeavesDashes) {
    Start("workbay");
    ExpectFields({{IDC_INFO_HDI, "Trackball and 3 axis Joystick, Multi-Function Wheel [ID:13 100%]"}});
    g_DialogConnect.Disconnect();
    ASSERT_EQ(g_Connected, 0);
    // Whatever the worker still had in hand arrives, and changes nothing.
    pumpFor(300);
    // Two groups of fields are cleared differently: these twelve go back to dashes, while the four
    // below, which some controllers do not fill, become empty.
    for (int id : {IDC_INFO_VERSION, IDC_INFO_HW_CODE, IDC_INFO_MODEL, IDC_INFO_AMPLIFIERS, IDC_INFO_MOTOR,
                   IDC_INFO_PSE, IDC_INFO_DIGITAL, IDC_INFO_SERIAL, IDC_INFO_HDI, IDC_INFO_ENCODER,
                   IDC_INFO_TEMP, IDC_INFO_IO})
        EXPECT_EQ(Text(id), "---") << id;
    for (int id : {IDC_INFO_MOTOR_CURRENT, IDC_INFO_MOTOR_POWER, IDC_INFO_AUX, IDC_INFO_IO2})
        EXPECT_EQ(Text(id), "") << id;
}

// The pictures have one control for each axis with consecutive ids, so IDC_INFO_E0_X + 1 is the
// zero-side switch of Y, matching index 1 in g_AxisParams.
TEST_F(InfoE2e, SwitchPicturesFollowTheSimulatedSwitches) {
    Start("workbay");
    // Y calibrates to its reference switch and has no end switch: its limit switches are not shown.
    g_AxisParams[1].CalDirection = 2;
    g_AxisParams[1].LimitSwEndActive = 0;
    dlg_->RefreshAll(0, 0);
    // The wait is for a picture of X, because Y is expected to stay neutral and could not show
    // that the switches have been read.
    ASSERT_TRUE(pumpUntil([] { return g_DialogInfo.SwitchPicture(IDC_INFO_E0_X) == kPicSwitchMonitored; },
                          kFilledMs));
    EXPECT_EQ(g_DialogInfo.SwitchPicture(IDC_INFO_EE_X), kPicSwitchMonitored);
    EXPECT_EQ(g_DialogInfo.SwitchPicture(IDC_INFO_E0_X + 1), kPicSwitchNeutral);
    EXPECT_EQ(g_DialogInfo.SwitchPicture(IDC_INFO_EE_X + 1), kPicSwitchNeutral);
    // Y loses only its limit switch pictures; the one for its reference switch has to stay.
    EXPECT_TRUE(g_DialogInfo.Window()->isItemShown(IDC_INFO_REF_X + 1));

    // X onto its zero-side switch, 20 revolutions below.
    ASSERT_EQ(g_Driver->TVQ_SendString("!secvel x 100\r!vel x 100\r!mor x -1000\r", nullptr, 0, 0, 200), 0);
    // Bounded by the time for a motion, not for an exchange, since the axis must first travel to
    // the switch. Afterwards only that one picture may have changed: the far end of X and both
    // ends of Y are as before.
    EXPECT_TRUE(pumpUntil([] { return g_DialogInfo.SwitchPicture(IDC_INFO_E0_X) == kPicSwitchActive; },
                          waits::Motion()));
    EXPECT_EQ(g_DialogInfo.SwitchPicture(IDC_INFO_EE_X), kPicSwitchMonitored);
    EXPECT_EQ(g_DialogInfo.SwitchPicture(IDC_INFO_E0_X + 1), kPicSwitchNeutral);
    EXPECT_EQ(g_DialogInfo.SwitchPicture(IDC_INFO_EE_X + 1), kPicSwitchNeutral);
}

}  // namespace
