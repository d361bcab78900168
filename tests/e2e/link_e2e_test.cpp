// The program on a link that is slow, gets lost or is shared: identification gives the
// right controller or fails with its text, polling shows the right values again, a lost
// link is noticed and a new connection works, and the protocol window shows the traffic.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "common/wait_bounds.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/morva_driver.h"
#include "link/protocol_window.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"

namespace {

constexpr int kStatusWordId = 1061;
constexpr const char* kNoResponse =
    "127.0.0.1 is not responding (probably already connected or in use, only one connection allowed, or "
    "not a MORVA device).";
constexpr const char* kVersionLine = "MORVA-WORKBAY, Version 1.850, Mar 12 2024, 10:11:12 [SN 2412C0457]";

// The workbay on TCP, every reply late by delayMs, the link lost after dropAfter lines.
SimSetup Workbay(int delayMs = 0, int dropAfter = 0) {
    SimSetup setup = SimSetup::Tcp();
    if (delayMs > 0) setup.Fault("*:late=" + std::to_string(delayMs));
    if (dropAfter > 0) setup.Fault("*@" + std::to_string(dropAfter) + ":lost");
    return setup;
}

// The window as grabbed, under a bar with its title: the offscreen platform draws no
// window frames, and the title is what the language changes.
QImage WithTitleBar(QWidget& window) {
    const QImage content = window.grab().toImage();
    constexpr int kBar = 24;
    QImage shot(content.width(), content.height() + kBar, QImage::Format_ARGB32);
    shot.fill(QColor(0xD8, 0xDC, 0xE4));
    QPainter painter(&shot);
    painter.drawText(QRect(8, 0, content.width() - 16, kBar), Qt::AlignVCenter | Qt::AlignLeft,
                     window.windowTitle());
    painter.drawImage(0, kBar, content);
    return shot;
}

class LinkE2e : public ProgramOnSim {
  protected:
    void StartProgram(bool showProtocol = false) {
        Start();
        g_ShowProtocolWindow = showProtocol ? 1 : 0;
    }

    ui::Page& Page() { return *g_DialogConnect.Window(); }
    void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    static void Connect() { ConnectThroughPage("127.0.0.1"); }

    // Connects and checks that the simulator's controller was identified as it is.
    void ConnectToTheWorkbay() {
        Connect();
        ASSERT_EQ(g_Connected, 1) << ::testing::PrintToString(Shown());
        // A long connect showed its progress on the line until it was back in the event loop.
        EXPECT_TRUE(pumpUntil([this] { return Text(IDC_MESSAGE_LINE) == kVersionLine; }))
            << Text(IDC_MESSAGE_LINE);
        EXPECT_EQ(g_ControllerType, 0x100u);
        EXPECT_EQ(g_AxisCount, 4);
        EXPECT_EQ(g_SerialNumber, "2412C0457");
    }

    std::string Text(int id) const { return dlg_->itemText(id); }

    // The four position read-outs show these texts.
    bool Shows(const char* x, const char* y, const char* z, const char* a) const {
        return Text(kPositionIds[0]) == x && Text(kPositionIds[1]) == y && Text(kPositionIds[2]) == z &&
               Text(kPositionIds[3]) == a;
    }

    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const ui::MessageRequest& m : ui::prompter().messages()) texts.push_back(m.text);
        return texts;
    }

    std::string Log() const { return ReadFile(SettingsPath("Morva_DLL.log")); }
};

TEST_F(LinkE2e, RepliesLateBy100msStillGiveTheControllerAndItsValues) {
    // The loader probe's 100 ms are missed; every later reply must still be its own.
    StartSim(Workbay(100));
    StartProgram();
    // The identification and the read-outs after the connect hear late replies; the
    // setup read between them, some five hundred exchanges each waiting a reply well
    // inside its time-out, hears them on time.
    const auto readSetup = g_ConnectHooks.transferSetup;
    g_ConnectHooks.transferSetup = [this, readSetup](bool send) {
        Sim().clearFaults();
        const bool read = readSetup(send);
        EXPECT_TRUE(Sim().addFault("*:late=100"));
        return read;
    };
    ConnectToTheWorkbay();
    ASSERT_EQ(g_Connected, 1);
    EXPECT_EQ(g_SaveCounter, 0);
    Send("!pos 1 2 3 4\r");
    EXPECT_TRUE(
        pumpUntil([this] { return Shows("1.0000", "2.0000", "3.0000", "4.0000"); }, waits::Exchange()))
        << Text(kPositionIds[0]) << " " << Text(kPositionIds[1]) << " " << Text(kPositionIds[2]) << " "
        << Text(kPositionIds[3]);
    EXPECT_TRUE(pumpUntil([this] { return Text(kStatusWordId) == "OK"; }, waits::Exchange()))
        << Text(kStatusWordId);
}

TEST_F(LinkE2e, AVersionReplyTooLateOnceIsNotTakenForTheOlderFamily) {
    StartSim(SimSetup::Tcp().Fault("?version:late=300:once"));
    StartProgram();
    ConnectToTheWorkbay();
    ASSERT_EQ(g_Connected, 1);
    EXPECT_TRUE(
        pumpUntil([this] { return Shows("0.0000", "0.0000", "0.0000", "0.0000"); }, waits::Exchange()));
}

TEST_F(LinkE2e, PollingShowsTheRightValuesAgainWithinASecondOfATimeOut) {
    StartSim(Workbay());
    StartProgram();
    Connect();
    ASSERT_EQ(g_Connected, 1);
    Send("!pos 1 2 3 4\r");
    // The status word keeps its "---" until its first read-out, which may come after the
    // positions'.
    ASSERT_TRUE(pumpUntil(
        [this] { return Shows("1.0000", "2.0000", "3.0000", "4.0000") && Text(kStatusWordId) == "OK"; },
        waits::Exchange()));
    // The status reply misses its 500 ms and comes later, in front of the next replies.
    ASSERT_TRUE(Sim().addFault("?status:late=800:once"));
    bool shifted = false;
    auto watch = [&] {
        const std::string x = Text(kPositionIds[0]);
        const std::string status = Text(kStatusWordId);
        shifted = shifted || (x != "1.0000" && x != "5.0000") || (status != "OK" && status != "[TIMEOUT]");
    };
    ASSERT_TRUE(pumpUntil(
        [&] {
            watch();
            return Text(kStatusWordId) == "[TIMEOUT]";
        },
        waits::Exchange()));
    Send("!pos 5 6 7 8\r");
    EXPECT_TRUE(pumpUntil(
        [&] {
            watch();
            return Shows("5.0000", "6.0000", "7.0000", "8.0000");
        },
        1000));
    EXPECT_TRUE(pumpUntil(
        [&] {
            watch();
            return Text(kStatusWordId) == "OK";
        },
        waits::Exchange()));
    pumpUntil(
        [&] {
            watch();
            return false;
        },
        500);
    EXPECT_FALSE(shifted);
    EXPECT_TRUE(Shows("5.0000", "6.0000", "7.0000", "8.0000"));
}

TEST_F(LinkE2e, ASecondClientIsRefusedWhileTheProgramStaysConnected) {
    StartSim(Workbay());
    StartProgram();
    Connect();
    ASSERT_EQ(g_Connected, 1);
    CMorvaDriver second;
    EXPECT_EQ(second.TVQ_ConnectSimple(6, "127.0.0.1", 0, 0), MORVA_ERR_TIMEOUT);
    second.TVQ_Disconnect();
    // The program's own link goes on.
    Send("!pos 9 8 7 6\r");
    EXPECT_TRUE(
        pumpUntil([this] { return Shows("9.0000", "8.0000", "7.0000", "6.0000"); }, waits::Exchange()));
    EXPECT_EQ(Text(kStatusWordId), "OK");
    EXPECT_EQ(g_Connected, 1);
}

TEST_F(LinkE2e, RepliesTooLateForTheIdentificationFailWithTheNoResponseText) {
    // The identification's questions answered a second late, while the link's own probe is
    // answered at once; then every reply 1.5 s late, which misses the probe too. Both lie far
    // beyond every wait of the connect (150 ms a question, 300 ms a probe), so that a program
    // that gets the processor late still finds no reply waiting.
    const struct {
        const char* name;
        SimSetup setup;
    } cases[] = {
        {"identification late", SimSetup::Tcp().Fault("?version:late=1000").Fault("?ver:late=1000")},
        {"every reply late", Workbay(1500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::prompter().reset();
        StartSim(c.setup);
        if (!dlg_) StartProgram();
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Connect();
        EXPECT_EQ(g_Connected, 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{kNoResponse});
        EXPECT_FALSE(dlg_->item(IDC_TREE)->isEnabled());
        // Never the older family built from the late version line.
        EXPECT_NE(g_ControllerType, 1u);
    }
}

// A link lost after the controller had answered fails the connect with the words of a
// lost link, and nothing more goes to the controller: the questions for one that never
// answered (its boot loader, a macro definition left open) would reopen the link, and the
// end word of a definition leaves an error on a controller that was not defining.
TEST_F(LinkE2e, ALinkLostAfterTheControllerAnsweredFailsTheConnectWithThoseWords) {
    // Dropped after the "nn" of the version query, after the serial number query, in the
    // middle of the option queries, and in the middle of the read at connect.
    for (const SimSetup& setup :
         {Workbay(0, 3), Workbay(0, 5), Workbay(0, 9), SimSetup::Tcp().Fault("?accel:lost")}) {
        SCOPED_TRACE(setup.faults.back());
        ui::prompter().reset();
        StartSim(setup);
        if (!dlg_) StartProgram();
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Connect();
        EXPECT_EQ(g_Connected, 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{"The link to 127.0.0.1 was lost."});
        EXPECT_FALSE(dlg_->item(IDC_TREE)->isEnabled());
        EXPECT_EQ(ui::prompter().messages()[0].icon, ui::Icon::Error);
        for (const std::string& line : Journal()) {
            EXPECT_NE(line, "mend");
            EXPECT_NE(line.rfind("; definition ended", 0), 0u) << line;
            EXPECT_NE(line.rfind("?mac", 0), 0u) << line;
        }
    }
}

TEST_F(LinkE2e, ALinkLostWhilePollingIsShownAndANewConnectionWorks) {
    StartSim(Workbay());
    StartProgram(true);
    Connect();
    ASSERT_EQ(g_Connected, 1);
    // The controller closes the connection after its next reply.
    ASSERT_TRUE(Sim().addFault("*:lost"));
    // The lamp leaves green, the positions grey, the message line says why.
    EXPECT_TRUE(
        pumpUntil([this] { return dlg_->ItemPicture(IDC_LAMP) == kPicLampOff; }, waits::Scaled(15000)));
    EXPECT_EQ(g_Connected, 0);
    EXPECT_FALSE(dlg_->isItemEnabled(kPositionIds[0]));
    EXPECT_EQ(Text(IDC_MESSAGE_LINE),
              "The link to 127.0.0.1 was lost. Disconnect and connect again (or Alt+R).");
    ASSERT_TRUE(pumpUntil([this] { return Log().find("link lost") != std::string::npos; }));
    // Polling goes on quietly.
    const std::string lost = Log();
    pumpFor(1000);
    EXPECT_EQ(Log(), lost);

    StartSim(Workbay());
    Click(IDC_CONNECT_DISCONNECT);
    EXPECT_EQ(g_Connected, 0);
    Connect();
    ASSERT_EQ(g_Connected, 1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(dlg_->ItemPicture(IDC_LAMP), kPicLampConnected);
    EXPECT_TRUE(
        pumpUntil([this] { return Shows("0.0000", "0.0000", "0.0000", "0.0000"); }, waits::Exchange()));
    EXPECT_TRUE(dlg_->isItemEnabled(kPositionIds[0]));
    EXPECT_TRUE(pumpUntil([this] { return Text(kStatusWordId) == "OK"; }, waits::Exchange()));
}

TEST_F(LinkE2e, TheProtocolWindowShowsTheTrafficInEveryLanguage) {
    StartSim(Workbay());
    StartProgram(true);
    Connect();
    ASSERT_EQ(g_Connected, 1);
    CProtocolWindow* window = ProtocolWindow();
    ASSERT_NE(window, nullptr);
    auto* list = window->itemAs<QListWidget>(CProtocolWindow::kListId);
    ASSERT_TRUE(pumpUntil(
        [&] { return !window->isHidden() && !list->findItems("> ?pos x", Qt::MatchContains).isEmpty(); }));
    EXPECT_EQ(window->Level(), 1);
    const char* titles[] = {"MORVA Protocol", "MORVA Protokoll", "MORVA Protocole"};
    const char* files[] = {"protocol_window_en.png", "protocol_window_de.png", "protocol_window_fr.png"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg_->RefreshAll(0, 0);
        EXPECT_TRUE(pumpUntil([&] { return window->windowTitle() == titles[language]; }));
        pumpFor(300);
        EXPECT_TRUE(WithTitleBar(*window).save(
            QDir(QCoreApplication::applicationDirPath()).filePath(files[language])));
    }
    g_Language = 0;
    // Switched off on the Connect page: hidden.
    Click(IDC_CONNECT_SHOW_PROT);
    EXPECT_TRUE(pumpUntil([&] { return window->isHidden(); }));
}

TEST_F(LinkE2e, TheSettingsFileKeepsTheSerialNumberOfTheControllerLastConnected) {
    StartSim(Workbay());
    StartProgram();
    Close();
    const std::string path = SettingsPath("Kelvane.ini");
    EXPECT_NE(ReadFile(path).find("[Common]\r\nFileVersion=2.24\r\nReadFromMorvaSN=-\r\n"),
              std::string::npos);

    StartProgram();
    Connect();
    ASSERT_EQ(g_Connected, 1);
    Close();
    EXPECT_NE(ReadFile(path).find("\r\nReadFromMorvaSN=2412C0457\r\n"), std::string::npos);
}

// After a lost link the Manual Move page greys what would move the axes or set their
// positions, in every language; Alt+D there shows the Connect page, and the next
// connection brings the user back to Manual Move with all of it live again.
TEST_F(LinkE2e, ALostLinkGreysTheMovingButtonsOfManualMoveUntilTheNextConnection) {
    const int moving[] = {
        IDC_MOVE_ABSOLUTE, IDC_MOVE_RELATIVE, IDC_MOVE_TO_CENTER, IDC_MOVE_HOME,  IDC_CAL, IDC_RM,
        IDC_MEASURE_PITCH, IDC_SET_POS,       IDC_SET_ZERO,       IDC_POS_TO_HOME};
    StartSim(Workbay());
    StartProgram();
    Connect();
    ASSERT_EQ(g_Connected, 1);
    dlg_->SelectNode(kNodeManualMove);
    ui::Page& move = *g_Dialog1.Window();
    const int arrow = g_Dialog1.PictureShown(IDC_ARROW_UP);
    for (int id : moving) EXPECT_TRUE(move.isItemEnabled(id)) << id;
    ASSERT_TRUE(g_Dialog1.AxisUsable(1));

    ASSERT_TRUE(Sim().addFault("*:lost"));
    ASSERT_TRUE(
        pumpUntil([this] { return dlg_->ItemPicture(IDC_LAMP) == kPicLampOff; }, waits::Scaled(15000)));
    for (int id : moving) EXPECT_FALSE(move.isItemEnabled(id)) << id;
    EXPECT_FALSE(g_Dialog1.AxisUsable(1));
    EXPECT_NE(g_Dialog1.PictureShown(IDC_ARROW_UP), arrow);
    // What does not talk to the controller stays as it was.
    EXPECT_TRUE(move.isItemEnabled(IDC_MM_TARGET_X));
    EXPECT_TRUE(move.isItemEnabled(IDC_EDIT_HOME));
    const char* files[] = {"manual_move_link_lost_en.png", "manual_move_link_lost_de.png",
                           "manual_move_link_lost_fr.png"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg_->RefreshAll(0, 0);
        for (int id : moving) EXPECT_FALSE(move.isItemEnabled(id)) << language << " " << id;
        EXPECT_TRUE(
            dlg_->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(files[language])));
    }
    g_Language = 0;
    dlg_->RefreshAll(0, 0);

    PressKey(&move, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(g_CurrentPage, &g_DialogConnect);
    EXPECT_EQ(g_LinkLost, 0);
    StartSim(Workbay());
    Connect();
    ASSERT_EQ(g_Connected, 1);
    EXPECT_EQ(g_CurrentPage, &g_Dialog1);
    for (int id : moving) EXPECT_TRUE(move.isItemEnabled(id)) << id;
    EXPECT_TRUE(g_Dialog1.AxisUsable(1));
    EXPECT_EQ(g_Dialog1.PictureShown(IDC_ARROW_UP), arrow);
}

}  // namespace
