// A link that goes while the program talks to the controller: a connect fails at once
// with the Connect page's "no response" text, a transfer ends at once with its error,
// and a link lost while connected shows as lost (lamp, positions, message line, link
// log) until the user disconnects and connects, or presses Alt+R.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <mutex>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/key_press.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sync/error_protocol.h"
#include "sync/load_save_page.h"

namespace {

std::mutex g_logMutex;
std::vector<std::string> g_linkLog;

void RecordLinkLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (std::string(context.category) != "kelvane.link") return;
    std::lock_guard lock(g_logMutex);
    g_linkLog.push_back(message.toStdString());
}

constexpr const char* kLostVersionLine = "MORVA-WORKBAY, Version 1.850, Mar 12 2024, 10:11:12 [SN 2412C0457]";

class LinkLossE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        setenv("KELVANE_LOG", "link", 1);
        SetUpLogging();
        qInstallMessageHandler(RecordLinkLog);
    }

    void TearDown() override {
        ProgramOnSim::TearDown();
        qInstallMessageHandler(nullptr);
        unsetenv("KELVANE_LOG");
        QLoggingCategory::setFilterRules(QString());
        std::lock_guard lock(g_logMutex);
        g_linkLog.clear();
    }

    static int LinkLogLines(const std::string& what) {
        std::lock_guard lock(g_logMutex);
        int n = 0;
        for (const std::string& line : g_linkLog) n += line.find(what) != std::string::npos ? 1 : 0;
        return n;
    }

    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const ui::MessageRequest& m : ui::prompter().messages()) texts.push_back(m.text);
        return texts;
    }

    std::string Text(int id) const { return dlg_->itemText(id); }
    int Lamp() const { return dlg_->ItemPicture(IDC_LAMP); }
    bool PositionsEnabled() const {
        for (int id : kPositionIds)
            if (!dlg_->isItemEnabled(id)) return false;
        return true;
    }
    bool ShowsPositions(const char* text) const {
        for (int id : kPositionIds)
            if (Text(id) != text) return false;
        return true;
    }

    static ui::Page& ConnectPage() { return *g_DialogConnect.Window(); }

    // The main window in the three languages, as the language switch shows it.
    void SaveScreenshots() {
        const char* files[] = {"link_lost_en.png", "link_lost_de.png", "link_lost_fr.png"};
        const char* lines[] = {"The link to COM7 was lost. Disconnect and connect again (or Alt+R).",
                               "Die Verbindung zu COM7 ist verloren. Trennen und neu verbinden (oder Alt+R).",
                               "La liaison avec COM7 est perdue. Déconnecter et reconnecter (ou Alt+R)."};
        for (int language = 0; language < 3; ++language) {
            g_Language = language;
            dlg_->RefreshAll(0, 0);
            pumpFor(50);
            EXPECT_EQ(Text(IDC_MESSAGE_LINE), lines[language]);
            EXPECT_TRUE(
                dlg_->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(files[language])));
        }
        g_Language = 0;
        dlg_->RefreshAll(0, 0);
    }
};

// The controller had answered: the connect says that the link was lost.
TEST_F(LinkLossE2e, ASerialControllerFallingSilentWhileConnectingFailsTheConnectAtOnce) {
    // Silent after 12 lines: within the identification; after 60: within the parameter read.
    for (const int silentAfter : {12, 60}) {
        SCOPED_TRACE(silentAfter);
        ui::prompter().reset();
        // The old controller first gives up its name.
        sim_.reset();
        StartSim(SimSetup::Pty("COM7", 57600).Fault("*@" + std::to_string(silentAfter) + ":lost"));
        if (!dlg_) Start();
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        const steady::Deadline fiveSeconds(waits::Scaled(5000));
        ConnectThroughPage("COM7");
        EXPECT_FALSE(fiveSeconds.expired());
        EXPECT_EQ(g_Connected, 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{"The link to COM7 was lost."});
        EXPECT_EQ(Lamp(), kPicLampOff);
        EXPECT_FALSE(dlg_->isItemEnabled(IDC_TREE));
        // The page is ready for the next try.
        EXPECT_FALSE(ConnectPage().isChecked(IDC_CONNECT_BUTTON));
        EXPECT_TRUE(ConnectPage().isItemEnabled(IDC_CONNECT_BUTTON));
        EXPECT_TRUE(ConnectPage().isItemEnabled(IDC_CONNECT_BAUD_DETECT));
        EXPECT_FALSE(ConnectPage().isItemEnabled(IDC_CONNECT_DISCONNECT));
        EXPECT_TRUE(ConnectPage().isItemEnabled(IDC_CONNECT_PORT));
    }
    // A controller that answers again connects at the next try.
    ui::prompter().reset();
    sim_.reset();
    StartSim(SimSetup::Pty("COM7", 57600));
    Connect("COM7");
    EXPECT_EQ(g_Connected, 1);
    EXPECT_TRUE(Shown().empty());
}

struct Recovery {
    const char* name;
    // Alt+R in the main window; otherwise Disconnect and Connect on the Connect page.
    bool altR;
};

// Over TCP the driver mostly sees the connection close (tests/e2e/link_e2e_test.cpp); a
// serial controller only falls silent.
class SerialLinkLostWhileConnected : public LinkLossE2e, public testing::WithParamInterface<Recovery> {};

TEST_P(SerialLinkLostWhileConnected, IsShownUntilTheUserConnectsAgain) {
    StartSim(SimSetup::Pty("COM7", 57600));
    Start();
    Connect("COM7");
    ASSERT_EQ(g_Connected, 1);
    ASSERT_TRUE(pumpUntil([this] { return ShowsPositions("0.0000"); }, waits::Exchange()));
    EXPECT_EQ(Lamp(), kPicLampConnected);
    EXPECT_TRUE(PositionsEnabled());

    // The controller answers one more line and then nothing.
    ASSERT_TRUE(Sim().addFault("*:lost"));
    // Silence needs a few unanswered read-outs to count as a lost link.
    ASSERT_TRUE(pumpUntil([this] { return Lamp() != kPicLampConnected; }, waits::Scaled(15000)));
    EXPECT_EQ(Lamp(), kPicLampOff);
    EXPECT_EQ(g_Connected, 0);
    EXPECT_FALSE(PositionsEnabled());
    EXPECT_EQ(Text(IDC_MESSAGE_LINE), "The link to COM7 was lost. Disconnect and connect again (or Alt+R).");
    // The page tree stays, so that the Connect page can be reached; the side panel's
    // actions wait for a controller.
    EXPECT_TRUE(dlg_->isItemEnabled(IDC_TREE));
    EXPECT_EQ(Text(IDC_CONNECTION_LINE), "Not connected.");
    // Said once in the link log, however long it stays lost.
    pumpFor(1000);
    EXPECT_EQ(LinkLogLines("link lost"), 1);
    EXPECT_EQ(Lamp(), kPicLampOff);
    if (!GetParam().altR) SaveScreenshots();

    // A controller that answers again, under the same name.
    sim_.reset();
    StartSim(SimSetup::Pty("COM7", 57600));
    if (GetParam().altR) {
        PressKey(dlg_->item(IDC_TREE), Qt::Key_R, Qt::AltModifier);
    } else {
        ConnectPage().itemAs<QAbstractButton>(IDC_CONNECT_DISCONNECT)->click();
        EXPECT_EQ(g_Connected, 0);
        EXPECT_EQ(Text(IDC_MESSAGE_LINE), "");
        Connect("COM7");
    }
    ASSERT_EQ(g_Connected, 1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Text(IDC_MESSAGE_LINE), kLostVersionLine);
    EXPECT_EQ(Lamp(), kPicLampConnected);
    Send("!pos 1 2 3 4\r");
    EXPECT_TRUE(pumpUntil(
        [this] {
            return PositionsEnabled() && Text(kPositionIds[0]) == "1.0000" &&
                   Text(kPositionIds[3]) == "4.0000";
        },
        waits::Exchange()));
    EXPECT_EQ(LinkLogLines("link lost"), 1);
}

INSTANTIATE_TEST_SUITE_P(Recoveries, SerialLinkLostWhileConnected,
                         testing::Values(Recovery{"DisconnectConnect", false}, Recovery{"AltR", true}),
                         [](const testing::TestParamInfo<Recovery>& info) {
                             return std::string(info.param.name);
                         });

// A TCP controller that loses its power or its cable leaves the connection open: its
// silence is the sign, as on a serial line.
TEST_F(LinkLossE2e, ATcpControllerFallingSilentIsShownLostWithinFiveSeconds) {
    StartSim(SimSetup::Tcp());
    Start();
    Connect("127.0.0.1");
    ASSERT_EQ(g_Connected, 1);
    ASSERT_TRUE(pumpUntil([this] { return ShowsPositions("0.0000"); }, waits::Exchange()));
    EXPECT_EQ(Lamp(), kPicLampConnected);

    // The connection stays, and nothing comes back on it.
    ASSERT_TRUE(Sim().addFault("*:none"));
    ASSERT_TRUE(pumpUntil([this] { return Lamp() != kPicLampConnected; }, waits::Scaled(5000)));
    EXPECT_EQ(Lamp(), kPicLampOff);
    EXPECT_EQ(g_Connected, 0);
    EXPECT_FALSE(PositionsEnabled());
    EXPECT_EQ(Text(IDC_MESSAGE_LINE),
              "The link to 127.0.0.1 was lost. Disconnect and connect again (or Alt+R).");
    EXPECT_EQ(LinkLogLines("link lost"), 1);

    // The controller answers again: Alt+R connects to it.
    Sim().clearFaults();
    PressKey(dlg_->item(IDC_TREE), Qt::Key_R, Qt::AltModifier);
    ASSERT_EQ(g_Connected, 1);
    EXPECT_EQ(Lamp(), kPicLampConnected);
    EXPECT_TRUE(
        pumpUntil([this] { return PositionsEnabled() && ShowsPositions("0.0000"); }, waits::Exchange()));
}

TEST_F(LinkLossE2e, AReadOverASilentSerialLinkEndsAtOnceWithItsErrorAndTheLostLink) {
    StartSim(SimSetup::Pty("COM7", 57600));
    Start();
    Connect("COM7");
    ASSERT_EQ(g_Connected, 1);
    dlg_->SelectNode(kNodeSync);
    ui::Page& sync = *g_DialogLoadSave.Window();
    if (!sync.isChecked(IDC_LOADSAVE_SHOW_PROTOCOL))
        sync.itemAs<QAbstractButton>(IDC_LOADSAVE_SHOW_PROTOCOL)->click();
    // The controller falls silent in the middle of the read.
    ASSERT_TRUE(Sim().addFault("?swpol:lost"));
    const steady::Deadline bound(waits::Scaled(8000));
    sync.itemAs<QAbstractButton>(IDC_LOADSAVE_READ)->click();
    EXPECT_FALSE(bound.expired());
    EXPECT_EQ(sync.itemText(IDC_LOADSAVE_STATUS), "Error while reading!");
    // The lamp is off as the read ends, never green for a moment.
    EXPECT_EQ(Lamp(), kPicLampOff);

    ErrorProtocolWindow* protocol = g_DialogLoadSave.CurrentErrorProtocol();
    ASSERT_NE(protocol, nullptr);
    EXPECT_TRUE(protocol->isVisible());
    const std::vector<std::string> lines = protocol->Lines();
    ASSERT_FALSE(lines.empty());
    // The rows after the loss are not listed one by one.
    EXPECT_EQ(lines.back(), "Link lost: the remaining parameters were skipped");
    EXPECT_LT(lines.size(), 10u) << testing::PrintToString(lines);

    // The next tick of the main window's timer counts the link as lost.
    ASSERT_TRUE(pumpUntil([] { return g_Connected == 0; }, waits::Ui()));
    EXPECT_EQ(Lamp(), kPicLampOff);
    EXPECT_EQ(Text(IDC_MESSAGE_LINE), "The link to COM7 was lost. Disconnect and connect again (or Alt+R).");
}

// A send whose link goes in the middle failed: the rows it could not send were not refused by
// the controller, and the page says so as a read does, in every language.
TEST_F(LinkLossE2e, AWriteWhoseLinkIsLostSaysTheSendFailed) {
    StartSim(SimSetup::Tcp());
    Start();
    const char* statuses[] = {"Error while sending!", "Fehler beim Senden!", "Error while sending!"};
    const char* files[] = {"write_link_lost_en.png", "write_link_lost_de.png", "write_link_lost_fr.png"};
    ASSERT_TRUE(Sim().addFault("!accel:lost"));
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        g_Language = language;
        if (g_LinkLost != 0) ConnectPage().itemAs<QAbstractButton>(IDC_CONNECT_DISCONNECT)->click();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        dlg_->SelectNode(kNodeSync);
        ui::Page& sync = *g_DialogLoadSave.Window();
        if (!sync.isChecked(IDC_LOADSAVE_SHOW_PROTOCOL))
            sync.itemAs<QAbstractButton>(IDC_LOADSAVE_SHOW_PROTOCOL)->click();
        sync.itemAs<QAbstractButton>(IDC_LOADSAVE_SEND)->click();
        EXPECT_EQ(sync.itemText(IDC_LOADSAVE_STATUS), statuses[language]);
        EXPECT_FALSE(sync.isChecked(IDC_LOADSAVE_SEND));
        ErrorProtocolWindow* protocol = g_DialogLoadSave.CurrentErrorProtocol();
        ASSERT_NE(protocol, nullptr);
        const std::vector<std::string> lines = protocol->Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Link lost: the remaining parameters were skipped");
        ASSERT_TRUE(pumpUntil([] { return g_LinkLost != 0; }, waits::Ui()));
        EXPECT_TRUE(
            dlg_->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(files[language])));
    }
    g_Language = 0;
}

}  // namespace
