// The input-device read-outs on the worker: the commands of each request by its tick, the
// messages and field texts they give, and the recovery after a failed exchange.
#include "pages/io/hdi_readout.h"

#include <algorithm>

#include "pages/io/hdi_info_page.h"
#include "sim_worker_fixture.h"

namespace {

using Lines = std::vector<std::string>;
constexpr WorkerTarget kPage = WorkerTarget::HdiInfoPage;

// Plugs simulated input devices into the controller, runs single read-out requests on the worker,
// and offers the sent lines, posted messages and field texts for checking.
class HdiReadoutTest : public SimWorkerTest {
  protected:
    void SetUp() override {
        SimWorkerTest::SetUp();
        // The tick and the last device persist between requests, so each test needs this reset to
        // begin at a known point of the sequence.
        ResetHdiReadoutState();
        std::vector<ui::Control> fields;
        // The fields start empty, so a text that is still empty later proves that the worker did
        // not write it.
        for (int id = 1567; id <= 1623; ++id)
            fields.push_back({id, ui::ControlKind::Static, "", {0, 0, 40, 8}, 0});
        windows.AddControls(kPage, fields);
    }

    void Plug(const std::string& device) { Send("!simhdi " + device + "\r"); }
    void Send(const std::string& line) {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_EQ(g_Driver->TVQ_SendString(line.c_str(), nullptr, 0, 0, 150), 0);
    }

    // Runs one request to its end; the lines it sent.
    Lines Run(unsigned id, int wParam = 0) {
        query("?err\r");  // a line of the test's own ends what went before in the journal
        sim->Control().clearJournal();
        windows.log.clear();
        g_WorkerThread->PostThreadMessage(id, wParam, 0);
        EXPECT_TRUE(pumpUntilWorkerDone());
        query("?err\r");
        Lines lines;
        // "?statusaxis" is left out because the driver may send it on its own after a missed
        // reply.
        for (const sim::JournalEntry& e : sim->Control().journal())
            if (e.line != "?statusaxis") lines.push_back(e.line);
        lines.pop_back();
        return lines;
    }

    // A fault for the n-th "?anain" query from now on (the simulator counts them per connection).
    void FailAnain(int n) {
        sim->Control().addFault("?anain@" + std::to_string(anainSent_ + n) + ":none:once");
    }
    int anainSent_ = 0;

    std::vector<Received> Messages(unsigned id) const {
        std::vector<Received> out;
        for (const Received& r : windows.ReportsTo(kPage))
            if (r.id == id) out.push_back(r);
        return out;
    }
    std::string Text(int id) const { return windows.TextOf(kPage, id); }
};

Received To(unsigned id, int w, int l) {
    return {kPage, id, static_cast<ui::WParam>(w), static_cast<ui::LParam>(l)};
}

// ---- Digital ---------------------------------------------------------------------------

TEST_F(HdiReadoutTest, DigitalRequestsFollowTheirTick) {
    g_FirmwareVersion = 1.7;
    Plug("3 100 1");
    // A parameter of 1 restarts the sequence and reads the keys with "key"; requests without it
    // use the latched "keyl". The ticks run 0 to 3: identification, velocities, wheel, then
    // velocities with speed indices, after which identification comes round again.
    EXPECT_EQ(Run(WM_TASK_READ_HDI_DIGITAL, 1), (Lines{"hdi", "zwheel", "hdiamp", "key"}));
    EXPECT_EQ(Run(WM_TASK_READ_HDI_DIGITAL), (Lines{"hdiamp", "keyl", "?isvel"}));
    EXPECT_EQ(Run(WM_TASK_READ_HDI_DIGITAL), (Lines{"hdiamp", "keyl", "?hdisiw", "?zwpos"}));
    EXPECT_EQ(Run(WM_TASK_READ_HDI_DIGITAL), (Lines{"hdiamp", "keyl", "?isvel", "?hdisi"}));
    EXPECT_EQ(Run(WM_TASK_READ_HDI_DIGITAL), (Lines{"hdi", "zwheel", "hdiamp", "keyl"}));
    // A restart identifies at once, whatever the tick was.
    EXPECT_EQ(Run(WM_TASK_READ_HDI_DIGITAL, 1), (Lines{"hdi", "zwheel", "hdiamp", "key"}));
}

TEST_F(HdiReadoutTest, DigitalCoaxialDriveWithWheelReportsItsValues) {
    g_FirmwareVersion = 1.7;
    Plug("3 100 1");
    Send("!simhdiamp 62 91\r");
    Send("!simhdisi 3 2 1 4\r");
    Send("!simzw 5 -120\r");
    sim->Control().setHdiKey(1, true);
    sim->Control().setHdiKey(2, true);
    Run(WM_TASK_READ_HDI_DIGITAL, 1);
    EXPECT_EQ(Messages(WM_HDI_DEVICE), (std::vector<Received>{To(WM_HDI_DEVICE, 3, 3)}));
    EXPECT_EQ(Messages(WM_HDI_AMPLITUDE), (std::vector<Received>{To(WM_HDI_AMPLITUDE, 62, 91)}));
    // Each key has its own hexadecimal digit: the first gives 0x1, the second 0x10, and both
    // together 0x11.
    EXPECT_EQ(Messages(WM_HDI_KEYS), (std::vector<Received>{To(WM_HDI_KEYS, 0x11, 0)}));
    EXPECT_EQ(Text(IDC_HDIINFO_DEVICE_TEXT), "VELOMAR, Multi-Function Wheel [ID: 3 digital]");
    // A released key stays pressed in the latched read until the latch is cleared.
    sim->Control().setHdiKey(2, false);
    // This is tick 1, which fills the velocity fields; the two requests after it fill the wheel
    // fields and the speed indices.
    Run(WM_TASK_READ_HDI_DIGITAL);
    EXPECT_EQ(Messages(WM_HDI_KEYS), (std::vector<Received>{To(WM_HDI_KEYS, 0x11, 0)}));
    EXPECT_EQ(Text(kHdiVelocities[0]), "0.000");
    EXPECT_EQ(Text(kHdiVelocities[3]), "0.000");
    Send("!keyl\r");
    // With the latch cleared and the second key released, only the first key, 0x1, is left.
    Run(WM_TASK_READ_HDI_DIGITAL);
    EXPECT_EQ(Messages(WM_HDI_KEYS), (std::vector<Received>{To(WM_HDI_KEYS, 0x1, 0)}));
    EXPECT_EQ(Text(IDC_HDIINFO_WHEEL_INDEX), "5");
    EXPECT_EQ(Text(IDC_HDIINFO_WHEEL_POS), "-120");
    Run(WM_TASK_READ_HDI_DIGITAL);
    EXPECT_EQ(Text(kHdiSpeedIndices[0]), "3");
    EXPECT_EQ(Text(kHdiSpeedIndices[3]), "4");
}

TEST_F(HdiReadoutTest, DigitalDeviceTextsAndFlags) {
    struct Case {
        const char* device;
        double fw;
        int postedId;
        int flags;
        const char* text;
    };
    // An id of -1 is posted as 16. A device without a known name leaves the text before the
    // bracket blank, and the id is padded to two characters, as in "[ID: 3" beside "[ID:12". In
    // these cases the flags are 3 where the text names the wheel and 0 elsewhere.
    const Case cases[] = {
        {"-1 0 0", 1.85, 16, 0, "Not connected [ID:-1 digital]"},
        {"20 0 0", 1.85, 20, 0, " [ID:20 digital]"},
        {"1 50 2", 1.85, 1, 3, "Coaxial Drive, Multi-Function Wheel [ID: 1 digital]"},
        {"3 100 0", 1.67, 3, 0, "VELOMAR [ID: 3 digital]"},
        {"12 0 0", 1.85, 12, 0, "Joystick 2 axis [ID:12 digital]"},
    };
    for (const Case& c : cases) {
        g_FirmwareVersion = c.fw;
        Plug(c.device);
        // The restart makes the worker identify the newly plugged device at once instead of
        // waiting for its tick.
        Run(WM_TASK_READ_HDI_DIGITAL, 1);
        EXPECT_EQ(Messages(WM_HDI_DEVICE), (std::vector<Received>{To(WM_HDI_DEVICE, c.postedId, c.flags)}))
            << c.device;
        EXPECT_EQ(Text(IDC_HDIINFO_DEVICE_TEXT), c.text);
    }
}

TEST_F(HdiReadoutTest, DigitalJoystickDeflectionGoesIntoTheFirstFourFields) {
    Plug("10 0 0");
    Send("!simanain 40 55\r");
    Send("!simanain 41 -30\r");
    Run(WM_TASK_READ_HDI_DIGITAL, 1);
    // For this joystick the four channels 40 to 43 take the place of "hdiamp", and they land in
    // fields 1567 to 1570 in that order.
    EXPECT_EQ(Run(WM_TASK_READ_HDI_DIGITAL),
              (Lines{"anain c40", "anain c41", "anain c42", "anain c43", "keyl", "?isvel"}));
    EXPECT_EQ(Text(1567), "55");
    EXPECT_EQ(Text(1568), "-30");
    EXPECT_EQ(Text(1569), "0");
    EXPECT_EQ(Text(1570), "0");
}

TEST_F(HdiReadoutTest, DigitalRecoveryAfterAFailedExchange) {
    struct Case {
        const char* fault;
        int wParam;  // of the failing request; tick 0 identifies, tick 1 reads "?isvel"
        int tick;
        int lastId;
        int wheel;
    };
    // A failed or too short answer to "hdi" forgets the device, so 17 replaces 3. A failed
    // "zwheel" keeps the device but clears the wheel, and a failed "hdiamp" changes none of the
    // three values.
    const Case cases[] = {
        {"hdi:none:once", 1, 3, 17, 1},     {"hdi:reply=3:once", 1, 3, 17, 1},
        {"zwheel:none:once", 1, 3, 3, 0},   {"?isvel:none:once", 0, 3, 3, 1},
        {"?isvel:reply=:once", 0, 1, 3, 1},  // a reply without numbers only ends the request
        {"hdiamp:none:once", 0, 1, 3, 1},
    };
    g_FirmwareVersion = 1.7;
    Plug("3 100 1");
    for (const Case& c : cases) {
        // Brings every case to the same start: tick 0, device 3, wheel present.
        Run(WM_TASK_READ_HDI_DIGITAL, 1);
        sim->Control().addFault(c.fault);
        Run(WM_TASK_READ_HDI_DIGITAL, c.wParam);
        const HdiReadoutState s = HdiReadoutStateNow();
        // The state holds the tick of the request just run. A failure that needs recovery sets it
        // to 3, the last of the cycle, so the next request wraps to 0 and identifies.
        EXPECT_EQ(s.digitalTick, c.tick) << c.fault;
        EXPECT_EQ(s.digitalLastId, c.lastId) << c.fault;
        EXPECT_EQ(s.digitalWheel, c.wheel) << c.fault;
        // Keeps a fault that was not used up from reaching the next case.
        sim->Control().clearFaults();
    }
    // After a failure the next request identifies again.
    sim->Control().addFault("?hdisiw:none:once");
    // The three requests run ticks 0, 1 and 2, and "?hdisiw" fails in the last one. Tick 3 would
    // have sent "?isvel" and "?hdisi"; the identification seen instead comes from the recovery.
    Run(WM_TASK_READ_HDI_DIGITAL, 1);
    Run(WM_TASK_READ_HDI_DIGITAL);
    Run(WM_TASK_READ_HDI_DIGITAL);
    EXPECT_EQ(Run(WM_TASK_READ_HDI_DIGITAL), (Lines{"hdi", "zwheel", "hdiamp", "keyl"}));
}

// ---- Analog ----------------------------------------------------------------------------

TEST_F(HdiReadoutTest, AnalogCoaxialDriveSequenceAndValues) {
    g_ControllerType = 0x4;
    g_FirmwareVersion = 1.69;
    Plug("3 100 0");
    Send("!simanain 32 300 300\r");
    Send("!simanain 33 -120 90\r");
    Send("!simanain 34 12 -40\r");
    Send("!simanain 4 700\r");
    Send("!simanain 5 321\r");
    Lines channels;
    // These ten lines have no blank after the "c", unlike the later "?anain c 32", and the
    // comparison is exact.
    for (int c = 0; c < 10; ++c) channels.push_back("?anain c" + std::to_string(c));
    // Every request to this controller type begins with the ten channels, so the expectations name
    // only what follows them.
    const auto with = [&channels](const Lines& rest) {
        Lines all = channels;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    EXPECT_EQ(Run(WM_TASK_READ_HDI_ANALOG, 1),
              with({"?zwheel", "hdi", "?anain c 32", "?anain c 33", "?anain c 4", "key", "?isvel"}));
    EXPECT_EQ(Messages(WM_HDI_DEVICE), (std::vector<Received>{To(WM_HDI_DEVICE, 3, 1)}));
    EXPECT_EQ(Messages(WM_HDI_JOY1), (std::vector<Received>{To(WM_HDI_JOY1, 300, 300)}));
    EXPECT_EQ(Messages(WM_HDI_JOY2), (std::vector<Received>{To(WM_HDI_JOY2, -120, 90)}));
    EXPECT_EQ(Messages(WM_HDI_KEY_VOLTAGE), (std::vector<Received>{To(WM_HDI_KEY_VOLTAGE, 700, 0)}));
    // Channels that the test did not set read 512, here as well as in the second offset pair
    // below.
    EXPECT_EQ(Text(1567), "512");
    EXPECT_EQ(Text(1568), "321");  // channel 5 is the second field
    EXPECT_EQ(Text(1569), "512");
    EXPECT_EQ(Run(WM_TASK_READ_HDI_ANALOG),
              with({"?anain c 32", "?anain c 33", "?anain c 4", "keyl", "?hdisiw", "?zwpos"}));
    EXPECT_EQ(Run(WM_TASK_READ_HDI_ANALOG),
              with({"?anain c 32", "?anain c 33", "?anain c 4", "keyl", "?isvel"}));
    // The fourth request adds the offset channels 34 to 37, which the three before it leave out.
    EXPECT_EQ(Run(WM_TASK_READ_HDI_ANALOG),
              with({"?anain c 32", "?anain c 33", "?anain c 4", "?anain c 34", "?anain c 35", "?anain c 36",
                    "?anain c 37", "keyl", "?hdisi"}));
    EXPECT_EQ(Messages(WM_HDI_JOY1_OFFSET), (std::vector<Received>{To(WM_HDI_JOY1_OFFSET, 12, -40)}));
    EXPECT_EQ(Messages(WM_HDI_JOY2_OFFSET), (std::vector<Received>{To(WM_HDI_JOY2_OFFSET, 512, 512)}));
    const std::vector<Received> pageOrder = windows.ReportsTo(kPage);
    ASSERT_GE(pageOrder.size(), 6u);
    // The values read from channels 32, 33 and 4 take indices 0 to 2. No device message comes
    // before them because this request does not identify, so the offsets start at index 3.
    EXPECT_EQ(pageOrder[3].id, WM_HDI_JOY1_OFFSET);
    EXPECT_EQ(pageOrder[4].id, WM_HDI_JOY2_OFFSET);
    EXPECT_EQ(pageOrder[5].id, WM_HDI_PAIR_C36);
}

TEST_F(HdiReadoutTest, AnalogKeyVoltageAgainstTheReference) {
    struct Case {
        unsigned type;
        bool reference;
        int voltage;
    };
    // Type 0x4 posts the voltage as read and never asks for channel 11. Type 0x8 reads that
    // reference, 512 here, and posts 1400 for 700. Type 0x200008 reads it too but still posts 700.
    const Case cases[] = {{0x4, false, 700}, {0x8, true, 1400}, {0x200008, true, 700}};
    g_FirmwareVersion = 1.69;
    Plug("3 100 0");
    Send("!simanain 4 700\r");
    Send("!simanain 11 512\r");
    for (const Case& c : cases) {
        g_ControllerType = c.type;
        const Lines lines = Run(WM_TASK_READ_HDI_ANALOG, 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "?anain c 11"), c.reference ? 1 : 0) << c.type;
        EXPECT_EQ(Messages(WM_HDI_KEY_VOLTAGE), (std::vector<Received>{To(WM_HDI_KEY_VOLTAGE, c.voltage, 0)}))
            << c.type;
    }
}

TEST_F(HdiReadoutTest, AnalogNewerFamilyShowsNoChannels) {
    g_ControllerType = 0x100;
    g_FirmwareVersion = 1.85;
    Plug("12 100 0");
    EXPECT_EQ(Run(WM_TASK_READ_HDI_ANALOG, 1), (Lines{"?zwheel", "hdi", "key", "?isvel"}));
    // Still empty as SetUp left it, since this controller type sends no "?anain" at all.
    EXPECT_EQ(Text(1567), "");
    EXPECT_EQ(Text(1576), "");
}

TEST_F(HdiReadoutTest, AnalogRecoveryAfterAFailedExchange) {
    g_ControllerType = 0x4;
    g_FirmwareVersion = 1.69;
    Plug("3 100 0");
    Run(WM_TASK_READ_HDI_ANALOG, 1);
    // The check for a forgotten device below means something only if the device was known before.
    ASSERT_EQ(HdiReadoutStateNow().analogLastId, 3);
    // Channel 3 goes unanswered: the device is forgotten and the sequence restarts.
    FailAnain(4);
    EXPECT_EQ(Run(WM_TASK_READ_HDI_ANALOG).back(), "?anain c3");
    EXPECT_EQ(HdiReadoutStateNow().analogLastId, kHdiNoDevice);
    EXPECT_EQ(HdiReadoutStateNow().analogCounter, 0);
    const Lines next = Run(WM_TASK_READ_HDI_ANALOG);
    EXPECT_EQ(std::count(next.begin(), next.end(), "hdi"), 1);
    // An unanswered key voltage restarts the counter; the device stays known.
    Run(WM_TASK_READ_HDI_ANALOG);
    // Ten channels, then 32 and 33, make twelve queries; the thirteenth is the key voltage on
    // channel 4.
    FailAnain(13);
    EXPECT_EQ(Run(WM_TASK_READ_HDI_ANALOG).back(), "?anain c 4");
    EXPECT_EQ(HdiReadoutStateNow().analogCounter, 0);
    EXPECT_EQ(HdiReadoutStateNow().analogLastId, 3);
}

}  // namespace
