// STOP and Esc as the user gives them, against the simulated controller: on the operating
// pages whatever page was shown before, and during work the program runs on the
// user-interface thread (a slide-loader sequence, a parameter read), which they abort at
// its next exchange while the window goes on showing how far the work is; work that
// changed a setting for a while still puts it back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "common/mouse_click.h"
#include "common/wait_bounds.h"
#include "core/loader_params.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/identification.h"
#include "link/morva_thread.h"
#include "link/protocol_window.h"
#include "pages/axis/axis_setup_page.h"
#include "pages/io/snapshot_setup_page.h"
#include "pages/tools/meander_page.h"
#include "pages/tools/pallora_page.h"
#include "pages/tools/position_list_page.h"
#include "pages/tools/terminal_page.h"
#include "platform/clock.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "program_on_sim.h"
#include "texts/text_tables.h"

namespace {

// A move long enough to be running still when the user stops it (10 s at the
// simulator's speed).
constexpr double kLongMoveMm = 100.0;

class StopE2e : public ProgramOnSim {
  protected:
    void TearDown() override {
        ui::setResultWordObserver(nullptr);
        ProgramOnSim::TearDown();
        static_cast<MeanderOptions&>(g_MeanderSettings) = MeanderOptions{};
        static_cast<PositionListOptions&>(g_PositionListSettings) = PositionListOptions{};
        g_ServiceFile = 0;
    }

    void Open(SimSetup setup = SimSetup::Tcp("workbay")) {
        StartSim(std::move(setup));
        Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        QApplication::setActiveWindow(dlg_.get());
    }

    bool Received(const std::string& line) {
        const std::vector<std::string> lines = Journal();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool ReceivedStarting(const std::string& start) {
        for (const std::string& line : Journal())
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }
    std::size_t Queries() {
        const std::vector<std::string> lines = Journal();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [](const std::string& l) { return l.rfind('?', 0) == 0; }));
    }

    QWidget* StopButton() { return dlg_->item(IDC_STOP); }

    // The controller's reply once the work and its stretch have ended.
    std::string Ask(const char* query) {
        EXPECT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
        char reply[64] = {};
        EXPECT_EQ(g_Driver->TVQ_SendString(query, reply, sizeof reply - 1, 1, 500), 0) << query;
        return reply;
    }
};

// ---- STOP and Esc on the operating pages, reached from a setup page ----------------------

enum class Page { Meander, PositionList };
enum class Way { StopButton, EscHotKey, EscInWindow };

struct StopCase {
    Page page;
    Way way;
};

std::string Name(const StopCase& c) {
    const char* page = c.page == Page::Meander ? "Meander" : "PositionList";
    const char* way = c.way == Way::StopButton  ? "StopButton"
                      : c.way == Way::EscHotKey ? "EscHotKey"
                                                : "EscInWindow";
    return std::string(page) + way;
}

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << Name(c);
}

class StopOnOperatingPage : public StopE2e, public testing::WithParamInterface<StopCase> {
  protected:
    static ui::Page& Shown() {
        return GetParam().page == Page::Meander ? *g_MeanderPage.Window() : *g_PositionListPage.Window();
    }
    static bool Running() {
        return GetParam().page == Page::Meander ? g_MeanderPage.Window()->isChecked(IDC_MEANDER_START)
                                                : g_PositionListPage.Window()->isChecked(IDC_POSLIST_START);
    }

    // A run whose first move is long: a meander line or a list row 100 mm away.
    void StartLongRun() {
        if (GetParam().page == Page::Meander) {
            MeanderOptions o;
            o.CountX = 1;
            o.LenX = kLongMoveMm;
            o.UpdateStatusPos = 0;
            static_cast<MeanderOptions&>(g_MeanderSettings) = o;
            g_MeanderPage.RefreshPage();
            Shown().itemAs<QAbstractButton>(IDC_MEANDER_START)->click();
        } else {
            g_PositionListPage.SetPositionRow(0, -1, 2, kLongMoveMm, 0, 0, 0);
            PositionListOptions o;
            o.Loops = 1;
            static_cast<PositionListOptions&>(g_PositionListSettings) = o;
            g_PositionListPage.ShowSettings();
            Shown().itemAs<QAbstractButton>(IDC_POSLIST_START)->click();
        }
    }

    void Stop() {
        switch (GetParam().way) {
            case Way::StopButton:
                ClickAsUser(StopButton());
                break;
            case Way::EscHotKey:
                PressKey(&Shown(), Qt::Key_Escape);
                break;
            case Way::EscInWindow:
                g_Settings.ESCkeyMode = 1;
                dlg_->RegisterEscHotKey();
                PressKey(&Shown(), Qt::Key_Escape);
                break;
        }
    }
};

TEST_P(StopOnOperatingPage, StopsTheRunningMoveAfterASetupPage) {
    Open();
    dlg_->SelectNode(kNodeFirstAxis);
    ASSERT_FALSE(dlg_->isItemEnabled(IDC_STOP));
    dlg_->SelectNode(GetParam().page == Page::Meander ? kNodeMeander : kNodePositionList);
    EXPECT_TRUE(dlg_->isItemEnabled(IDC_STOP));
    ASSERT_TRUE(StopPollingUntilWorkerDone());
    Sim().clearJournal();
    g_PollingSuspended = 0;

    StartLongRun();
    ASSERT_TRUE(pumpUntil([this] { return ReceivedStarting("!mo"); }, waits::Exchange()));
    Stop();
    EXPECT_TRUE(pumpUntil([this] { return Received("!a"); }, waits::Exchange()));
    EXPECT_TRUE(pumpUntil([] { return !Running(); }, waits::Exchange()));
}

INSTANTIATE_TEST_SUITE_P(Pages, StopOnOperatingPage,
                         testing::Values(StopCase{Page::Meander, Way::StopButton},
                                         StopCase{Page::Meander, Way::EscHotKey},
                                         StopCase{Page::Meander, Way::EscInWindow},
                                         StopCase{Page::PositionList, Way::StopButton},
                                         StopCase{Page::PositionList, Way::EscHotKey},
                                         StopCase{Page::PositionList, Way::EscInWindow}),
                         [](const testing::TestParamInfo<StopCase>& info) { return Name(info.param); });

// ---- STOP during work held on the user-interface thread ----------------------------------

TEST_F(StopE2e, StopDuringALoaderInitReachesTheControllerAtOnce) {
    // The INIT's calibration answers only after 20 s.
    Open(SimSetup::Tcp("workbay-pallora").Fault("cal:late=20000"));
    g_ServiceFile = 1;
    dlg_->SelectNode(kNodeLoader);
    ASSERT_EQ(g_CurrentPage, &g_DialogPallora);
    std::vector<std::pair<int, std::string>> words;
    ui::setResultWordObserver([&words](int id, const std::string& word) { words.emplace_back(id, word); });
    Sim().clearJournal();

    bool arrived = false;
    // STOP once the INIT waits for its calibration.
    const WhileHeldWork user([this] { return ReceivedStarting("!cal"); },
                             [&] {
                                 ClickAsUser(StopButton());
                                 // The stop command leaves with the click, long before the
                                 // calibration would answer.
                                 const steady::Deadline deadline(waits::Exchange());
                                 while (!(arrived = Received("!a")) && !deadline.expired()) steady::sleepMs(1);
                             });
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    g_DialogPallora.Window()->itemAs<QAbstractButton>(IDC_PQ_INIT)->click();
    EXPECT_TRUE(user.done());
    EXPECT_TRUE(arrived);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.back(), std::make_pair(static_cast<int>(IDC_PQ_INIT), std::string(g_TextResult[1])));
    EXPECT_FALSE(g_DialogPallora.Window()->isChecked(IDC_PQ_INIT));
}

// Work that suspends polling resumes it itself at its end: STOP in its middle leaves it
// suspended.
TEST_F(StopE2e, StopLeavesPollingAsTheWorkSetIt) {
    Open(SimSetup::Tcp("workbay-pallora"));
    g_ServiceFile = 1;
    dlg_->SelectNode(kNodeLoader);
    ASSERT_EQ(g_CurrentPage, &g_DialogPallora);
    g_PollingSuspended = 0;
    ASSERT_TRUE(Sim().addFault("?pos:late=300:once"));
    Sim().clearJournal();
    int suspendedAfterStop = -1;
    const WhileHeldWork user([this] { return ReceivedStarting("?pos"); },
                             [&] {
                                 ClickAsUser(StopButton());
                                 suspendedAfterStop = g_PollingSuspended.load();
                             });
    ClickAsUser(g_DialogPallora.Window()->item(kLoaderRows[0].capture));
    EXPECT_TRUE(user.done());
    EXPECT_EQ(suspendedAfterStop, 1);
    EXPECT_EQ(g_PollingSuspended.load(), 0);
}

// The setup page keeps STOP disabled; held work ends on it all the same, Esc too.
class StopDuringARead : public StopE2e, public testing::WithParamInterface<Way> {};

TEST_P(StopDuringARead, TheReadEndsAtItsNextExchange) {
    Open();
    dlg_->SelectNode(kNodeFirstAxis);
    ASSERT_FALSE(dlg_->isItemEnabled(IDC_STOP));
    const std::size_t fullRead = [&] {
        Sim().clearJournal();
        dlg_->itemAs<QAbstractButton>(IDC_READ)->click();
        return Queries();
    }();
    pumpUntil([] { return !ui::heldStretchRunning(); });
    Sim().addFault("*:late=20");
    Sim().clearJournal();
    // STOP a few questions into the read.
    const WhileHeldWork user([this] { return Queries() >= 3; },
                             [this] {
                                 if (GetParam() == Way::StopButton) {
                                     ClickAsUser(StopButton());
                                 } else {
                                     PressKey(g_DialogAxisSetup.Window(), Qt::Key_Escape);
                                 }
                             });
    dlg_->itemAs<QAbstractButton>(IDC_READ)->click();
    Sim().clearFaults();
    EXPECT_TRUE(user.done());
    EXPECT_TRUE(pumpUntil([this] { return Received("!a"); }, waits::Exchange()));
    // The rows after the STOP were not asked.
    EXPECT_LT(Queries(), fullRead / 2);
    EXPECT_FALSE(dlg_->isChecked(IDC_READ));
    EXPECT_FALSE(dlg_->isItemEnabled(IDC_STOP));
}

INSTANTIATE_TEST_SUITE_P(Ways, StopDuringARead, testing::Values(Way::StopButton, Way::EscHotKey),
                         [](const auto& info) {
                             return std::string(info.param == Way::StopButton ? "Stop" : "Esc");
                         });

// A read begins by asking the controller who it is. STOP in the middle of that leaves
// what the program knew: model, firmware, axes, options and the version line, whichever
// question the STOP cut short.
TEST_F(StopE2e, StopWhileAReadAsksWhoTheControllerIsKeepsWhatWasKnown) {
    Open();
    dlg_->SelectNode(kNodeFirstAxis);
    const ControllerIdentity known = CurrentControllerIdentity();
    const std::string serial = g_SerialNumber;
    const std::string line = dlg_->itemText(IDC_MESSAGE_LINE);
    ASSERT_NE(line.find(serial), std::string::npos);
    for (const char* query : {"?version", "?readsn", "?det", "?configencoder", "?configzonly", "?save"}) {
        SCOPED_TRACE(query);
        Sim().clearJournal();
        ASSERT_TRUE(Sim().addFault(std::string(query) + ":late=400:once"));
        const WhileHeldWork user([this, query] { return Received(query); },
                                 [this] { ClickAsUser(StopButton()); });
        dlg_->itemAs<QAbstractButton>(IDC_READ)->click();
        EXPECT_TRUE(user.done());
        ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
        EXPECT_TRUE(CurrentControllerIdentity() == known);
        EXPECT_EQ(g_FirmwareVersion, known.firmware);
        EXPECT_EQ(g_AxisCount, known.axes);
        EXPECT_EQ(std::string(g_SerialNumber), serial);
        EXPECT_TRUE(pumpUntil([&] { return dlg_->itemText(IDC_MESSAGE_LINE) == line; }))
            << dlg_->itemText(IDC_MESSAGE_LINE);
        // The late reply is in before the next read asks: the controller answers in order,
        // so an exchange that gets its answer has seen the late reply go by.
        char reply[16] = {};
        EXPECT_EQ(g_Driver->TVQ_SendString("?err\r", reply, sizeof reply - 1, 1, waits::Exchange()), 0);
    }
    // The next read, not stopped, reads the whole controller as before.
    Sim().clearJournal();
    dlg_->itemAs<QAbstractButton>(IDC_READ)->click();
    ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
    EXPECT_TRUE(CurrentControllerIdentity() == known);
    EXPECT_EQ(dlg_->itemText(IDC_MESSAGE_LINE), line);
}

TEST_F(StopE2e, OtherInputWaitsOutTheWorkAndCloseAbortsIt) {
    Open();
    dlg_->SelectNode(kNodeFirstAxis);
    Sim().addFault("*:late=20");
    Sim().clearJournal();
    QAbstractButton* send = dlg_->itemAs<QAbstractButton>(IDC_SEND);
    // A few questions into the read, a click on another side-panel button starts nothing
    // inside it.
    const WhileHeldWork user([this] { return Queries() >= 3; },
                             [&] {
                                 ClickAsUser(send);
                                 ClickAsUser(dlg_->item(IDC_CLOSE));
                             });
    dlg_->itemAs<QAbstractButton>(IDC_READ)->click();
    Sim().clearFaults();
    EXPECT_TRUE(user.done());
    EXPECT_FALSE(send->isChecked());
    // Nothing was sent but the read's own error reset and the stop.
    for (const std::string& line : Journal()) {
        if (line.rfind('!', 0) != 0) continue;
        EXPECT_TRUE(line == "!a" || line.rfind("!err", 0) == 0) << line;
    }
    EXPECT_TRUE(pumpUntil([this] { return Received("!a"); }, waits::Exchange()));
}

// ---- STOP at the worst moment: the clean-up still reaches the controller ---------------------

// Presses STOP as the user does at the moment the driver sends the line that begins with
// the text: the driver's call waits until the press has begun, as on a slow line, so the
// press comes while that call is under way. Only the first such line waits.
class StopWhileSending {
  public:
    StopWhileSending(std::string start, QWidget* stopButton)
        : start_("> " + std::move(start)), stopButton_(stopButton) {
        g_Driver->TVQ_SetProtocolSink(&Sink, this);
        g_Driver->TVQ_SetShowProt(3);
    }
    ~StopWhileSending() {
        g_Driver->TVQ_SetShowProt(0);
        CProtocolWindow* window = ProtocolWindow();
        g_Driver->TVQ_SetProtocolSink(window != nullptr ? &CProtocolWindow::Sink : nullptr, window);
    }
    StopWhileSending(const StopWhileSending&) = delete;
    StopWhileSending& operator=(const StopWhileSending&) = delete;

    bool Pressed() const { return pressed_.load(); }

  private:
    static void Sink(void* context, int kind, int, const char* text) {
        auto* self = static_cast<StopWhileSending*>(context);
        if (kind != MORVA_PROTOCOL_LINE || text == nullptr) return;
        if (std::string_view(text).find(self->start_) == std::string_view::npos || self->seen_.exchange(true))
            return;
        QMetaObject::invokeMethod(
            &self->context_,
            [self] {
                self->pressed_ = true;
                ClickAsUser(self->stopButton_);
            },
            Qt::QueuedConnection);
        const steady::Deadline deadline(waits::Ui());
        while (!self->pressed_.load() && !deadline.expired()) steady::sleepMs(1);
    }

    const std::string start_;
    QWidget* const stopButton_;
    // The press is handed to the user-interface thread through it; a press not carried out
    // by the end goes with it.
    QObject context_;
    std::atomic<bool> seen_{false};
    std::atomic<bool> pressed_{false};
};

// The snapshot input is off while the snapshot settings go out. STOP while the last of them
// is on its way: the input is on again afterwards, on the controller and on the page.
TEST_F(StopE2e, StopDuringASnapshotSendStillPutsTheInputBack) {
    Open();
    dlg_->SelectNode(kNodeSnapshot);
    ui::Page& page = *g_DialogSnapshotSetup.Window();
    page.itemAs<QAbstractButton>(IDC_SNS_ENABLE)->click();
    ASSERT_EQ(Ask("?sns\r"), "1");
    Sim().clearJournal();
    {
        StopWhileSending stop("!snsaxis", StopButton());
        dlg_->itemAs<QAbstractButton>(IDC_SEND)->click();
        EXPECT_TRUE(stop.Pressed());
    }
    EXPECT_TRUE(pumpUntil([this] { return Received("!a"); }, waits::Exchange()));
    EXPECT_TRUE(Received("!sns 0"));
    EXPECT_EQ(Ask("?sns\r"), "1");
    EXPECT_TRUE(page.isChecked(IDC_SNS_ENABLE));
}

// A position capture asks the position in millimetres and puts the units back. STOP while
// the position's reply is late: the capture stores nothing, and the units are as before.
TEST_F(StopE2e, StopDuringAPositionCaptureStillPutsTheUnitsBack) {
    Open(SimSetup::Tcp("workbay-pallora"));
    g_ServiceFile = 1;
    dlg_->SelectNode(kNodeLoader);
    ASSERT_EQ(g_CurrentPage, &g_DialogPallora);
    // Only the capture asks the position.
    ASSERT_TRUE(StopPollingUntilWorkerDone());
    Send("!dim x 1\r");
    Send("!pos x 12345\r");
    const std::string unitsBefore = Ask("?dim\r");
    ASSERT_NE(unitsBefore.find('1'), std::string::npos) << unitsBefore;
    Sim().clearJournal();
    Sim().addFault("?pos:late=400:once");
    {
        StopWhileSending stop("?pos", StopButton());
        g_DialogPallora.Window()->itemAs<QAbstractButton>(kLoaderRows[0].capture)->click();
        EXPECT_TRUE(stop.Pressed());
    }
    EXPECT_TRUE(pumpUntil([this] { return Received("!a"); }, waits::Exchange()));
    EXPECT_EQ(g_LoaderParams.Par0_Xcenter, 0.0);
    EXPECT_EQ(Ask("?dim\r"), unitsBefore);
}

// When the driver wrote each line: its protocol, which it hands over as it writes.
class LineTimes {
  public:
    LineTimes() {
        // The macro transfer sets the driver's protocol level from the program's settings.
        g_ShowProtocolWindow = 1;
        g_ProtocolLevel = 3;
        g_Driver->TVQ_SetProtocolSink(&Sink, this);
        g_Driver->TVQ_SetShowProt(3);
    }
    ~LineTimes() {
        g_Driver->TVQ_SetShowProt(0);
        CProtocolWindow* window = ProtocolWindow();
        g_Driver->TVQ_SetProtocolSink(window != nullptr ? &CProtocolWindow::Sink : nullptr, window);
        g_ShowProtocolWindow = 0;
    }
    LineTimes(const LineTimes&) = delete;
    LineTimes& operator=(const LineTimes&) = delete;

    struct Line {
        steady::Clock::time_point at;
        std::string text;  // as the protocol shows it: "> mend\\r"
    };
    std::vector<Line> Lines() {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    static void Sink(void* context, int kind, int, const char* text) {
        if (kind != MORVA_PROTOCOL_LINE || text == nullptr || std::string_view(text).rfind("> ", 0) != 0)
            return;
        auto* self = static_cast<LineTimes*>(context);
        const std::lock_guard lock(self->mutex_);
        self->lines_.push_back({steady::Clock::now(), text});
    }

    std::mutex mutex_;
    std::vector<Line> lines_;
};

// A macro file goes out line by line, and the controller keeps every line after "mstart"
// for the macro until "mend". STOP in the middle of a definition: the definition is ended
// and the cut macro emptied, so the controller carries out commands again; the lines that
// end it are paced as the send paces its own.
TEST_F(StopE2e, StopDuringAMacroSendEndsTheDefinition) {
    Open();
    dlg_->SelectNode(kNodeTerminal);
    ASSERT_TRUE(dlg_->isItemEnabled(IDC_STOP));
    ASSERT_EQ(Ask("?mac 1\r"), "#");
    QTemporaryDir folder;
    const std::string path = folder.filePath("long.mac").toStdString();
    {
        std::ofstream file(path, std::ios::binary);
        file << "mstart 1\r\n";
        for (int i = 0; i < 50; ++i) file << "!vel x " << i + 1 << "\r\n";
        file << "mend\r\n";
    }
    Sim().clearJournal();
    std::vector<LineTimes::Line> written;
    {
        LineTimes times;
        const WhileHeldWork user([this] { return Received("!vel x 3"); },
                                 [this] { ClickAsUser(StopButton()); });
        dlg_->OnDropFiles({path});
        EXPECT_TRUE(user.done());
        written = times.Lines();
    }
    EXPECT_FALSE(Received("!vel x 50"));
    EXPECT_NE(g_MacroStatus & kMacroFailed, 0u);
    // The definition ended before the stop command went out, so the stop was carried out.
    const std::vector<std::string> lines = Journal();
    const auto stop = std::find(lines.begin(), lines.end(), "!a");
    ASSERT_NE(stop, lines.end());
    EXPECT_EQ(std::vector<std::string>(stop - 3, stop),
              (std::vector<std::string>{"mend", "mstart 1", "mend"}));
    // Written as the send writes its lines, at least 4 ms apart.
    const auto writtenStop = std::find_if(written.begin(), written.end(),
                                          [](const LineTimes::Line& l) { return l.text == "> !a\\r"; });
    ASSERT_GE(writtenStop - written.begin(), 3);
    const std::vector<std::string> ending = {"> mend\\r", "> mstart 1\\r", "> mend\\r"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ((writtenStop - 3 + i)->text, ending[i]);
    for (int i = 0; i < 2; ++i) {
        const auto gap = (writtenStop - 2 + i)->at - (writtenStop - 3 + i)->at;
        EXPECT_GE(std::chrono::duration_cast<std::chrono::microseconds>(gap).count(), 3500) << ending[i + 1];
    }
    // The controller answers again, and macro 1 holds no part of the file.
    EXPECT_EQ(Ask("?mac 1\r"), "#");
    EXPECT_EQ(Ask("?err\r"), "0");
}

// ---- How far the work is --------------------------------------------------------------------

TEST_F(StopE2e, LongWorkShowsHowFarItIsOnTheMessageLineInEveryLanguage) {
    Open();
    dlg_->SelectNode(kNodeFirstAxis);
    const std::string before = dlg_->itemText(IDC_MESSAGE_LINE);
    const char* starts[] = {"Reading parameters: ", "Parameter lesen: ", "Lecture des paramètres : "};
    const char* files[] = {"progress_line_en.png", "progress_line_de.png", "progress_line_fr.png"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg_->RefreshAll(0, 0);
        pumpUntil([] { return !ui::heldStretchRunning(); });
        Sim().addFault("*:late=25");
        std::string shown;
        // The user looks once the read has shown how far it is for a while.
        const steady::Deadline notBefore(1000);
        const WhileHeldWork user(
            [&] {
                return notBefore.expired() && dlg_->itemText(IDC_MESSAGE_LINE).rfind(starts[language], 0) == 0;
            },
            [&] {
                shown = dlg_->itemText(IDC_MESSAGE_LINE);
                dlg_->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(files[language]));
                ClickAsUser(StopButton());
            });
        dlg_->itemAs<QAbstractButton>(IDC_READ)->click();
        Sim().clearFaults();
        EXPECT_TRUE(user.done());
        EXPECT_EQ(shown.rfind(starts[language], 0), 0u) << shown;
        EXPECT_NE(shown.find("STOP"), std::string::npos) << shown;
        // Once the work has ended the line shows what it showed before.
        EXPECT_TRUE(pumpUntil([&] { return dlg_->itemText(IDC_MESSAGE_LINE) == before; }));
    }
    g_Language = 0;
}

}  // namespace
