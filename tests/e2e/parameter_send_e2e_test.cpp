// Reading, sending and storing the parameter image through the Synchronize Settings
// page's buttons, against the simulated controller through the real driver.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/wait_bounds.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/ui/prompter.h"
#include "sync_page_on_sim.h"
#include "sim/server.h"
#include "sync/error_protocol.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

namespace {

// Fixture for the Synchronize Settings tests. Its helpers let a test compare three views of the
// same parameters: the program's own image in globals such as g_AxisParams, the text of a settings
// file, and the command lines the simulator noted in its journal.
class SyncPage : public SyncPageOnSim {
  protected:
    // Connected with the setup read and the Synchronize Settings page shown.
    void ConnectAndShowPage(const char* profile, bool pty = false) {
        // The port name has to be the same in the simulator's setup and in the address connected
        // to, so both choices hang on the one flag.
        ShowSyncPage(pty ? SimSetup::Pty("COM7", 0, profile) : SimSetup::Tcp(profile), pty ? "COM7" : "127.0.0.1");
    }

    // The lines of the last transfer's protocol, for the message of a failed check.
    static std::string ProtocolText() {
        // There is no protocol window after a transfer without errors, so null is an ordinary case
        // here and gives an empty text.
        const ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
        std::string text;
        if (window == nullptr) return text;
        for (const std::string& line : window->Lines()) text += line + "\n";
        return text;
    }

    // The image as the settings file writer puts it down.
    std::string ImageText(const std::string& name) {
        // The name is the caller's, so two images taken in one test need two names if both files
        // are to stay.
        const std::string path = (settingsDir_.path() + "/" + QString::fromStdString(name)).toStdString();
        EXPECT_NE(dlg_->WriteIniFile(path, 1), 0);
        return ReadFile(path);
    }

    // Compares whole lines, so the number format counts as well: "!vel x 12.50" would not pass for
    // "!vel x 12.5".
    bool Received(const std::string& line) {
        const auto lines = Journal();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Asks for the store state and returns the second number of the reply: "0 7" gives 7. Without
    // two numbers in the reply the result stays -1. Tests compare the counter before and after a
    // store, never with a fixed value.
    int StoreCounter() {
        // One byte more than the length handed to the driver, so the text stays terminated for
        // sscanf even when the reply fills the buffer.
        std::string reply(64, '\0');
        EXPECT_EQ(g_Driver->TVQ_SendString("?save\r", reply.data(), 63, 1, 500), 0);
        int unsaved = 0;
        int counter = -1;
        std::sscanf(reply.c_str(), "%d %d", &unsaved, &counter);
        return counter;
    }
};

class ReadSendRead : public SyncPage, public testing::WithParamInterface<const char*> {};

// Round trip: read, write the image as text, send it, read again and compare the two texts. A
// value that the send leaves out, rounds or puts in a wrong form shows up as a difference between
// the files.
TEST_P(ReadSendRead, ReadsTheSameImageTwice) {
    ConnectAndShowPage(GetParam());
    g_Settings.ShowErrorProtocol = 1;
    Click(IDC_LOADSAVE_READ);
    EXPECT_EQ(Status(), "<OK> Parameters successfully read.") << ProtocolText();
    const std::string first = ImageText("first.ini");

    // Empties the journal so that the checks below speak only of what the send transmits, not of
    // the connect or the read.
    Sim().clearJournal();
    Click(IDC_LOADSAVE_SEND);
    EXPECT_EQ(Status(), "<OK> Parameters successfully sent.") << ProtocolText();
    EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
    EXPECT_FALSE(Page().isChecked(IDC_LOADSAVE_SEND));
    // Send changes the controller's working values only; the store command belongs to the Store
    // button.
    EXPECT_FALSE(Received("!save"));
    EXPECT_TRUE(Received("!err 0"));

    Click(IDC_LOADSAVE_READ);
    EXPECT_EQ(Status(), "<OK> Parameters successfully read.") << ProtocolText();
    EXPECT_EQ(ImageText("second.ini"), first);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ReadSendRead, testing::Values("workbay", "u2", "qrn-160", "workbay-ovra"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // GoogleTest takes only letters, digits and underscores in test
                             // names, so "qrn-160" has to become "qrn_160".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(SyncPage, LoadedValuesGoOutAndComeBack) {
    ConnectAndShowPage("workbay");
    // A different parameter on each axis, so that values swapped between axes or between keywords
    // cannot pass unnoticed.
    g_AxisParams[0].Vel = 12.5;
    g_AxisParams[1].Accel = 0.25;
    g_AxisParams[2].SecVel = 7.0;
    const std::string path = (settingsDir_.path() + "/other.ini").toStdString();
    ASSERT_NE(dlg_->WriteIniFile(path, 1), 0);
    const std::string written = ReadFile(path);
    // The read puts the controller's values back over the three set above. Vel is 10 again, so the
    // 12.5 checked after the load can only have come from the file.
    Click(IDC_LOADSAVE_READ);
    ASSERT_EQ(g_AxisParams[0].Vel, 10.0);

    // The file dialog is answered from the script, so the path must be queued before the click
    // that opens it.
    ui::prompter().scriptFile(path);
    Click(IDC_LOADSAVE_LOAD_INI);
    ASSERT_EQ(g_AxisParams[0].Vel, 12.5);
    Sim().clearJournal();
    Click(IDC_LOADSAVE_SEND);
    EXPECT_EQ(Status(), "<OK> Parameters successfully sent.") << ProtocolText();
    // Rows in the forms of the send table.
    EXPECT_TRUE(Received("!vel x 12.5"));
    EXPECT_TRUE(Received("!accel y 0.25"));
    EXPECT_TRUE(Received("!secvel z 7"));
    EXPECT_TRUE(Received("!keyfunctext"));
    for (const std::string& line : Journal()) {
        // rfind with position 0 tests for a prefix. Each such line must have two spaces after the
        // axis letter; the loop does not demand that one was sent.
        if (line.rfind("!rmvel x", 0) == 0) {
            EXPECT_EQ(line.rfind("!rmvel x  ", 0), 0u) << line;
        }
    }

    // Wipes the image to its defaults, so that the values checked next must have come back from
    // the controller.
    for (AxisParams& p : g_AxisParams) p = AxisParams{};
    Click(IDC_LOADSAVE_READ);
    EXPECT_EQ(g_AxisParams[0].Vel, 12.5);
    EXPECT_EQ(g_AxisParams[1].Accel, 0.25);
    EXPECT_EQ(g_AxisParams[2].SecVel, 7.0);
    EXPECT_EQ(ImageText("again.ini"), written);
}

// A file cut short would give the axes it lacks the defaults: it is not loaded, a box names
// what it lacks, and a store afterwards keeps the controller's own values.
TEST_F(SyncPage, AFileCutShortIsNotLoadedAndAStoreKeepsTheControllersValues) {
    ConnectAndShowPage("workbay");
    // Gives Z a value of its own on the controller, which a default filled in by a partial load
    // would overwrite.
    Send("!accel z 0.5\r");
    Click(IDC_LOADSAVE_READ);
    ASSERT_EQ(g_AxisParams[2].Accel, 0.5);
    ASSERT_EQ(g_AxisParams[1].LimMode, 0);
    const std::string path = (settingsDir_.path() + "/cut.ini").toStdString();
    ASSERT_NE(dlg_->WriteIniFile(path, 1), 0);
    const std::string whole = ReadFile(path);
    // The inner search moves the start to Y's section, so the cut falls at Y's StopAccel and not
    // at one in an earlier section. Everything from there to the end of the file is lost.
    WriteFile(path, whole.substr(0, whole.find("StopAccel", whole.find("[Morva\\Y]"))));

    ui::prompter().scriptFile(path);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_LOADSAVE_LOAD_INI);
    EXPECT_EQ(Status(), g_TextLoadSave[28]);
    ASSERT_FALSE(ui::prompter().messages().empty());
    EXPECT_EQ(
        ui::prompter().messages().back().text,
        path + " was refused; nothing of it was loaded or sent.\n\nThe section [Morva\\Y] lacks StopAccel.");
    EXPECT_EQ(g_AxisParams[2].Accel, 0.5);
    EXPECT_EQ(g_AxisParams[1].LimMode, 0);

    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_LOADSAVE_STORE);
    EXPECT_EQ(Status(), "<OK> Parameters successfully sent and stored.") << ProtocolText();
    const std::string stored = Sim().control("stored");
    // The line end is part of the search, so a stored "accel z 0.51" would not count as 0.5.
    EXPECT_NE(stored.find("accel z 0.5\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("limctr y 0\n"), std::string::npos) << stored;
}

TEST_F(SyncPage, StoreAsksStoresAndCountsTheStore) {
    ConnectAndShowPage("workbay");
    const int before = StoreCounter();
    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Cancel);
    Click(IDC_LOADSAVE_STORE);
    EXPECT_EQ(Status(), "Aborted: Parameters not stored.");
    // Queries may still go out while the question is open, so only lines starting with '!', the
    // ones that set or do something, are ruled out.
    for (const std::string& line : Journal()) EXPECT_NE(line[0], '!') << line;
    EXPECT_FALSE(Page().isChecked(IDC_LOADSAVE_STORE));

    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_LOADSAVE_STORE);
    EXPECT_EQ(Status(), "<OK> Parameters successfully sent and stored.");
    EXPECT_EQ(StoreCounter(), before + 1);
    // One question for each click; the successful store adds no further box.
    EXPECT_EQ(ui::prompter().messages().size(), 2u);
}

TEST_F(SyncPage, AStoreOnAQuiraControllerKeepsItQuira) {
    // The switch away from the QUIRA set at connect, and its notice.
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    // Both answers are queued before connecting because the boxes come up during the connect, in
    // this order.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ConnectAndShowPage("workbay-quira");
    ASSERT_EQ(g_QuiraSwitched, 1);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_LOADSAVE_STORE);
    EXPECT_EQ(Status(), "<OK> Parameters successfully sent and stored.");

    // Off and on again, it comes up in the QUIRA set.
    Sim().powerCycle();
    // The reply is compared through c_str() because the string keeps its full 16 characters, zeros
    // included, and would never equal "2" itself.
    std::string reply(16, '\0');
    ASSERT_EQ(g_Driver->TVQ_SendString("getipreter\r", reply.data(), 15, 1, 500), 0);
    EXPECT_EQ(reply.c_str(), std::string("2"));
    // Closing switches it back once more, with its two notices.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Close();
}

TEST_F(SyncPage, ARefusedParameterIsCountedAndTheStoreStillHappens) {
    ConnectAndShowPage("workbay");
    g_Settings.ShowErrorProtocol = 1;
    const int before = StoreCounter();
    // Set without "once", so the fault stays for the whole store; the count of 1 is the one
    // refused line.
    ASSERT_TRUE(Sim().addFault("!usteps:error=5"));
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_LOADSAVE_STORE);
    EXPECT_EQ(Status(), "Completed: 1 parameters not accepted");
    const ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Write to Controller: 1 error");
    EXPECT_EQ(StoreCounter(), before + 1);
    // The mask is bits 18 and 11, and either of them is enough for the check.
    EXPECT_NE(g_BatchStatus & 0x40800u, 0u);
    // The batch status is a global, so the bits raised here are cleared rather than left for
    // whatever runs next.
    g_BatchStatus = 0;
}

// The reply to the store holds "OK". A line without it, in front of the reply or in its
// place, leaves the store to the controller's store counter: the store the controller did
// is never reported failed, and one it did not do (the line lost on its way) is.
TEST_F(SyncPage, AStoreReplyWithoutOkFailsOnlyWhenTheControllerDidNotStore) {
    ConnectAndShowPage("workbay");
    const struct {
        const char* fault;
        const char* status;
        int stores;
    } cases[] = {
        {"!save:reply=ERROR:once", "<OK> Parameters successfully sent and stored.", 1},
        {"!save:garbage:once", "<OK> Parameters successfully sent and stored.", 1},
        {"!save:none:once", "Error storing parameters!", 0},
    };
    // The cases share one connection, so the counter is read afresh in each round: starting from
    // 7, the rounds must end at 8, 9 and 9.
    for (const auto& c : cases) {
        const int before = StoreCounter();
        ASSERT_TRUE(Sim().addFault(c.fault));
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(IDC_LOADSAVE_STORE);
        EXPECT_EQ(Status(), c.status) << c.fault;
        EXPECT_EQ(StoreCounter(), before + c.stores) << c.fault;
    }
    g_BatchStatus = 0;
}

// The image holds a velocity of 10 for a pitch of 1 while the controller stays at a pitch of 2, so
// the velocity sent is 10 * 1 / 2 = 5.
TEST_F(SyncPage, AVelocityFollowsThePitchTheControllerKept) {
    ConnectAndShowPage("workbay");
    std::string reply(64, '\0');
    // The pitch goes out ahead of the lock in the same string, so it is in place before the lock
    // acts.
    ASSERT_EQ(g_Driver->TVQ_SendString("!pitch x 2\r!lock 0 1\r", nullptr, 0, 0, 200), 0);
    g_AxisParams[0].Pitch = 1.0;
    g_AxisParams[0].Gear = 1.0;
    g_AxisParams[0].Dimension = 2;
    g_AxisParams[0].Vel = 10.0;
    Sim().clearJournal();
    g_Settings.ShowErrorProtocol = 1;
    EXPECT_GE(g_DialogLoadSave.SendParameters(1), 1);
    EXPECT_TRUE(Received("!vel x 5"));
}

TEST_F(SyncPage, SendOverAPseudoTerminal) {
    ConnectAndShowPage("workbay", true);
    Sim().clearJournal();
    Click(IDC_LOADSAVE_SEND);
    EXPECT_EQ(Status(), "<OK> Parameters successfully sent.") << ProtocolText();
    // 10 is the X velocity the workbay profile starts with; the image was filled by the setup read
    // at connect.
    EXPECT_TRUE(Received("!vel x 10"));
}

TEST_F(SyncPage, ScreenshotsAfterARead) {
    ConnectAndShowPage("workbay");
    // In service mode, so that the export button is seen too.
    g_ServiceFile = 1;
    g_Settings.ShowErrorProtocol = 1;
    const char* names[] = {"load_save_page_en.png", "load_save_page_de.png", "load_save_page_fr.png"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        // Setting the language alone does not redraw the window; the refresh does, and the page is
        // then selected again before the read fills its status.
        dlg_->RefreshAll(1, 0);
        dlg_->SelectNode(kNodeSync);
        Click(IDC_LOADSAVE_READ);
        const QImage shot = dlg_->grab().toImage();
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(names[language])));
    }
    g_Language = 0;
    g_ServiceFile = 0;
    // The pictures for the button under the mouse.
    const std::pair<int, const char*> hovers[] = {
        {IDC_LOADSAVE_STORE, "load_save_page_hover_store.png"},
        {IDC_LOADSAVE_DEFAULTS, "load_save_page_hover_defaults.png"}};
    for (const auto& [id, name] : hovers) {
        // The handler is called directly, so the picture does not depend on where the real mouse
        // is.
        g_DialogLoadSave.OnHover(id);
        const QImage shot = Page().grab().toImage();
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
    }
}

}  // namespace
