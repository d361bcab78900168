// The program connecting to the simulated controller through the real driver library:
// the Connect page, the connect sequence, its failures, the QUIRA switch, the
// disconnect, and STOP and Esc during a connect, driven through the page's controls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/kelvane_app.h"
#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "common/event_pump.h"
#include "common/faked_open.h"
#include "common/key_press.h"
#include "common/mouse_click.h"
#include "common/program_test.h"
#include "common/test_sim.h"
#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/tools/manual_move_page.h"
#include "platform/clock.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

namespace {

class ConnectE2e : public ProgramTest {
  protected:
    void StartTcpSim(const std::string& profile, bool silent = false) {
        StartSim(SimSetup::Tcp(profile), silent);
    }

    void StartPtySim(const std::string& com, int baud, bool silent = false) {
        StartSim(SimSetup::Pty(com, baud), silent);
    }

    void StartSim(SimSetup setup, bool silent) {
        if (silent) setup.Fault("*:none");
        sim_ = TestSim::Start(std::move(setup));
        ASSERT_TRUE(sim_);
    }

    void WriteSettings(const std::string& content) { WriteFile(SettingsPath("Kelvane.ini"), content); }

    ui::Page& Page() { return *g_DialogConnect.Window(); }

    void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }

    void ClickPicture(int id) {
        QWidget* picture = Page().item(id);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &press);
        QCoreApplication::sendEvent(picture, &release);
    }

    std::string MainText(int id) {
        pumpFor(20);
        return dlg_->itemText(id);
    }

    bool TreeEnabled() const { return dlg_->item(IDC_TREE)->isEnabled(); }

    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const ui::MessageRequest& m : ui::prompter().messages()) texts.push_back(m.text);
        return texts;
    }

    void Answer(std::initializer_list<ui::Answer> answers) {
        for (ui::Answer a : answers) ui::prompter().scriptAnswer(a);
    }

    std::unique_ptr<TestSim> sim_;
};

constexpr const char* kQuiraQuestion =
    "Quira Instruction Set active!\n\nKelvane only supports the Native Instruction Set.\n\n\n"
    "Do you want to switch to Native Mode?";

TEST_F(ConnectE2e, ConnectsOverTcpAndShowsTheController) {
    StartTcpSim("workbay");
    CKelvaneDlg& dlg = Start();
    ConnectThroughPage("127.0.0.1");
    EXPECT_EQ(g_Connected, 1);
    EXPECT_EQ(g_InterfaceType, 6);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(MainText(IDC_CONNECTION_LINE), "127.0.0.1");
    EXPECT_EQ(MainText(IDC_MESSAGE_LINE),
              "MORVA-WORKBAY, Version 1.850, Mar 12 2024, 10:11:12 [SN 2412C0457]");
    EXPECT_TRUE(TreeEnabled());
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Kelvane 2.24 - Manual Move");
    EXPECT_EQ(g_CurrentPage, &g_Dialog1);
    EXPECT_NE(dlg.NodeItem(17), nullptr) << "four axes give four axis nodes";
    EXPECT_FALSE(Page().isItemEnabled(IDC_CONNECT_PORT));
    EXPECT_FALSE(Page().isItemEnabled(IDC_CONNECT_BUTTON));
    EXPECT_TRUE(Page().isChecked(IDC_CONNECT_BUTTON));
    EXPECT_TRUE(Page().isItemEnabled(IDC_CONNECT_DISCONNECT));
    EXPECT_EQ(g_PollingSuspended.load(), 0);
    EXPECT_EQ(g_Connecting, 0);
    // The typed address is remembered in the port list.
    EXPECT_EQ(g_LastPortName, "127.0.0.1");
    EXPECT_EQ(Page().textAt(IDC_CONNECT_PORT, Page().curSel(IDC_CONNECT_PORT)), "127.0.0.1");
    // A second request while connected does nothing; wParam 2 runs the sequence again.
    g_DialogConnect.OnConnectRequest(1, 0);
    EXPECT_EQ(g_Connected, 1);
    g_ControllerType = 0x8;
    g_DialogConnect.OnConnectRequest(2, 0);
    EXPECT_EQ(g_Connected, 1);
    EXPECT_EQ(g_ControllerType, 0x100u);
}

// Esc while the connect reads the setup: the program is connected, but its pages may hold
// values the controller did not give, and the message line says so as Read Controller
// says a read cut short.
TEST_F(ConnectE2e, EscDuringTheReadAtConnectSaysTheReadWasCutShort) {
    // Every reply a little late: the read at connect would take many seconds.
    StartSim(SimSetup::Tcp().Fault("*:late=10"), false);
    Start();
    QApplication::setActiveWindow(dlg_.get());
    Page().setItemText(IDC_CONNECT_PORT, "127.0.0.1");
    Page().check(IDC_CONNECT_READ_SETUP, true);
    Page().check(IDC_CONNECT_SEND_SETUP, false);
    // The read has begun once the axis parameters are asked.
    const WhileHeldWork user(
        [this] {
            for (const sim::JournalEntry& e : sim_->Control().journal())
                if (e.line == "?swpol x") return true;
            return false;
        },
        [this] { PressKey(&Page(), Qt::Key_Escape); });
    Click(IDC_CONNECT_BUTTON);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(g_Connected, 1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(MainText(IDC_MESSAGE_LINE), "Error while reading!");
}

// The read at connect whose question for the controller's address gets no reply: asked
// again, the image holds the controller's address; lost again, the read fails as any failed
// read, and the message line says so, since the image (which a store sends) holds an address
// the controller did not give.
TEST_F(ConnectE2e, AReadAtConnectWithoutTheAddressAsksAgainOrSaysItFailed) {
    for (const char* fault : {"?ipaddr@1:none", "?ipaddr:none"}) {
        SCOPED_TRACE(fault);
        StartSim(SimSetup::Tcp(), false);
        {
            CMorvaDriver driver;
            ASSERT_EQ(sim_->ConnectDriver(driver), 0);
            ASSERT_EQ(driver.TVQ_SendString("!ipaddr 10.1.2.3\r", nullptr, 0, 0, 500), 0);
            driver.TVQ_Disconnect();
        }
        ASSERT_TRUE(sim_->Control().addFault(fault));
        if (!dlg_) Start();
        g_CtrlParams.IPaddr = "0.0.0.0";
        Page().setItemText(IDC_CONNECT_PORT, "127.0.0.1");
        Page().check(IDC_CONNECT_READ_SETUP, true);
        Page().check(IDC_CONNECT_SEND_SETUP, false);
        Click(IDC_CONNECT_BUTTON);
        ASSERT_EQ(g_Connected, 1);
        EXPECT_TRUE(Shown().empty());
        const bool once = std::string(fault).find("@1") != std::string::npos;
        EXPECT_EQ(g_DialogConnect.SetupTransferResult(), once ? 1 : 0);
        EXPECT_EQ(g_CtrlParams.IPaddr.str(), once ? "10.1.2.3" : "0.0.0.0");
        EXPECT_EQ(MainText(IDC_MESSAGE_LINE),
                  once ? "MORVA-WORKBAY, Version 1.850, Mar 12 2024, 10:11:12 [SN 2412C0457]"
                       : "Error while reading!");
        g_DialogConnect.Disconnect();
    }
}

TEST_F(ConnectE2e, BatchConnectReadsTheStageMemoriesAndOpensSynchronize) {
    StartTcpSim("workbay");
    CKelvaneDlg& dlg = Start();
    g_BatchAction = 1;
    ConnectThroughPage("127.0.0.1");
    EXPECT_EQ(g_Connected, 1);
    EXPECT_EQ(g_EtsPresentMask, 1);
    EXPECT_EQ(g_CapEtsCorrData, 1);
    EXPECT_EQ(g_Settings.LastDialog, 67);
    EXPECT_EQ(dlg.FindNode(dlg.itemAs<QTreeWidget>(IDC_TREE)->currentItem()), 67);
    g_DialogConnect.Disconnect();
    // A failing batch connect shows nothing.
    sim_.reset();
    ConnectThroughPage("127.0.0.1");
    EXPECT_EQ(g_Connected, 0);
    EXPECT_TRUE(Shown().empty());
    g_BatchAction = 0;
}

TEST_F(ConnectE2e, EnterInThePortFieldConnects) {
    StartTcpSim("xj");
    Start();
    Page().setItemText(IDC_CONNECT_PORT, "127.0.0.1");
    Q_EMIT Page().itemAs<QComboBox>(IDC_CONNECT_PORT)->lineEdit()->returnPressed();
    EXPECT_EQ(g_Connected, 1);
    EXPECT_EQ(g_ControllerType, 0x8u);
}

TEST_F(ConnectE2e, TheTreeFollowsTheControllersAxes) {
    StartTcpSim("3ruba");
    CKelvaneDlg& dlg = Start();
    // The Connect page as the remembered page leads to Manual Move.
    g_Settings.LastDialog = 75;
    ConnectThroughPage("127.0.0.1");
    ASSERT_EQ(g_Connected, 1);
    EXPECT_EQ(g_CurrentPage, &g_Dialog1);
    EXPECT_NE(dlg.NodeItem(15), nullptr);
    EXPECT_EQ(dlg.NodeItem(16), nullptr) << "a two-axis controller has no Z node";
    EXPECT_EQ(g_ConfigCompat, 1);
}

TEST_F(ConnectE2e, ConnectsOverThePseudoTerminal) {
    StartPtySim("COM7", 0);
    Start();
    g_DialogConnect.ScanComPorts();
    EXPECT_GE(Page().findStringExact(IDC_CONNECT_PORT, "COM7"), 0) << "the registered port is listed";
    ConnectThroughPage("COM7", "38400");
    EXPECT_EQ(g_Connected, 1);
    EXPECT_EQ(g_BaudRate, 38400);
    EXPECT_EQ(MainText(IDC_CONNECTION_LINE), "COM7: 38400 Baud");
    EXPECT_EQ(Page().itemText(IDC_CONNECT_DEVICE), sim_->Control().ptyDevice());
}

TEST_F(ConnectE2e, BaudSearchFindsTheControllersRate) {
    StartPtySim("COM7", 19200);
    Start();
    Page().setItemText(IDC_CONNECT_PORT, "COM7");
    Page().setCurSel(IDC_CONNECT_BAUD, 4);
    Click(IDC_CONNECT_BAUD_DETECT);
    EXPECT_EQ(g_Connected, 1);
    EXPECT_EQ(g_BaudRate, 19200);
    EXPECT_EQ(Page().itemText(IDC_CONNECT_BAUD), "19200");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ConnectE2e, BaudSearchOverADeadPortRestoresTheRateAndReportsTheCause) {
    StartPtySim("COM7", 0, true);
    Start();
    Page().setItemText(IDC_CONNECT_PORT, "COM7");
    Page().setCurSel(IDC_CONNECT_BAUD, 1);
    Answer({ui::Answer::Ok});
    Click(IDC_CONNECT_BAUD_DETECT);
    EXPECT_EQ(g_Connected, 0);
    EXPECT_EQ(Page().itemText(IDC_CONNECT_BAUD), "19200");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "COM7: no response (switched off, wrong baud rate, or no MORVA).");
    EXPECT_TRUE(Page().isItemEnabled(IDC_CONNECT_BAUD_DETECT));
}

TEST_F(ConnectE2e, MissingPortIsReported) {
    Start();
    Answer({ui::Answer::Ok});
    ConnectThroughPage("COM250");
    EXPECT_EQ(g_Connected, 0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "COM250 does not exist (port not present).");
    EXPECT_EQ(ui::prompter().messages()[0].caption, "Kelvane");
    EXPECT_FALSE(TreeEnabled());
    EXPECT_TRUE(Page().isItemEnabled(IDC_CONNECT_PORT));
    EXPECT_FALSE(Page().isChecked(IDC_CONNECT_BUTTON));
    EXPECT_EQ(MainText(IDC_CONNECTION_LINE), "Not connected.");
}

TEST_F(ConnectE2e, APortThisUserMayNotOpenIsSaidPlainlyAndOneInUseAsBefore) {
    // No such device: the driver cannot open it, and the trial open says why.
    const std::string device = SettingsPath("ttyUSB1");
    ASSERT_TRUE(portmap::registerPort("COM34", device));
    FakedOpen open(device);
    struct Case {
        int error;
        std::string text;
    };
    const Case cases[] = {
        {EACCES,
         "Permission denied on COM34 (" + device +
             "): this user account may not open serial ports.\n\nOn Debian, join the group \"dialout\" "
             "(sudo adduser $USER dialout), then log out and log in again."},
        {EBUSY, "COM34 is already in use (by another application)."},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        open.Fails(c.error);
        ui::prompter().reset();
        Answer({ui::Answer::Ok, ui::Answer::Ok});
        ConnectThroughPage("COM34");
        Page().setItemText(IDC_CONNECT_PORT, "COM34");
        Click(IDC_CONNECT_BAUD_DETECT);
        EXPECT_EQ(g_Connected, 0);
        EXPECT_EQ(Shown(), (std::vector<std::string>{c.text, c.text}));
        EXPECT_TRUE(Page().isItemEnabled(IDC_CONNECT_BAUD_DETECT));
    }
}

TEST_F(ConnectE2e, SilentControllerGivesTheNoResponseTexts) {
    StartTcpSim("workbay", true);
    Start();
    Answer({ui::Answer::Ok});
    ConnectThroughPage("127.0.0.1");
    EXPECT_EQ(g_Connected, 0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(
        Shown()[0],
        "127.0.0.1 is not responding (probably already connected or in use, only one connection allowed, or "
        "not a MORVA device).");
}

TEST_F(ConnectE2e, PortTextsThatAreNoPortOrAddress) {
    Start();
    Answer({ui::Answer::Ok, ui::Answer::Ok, ui::Answer::Ok});
    ConnectThroughPage("COM");
    ConnectThroughPage("com3");
    ConnectThroughPage("COM300");
    ASSERT_EQ(Shown().size(), 3u);
    EXPECT_EQ(Shown()[0], "Invalid COM Port Number.\n\nPort could not be opened.\n");
    EXPECT_EQ(Shown()[1], "Invalid COM Port Name.\n\nPort could not be opened.\n");
    EXPECT_EQ(Shown()[2], "Invalid COM Port Number.\n\nPort could not be opened.\n");
}

TEST_F(ConnectE2e, OfflineModeOffersEveryPageWithoutAController) {
    CKelvaneDlg& dlg = Start();
    ClickPicture(IDC_CONNECT_STATUS);
    EXPECT_EQ(g_Connected, 0);
    EXPECT_EQ(g_OfflineMode, 1);
    EXPECT_DOUBLE_EQ(g_FirmwareVersion, 9.99);
    EXPECT_EQ(g_AxisCount, 4);
    EXPECT_EQ(g_EtsPresentMask, 15);
    EXPECT_EQ(g_CapEtsCorrData, 1);
    EXPECT_TRUE(TreeEnabled());
    EXPECT_EQ(MainText(IDC_CONNECTION_LINE), "Offline Mode.");
    EXPECT_NE(dlg.NodeItem(17), nullptr);
}

TEST_F(ConnectE2e, DisconnectReturnsToNotConnected) {
    StartTcpSim("workbay");
    Start();
    ConnectThroughPage("127.0.0.1");
    ASSERT_EQ(g_Connected, 1);
    Click(IDC_CONNECT_DISCONNECT);
    EXPECT_EQ(g_Connected, 0);
    EXPECT_FALSE(TreeEnabled());
    EXPECT_EQ(MainText(IDC_CONNECTION_LINE), "Not connected.");
    EXPECT_EQ(MainText(IDC_MESSAGE_LINE), "");
    EXPECT_TRUE(Page().isItemEnabled(IDC_CONNECT_BUTTON));
    EXPECT_FALSE(Page().isChecked(IDC_CONNECT_BUTTON));
    EXPECT_FALSE(Page().isItemEnabled(IDC_CONNECT_DISCONNECT));
    EXPECT_EQ(g_Driver->TVQ_SendString("?err\r", nullptr, 0, 1, 100), 4006);
    // And it connects again.
    ConnectThroughPage("127.0.0.1");
    EXPECT_EQ(g_Connected, 1);
}

TEST_F(ConnectE2e, QuiraControllerSwitchedForTheSessionAndBackAtDisconnect) {
    StartTcpSim("workbay-quira");
    Start();
    Answer({ui::Answer::Yes, ui::Answer::Ok});
    ConnectThroughPage("127.0.0.1");
    ASSERT_TRUE(pumpUntil([] { return g_Connected == 1; }, waits::Exchange()));
    EXPECT_EQ(g_QuiraSwitched, 1);
    EXPECT_EQ(g_ControllerType, 0x100u);
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0], kQuiraQuestion);
    EXPECT_EQ(ui::prompter().messages()[0].caption, "QUIRA INTERPRETER");
    EXPECT_EQ(ui::prompter().messages()[0].defaultButton, 1);
    EXPECT_EQ(Shown()[1].rfind("Please remember to switch the Instruction Set back to Quira mode", 0), 0u);

    // A store in the native set is repeated in the QUIRA set.
    std::string reply(64, '\0');
    ASSERT_EQ(g_Driver->TVQ_SendString("!save\r", reply.data(), 63, 1, 500), 0);
    EXPECT_EQ(g_DialogConnect.SaveWithQuiraInterpreter(), 1);

    Answer({ui::Answer::Ok, ui::Answer::Ok});
    Click(IDC_CONNECT_DISCONNECT);
    ASSERT_EQ(Shown().size(), 4u);
    EXPECT_EQ(Shown()[2], "Instruction Set will be switched back to Quira mode.");
    EXPECT_EQ(Shown()[3], "Instruction Set successfully switched back to Quira mode.");
    EXPECT_EQ(g_QuiraSwitched, 0);

    // Off and on again, the controller comes up in the QUIRA set.
    sim_->Control().powerCycle();
    Answer({ui::Answer::No});
    ConnectThroughPage("127.0.0.1");
    EXPECT_EQ(g_Connected, 0);
    ASSERT_EQ(Shown().size(), 5u);
    EXPECT_EQ(Shown()[4], kQuiraQuestion);
}

TEST_F(ConnectE2e, QuiraRestoreStoresWhenTheSessionStoredNatively) {
    StartTcpSim("workbay-quira");
    Start();
    Answer({ui::Answer::Yes, ui::Answer::Ok});
    ConnectThroughPage("127.0.0.1");
    ASSERT_TRUE(pumpUntil([] { return g_Connected == 1; }, waits::Exchange()));
    // A store in the native set the program did not repeat: the stored set is native now.
    std::string reply(64, '\0');
    ASSERT_EQ(g_Driver->TVQ_SendString("!save\r", reply.data(), 63, 1, 500), 0);

    Answer({ui::Answer::Ok, ui::Answer::Ok});
    Click(IDC_CONNECT_DISCONNECT);
    ASSERT_EQ(Shown().size(), 4u);
    EXPECT_EQ(Shown()[3], "Instruction Set successfully switched back to Quira mode.");
    sim_->Control().powerCycle();
    Answer({ui::Answer::No});
    ConnectThroughPage("127.0.0.1");
    ASSERT_EQ(Shown().size(), 5u);
    EXPECT_EQ(Shown()[4], kQuiraQuestion);
}

TEST_F(ConnectE2e, QuiraQuestionAnsweredNoLeavesItUnconnectedAndQuira) {
    StartTcpSim("workbay-quira");
    Start();
    Answer({ui::Answer::No});
    ConnectThroughPage("127.0.0.1");
    pumpFor(300);
    EXPECT_EQ(g_Connected, 0);
    EXPECT_EQ(g_QuiraSwitched, 0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], kQuiraQuestion);
    EXPECT_EQ(MainText(IDC_CONNECTION_LINE), "Not connected.");
    EXPECT_FALSE(TreeEnabled());
    Answer({ui::Answer::No});
    ConnectThroughPage("127.0.0.1");
    EXPECT_EQ(Shown().size(), 2u) << "the controller still runs the QUIRA set";
}

TEST_F(ConnectE2e, UserChangedSetIsKeptWhenTheUserSaysNo) {
    StartTcpSim("workbay-quira");
    Start();
    Answer({ui::Answer::Yes, ui::Answer::Ok});
    ConnectThroughPage("127.0.0.1");
    ASSERT_TRUE(pumpUntil([] { return g_Connected == 1; }, waits::Exchange()));
    g_QuiraUserChanged = 1;
    Answer({ui::Answer::No, ui::Answer::Ok});
    Click(IDC_CONNECT_DISCONNECT);
    ASSERT_EQ(Shown().size(), 4u);
    EXPECT_EQ(Shown()[2].rfind("You changed the instruction set yourself during this session", 0), 0u);
    EXPECT_EQ(Shown()[3], "Instruction Set was NOT switched back to Quira mode!");
    EXPECT_EQ(g_Connected, 0);
}

TEST_F(ConnectE2e, AutoConnectAtStartToAnAddress) {
    StartTcpSim("u2");
    WriteSettings("[Connect]\r\nComName=127.0.0.1\r\nAutoConnect=1\r\n");
    CKelvaneDlg& dlg = Start();
    EXPECT_EQ(g_Connected, 1);
    EXPECT_EQ(g_ControllerType, 0x200u);
    EXPECT_EQ(g_FeatCurrentLoop, 1);
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Kelvane 2.24 - Manual Move");
}

// ---- A worker that starts late ------------------------------------------------------------

// What ends the wait of the connect at start for a worker thread that the system starts
// late: the worker's start (the connect goes on), Esc, or a termination request, which
// closes the program as Close does.
enum class LateWorkerEnd { Start, Esc, Termination };

class ConnectAtStartWithALateWorker : public ConnectE2e, public testing::WithParamInterface<LateWorkerEnd> {
  protected:
    void TearDown() override {
        ConnectE2e::TearDown();
        SetWorkerStartHook({});
    }

    // Lets the worker start.
    std::atomic<bool> release_{false};
};

// On a loaded machine the worker thread the start creates may get the processor long after
// the connect at start asks whether a communication is pending: the connect waits for it
// and connects, and no box says that one is. Esc and a termination request end that wait
// as they end a connect: nothing is connected and no box says anything.
TEST_P(ConnectAtStartWithALateWorker, TheConnectWaitsForTheWorkerUntilItStartsOrIsStopped) {
    const LateWorkerEnd end = GetParam();
    StartTcpSim("workbay");
    WriteSettings("[Connect]\r\nComName=127.0.0.1\r\nAutoConnect=1\r\n");
    // The worker starts three times later than the moment it was given to become idle in, or
    // only once the test lets it or the program ends it.
    SetWorkerStartHook([this, end](const CMorvaThread& worker) {
        const steady::Deadline late(600);
        while (!release_.load() && worker.m_bExit.load() == 0 &&
               (end != LateWorkerEnd::Start || !late.expired()))
            steady::sleepMs(2);
    });
    const auto waitsForTheWorker = [] {
        return g_WorkerThread != nullptr && g_WorkerThread->m_bReady.load() == 0;
    };
    if (end == LateWorkerEnd::Termination) {
        WhileHeldWork user(waitsForTheWorker, [] { ::kill(::getpid(), SIGTERM); });
        const std::size_t detached = DetachedWorkers().size();
        CKelvaneApp().InitInstance();
        EXPECT_TRUE(user.done());
        // The worker, told to end before it started, ended.
        EXPECT_EQ(DetachedWorkers().size(), detached);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(g_Connected, 0);
        EXPECT_TRUE(sim_->Control().journal().empty());
        // The program closed as at any other moment: its settings are written.
        EXPECT_NE(ReadFile(SettingsPath("Kelvane.ini")).find("[Common]\r\nFileVersion=2.24\r\n"),
                  std::string::npos);
        return;
    }
    std::unique_ptr<WhileHeldWork> user;
    if (end == LateWorkerEnd::Esc)
        user =
            std::make_unique<WhileHeldWork>(waitsForTheWorker, [this] { PressKey(&Page(), Qt::Key_Escape); });
    Start();
    release_ = true;
    // The start-up's work has returned to the event loop.
    ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(g_Connecting, 0);
    if (end == LateWorkerEnd::Start) {
        EXPECT_EQ(g_Connected, 1);
        EXPECT_EQ(MainText(IDC_CONNECTION_LINE), "127.0.0.1");
        return;
    }
    EXPECT_TRUE(user->done());
    EXPECT_EQ(g_Connected, 0);
    EXPECT_FALSE(Page().isChecked(IDC_CONNECT_BUTTON));
    EXPECT_TRUE(Page().isItemEnabled(IDC_CONNECT_BUTTON));
    // Nothing was asked of the controller; the page connects when told to.
    EXPECT_TRUE(sim_->Control().journal().empty());
    Click(IDC_CONNECT_BUTTON);
    EXPECT_EQ(g_Connected, 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, ConnectAtStartWithALateWorker,
                         testing::Values(LateWorkerEnd::Start, LateWorkerEnd::Esc,
                                         LateWorkerEnd::Termination),
                         [](const testing::TestParamInfo<LateWorkerEnd>& info) {
                             return std::string(info.param == LateWorkerEnd::Start ? "Start"
                                                : info.param == LateWorkerEnd::Esc ? "Esc"
                                                                                   : "Termination");
                         });

// ---- STOP and Esc during a connect ------------------------------------------------------

// Reconnect: the identification of a connect that follows a disconnect from a controller.
enum class ConnectPhase { Identification, Reconnect, BaudSearch };

struct ConnectStopCase {
    ConnectPhase phase;
    bool esc;  // else the STOP button, which the Connect page keeps disabled
};

std::string ConnectStopName(const ConnectStopCase& c) {
    const char* phase = c.phase == ConnectPhase::Identification ? "Identification"
                        : c.phase == ConnectPhase::Reconnect    ? "Reconnect"
                                                                : "BaudSearch";
    return std::string(phase) + (c.esc ? "Esc" : "Stop");
}

class ConnectStopped : public ConnectE2e, public testing::WithParamInterface<ConnectStopCase> {};

// A slow controller is identified, or a baud rate searched, while nothing is connected yet:
// STOP or Esc ends the connect at once. Nothing is connected, no box tells of a failure,
// the port is closed again and the page is ready for the next try. Nothing shows a
// controller either, also not the one connected before.
TEST_P(ConnectStopped, StopOrEscEndsTheConnectUnderWay) {
    const ConnectStopCase c = GetParam();
    const bool search = c.phase == ConnectPhase::BaudSearch;
    if (search) {
        // Answers at the last rate of the list only: the search tries the others first.
        StartPtySim("COM7", 115200);
    } else {
        StartSim(SimSetup::Tcp(), false);
    }
    Start();
    QApplication::setActiveWindow(dlg_.get());
    Page().setItemText(IDC_CONNECT_PORT, search ? "COM7" : "127.0.0.1");
    Page().setCurSel(IDC_CONNECT_BAUD, 1);
    if (c.phase == ConnectPhase::Reconnect) {
        Click(IDC_CONNECT_BUTTON);
        ASSERT_EQ(g_Connected, 1);
        ASSERT_NE(MainText(IDC_MESSAGE_LINE).find(std::string(g_SerialNumber)), std::string::npos);
        Click(IDC_CONNECT_DISCONNECT);
        ASSERT_EQ(g_Connected, 0);
        sim_->Control().clearJournal();
    }
    if (!search) {
        ASSERT_TRUE(sim_->Control().addFault("*:late=100"));
    }
    // The connect is under way: the identification asks the version, the search tries the
    // first rate.
    const auto underWay = [this, search] {
        if (search) return Page().curSel(IDC_CONNECT_BAUD) == 0;
        for (const sim::JournalEntry& e : sim_->Control().journal())
            if (e.line == "?version") return true;
        return false;
    };
    bool stopped = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stopped || !ui::insideHeldWork() || !underWay()) return;
        stopped = true;
        if (c.esc) {
            PressKey(&Page(), Qt::Key_Escape);
        } else {
            ClickAsUser(dlg_->item(IDC_STOP));
        }
    });
    watch.start();
    Click(search ? IDC_CONNECT_BAUD_DETECT : IDC_CONNECT_BUTTON);
    watch.stop();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(g_Connected, 0);
    EXPECT_EQ(g_Connecting, 0);
    EXPECT_TRUE(Shown().empty());
    int link = MORVA_LINK_UP;
    EXPECT_EQ(g_Driver->TVQ_GetLinkState(&link), 0);
    EXPECT_EQ(link, MORVA_LINK_CLOSED);
    EXPECT_FALSE(TreeEnabled());
    EXPECT_TRUE(Page().isItemEnabled(IDC_CONNECT_BUTTON));
    EXPECT_FALSE(Page().isChecked(IDC_CONNECT_BUTTON));
    EXPECT_TRUE(Page().isItemEnabled(IDC_CONNECT_BAUD_DETECT));
    EXPECT_FALSE(Page().isChecked(IDC_CONNECT_BAUD_DETECT));
    EXPECT_EQ(Page().itemText(IDC_CONNECT_BAUD), "19200");
    EXPECT_EQ(MainText(IDC_MESSAGE_LINE), "");
    EXPECT_EQ(MainText(IDC_CONNECTION_LINE), g_TextMain[5]);
    EXPECT_EQ(std::string(g_SerialNumber), "-");
}

INSTANTIATE_TEST_SUITE_P(Phases, ConnectStopped,
                         testing::Values(ConnectStopCase{ConnectPhase::Identification, false},
                                         ConnectStopCase{ConnectPhase::Identification, true},
                                         ConnectStopCase{ConnectPhase::Reconnect, false},
                                         ConnectStopCase{ConnectPhase::BaudSearch, false},
                                         ConnectStopCase{ConnectPhase::BaudSearch, true}),
                         [](const testing::TestParamInfo<ConnectStopCase>& info) {
                             return ConnectStopName(info.param);
                         });

}  // namespace
