// The stage memories of the simulated controller through the real driver: scanned and
// read on connecting, written, saved, erased and read back again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "core/ets_image.h"
#include "core/settings.h"
#include "files/ets_file.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "program_on_sim.h"
#include "res/pictures.h"
#include "sim/server.h"
#include "sync/error_protocol.h"
#include "sync/load_save_page.h"

namespace {

class EtsE2e : public ProgramOnSim {
  protected:
    // The program connected with "Scan ETS" and "Read setup from controller", the
    // stage memories of the slots given plugged in first.
    void ConnectWithScan(const std::string& port, const std::string& slots) {
        Start();
        Connect(port);
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        Send("!simets " + slots + "\r");
        g_DialogConnect.Disconnect();
        ASSERT_EQ(g_Connected, 0);
        g_ScanEtsOnConnect = 1;
        Sim().clearJournal();
        Connect(port);
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
    }

    bool Journaled(const std::string& line) {
        for (const sim::JournalEntry& e : Sim().journal())
            if (e.line == line) return true;
        return false;
    }

    // Slot 0 of the image emptied and read again from the stage memory.
    std::string ReadBack() {
        InitEtsImageDefaults();
        EXPECT_EQ(g_DialogLoadSave.ScanEts(1, 0), 1);
        return EtsFileText(0);
    }
};

TEST_F(EtsE2e, AConnectScansAndReadsTheMemoriesAndAWrittenSlotReadsBackTheSame) {
    StartSim(SimSetup::Tcp("workbay"));
    ConnectWithScan("127.0.0.1", "1010");
    EXPECT_TRUE(Journaled("?etsscan"));
    EXPECT_EQ(g_EtsPresentMask, 0b0101);
    EXPECT_EQ(g_EtsImage.Header[2].StageSN.str(), "240312012");
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(dlg_->NodeItem(kNodeFirstEtsSlot + slot) != nullptr, slot == 0 || slot == 2) << slot;

    g_EtsImage.Header[0].StageSN = "24031299";
    g_EtsImage.Header[0].PartName = "SCAN 100x100";
    EtsAxisData& y = g_EtsImage.Axis[0][1];
    y.Apply = 1;
    y.MotorSteps = 400;
    y.GearDefault = 2.5;
    g_EtsImage.OptionUse[0].UseX = 1;
    g_EtsImage.OptionUse[0].UseZ = 1;
    g_EtsImage.Descriptor[0][2].JoyVel = 12.5;
    g_EtsImage.Descriptor[0][2].CtrD1 = 150;
    g_EtsImage.Brake[0].AssignBrake = 1;
    g_EtsImage.Brake[0].BrakeDelay = 250;
    const std::string written = EtsFileText(0);
    Sim().clearJournal();
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1);
    EXPECT_TRUE(Journaled("!etssave 0 1298"));
    EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
    EXPECT_EQ(ReadBack(), written);

    // Both present slots are written and saved (slot 2 with the descriptor set of X it
    // came with); the absent ones are left alone.
    Sim().clearJournal();
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(-1), 1);
    EXPECT_TRUE(Journaled("!etssave 2 274"));
    EXPECT_FALSE(Journaled("!etssave 1 2"));

    Sim().clearJournal();
    EXPECT_EQ(g_DialogLoadSave.ClearEtsSlot(0, ' ', 4), 1);
    EXPECT_TRUE(Journaled("!etsclear   0 4"));
}

TEST_F(EtsE2e, TheCompactFormOfTheXjReadsBackTheSame) {
    StartSim(SimSetup::Tcp("xj"));
    ConnectWithScan("127.0.0.1", "1000");
    ASSERT_EQ(g_EtsPresentMask, 1);
    EtsAxisData& x = g_EtsImage.Axis[0][0];
    x.BackLash = 1.5;
    x.AxLen = 110;
    x.SetAssignWord(x.AssignWord() | 0x110000);
    g_EtsImage.OptionUse[0].UseY = 1;
    g_EtsImage.Descriptor[0][1].Vel2 = 15;
    const std::string written = EtsFileText(0);
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1);
    EXPECT_EQ(ReadBack(), written);
}

// User data the controller did not take whole are not stored: the stage memories keep the
// user data they had, and the protocol says what was not taken.
TEST_F(EtsE2e, UserDataPartlyRefusedAreNotSaved) {
    StartSim(SimSetup::Tcp("workbay"));
    ConnectWithScan("127.0.0.1", "1010");
    g_Settings.ShowErrorProtocol = 1;
    ASSERT_TRUE(Sim().addFault("!gear:error=6"));
    Sim().clearJournal();
    EXPECT_EQ(g_DialogLoadSave.SendUserDataToEts(-1), 0);
    for (const sim::JournalEntry& e : Sim().journal()) EXPECT_NE(e.line.rfind("!etssave", 0), 0u) << e.line;
    const ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Write User Data to ETS: 1 error");
    ASSERT_FALSE(window->Lines().empty());
    EXPECT_EQ(window->Lines().back(), "Warning: Some User Data not accepted by Morva");

    Sim().clearFaults();
    EXPECT_EQ(g_DialogLoadSave.SendUserDataToEts(0), 1);
    EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
}

// User data sent to a stage memory that holds user data already ("Write User Data to ETS"): no
// question reads user data back and their flag cannot tell the save, so the controller's answer
// to it judges it, and nothing of the memory is erased for it. Answered 0 (also where the save
// was lost on its way, the memory keeping its old user data), it is done, and the message line
// says that nothing read it back; refused, the protocol says in words where the save ended. The
// memory holds user data throughout. The user data used to be erased before the save, so that a
// refused or lost save left the memory without any; then every such save failed as not
// confirmed, whatever the controller answered.
TEST_F(EtsE2e, SendingUserDataToAMemoryThatHoldsSomeNeverErasesThem) {
    StartSim(SimSetup::Tcp("workbay"));
    ConnectWithScan("127.0.0.1", "1000");
    g_Settings.ShowErrorProtocol = 1;
    char reply[16] = {};
    ASSERT_EQ(g_Driver->TVQ_SendString("!etssave 0 4\r?err\r", reply, sizeof reply - 1, 1, 2000), 0);
    ASSERT_NE(Sim().control("ets stored 0").find("\nuserdata 1\n"), std::string::npos);
    const std::string saved =
        "User data saved; not confirmed by a read-back (the stage memory held user data before)";
    const struct {
        const char* fault;
        const char* ended;  // nothing: saved
    } cases[] = {
        {nullptr, nullptr},
        {"!etssave:error=5", "the controller refused it with error 5."},
        {"!etssave:none", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault != nullptr ? c.fault : "no fault");
        Sim().clearFaults();
        if (c.fault != nullptr) {
            ASSERT_TRUE(Sim().addFault(c.fault));
        }
        Sim().clearJournal();
        dlg_->setItemText(IDC_MESSAGE_LINE, "");
        EXPECT_EQ(g_DialogLoadSave.SendUserDataToEts(0), c.ended == nullptr ? 1 : 0);
        const ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
        if (c.ended == nullptr) {
            EXPECT_EQ(window, nullptr);
            EXPECT_EQ(dlg_->itemText(IDC_MESSAGE_LINE), saved);
        } else {
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->windowTitle().toStdString(), "Write User Data to ETS: 1 error");
            EXPECT_TRUE(window->isVisible());
            const std::vector<std::string> lines = window->Lines();
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[lines.size() - 2], "Error while saving User Data to ETS");
            EXPECT_EQ(lines.back(), "ETS[0]: the store ended at \"!etssave 0 4\": " + std::string(c.ended));
            EXPECT_NE(dlg_->itemText(IDC_MESSAGE_LINE), saved);
        }
        EXPECT_TRUE(Journaled("!etssave 0 4"));
        for (const sim::JournalEntry& e : Sim().journal())
            EXPECT_NE(e.line.rfind("!etsclear", 0), 0u) << e.line;
        EXPECT_NE(Sim().control("ets stored 0").find("\nuserdata 1\n"), std::string::npos);
    }
}

TEST_F(EtsE2e, ASaveThatFailsOrStaysUnansweredFails) {
    StartSim(SimSetup::Tcp("workbay"));
    ConnectWithScan("127.0.0.1", "1000");
    // A save is a step of a transfer, which has the worker paused: no read-out of the worker
    // may take the error the save leaves.
    PauseWorker();
    ASSERT_TRUE(Sim().addFault("etssave:error=71"));
    EXPECT_EQ(g_DialogLoadSave.SaveEtsSlot(0, 2), 0);
    Sim().clearFaults();
    ASSERT_TRUE(Sim().addFault("err:none"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(g_DialogLoadSave.SaveEtsSlot(0, 2), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5900));
    Sim().clearFaults();
    EXPECT_EQ(g_DialogLoadSave.SaveEtsSlot(0, 2), 1);
}

// A serial number the controller refuses fails the write, which stores nothing more into the
// memory, and the protocol says so; the memory keeps its serial number. The write used to go
// on and end as a success with "0 errors".
TEST_F(EtsE2e, ARefusedSerialNumberFailsTheWriteAndShowsTheProtocolOverThePseudoTerminal) {
    StartSim(SimSetup::Pty("COM7"));
    ConnectWithScan("COM7", "1000");
    g_EtsImage.Header[0].StageSN = "2403121";
    Sim().clearJournal();
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 0);
    const ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Program ETS: 1 error");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Lines().size(), 1u);
    for (const std::string& line : Journal()) {
        EXPECT_NE(line.rfind("!etssave", 0), 0u) << line;
        EXPECT_NE(line.rfind("!etsclear", 0), 0u) << line;
    }
    EXPECT_NE(Sim().control("ets stored 0").find("\nserial 240312010\n"), std::string::npos);
}

}  // namespace
