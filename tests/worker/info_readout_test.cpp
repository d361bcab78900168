// The Info page's read-out on the worker thread against a controller whose replies each
// test sets, through the real driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "common/event_pump.h"
#include "common/program_test.h"
#include "common/wait_bounds.h"
#include "common/worker_wait.h"
#include "common/worker_windows.h"
#include "core/language.h"
#include "driver/fake_controller.h"
#include "link/controller_identity.h"
#include "link/info_page.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"

namespace {

// The value fields of the Info page.
constexpr ui::Control kInfoFields[] = {
    {IDC_INFO_VERSION, ui::ControlKind::Static, "", {0, 0, 90, 8}, 0},
    {IDC_INFO_HW_CODE, ui::ControlKind::Static, "", {0, 10, 90, 8}, 0},
    {IDC_INFO_MODEL, ui::ControlKind::Static, "", {0, 20, 90, 8}, 0},
    {IDC_INFO_AMPLIFIERS, ui::ControlKind::Static, "", {0, 30, 90, 8}, 0},
    {IDC_INFO_MOTOR, ui::ControlKind::Static, "", {0, 40, 90, 8}, 0},
    {IDC_INFO_PSE, ui::ControlKind::Static, "", {0, 50, 90, 8}, 0},
    {IDC_INFO_DIGITAL, ui::ControlKind::Static, "", {0, 60, 90, 8}, 0},
    {IDC_INFO_SERIAL, ui::ControlKind::Static, "", {0, 70, 90, 8}, 0},
    {IDC_INFO_HDI, ui::ControlKind::Static, "", {0, 80, 90, 8}, 0},
    {IDC_INFO_ENCODER, ui::ControlKind::Static, "", {0, 90, 90, 8}, 0},
    {IDC_INFO_TEMP, ui::ControlKind::Static, "", {0, 100, 90, 8}, 0},
    {IDC_INFO_IO, ui::ControlKind::Static, "", {0, 110, 90, 8}, 0},
    {IDC_INFO_MOTOR_CURRENT, ui::ControlKind::Static, "", {0, 120, 90, 8}, 0},
    {IDC_INFO_MOTOR_POWER, ui::ControlKind::Static, "", {0, 130, 90, 8}, 0},
    {IDC_INFO_AUX, ui::ControlKind::Static, "", {0, 140, 90, 8}, 0},
    {IDC_INFO_IO2, ui::ControlKind::Static, "", {0, 150, 90, 8}, 0},
};

// What the field shows before the read-out, so a test sees which fields it wrote.
constexpr const char* kUntouched = "untouched";

// Formats an expected voltage with two decimals and the unit, so a test can state the formula
// behind a field instead of a hand-rounded number.
std::string Volts(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f V", v);
    return text;
}

// Each test scripts the controller's replies, sets the global controller type and firmware version
// that select the queries, then runs a read-out and compares the fields and the lines sent. The
// replies are looked up on the controller's own thread while the test thread changes them, so both
// sides go through mutex_.
class InfoReadoutTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The handler has to be in place before the driver connects, because connecting already
        // sends queries that reply() must answer.
        controller_.setHandler([this](const std::string& line) { return reply(line); });
        // The connect call below is given a host but no port, so the fake controller's port goes
        // into the environment first.
        setenv("MORVA_TCP_PORT", std::to_string(controller_.port()).c_str(), 1);
        ASSERT_EQ(BindDriver().TVQ_ConnectSimple(6, "127.0.0.1", 115200, 0), 0);
        // Defaults for a connected four-axis controller. Tests that need another family or
        // firmware overwrite these before they start a read-out.
        g_Connected = 1;
        g_FirmwareVersion = 1.85;
        g_ControllerType = 0x100;
        g_AxisCount = 4;
        info()->createControls(kInfoFields);
        for (const ui::Control& c : kInfoFields) info()->setItemText(c.id, kUntouched);
        StartWorkerThread(&windows);
        ASSERT_TRUE(pumpUntilWorkerDone());
    }

    // The worker ends first, so nothing new is posted. The short pump then delivers messages still
    // queued to this test's windows before the base class cleans up.
    void TearDown() override {
        EXPECT_TRUE(EndWorkerThread());
        pumpFor(50);
        ProgramTest::TearDown();
    }

    // The controller answers the line with the text; "" answers an empty line; a line
    // without an entry gets a status answer or nothing.
    void Answer(const std::string& line, const std::string& text) {
        // A second call for the same line replaces the earlier text, and entries stay until then.
        // A test can therefore run several read-outs and change just the replies that matter.
        std::lock_guard lock(mutex_);
        replies_[line] = text;
    }

    void OnLine(std::function<void(const std::string&)> call) {
        std::lock_guard lock(mutex_);
        onLine_ = std::move(call);
    }

    // Runs on the controller's thread for each received line. The order matters: the test's
    // callback comes first, then its scripted replies, then the defaults, so a test can override
    // even "?det" or "version". A scripted "" becomes a bare "\r", an empty line that counts as a
    // reply, while the final {} leaves the query unanswered.
    std::string reply(const std::string& line) {
        std::function<void(const std::string&)> onLine;
        {
            std::lock_guard lock(mutex_);
            // Copies the callback under the lock and calls it after the lock is released, so a
            // callback may itself use Answer() without deadlocking on the non-recursive mutex.
            onLine = onLine_;
        }
        if (onLine) onLine(line);
        {
            std::lock_guard lock(mutex_);
            if (const auto it = replies_.find(line); it != replies_.end()) return it->second + "\r";
        }
        // The driver's checks at connect (a controller answers, how many axes it has) and
        // its question after a reply that did not come.
        if (line == "version" || line == "?det" || line == "?statusaxis") return fake::nativeReply(line);
        // The status read-out that follows every info read-out.
        if (line == "?status") return "OK\r";
        if (line == "?pa-1" || line == "?enc") return "1 1 1 1\r";
        if (line == "ctrstatus0") return "0 0 0 0 0 0 0 0\r";
        if (line == "?encerr") return "0 0 0 0\r";
        if (line == "sta") return "0 0 0 0\r";
        if (line == "?err" || line == "?pa") return "0\r";
        return {};
    }

    // Runs one half of the read-out and waits until its writes have reached the fields.
    void Read(int part) {
        // Forgets earlier traffic, so Sent() and FirstSent() afterwards speak of this read-out
        // alone.
        controller_.clearReceived();
        // Part 0 reads the identity (serial number, model, encoder, version); part 1 reads the
        // live values (supplies, temperature, input device).
        g_WorkerThread->PostThreadMessage(WM_TASK_READ_INFO, part, 0);
        // The status read-out comes after the info read-out.
        ASSERT_TRUE(pumpUntil([this] { return Sent("?status"); }, waits::Exchange()));
        // Seeing "?status" arrive shows just that the status read-out has begun; the worker must
        // also finish before the fields are compared.
        ASSERT_TRUE(pumpUntilWorkerDone());
    }

    // The first line the read-out sent, past the driver's own question after a reply that
    // did not come.
    std::string FirstSent() {
        for (const std::string& line : controller_.received())
            if (line != "?statusaxis") return line;
        return {};
    }

    // Compares whole lines, so spacing counts: "?anain c 9" and "?anain c9" would be different
    // queries.
    bool Sent(const std::string& line) {
        const auto lines = controller_.received();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    ui::Dialog* info() { return windows.window(WorkerTarget::InfoPage); }
    std::string Field(int id) { return info()->itemText(id); }

    // A controller of the older family that answers the input-device query with a divider reading.
    void DividerDevice(const std::string& reading) {
        // Firmware 1.37 lies below both limits that matter here: 1.373, from which the wheel is
        // queried, and 1.38, from which the divider reading is no longer used.
        g_FirmwareVersion = 1.37;
        g_ControllerType = 0x2;
        Answer("?anain c 9", reading);
    }

    std::mutex mutex_;
    std::map<std::string, std::string> replies_;
    std::function<void(const std::string&)> onLine_;
    TestWindows windows;
    // Last, so that its thread ends before the replies it reads go.
    fake::Controller controller_;
};

// The "?det" value travels in decimal, 524344, and is shown in hex. In 0x80038 the last digit 8
// means the universal encoder, the 3 before it the axis count, and the leading 8 the ETS.
TEST_F(InfoReadoutTest, IdentityOfAControllerWithAUniversalEncoder) {
    g_ControllerType = 0x4;
    g_FirmwareVersion = 1.82;
    Answer("?readsn", "1902C3346");
    // Universal encoder, 3 axes, ETS.
    Answer("?det", std::to_string(0x80038));
    // One code per encoder slot: 0 shows as MR, 2 as 1Vpp, and the two slots without a code as
    // "---".
    Answer("?enctype 1", "0 2");
    Answer("?anain c 13", "517");
    Answer("?qrn", "0");
    Answer("?configzonly", "0");
    // Two currents for three axes: the model text lists X and Y and leaves Z out.
    Answer("?maxcur", "1.2 0.8");
    // A zero here means no XJ unit, so the version field shows the plain "version" reply. The next
    // test gives a nonzero value, and the firmware text then comes from "version 1".
    Answer("xjver 1", "0.000000");
    Answer("version", "MORVA-QRNY, Version 1.820, Feb 10 2019, 08:30:00");
    Read(0);
    EXPECT_EQ(Field(IDC_INFO_SERIAL), "1902C3346");
    EXPECT_EQ(Field(IDC_INFO_HW_CODE), "DET=0x80038");
    EXPECT_EQ(Field(IDC_INFO_ENCODER), "Universal  [MR] [1Vpp][---][---], [ID_DAC: 517]");
    EXPECT_EQ(Field(IDC_INFO_MODEL), "QRNY 2, 3 axes, [X 1.20A] [Y 0.80A] ETS");
    EXPECT_EQ(Field(IDC_INFO_VERSION), "MORVA-QRNY, Version 1.820, Feb 10 2019, 08:30:00");
    // The live values are the other half.
    EXPECT_EQ(Field(IDC_INFO_AMPLIFIERS), kUntouched);
    EXPECT_FALSE(Sent("?zwheel"));
}

TEST_F(InfoReadoutTest, IdentityNamesTheXjUnitAndTheZOnlyStage) {
    g_ControllerType = 0x8;
    g_FirmwareVersion = 1.65;
    // Language 1 changes the encoder's name: the same last digit 1 of "?det" reads "1Vss" here and
    // "1Vpp" in the tests that keep language 0.
    g_Language = 1;
    Answer("?readsn", "2205QX001");
    Answer("?det", std::to_string(0x11));
    Answer("?qrn", "1");
    Answer("?configzonly", "1");
    Answer("?maxcur", "");
    Answer("xjver 1", "1.230");
    Answer("version 1", "MORVA-XJ, Version 1.650, May 02 2018, 12:00:00");
    Read(0);
    g_Language = 0;
    EXPECT_EQ(Field(IDC_INFO_ENCODER), "1Vss");
    // 'Q' is revision 26: a "?qrn" of 1 names it QRN; no currents, no comma.
    EXPECT_EQ(Field(IDC_INFO_MODEL), "QRN, Z axis");
    EXPECT_EQ(Field(IDC_INFO_VERSION),
              "XJ Version: 1.230  [Firmware: MORVA-XJ, Version 1.650, May 02 2018, 12:00:00]");
    // The ID_DAC query belongs to the universal encoder; 0x11 names a plain one.
    EXPECT_FALSE(Sent("?anain c 13"));
}

TEST_F(InfoReadoutTest, UnknownRevisionAndEmptyQrnNameTheControllerGenerally) {
    Answer("?readsn", "000000000");
    // 65 is 0x41: four axes and encoder digit 1, hence "4 axes" and "1Vpp".
    Answer("?det", "65");
    Answer("?qrn", "0");
    Answer("?configzonly", "0");
    Answer("?maxcur", "2.5 2.5 2.5 2.5");
    Answer("xjver 1", "");
    Answer("version", "MORVA-WORKBAY, Version 1.850");
    Read(0);
    EXPECT_EQ(Field(IDC_INFO_MODEL), "MORVA, 4 axes, [X 2.50A] [Y 2.50A] [Z 2.50A] [A 2.50A]");
    EXPECT_EQ(Field(IDC_INFO_ENCODER), "1Vpp");

    Answer("?readsn", "2412C0457");
    // An empty line is still a reply, so the read-out goes on and merely cannot name the model. No
    // reply at all would end it, as AFailedQueryResetsTheValuesAndEndsTheReadOut shows.
    Answer("?qrn", "");
    Read(0);
    EXPECT_EQ(Field(IDC_INFO_MODEL), "Unknown Controller, 4 axes, [X 2.50A] [Y 2.50A] [Z 2.50A] [A 2.50A]");
}

TEST_F(InfoReadoutTest, AVorixControllerShowsItsIdentityAndNoLiveValues) {
    g_ControllerType = 1;
    Answer("?readsn", "123456789");
    Answer("?det", std::to_string(0x32));
    Answer("?maxcur", "1.5 1.5");
    Answer("?ver", "VRX 3.12");
    Read(0);
    EXPECT_EQ(Field(IDC_INFO_SERIAL), "123456789");
    EXPECT_EQ(Field(IDC_INFO_ENCODER), "MR");
    EXPECT_EQ(Field(IDC_INFO_MODEL), "Vorix, 3 axes, [X 1.50A] [Y 1.50A]");
    EXPECT_EQ(Field(IDC_INFO_VERSION), "VRX 3.12 Vorix Controller");
    EXPECT_FALSE(Sent("?qrn"));
    Read(1);
    // With the status query as the first line sent, the live half asked this controller type
    // nothing.
    EXPECT_EQ(FirstSent(), "?status");
    for (int id : {IDC_INFO_AMPLIFIERS, IDC_INFO_DIGITAL, IDC_INFO_HDI})
        EXPECT_EQ(Field(id), kUntouched) << id;
}

// Three read-outs against one set of replies, which carry over from one to the next. The reading
// of channel 15 is the reference: a voltage is reading * 2.5 / reference, times 3.1277 for the PSE
// and motor supplies.
TEST_F(InfoReadoutTest, OlderFamilyTakesAZeroReferenceAsOne) {
    g_ControllerType = 0x2;
    g_FirmwareVersion = 1.30;
    Answer("?anain c15", "0");
    Answer("?anain c11", "100");
    Answer("?anain c12", "");
    Answer("?anain c14", "41");
    Answer("?pa", "1");
    Answer("?axis", "1 0");
    Answer("?anain c 9", "500");
    Read(1);
    EXPECT_EQ(Field(IDC_INFO_AMPLIFIERS), "ON, [X Ena] [Y Dis]");
    // With the reference 0 taken as 1, 2.5 / 1 * 1024 gives 2560. The temperature follows the same
    // scale: 41 * 2.5 * 100 = 10250.
    EXPECT_EQ(Field(IDC_INFO_DIGITAL), "2560.00 V");
    EXPECT_EQ(Field(IDC_INFO_IO), "2560.00 V");
    EXPECT_EQ(Field(IDC_INFO_PSE), Volts(100 * 2.5 * 3.1277));
    // An empty reply counts as 0 in this family.
    EXPECT_EQ(Field(IDC_INFO_MOTOR), "0.00 V");
    EXPECT_EQ(Field(IDC_INFO_TEMP), "10250 °C");
    // Below 1.373 no wheel query; below 1.38 the divider reading: (500 + 32) / 64 = 8.
    EXPECT_FALSE(Sent("?zwheel"));
    EXPECT_EQ(Field(IDC_INFO_HDI), "Device 08 [ID_DAC:500]");

    // From here the queries use the "v" channels, and the temperature and input device have
    // commands of their own. The reference 512 gives 2.5 / 512 * 1024 = 5.00 V.
    g_FirmwareVersion = 1.50;
    Answer("?anain v15", "512");
    Answer("?anain v11", "200");
    Answer("?anain v12", "abc");
    Answer("temp", "");
    Answer("?zwheel", "0");
    Answer("hdi", "12 80");
    Read(1);
    EXPECT_EQ(Field(IDC_INFO_DIGITAL), Volts(2.5 / 512 * 1024));
    EXPECT_EQ(Field(IDC_INFO_PSE), Volts(200 * (2.5 / 512) * 3.1277));
    // A reply that holds no value is no 0: its field shows no figure.
    EXPECT_EQ(Field(IDC_INFO_MOTOR), "-");
    EXPECT_EQ(Field(IDC_INFO_TEMP), " °C");
    EXPECT_EQ(Field(IDC_INFO_HDI), "Joystick 2 axis [ID:12  80%]");

    // A reference that holds no value scales nothing: no field shows a figure of a stand-in
    // (2560 V used to).
    g_FirmwareVersion = 1.30;
    Answer("?anain c15", "512 junk");
    // The motor reading is now a valid number, so its "-" can come only from the unusable
    // reference and not from the empty reply given earlier.
    Answer("?anain c12", "480");
    Read(1);
    for (int id : {IDC_INFO_DIGITAL, IDC_INFO_IO, IDC_INFO_PSE, IDC_INFO_MOTOR, IDC_INFO_TEMP})
        EXPECT_EQ(Field(id), "-") << id;
}

// On this type channel 12 tells whether the amplifier supply is on: 0.05 reads as OFF, 900 as ON.
// An axis state of -1 shows as "Off", unlike 0, which shows as "Dis".
TEST_F(InfoReadoutTest, ModelUAmplifierSupplyBeforeAndFromFirmware1_677) {
    g_ControllerType = 0x10;
    g_FirmwareVersion = 1.65;
    Answer("?pa", "0");
    Answer("?axis", "1 1 -1");
    Answer("?anain v13", "1000");
    Answer("?anain v12", "0.05");
    Answer("temp", "36.5");
    Answer("?anain v10", "512");
    Answer("?zwheel", "1");
    Answer("hdi", "14 100");
    Read(1);
    EXPECT_EQ(Field(IDC_INFO_AMPLIFIERS), "OFF, [X Ena] [Y Ena] [Z Off]");
    EXPECT_EQ(Field(IDC_INFO_DIGITAL), Volts(1000 * 0.0048828125));
    EXPECT_EQ(Field(IDC_INFO_PSE), "OFF");
    EXPECT_EQ(Field(IDC_INFO_MOTOR), "(Not Available)");
    EXPECT_EQ(Field(IDC_INFO_TEMP), "36.5 °C");
    EXPECT_EQ(Field(IDC_INFO_IO), Volts(512 * 2.0 * 0.0048828125));
    EXPECT_EQ(Field(IDC_INFO_HDI), "Trackball, Multi-Function Wheel [ID:14 100%]");
    EXPECT_FALSE(Sent("anain v16"));

    g_FirmwareVersion = 1.7;
    Answer("anain v16", "700");
    Read(1);
    EXPECT_EQ(Field(IDC_INFO_PSE), "OFF");
    // While the supply is off, the newer firmware takes the motor voltage from channel 16: 700 *
    // 0.03544921875 = 24.81 V.
    EXPECT_EQ(Field(IDC_INFO_MOTOR), Volts(700 * 0.03544921875));

    Answer("?anain v12", "900");
    Read(1);
    EXPECT_EQ(Field(IDC_INFO_PSE), "ON");
    // Once the supply is on, channel 12 itself gives the motor voltage, 31.90 V, although channel
    // 16 would still answer 700.
    EXPECT_EQ(Field(IDC_INFO_MOTOR), Volts(900 * 0.03544921875));
}

TEST_F(InfoReadoutTest, WorkbayWithIoCardReadsBothLinesEvenWhenTheFirstIsEmpty) {
    g_CapIoCard1 = 1;
    Answer("?pa", "1");
    Answer("?axis", "1 1 1 1");
    Answer("anain v52", "3.31");
    Answer("anain v27", "47.9");
    Answer("anain v28", "47.5");
    Answer("anain v29", "0.84");
    Answer("anain v30", "39.9");
    // One reply carries two temperatures: the first goes to the temperature field, the second to
    // the auxiliary field.
    Answer("temp2", "31.5 42.0");
    // The empty first line keeps both supply fields unwritten, yet the line for channel 51 must
    // still be taken off the connection, or later queries would read replies one line late.
    Answer("anain v26", "");
    Answer("anain v51", "23.9");
    Answer("?zwheel", "0");
    Answer("hdi", "10 100");
    Read(1);
    EXPECT_EQ(Field(IDC_INFO_DIGITAL), "3.31 V");
    EXPECT_EQ(Field(IDC_INFO_PSE), "47.90 V");
    EXPECT_EQ(Field(IDC_INFO_MOTOR), "47.50 V");
    EXPECT_EQ(Field(IDC_INFO_MOTOR_CURRENT), "0.84 A");
    EXPECT_EQ(Field(IDC_INFO_MOTOR_POWER), "39.9 W");
    EXPECT_EQ(Field(IDC_INFO_TEMP), "31.5 °C");
    EXPECT_EQ(Field(IDC_INFO_AUX), "42.0 °C");
    EXPECT_EQ(Field(IDC_INFO_IO), kUntouched);
    EXPECT_EQ(Field(IDC_INFO_IO2), kUntouched);
    // The second line was not taken for the wheel query's reply.
    EXPECT_EQ(Field(IDC_INFO_HDI), "Joystick 4 axis [ID:10 100%]");

    Answer("anain v26", "24.1");
    Read(1);
    EXPECT_EQ(Field(IDC_INFO_IO), "24.10 V");
    // The second supply is shown as the controller sent it, while the first is reformatted to two
    // decimals (24.1 becomes 24.10).
    EXPECT_EQ(Field(IDC_INFO_IO2), "23.9 V");
}

TEST_F(InfoReadoutTest, RubaFamilyReadsTheAuxiliaryStateAsAFourthLine) {
    g_ControllerType = 0x800;
    Answer("?pa", "1");
    Answer("?axis", "1 1");
    Answer("anain v26", "3.3");
    Answer("anain v27", "24");
    Answer("anain v28", "24.2");
    Answer("anain v29", "0.5");
    Answer("anain v30", "12.1");
    Answer("?vbus", "1");
    Answer("temp", "40");
    Answer("anain v23", "5.02");
    Answer("?zwheel", "0");
    Answer("hdi", "20 50");
    Read(1);
    EXPECT_EQ(Field(IDC_INFO_AUX), "ON");
    EXPECT_EQ(Field(IDC_INFO_MOTOR_POWER), "12.1 W");
    EXPECT_EQ(Field(IDC_INFO_IO), "5.02 V");
    // A device beyond the named ones shows its numbers only.
    EXPECT_EQ(Field(IDC_INFO_HDI), " [ID:20  50%]");
    // A state with no name clears the field, so the "ON" of the previous read-out does not linger.
    Answer("?vbus", "7");
    Read(1);
    EXPECT_EQ(Field(IDC_INFO_AUX), "");
}

// The device number is (reading + 32) / 64 in whole numbers: 31 gives 0, 32 gives 1, 1055 gives
// 16. 5000 would give 78 and is reported as 16, not connected.
TEST_F(InfoReadoutTest, InputDeviceFromTheDividerReading) {
    const std::pair<const char*, const char*> cases[] = {
        {"31", "Special function [ID_DAC:31]"},
        {"32", "Coaxial Drive [ID_DAC:32]"},
        {"1055", "Not connected [ID_DAC:1055]"},
        {"5000", "Not connected [ID_DAC:5000]"},
    };
    for (const auto& [reading, text] : cases) {
        DividerDevice(reading);
        // Starts at a value the call would not return, so the 0 checked below proves that it was
        // written even though no wheel query is sent.
        int wheel = -1;
        const int id = g_WorkerThread->GetHdiIdText(WorkerTarget::InfoPage, IDC_INFO_HDI, &wheel);
        // The call runs on the test's thread, but its text reaches the field through the event
        // queue, which has to be pumped before the field is read.
        pumpFor(30);
        EXPECT_EQ(id, std::atoi(reading) < 32 ? 0 : std::atoi(reading) < 96 ? 1 : 16) << reading;
        EXPECT_EQ(wheel, 0);
        EXPECT_EQ(Field(IDC_INFO_HDI), text);
    }
}

TEST_F(InfoReadoutTest, InputDeviceIdsAndTheWheel) {
    Answer("?zwheel", "1");
    Answer("hdi", "-1 0");
    int wheel = 0;
    // The controller's ID -1 is returned as 16, the same number that stands for "not connected" in
    // the divider readings.
    EXPECT_EQ(g_WorkerThread->GetHdiIdText(WorkerTarget::InfoPage, IDC_INFO_HDI, &wheel), 16);
    pumpFor(30);
    EXPECT_EQ(wheel, 1);
    EXPECT_EQ(Field(IDC_INFO_HDI), "Not connected, Multi-Function Wheel [ID:-1   0%]");

    g_Language = 1;
    Answer("hdi", "1 75");
    // The wheel result is optional: with nullptr the wheel is still queried and still named in the
    // text.
    EXPECT_EQ(g_WorkerThread->GetHdiIdText(WorkerTarget::InfoPage, IDC_INFO_HDI, nullptr), 1);
    pumpFor(30);
    g_Language = 0;
    EXPECT_EQ(Field(IDC_INFO_HDI), "Koaxtrieb, Multifunktionsrad [ID: 1  75%]");
}

// A reply with too few numbers counts as a failed query. It returns 16 and resets the page,
// including fields this query does not fill, such as the serial number; the auxiliary and second
// supply fields are not part of that reset.
TEST_F(InfoReadoutTest, AnHdiReplyWithOneNumberResetsTheValues) {
    Answer("?zwheel", "0");
    Answer("hdi", "7");
    EXPECT_EQ(g_WorkerThread->GetHdiIdText(WorkerTarget::InfoPage, IDC_INFO_HDI, nullptr), 16);
    pumpFor(30);
    EXPECT_EQ(Field(IDC_INFO_HDI), "-");
    EXPECT_EQ(Field(IDC_INFO_SERIAL), "-");
    EXPECT_EQ(Field(IDC_INFO_MOTOR_CURRENT), "");
    EXPECT_EQ(Field(IDC_INFO_AUX), kUntouched);
    EXPECT_EQ(Field(IDC_INFO_IO2), kUntouched);
}

TEST_F(InfoReadoutTest, WithoutConnectionTheDeviceQueryNeitherAsksNorWrites) {
    // Only the program's flag is cleared; the driver's link stays up, so a query sent by mistake
    // would still show in received().
    g_Connected = 0;
    controller_.clearReceived();
    EXPECT_EQ(g_WorkerThread->GetHdiIdText(WorkerTarget::InfoPage, IDC_INFO_HDI, nullptr), 16);
    pumpFor(30);
    g_Connected = 1;
    EXPECT_TRUE(controller_.received().empty());
    EXPECT_EQ(Field(IDC_INFO_HDI), kUntouched);
}

// The reset also takes back what the read-out had already written: the serial number and hardware
// code had valid replies, yet they end as "-". Read() still returns normally because the status
// read-out follows even a failed one.
TEST_F(InfoReadoutTest, AFailedQueryResetsTheValuesAndEndsTheReadOut) {
    Answer("?readsn", "2412C0457");
    Answer("?det", "65");
    // "?qrn" goes unanswered.
    Read(0);
    EXPECT_FALSE(Sent("?maxcur"));
    EXPECT_FALSE(Sent("version"));
    for (int id : {IDC_INFO_VERSION, IDC_INFO_HW_CODE, IDC_INFO_MODEL, IDC_INFO_AMPLIFIERS, IDC_INFO_MOTOR,
                   IDC_INFO_PSE, IDC_INFO_DIGITAL, IDC_INFO_SERIAL, IDC_INFO_HDI, IDC_INFO_ENCODER,
                   IDC_INFO_TEMP, IDC_INFO_IO})
        EXPECT_EQ(Field(id), "-") << id;
    EXPECT_EQ(Field(IDC_INFO_MOTOR_CURRENT), "");
    EXPECT_EQ(Field(IDC_INFO_MOTOR_POWER), "");
    EXPECT_EQ(Field(IDC_INFO_AUX), kUntouched);
}

TEST_F(InfoReadoutTest, AnAbortEndsTheReadOutBetweenQueries) {
    Answer("?readsn", "2412C0457");
    // Sets the abort flag while "?det" is being answered, so that reply still arrives and is
    // shown, and the read-out stops before its next query.
    OnLine([](const std::string& line) {
        if (line == "?det") g_WorkerThread->m_bAbort = 1;
    });
    controller_.clearReceived();
    // Posted by hand instead of through Read(), which waits for a "?status" that an aborted
    // read-out does not send.
    g_WorkerThread->PostThreadMessage(WM_TASK_READ_INFO, 0, 0);
    ASSERT_TRUE(pumpUntil([this] { return Sent("?det"); }, waits::Exchange()));
    ASSERT_TRUE(pumpUntilWorkerDone());
    EXPECT_EQ(controller_.received(), (std::vector<std::string>{"?readsn", "?det"}));
    EXPECT_EQ(Field(IDC_INFO_SERIAL), "2412C0457");
    // "?det" has no scripted entry here, so the value comes from the fake controller's native
    // reply, padded to five hex digits.
    EXPECT_EQ(Field(IDC_INFO_HW_CODE), "DET=0x00020");
    // No reset, and not even the encoder field, which needs no query here.
    EXPECT_EQ(Field(IDC_INFO_ENCODER), kUntouched);
    EXPECT_EQ(Field(IDC_INFO_MODEL), kUntouched);
}

}  // namespace
