// The PC function keys against the simulated controller: a command list and a command file
// reach the controller line by line, as its journal shows, and confirm with a flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "common/wait_bounds.h"
#include "core/settings.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"

namespace {

class FunctionKeysE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartSim(SimSetup::Tcp()));
        Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        ASSERT_EQ(g_CurrentPage, &g_Dialog1);
    }

    // The lines the controller received since the journal was cleared, without the
    // read-outs the polling timer asks for meanwhile.
    std::vector<std::string> Received(const std::vector<std::string>& ofInterest) {
        std::vector<std::string> lines;
        for (const sim::JournalEntry& e : Sim().journal()) {
            if (std::find(ofInterest.begin(), ofInterest.end(), e.line) != ofInterest.end() ||
                e.line.size() > 100)
                lines.push_back(e.line);
        }
        return lines;
    }

    // Presses the key in the tree of the main window and waits until the controller has
    // taken its last line.
    void Press(Qt::Key key, const std::string& lastLine, const std::vector<std::string>& ofInterest) {
        Sim().clearJournal();
        PressKey(dlg_->item(IDC_TREE), key);
        ASSERT_TRUE(pumpUntil(
            [&] {
                const std::vector<std::string> lines = Received(ofInterest);
                return !lines.empty() && lines.back() == lastLine;
            },
            waits::Exchange()));
    }
};

TEST_F(FunctionKeysE2e, ACommandListKeySendsItsCommandsAndFlashes) {
    g_FKeys[4].FKeyType = 4;
    g_FKeys[4].FKeyCommands = "!accel 0.3 0.3\r!vel 7 7";
    const int flashes = ui::Dialog::flashCount();
    Press(Qt::Key_F4, "!vel 7 7", {"!accel 0.3 0.3", "!vel 7 7"});
    EXPECT_EQ(Received({"!accel 0.3 0.3", "!vel 7 7"}),
              (std::vector<std::string>{"!accel 0.3 0.3", "!vel 7 7"}));
    EXPECT_EQ(ui::Dialog::flashCount(), flashes + 1);
}

TEST_F(FunctionKeysE2e, ACommandFileSendsItsLinesEachFollowedByAnErrorQuery) {
    const std::string path = (settingsDir_.path() + "/moves.txt").toStdString();
    const std::string longLine = "!accel " + std::string(193, '1');
    WriteFile(path, "!accel 0.4 0.4\r\n\r\n!vel 6 6\r\n");
    g_FKeys[6].FKeyType = 5;
    g_FKeys[6].FKeyFileName = path;
    const std::vector<std::string> ofInterest = {"!accel 0.4 0.4", "!vel 6 6", "?err"};
    int flashes = ui::Dialog::flashCount();
    Press(Qt::Key_F6, "?err", ofInterest);
    // Each line's "?err" ends the wait of Press: the flash says that the file's last one came.
    ASSERT_TRUE(pumpUntil([flashes] { return ui::Dialog::flashCount() != flashes; }, waits::Exchange()));
    std::vector<std::string> lines = Received(ofInterest);
    EXPECT_EQ(lines, (std::vector<std::string>{"!accel 0.4 0.4", "?err", "!vel 6 6", "?err"}));
    EXPECT_EQ(ui::Dialog::flashCount(), flashes + 1);

    // A file with a line too long for the controller sends nothing, says why, and the key does
    // not confirm.
    WriteFile(path, "!vel 6 6\n" + longLine + "\n");
    flashes = ui::Dialog::flashCount();
    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    PressKey(dlg_->item(IDC_TREE), Qt::Key_F6);
    ASSERT_TRUE(pumpUntil([] { return !ui::prompter().messages().empty(); }, waits::Ui()));
    EXPECT_EQ(
        ui::prompter().messages().back().text,
        path + " was refused; nothing of it was loaded or sent.\n\nLine 2 is longer than 126 characters.");
    pumpFor(50);
    EXPECT_TRUE(Received(ofInterest).empty());
    EXPECT_EQ(ui::Dialog::flashCount(), flashes);
}

}  // namespace
