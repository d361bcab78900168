// The program on a link that is slow, gets lost or is shared: identification gives the
// right controller or fails with its text, polling shows the right values again, a lost
// link is noticed and a new connection works, and the protocol window shows the traffic.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/kelvane_dlg.h"
#include "common/event_pump.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/morva_driver.h"
#include "link/protocol_window.h"
#include "platform/ui/prompter.h"
#include "sim/server.h"

namespace {

constexpr int kStatusWordId = 1061;
constexpr const char* kNoResponse =
    "127.0.0.1 is not responding (probably already connected or in use, only one connection allowed, or "
    "not a MORVA device).";
constexpr const char* kVersionLine = "MORVA-WORKBAY, Version 1.850, Mar 12 2024, 10:11:12 [SN 2412C0457]";

sim::ServerOptions Workbay(int delayMs = 0, int dropAfter = 0) {
    sim::ServerOptions options;
    options.port = 0;
    options.delayMs = delayMs;
    options.dropAfter = dropAfter;
    return options;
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

class LinkE2e : public testing::Test {
  protected:
    void SetUp() override {
        setenv("KELVANE_SETTINGS_DIR", dir_.path().toUtf8().constData(), 1);
        setenv("KELVANE_PORT_MAP", (dir_.path() + "/ports.map").toUtf8().constData(), 1);
        ui::prompter().reset();
        ui::prompter().setMode(ui::Prompter::Mode::Scripted);
        g_Connected = 0;
    }

    void TearDown() override {
        if (dlg_) {
            dlg_->OnCancel();
            dlg_->OnDestroy();
            dlg_.reset();
        }
        for (auto& server : servers_) server->stop();
        unsetenv("MORVA_TCP_PORT");
        ui::prompter().reset();
        ui::prompter().setMode(ui::Prompter::Mode::Interactive);
        g_ShowProtocolWindow = 0;
    }

    // A simulated controller; the program's next connection goes to it.
    void StartSim(sim::ServerOptions options) {
        servers_.push_back(std::make_unique<sim::Server>(std::move(options)));
        std::string error;
        ASSERT_TRUE(servers_.back()->start(&error)) << error;
        setenv("MORVA_TCP_PORT", std::to_string(servers_.back()->port()).c_str(), 1);
    }

    void StartProgram(bool showProtocol = false) {
        dlg_ = std::make_unique<CKelvaneDlg>();
        dlg_->OnInitDialog();
        g_ShowProtocolWindow = showProtocol ? 1 : 0;
    }

    ui::Page& Page() { return *g_DialogConnect.Window(); }
    void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    void Connect() {
        Page().setItemText(IDC_CONNECT_PORT, "127.0.0.1");
        Click(IDC_CONNECT_BUTTON);
    }

    // Connects and checks that the simulator's controller was identified as it is.
    void ConnectToTheWorkbay() {
        Connect();
        ASSERT_EQ(g_Connected, 1) << ::testing::PrintToString(Shown());
        EXPECT_EQ(Text(IDC_MESSAGE_LINE), kVersionLine);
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

    std::string Log() const {
        std::stringstream text;
        text << std::ifstream((dir_.path() + "/Morva_DLL.log").toStdString()).rdbuf();
        return text.str();
    }

    // A command of the test's own, next to the worker's read-outs.
    static void Send(const char* command) {
        ASSERT_EQ(g_Driver->TVQ_SendString(command, nullptr, 0, 0, 200), 0);
    }

    QTemporaryDir dir_;
    std::vector<std::unique_ptr<sim::Server>> servers_;
    std::unique_ptr<CKelvaneDlg> dlg_;
};

TEST_F(LinkE2e, RepliesLateBy100msStillGiveTheControllerAndItsValues) {
    // The loader probe's 100 ms are missed; every later reply must still be its own.
    StartSim(Workbay(100));
    StartProgram();
    ConnectToTheWorkbay();
    ASSERT_EQ(g_Connected, 1);
    EXPECT_EQ(g_SaveCounter, 0);
    Send("!pos 1 2 3 4\r");
    EXPECT_TRUE(pumpUntil([this] { return Shows("1.0000", "2.0000", "3.0000", "4.0000"); }, 5000))
        << Text(kPositionIds[0]) << " " << Text(kPositionIds[1]) << " " << Text(kPositionIds[2]) << " "
        << Text(kPositionIds[3]);
    EXPECT_TRUE(pumpUntil([this] { return Text(kStatusWordId) == "OK"; }, 3000)) << Text(kStatusWordId);
}

TEST_F(LinkE2e, AVersionReplyTooLateOnceIsNotTakenForTheOlderFamily) {
    sim::ServerOptions options = Workbay();
    options.faults = {"?version:late=300:once"};
    StartSim(options);
    StartProgram();
    ConnectToTheWorkbay();
    ASSERT_EQ(g_Connected, 1);
    EXPECT_TRUE(pumpUntil([this] { return Shows("0.0000", "0.0000", "0.0000", "0.0000"); }, 5000));
}

TEST_F(LinkE2e, PollingShowsTheRightValuesAgainWithinASecondOfATimeOut) {
    StartSim(Workbay());
    StartProgram();
    Connect();
    ASSERT_EQ(g_Connected, 1);
    Send("!pos 1 2 3 4\r");
    ASSERT_TRUE(pumpUntil([this] { return Shows("1.0000", "2.0000", "3.0000", "4.0000"); }, 5000));
    // The status reply misses its 500 ms and comes later, in front of the next replies.
    servers_.back()->addFault("?status:late=800:once");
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
        5000));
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
        3000));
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
    EXPECT_TRUE(pumpUntil([this] { return Shows("9.0000", "8.0000", "7.0000", "6.0000"); }, 5000));
    EXPECT_EQ(Text(kStatusWordId), "OK");
    EXPECT_EQ(g_Connected, 1);
}

TEST_F(LinkE2e, RepliesTooLateForTheIdentificationFailWithTheNoResponseText) {
    // 160 ms misses the version query's 150 ms; 400 ms misses everything.
    for (const int delayMs : {160, 400}) {
        SCOPED_TRACE(delayMs);
        ui::prompter().reset();
        StartSim(Workbay(delayMs));
        if (!dlg_) StartProgram();
        Connect();
        EXPECT_EQ(g_Connected, 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{kNoResponse});
        EXPECT_FALSE(dlg_->item(IDC_TREE)->isEnabled());
        // Never the older family built from the late version line.
        EXPECT_NE(g_ControllerType, 1u);
    }
}

TEST_F(LinkE2e, ALinkLostDuringTheIdentificationFailsTheConnect) {
    // Dropped after the "nn" of the version query, after the serial number query, and
    // in the middle of the option queries.
    for (const int dropAfter : {3, 5, 9}) {
        SCOPED_TRACE(dropAfter);
        ui::prompter().reset();
        StartSim(Workbay(0, dropAfter));
        if (!dlg_) StartProgram();
        Connect();
        EXPECT_EQ(g_Connected, 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{kNoResponse});
        EXPECT_FALSE(dlg_->item(IDC_TREE)->isEnabled());
    }
}

TEST_F(LinkE2e, ALinkLostWhilePollingIsShownAndANewConnectionWorks) {
    // Lost after some read-outs: the identification needs fewer lines.
    StartSim(Workbay(0, 60));
    StartProgram(true);
    Connect();
    ASSERT_EQ(g_Connected, 1);
    EXPECT_TRUE(pumpUntil([this] { return Text(kStatusWordId) == "[TIMEOUT]"; }, 15000))
        << Text(kStatusWordId);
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
    EXPECT_TRUE(pumpUntil([this] { return Shows("0.0000", "0.0000", "0.0000", "0.0000"); }, 5000));
    EXPECT_TRUE(pumpUntil([this] { return Text(kStatusWordId) == "OK"; }, 5000));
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
    dlg_->OnCancel();
    dlg_->OnDestroy();
    const std::string path = (dir_.path() + "/Kelvane.ini").toStdString();
    std::stringstream before;
    before << std::ifstream(path).rdbuf();
    EXPECT_NE(before.str().find("[Common]\r\nFileVersion=2.24\r\nReadFromMorvaSN=-\r\n"), std::string::npos);

    StartProgram();
    Connect();
    ASSERT_EQ(g_Connected, 1);
    dlg_->OnCancel();
    dlg_->OnDestroy();
    std::stringstream after;
    after << std::ifstream(path).rdbuf();
    EXPECT_NE(after.str().find("\r\nReadFromMorvaSN=2412C0457\r\n"), std::string::npos);
}

}  // namespace
