// What the user does while the program talks to the controller, against the simulator:
// clicks made while the page's polls wait each come after the wait and reach the
// controller; a box the work raises under a dialog is answered while another program is
// the active one; STOP, Esc and Close act while a box of an action is open: they put away
// a question the action asks before it acts, so that what it asked for never goes out,
// and Close shuts nothing down before the action has ended; a termination request closes
// the box of a failed save at Close; Esc during the connect at start leaves the exit's
// driver calls whole; STOP and Esc end the questions a failed connect asks on without a
// box.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/kelvane_app.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "common/mouse_click.h"
#include "core/ets_image.h"
#include "core/settings.h"
#include "link/morva_driver.h"
#include "pages/axis/axis_setup2_page.h"
#include "pages/axis/soft_limits_dialog.h"
#include "pages/io/io_monitor_page.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/pallora_page.h"
#include "platform/clock.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "platform/ui/termination.h"
#include "program_on_sim.h"
#include "texts/text_tables.h"

namespace {

// The program's window of the kind that is shown, if any.
template <class Window>
Window* ShownWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<Window*>(top); window != nullptr && window->isVisible())
            return window;
    }
    return nullptr;
}

class HeldInputE2e : public ProgramOnSim {
  protected:
    void TearDown() override {
        ProgramOnSim::TearDown();
        g_IoMonitorSettings = IoMonitorSettings{};
    }

    void Open(const std::string& profile = "workbay") {
        StartSim(SimSetup::Tcp(profile));
        Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
    }

    // The main window runs as the application runs it, and what acts first comes from its
    // event loop; the result of the loop once the window has closed.
    int RunMainWindow(std::function<void()> first) {
        QTimer::singleShot(0, dlg_.get(), std::move(first));
        // A window that does not close ends the test instead of hanging it.
        QTimer::singleShot(4 * waits::Exchange(), dlg_.get(), [this] { dlg_->endDialog(-1); });
        return dlg_->runModal();
    }

    bool LinkUp() {
        int link = MORVA_LINK_CLOSED;
        return g_Driver != nullptr && g_Driver->TVQ_GetLinkState(&link) == 0 && link == MORVA_LINK_UP;
    }

    std::vector<std::string> LinesStarting(const std::string& start) {
        std::vector<std::string> found;
        for (const std::string& line : Journal()) {
            if (line.rfind(start, 0) == 0) found.push_back(line);
        }
        return found;
    }

    static std::vector<std::string> Shown() {
        std::vector<std::string> texts;
        for (const ui::MessageRequest& m : ui::prompter().messages()) texts.push_back(m.text);
        return texts;
    }
};

// The I/O 1 Port page polls its inputs three ways while every reply comes 150 ms late, so
// that the window is nearly always held for a poll, and a poll's timer starts the next
// exchange as soon as one is over. The user clicks the eight output boxes two at a time,
// each pair while one exchange waits: the second click is made before the first one has
// come. Every click reaches the controller, in order.
TEST_F(HeldInputE2e, ClicksWhileThreePollsWaitForASlowControllerAllReachIt) {
    ASSERT_NO_FATAL_FAILURE(Open());
    dlg_->SelectNode(kNodeIoPort);
    g_PollingSuspended = 0;
    ui::Page& monitor = *g_Dialog2.Window();
    const int polls[] = {IDC_IOMON_POLL_DIGITAL, IDC_IOMON_POLL_ANALOG, IDC_IOMON_POLL_AUX};
    for (const int poll : polls) monitor.itemAs<QAbstractButton>(poll)->click();
    ASSERT_TRUE(Sim().addFault("*:late=150"));
    Sim().clearJournal();

    std::vector<std::string> expected;
    std::string outputs(8, '0');
    for (int pair = 0; pair < 4; ++pair) {
        const WhileHeldWork user([] { return true; },
                                 [&monitor, pair] {
                                     ClickCheckBoxAsUser(monitor.item(kIoMonOutputs[2 * pair]));
                                     ClickCheckBoxAsUser(monitor.item(kIoMonOutputs[2 * pair + 1]));
                                 });
        ASSERT_TRUE(pumpUntil([&] { return user.done(); }, waits::Exchange()));
        for (const int box : {2 * pair, 2 * pair + 1}) {
            outputs[static_cast<std::size_t>(box)] = '1';
            expected.push_back("!digout " + outputs);
        }
    }
    EXPECT_TRUE(
        pumpUntil([&] { return LinesStarting("!digout").size() >= expected.size(); }, waits::Exchange()));
    for (const int poll : polls) monitor.itemAs<QAbstractButton>(poll)->click();
    Sim().clearFaults();
    EXPECT_EQ(LinesStarting("!digout"), expected);
    for (const int box : kIoMonOutputs) EXPECT_TRUE(monitor.isChecked(box)) << box;
}

// Manual Move's CAL with Z in its sequence asks first whether Z is to be calibrated. Close
// while that question is open ends the action first: until it has returned the program
// stays connected, polling and shown; then it closes as Close does, and nothing is
// calibrated.
TEST_F(HeldInputE2e, CloseWhileAnActionsBoxIsOpenClosesOnceTheActionHasEnded) {
    ASSERT_NO_FATAL_FAILURE(Open());
    g_ManualMoveSettings.CalibStep[2] = 4;
    ui::Page& page = *g_Dialog1.Window();
    for (int axis = 0; axis < 4; ++axis) page.check(IDC_MM_CHECK_X + axis, axis < 3);
    g_Dialog1.OnAxisCheck();
    g_PollingSuspended = 0;
    Sim().clearJournal();
    bool connected = false, shown = false, linkUp = false, polling = false;
    ui::prompter().scriptAnswer(ui::Answer::Cancel, [&] {
        ClickAsUser(dlg_->item(IDC_CLOSE));
        connected = g_Connected == 1;
        shown = dlg_->isVisible();
        linkUp = LinkUp();
        polling = dlg_->timerRunning(1);
    });
    const int closed = RunMainWindow([&page] { ClickAsUser(page.item(IDC_CAL)); });
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Are you sure to Calibrate Z axis?"});
    EXPECT_TRUE(connected);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(linkUp);
    EXPECT_TRUE(polling);
    EXPECT_EQ(g_Connected, 0);
    EXPECT_FALSE(LinkUp());
    EXPECT_TRUE(LinesStarting("!cal").empty());
}

// The questions actions ask before they act, each answered Yes (or OK) by a user who
// pressed STOP or Esc while it was open: the box goes away as dismissed, whatever the
// answer, and the action runs out as after STOP. What it asked for never reaches the
// controller: no calibration or range measure (the run goes to the worker once the box is
// answered), no store, no erase of a stage memory, no loader INIT. Some ask before their
// held work has begun, some on a page that keeps STOP disabled.
TEST_F(HeldInputE2e, StopAndEscPutAwayTheQuestionOfAnActionAndNothingItAskedForGoesOut) {
    g_ScanEtsOnConnect = 1;
    ASSERT_NO_FATAL_FAILURE(Open("workbay-pallora"));
    ASSERT_EQ(g_EtsPresentMask & 1, 1);
    g_ServiceFile = 1;
    dlg_->RefreshAll(1, 1);
    QApplication::setActiveWindow(dlg_.get());
    g_ManualMoveSettings.CalibStep[2] = 4;
    g_ManualMoveSettings.RmStep[2] = 4;
    struct Case {
        const char* action;
        int node;
        std::function<QAbstractButton*()> button;
        ui::Answer answer;
        std::function<std::string()> question;
        std::vector<std::string> neverSent;
    };
    const auto mainButton = [this](int id) {
        return [this, id] { return dlg_->itemAs<QAbstractButton>(id); };
    };
    const auto pageButton = [](PageBase& page, int id) {
        return [&page, id] { return page.Window()->itemAs<QAbstractButton>(id); };
    };
    const Case cases[] = {
        {"CAL with Z", kNodeManualMove, pageButton(g_Dialog1, IDC_CAL), ui::Answer::Yes,
         [] { return std::string("Are you sure to Calibrate Z axis?"); }, {"!cal"}},
        {"RM with Z", kNodeManualMove, pageButton(g_Dialog1, IDC_RM), ui::Answer::Yes,
         [] { return std::string("Are you sure to Range Measure Z axis?"); }, {"!rm"}},
        {"Store", kNodeFirstAxis, mainButton(IDC_STORE), ui::Answer::Ok,
         [] { return std::string(g_TextAxisSetup[5]); }, {"!save", "!vel", "!accel"}},
        {"Clear ETS", kNodeFirstEtsDescriptor, mainButton(IDC_DEFAULTS), ui::Answer::Yes,
         [] { return std::string(g_TextEts[36]); }, {"!etsclear", "!etssave"}},
        {"Loader INIT", kNodeLoader, pageButton(g_DialogPallora, IDC_PQ_INIT), ui::Answer::Ok,
         [] { return std::string(g_TextLoader[12]); }, {"!gripper", "!cal"}},
    };
    enum class Way { Stop, Esc };
    for (const Way way : {Way::Stop, Way::Esc}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.action) + (way == Way::Stop ? " and STOP" : " and Esc"));
            dlg_->SelectNode(c.node);
            if (c.node == kNodeManualMove) {
                ui::Page& page = *g_Dialog1.Window();
                for (int axis = 0; axis < 4; ++axis) page.check(IDC_MM_CHECK_X + axis, axis < 3);
                g_Dialog1.OnAxisCheck();
            }
            ASSERT_TRUE(StopPollingUntilWorkerDone());
            ui::prompter().reset();
            Sim().clearJournal();
            ui::prompter().scriptAnswer(c.answer, [this, way] {
                if (way == Way::Stop) ClickAsUser(dlg_->item(IDC_STOP));
                if (way == Way::Esc) PressKey(dlg_->item(IDC_TREE), Qt::Key_Escape);
            });
            QAbstractButton* button = c.button();
            ClickAsUser(button);
            ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }, waits::Exchange()));
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0], c.question());
            // The action has run out: nothing runs on for it.
            EXPECT_FALSE(button->isChecked());
            EXPECT_TRUE(pumpUntilWorkerDone());
            // STOP did what it always does (its stop command reaches the controller on its own time).
            EXPECT_TRUE(pumpUntil(
                [this] {
                    const std::vector<std::string> journal = Journal();
                    return std::find(journal.begin(), journal.end(), "!a") != journal.end();
                },
                waits::Exchange()));
            for (const std::string& line : c.neverSent) EXPECT_TRUE(LinesStarting(line).empty()) << line;
        }
    }
}

// On a controller switched from QUIRA for the session, Close says that it switches it back.
// A second Close while that box is open leaves the first to go on: once the box is
// answered the controller is switched back to QUIRA and the program closes.
TEST_F(HeldInputE2e, ASecondCloseWhileTheCloseAsksLetsItSwitchTheControllerBack) {
    StartSim(SimSetup::Tcp("workbay-quira"));
    Start();
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ConnectThroughPage("127.0.0.1");
    ASSERT_TRUE(pumpUntil([] { return g_Connected == 1; }, waits::Exchange()));
    ASSERT_EQ(g_QuiraSwitched, 1);
    bool connectedAtSecondClose = false;
    ui::prompter().scriptAnswer(ui::Answer::Ok, [&] {
        ClickAsUser(dlg_->item(IDC_CLOSE));
        connectedAtSecondClose = LinkUp();
    });
    EXPECT_EQ(RunMainWindow([this] { ClickAsUser(dlg_->item(IDC_CLOSE)); }), 2);
    EXPECT_TRUE(connectedAtSecondClose);
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2], "Instruction Set will be switched back to Quira mode.");
    EXPECT_EQ(shown[3], "Instruction Set successfully switched back to Quira mode.");
    CMorvaDriver next;
    ASSERT_EQ(sim_->ConnectDriver(next, 0), 0);
    char reply[32] = {};
    EXPECT_EQ(next.TVQ_SendString("getipreter\r", reply, sizeof reply - 1, 1, 500), 0);
    EXPECT_STREQ(reply, "2");
    next.TVQ_Disconnect();
}

// A connect finds the controller in the QUIRA set and asks whether to switch it. While
// that question is open STOP (which the Connect page keeps disabled), Esc and Close all
// end the connect: whatever the answer, nothing is switched and nothing is connected;
// Close then closes the program.
TEST_F(HeldInputE2e, StopEscAndCloseEndAConnectWhoseQuestionIsOpen) {
    enum class Way { Stop, Esc, Close };
    for (const Way way : {Way::Stop, Way::Esc, Way::Close}) {
        SCOPED_TRACE(way == Way::Stop ? "STOP" : way == Way::Esc ? "Esc" : "Close");
        StartSim(SimSetup::Tcp("workbay-quira"));
        Start();
        ui::prompter().reset();
        ui::prompter().setMode(ui::Prompter::Mode::Scripted);
        QApplication::setActiveWindow(dlg_.get());
        ui::prompter().scriptAnswer(ui::Answer::Yes, [this, way] {
            if (way == Way::Stop) ClickAsUser(dlg_->item(IDC_STOP));
            if (way == Way::Esc) PressKey(dlg_->item(IDC_TREE), Qt::Key_Escape);
            if (way == Way::Close) ClickAsUser(dlg_->item(IDC_CLOSE));
        });
        const int closed = RunMainWindow([this, way] {
            ConnectThroughPage("127.0.0.1");
            if (way != Way::Close) ClickAsUser(dlg_->item(IDC_CLOSE));
        });
        EXPECT_EQ(closed, 2);
        ASSERT_FALSE(Shown().empty());
        EXPECT_EQ(Shown()[0].rfind("Quira Instruction Set active!", 0), 0u);
        EXPECT_EQ(Shown().size(), 1u);
        EXPECT_EQ(g_Connected, 0);
        EXPECT_TRUE(LinesStarting("1 setipreter").empty());
        Close();
        sim_.reset();
    }
}

// Close finds that the settings cannot be written and says so in a box. A termination
// request while the box is open closes it, as it closes a popup menu, and the program
// ends.
TEST_F(HeldInputE2e, ATerminationRequestClosesTheBoxOfAFailedSaveAtClose) {
    Start();
    ui::prompter().setMode(ui::Prompter::Mode::Interactive);
    CKelvaneDlg& dlg = *dlg_;
    const ui::TerminationRequests termination([&dlg] { dlg.CloseWhenFree(); });
    // A folder has taken the settings file's place since the start.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(SettingsPath("Kelvane.ini"))));
    std::string boxText;
    bool leftOpen = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QMessageBox* box = ShownWindow<QMessageBox>();
        if (box == nullptr || !boxText.empty()) return;
        boxText = box->text().toStdString();
        ::kill(::getpid(), SIGTERM);
        // Closed by the test only when the request left it open.
        QTimer::singleShot(waits::Ui(), box, [box, &leftOpen] {
            leftOpen = true;
            box->reject();
        });
    });
    watch.start();
    EXPECT_EQ(RunMainWindow([this] { ClickAsUser(dlg_->item(IDC_CLOSE)); }), 2);
    // As the application does once the window has closed: the settings are written.
    dlg.OnDestroy();
    EXPECT_EQ(boxText.rfind("Error: the file could not be saved!", 0), 0u) << boxText;
    EXPECT_FALSE(leftOpen);
}

// Counts the driver's disconnects that reach it, wherever they come from.
std::atomic<int> g_disconnectsMade{0};
int (*g_disconnect)(int) = nullptr;
int CountedDisconnect(int session) {
    ++g_disconnectsMade;
    return g_disconnect(session);
}

// The program starts with a connect, and the user presses Esc while it waits for the
// controller to say who it is, or while it reads the controller's parameters. The program
// comes up, and Close later ends it: each of the disconnects of its exit reaches the
// driver (two when it came up connected: the Close's own and the last one at the end).
TEST_F(HeldInputE2e, EscDuringTheConnectAtStartLeavesTheExitsDriverCallsWhole) {
    struct Case {
        const char* during;
        const char* slow;   // the reply that comes late
        const char* asked;  // the line the controller has received when Esc is pressed
        int disconnects;
    };
    const Case cases[] = {{"identification", "?version:late=200", "?version", 1},
                          {"read", "?swpol:late=200", "?swpol x", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.during);
        StartSim(SimSetup::Tcp("workbay").Fault(c.slow));
        WriteFile(SettingsPath("Kelvane.ini"), "[Connect]\r\nComName=127.0.0.1\r\nAutoConnect=1\r\n");
        bool escPressed = false;
        bool closeClicked = false;
        QTimer user;
        user.setInterval(5);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (!escPressed) {
                const std::vector<std::string> lines = Journal();
                if (!ui::insideHeldWork() || std::find(lines.begin(), lines.end(), c.asked) == lines.end())
                    return;
                escPressed = true;
                // The splash is the window the program shows while it connects.
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (!top->isVisible()) continue;
                    SendKeyToWindow(top, true, Qt::Key_Escape, Qt::NoModifier, false);
                    SendKeyToWindow(top, false, Qt::Key_Escape, Qt::NoModifier, false);
                    break;
                }
                return;
            }
            auto* main = ShownWindow<CKelvaneDlg>();
            if (main == nullptr || !main->inModalLoop() || closeClicked) return;
            closeClicked = true;
            g_disconnectsMade = 0;
            g_disconnect = g_Driver->TVQ_Disconnect.entry;
            g_Driver->TVQ_Disconnect.entry = CountedDisconnect;
            ClickAsUser(main->item(IDC_CLOSE));
        });
        user.start();
        // A program that does not get as far as the Close ends the row instead of hanging it.
        const steady::Deadline bound(4 * waits::Exchange());
        QTimer ender;
        ender.setInterval(50);
        QObject::connect(&ender, &QTimer::timeout, [&] {
            auto* main = ShownWindow<CKelvaneDlg>();
            if (bound.expired() && main != nullptr && main->inModalLoop()) main->endDialog(-1);
        });
        ender.start();
        CKelvaneApp().InitInstance();
        user.stop();
        EXPECT_TRUE(escPressed);
        EXPECT_TRUE(closeClicked);
        EXPECT_EQ(g_disconnectsMade.load(), c.disconnects);
        sim_.reset();
    }
}

// The soft-limits dialog is open over the main window (a dialog of its own, modal) when
// its Read times out, and meanwhile the user has moved to another program's window: the
// box that says so belongs to the dialog all the same, and takes the user's click and the
// Enter key, as it does while the program is the active one.
TEST_F(HeldInputE2e, ABoxUnderADialogIsAnsweredWhileAnotherProgramIsActive) {
    StartSim(SimSetup::Tcp("workbay"));
    Start();
    Connect("127.0.0.1");
    ASSERT_EQ(g_Connected, 1);
    QuietWorker();
    dlg_->SelectNode(kNodeFirstLimits);
    QApplication::setActiveWindow(dlg_.get());
    ui::prompter().setMode(ui::Prompter::Mode::Interactive);

    enum class Way { Click, Enter, Done };
    Way way = Way::Click;
    enum class Step { Open, Reading, Elsewhere } step = Step::Open;
    std::vector<std::string> answered;
    std::string shownText;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = ShownWindow<CDialogSwLimits>();
        if (dialog == nullptr) return;
        if (way == Way::Done) {
            user.stop();
            ClickAsUser(dialog->item(IDC_SWLIM_CANCEL));
            return;
        }
        if (step == Step::Open) {
            // The program is the active one when the user clicks Read.
            QApplication::setActiveWindow(dialog);
            ASSERT_TRUE(Sim().addFault("?lim:none:once"));
            step = Step::Reading;
            // The read runs in its own call: this watch goes on meanwhile.
            QTimer::singleShot(0, dialog, [dialog] { ClickAsUser(dialog->item(IDC_SWLIM_READ)); });
            return;
        }
        if (step == Step::Reading) {
            // The user goes to another program while the read waits.
            if (!ui::insideHeldWork()) return;
            QApplication::setActiveWindow(nullptr);
            step = Step::Elsewhere;
            return;
        }
        QMessageBox* box = ShownWindow<QMessageBox>();
        if (box == nullptr) return;
        shownText = box->text().toStdString();
        if (way == Way::Click) {
            ClickAsUser(box->button(QMessageBox::Ok));
        } else {
            SendKeyToWindow(box, true, Qt::Key_Return, Qt::NoModifier, false);
            SendKeyToWindow(box, false, Qt::Key_Return, Qt::NoModifier, false);
        }
        if (!box->isVisible()) answered.push_back(way == Way::Click ? "click" : "Enter");
        // A box that takes nothing is put away, so that the test goes on.
        if (box->isVisible()) box->reject();
        way = way == Way::Click ? Way::Enter : Way::Done;
        step = Step::Open;
    });
    user.start();
    QTimer::singleShot(0,
                       [] { ClickAsUser(g_DialogAxisSetup2.Window()->item(IDC_LIMITS_EDIT_SOFT_LIMITS)); });
    const bool closed = pumpUntil(
        [&] { return way == Way::Done && ShownWindow<CDialogSwLimits>() == nullptr; }, 2 * waits::Exchange());
    if (auto* left = ShownWindow<CDialogSwLimits>()) left->endDialog(0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(shownText, "Timeout while reading from Morva Controller!");
    EXPECT_EQ(answered, (std::vector<std::string>{"click", "Enter"}));
}

// A connect that had no answer asks on whether the controller is still defining a macro: a
// note and the end word, then the macros listed. STOP or Esc while it waits for a listing
// ends the connect as STOP ends its questions before: it fails without a word (no box that
// calls the controller not responding), and no further listing is asked.
TEST_F(HeldInputE2e, StopOrEscWhileAFailedConnectListsTheMacrosEndsItWithoutABox) {
    enum class Way { Stop, Esc };
    for (const Way way : {Way::Stop, Way::Esc}) {
        SCOPED_TRACE(way == Way::Stop ? "STOP" : "Esc");
        // The stretch the last stop aborted is over: the calls below reach the controller.
        ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
        StartSim(SimSetup::Tcp());
        {
            CMorvaDriver driver;
            ASSERT_EQ(sim_->ConnectDriver(driver), 0);
            ASSERT_EQ(driver.TVQ_SendString("mstart 3\r?pos\r", nullptr, 0, 0, 200), 0);
            driver.TVQ_Disconnect();
        }
        ASSERT_TRUE(Sim().addFault("?mac:late=3000"));
        Start();
        ui::prompter().reset();
        ui::prompter().setMode(ui::Prompter::Mode::Scripted);
        QApplication::setActiveWindow(dlg_.get());
        {
            const WhileHeldWork user(
                [this] {
                    const std::vector<std::string> journal = Journal();
                    return std::find(journal.begin(), journal.end(), "?mac 0") != journal.end();
                },
                [this, way] {
                    if (way == Way::Stop) ClickAsUser(dlg_->item(IDC_STOP));
                    if (way == Way::Esc) PressKey(dlg_->item(IDC_TREE), Qt::Key_Escape);
                });
            ConnectThroughPage("127.0.0.1");
            ASSERT_TRUE(user.done());
        }
        EXPECT_EQ(Shown(), std::vector<std::string>{});
        EXPECT_EQ(g_Connected, 0);
        EXPECT_TRUE(LinesStarting("?mac 1").empty()) << testing::PrintToString(Journal());
        Close();
        sim_.reset();
    }
}

}  // namespace
