// The main window connected to a simulated controller: the polling timer keeps the
// position read-outs, the status word and the axis-state pictures up to date, and a
// different controller on the same connection raises the question.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "common/event_pump.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/prompter.h"
#include "sim/server.h"

namespace {

constexpr int kStatusWordId = 1061;

sim::ServerOptions Workbay() {
    sim::ServerOptions options;
    options.port = 0;
    return options;
}

class PollingE2e : public testing::Test {
  protected:
    // The program started and connected through its Connect page; it then shows the
    // Manual Move page, which polls.
    void Start(sim::ServerOptions options) {
        server_ = std::make_unique<sim::Server>(std::move(options));
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        setenv("KELVANE_SETTINGS_DIR", dir_.path().toUtf8().constData(), 1);
        setenv("KELVANE_PORT_MAP", (dir_.path() + "/ports.map").toUtf8().constData(), 1);
        setenv("MORVA_TCP_PORT", std::to_string(server_->port()).c_str(), 1);
        g_ProgramDirOverride = programDir_.path().toStdString();
        dlg_ = std::make_unique<CKelvaneDlg>();
        dlg_->OnInitDialog();
        ui::Page& page = *g_DialogConnect.Window();
        page.setItemText(IDC_CONNECT_PORT, "127.0.0.1");
        page.setCurSel(IDC_CONNECT_BAUD, page.findStringExact(IDC_CONNECT_BAUD, "57600"));
        page.itemAs<QAbstractButton>(IDC_CONNECT_BUTTON)->click();
        ASSERT_EQ(g_Connected, 1);
        ASSERT_EQ(g_CurrentPage, &g_Dialog1);
    }

    void TearDown() override {
        ui::prompter().reset();
        ui::prompter().setMode(ui::Prompter::Mode::Interactive);
        if (dlg_) {
            dlg_->OnCancel();
            dlg_->OnDestroy();
            dlg_.reset();
        }
        if (server_) server_->stop();
        unsetenv("MORVA_TCP_PORT");
        g_ProgramDirOverride.clear();
        g_Settings.DetectCtrlChange = 0;
    }

    std::string Text(int id) const { return dlg_->itemText(id); }
    int Picture(int id) const { return dlg_->ItemPicture(id); }

    // A command of the test's own, next to the worker's read-outs.
    static void Send(const char* command) {
        ASSERT_EQ(g_Driver->TVQ_SendString(command, nullptr, 0, 0, 200), 0);
    }

    QTemporaryDir dir_;
    QTemporaryDir programDir_;
    std::unique_ptr<sim::Server> server_;
    std::unique_ptr<CKelvaneDlg> dlg_;
};

TEST_F(PollingE2e, MoveShowsChangingPositionsAndTheActiveAxisIcon) {
    Start(Workbay());
    ASSERT_TRUE(pumpUntil([this] { return !Text(kPositionIds[0]).empty(); }));
    EXPECT_EQ(Text(kPositionIds[0]), "0.0000");
    ASSERT_TRUE(pumpUntil([this] { return Picture(kAxisStateIds[0]) == 245; }));
    EXPECT_EQ(Picture(kAxisStateIds[3]), 245);
    EXPECT_EQ(Text(kStatusWordId), "OK");

    Send("!moa x 10\r");
    std::vector<std::string> seen;
    const steady::Deadline deadline(1200);
    while (!deadline.expired()) {
        const std::string x = Text(kPositionIds[0]);
        if (seen.empty() || seen.back() != x) seen.push_back(x);
        pumpFor(20);
    }
    // Five read-outs a second: a move of over a second shows several positions, rising.
    ASSERT_GE(seen.size(), 4u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(std::stod(seen[i]), std::stod(seen[i - 1]));
    EXPECT_EQ(Text(kPositionIds[1]), "0.0000");
    EXPECT_EQ(Picture(kAxisStateIds[0]), 245);
}

TEST_F(PollingE2e, CalibrationAndRangeMeasureShowTheirLimitBars) {
    Start(Workbay());
    ASSERT_TRUE(pumpUntil([this] { return Picture(kLimitBarIds[0]) == 300; }));
    Send("!secvel x 100\r!vel x 100\r");
    Send("!cal x\r");
    EXPECT_TRUE(pumpUntil([this] { return Picture(kLimitBarIds[0]) == 301; }, 20000));
    Send("!rm x\r");
    EXPECT_TRUE(pumpUntil([this] { return Picture(kLimitBarIds[0]) == 303; }, 30000));
    EXPECT_EQ(Picture(kLimitBarIds[1]), 300);
}

TEST_F(PollingE2e, AmplifiersOffShowTheirIcons) {
    Start(Workbay());
    ASSERT_TRUE(pumpUntil([this] { return Picture(kAxisStateIds[0]) == 245; }));
    Send("!pa 0\r");
    EXPECT_TRUE(pumpUntil([this] { return Text(kStatusWordId) == "ERR 29"; }));
    // The controller tells that every axis is concerned.
    EXPECT_TRUE(pumpUntil([this] { return Picture(kAxisStateIds[0]) == 366; }));
    dlg_->OnReactivateAmplifiers();
    EXPECT_TRUE(pumpUntil([this] { return Picture(kAxisStateIds[0]) == 245; }));
}

TEST_F(PollingE2e, StatusTimeOutShowsTimeout) {
    sim::ServerOptions options = Workbay();
    options.refuse["status"] = 4;
    Start(options);
    EXPECT_TRUE(pumpUntil([this] { return Text(kStatusWordId) == "[TIMEOUT]"; }, 3000));
    // Positions go on.
    EXPECT_TRUE(pumpUntil([this] { return Text(kPositionIds[0]) == "0.0000"; }));
    // No axis-state report came: the icon is still the blank of the page switch.
    EXPECT_EQ(Picture(kAxisStateIds[0]), 311);
}

TEST_F(PollingE2e, ControllerChangeAsksWhetherToReadTheNewOne) {
    Start(Workbay());
    g_Settings.DetectCtrlChange = 1;
    ui::prompter().setMode(ui::Prompter::Mode::Scripted);
    ui::prompter().scriptAnswer(ui::Answer::No);
    // The same controller: nothing is asked.
    pumpFor(1500);
    EXPECT_TRUE(ui::prompter().messages().empty());

    Send("!simsn 2412C0999\r");
    ASSERT_TRUE(pumpUntil([] { return !ui::prompter().messages().empty(); }, 3000));
    const ui::MessageRequest& asked = ui::prompter().messages().front();
    EXPECT_EQ(
        asked.text,
        "Different controller detected:\nSN 2412C0457 --> SN 2412C0999\n\nVersion, type and axis count have "
        "been re-read.\n\nAlso read the settings and ETS of the NEW controller now?\n(No keeps the current "
        "data in memory, e.g. for transferring\nit to the new controller)");
    EXPECT_EQ(asked.caption, "Kelvane");
    EXPECT_EQ(asked.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(asked.icon, ui::Icon::Question);
    EXPECT_EQ(asked.defaultButton, 1);
    EXPECT_EQ(g_SerialNumber, "2412C0999");
    EXPECT_EQ(g_PollingSuspended.load(), 0);
    // Polling goes on afterwards, and the same new controller is not reported again.
    pumpFor(1500);
    EXPECT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_FALSE(Text(kPositionIds[0]).empty());
}

TEST_F(PollingE2e, ControllerCheckIsOffByDefault) {
    Start(Workbay());
    ui::prompter().setMode(ui::Prompter::Mode::Scripted);
    Send("!simsn 2412C0999\r");
    pumpFor(1500);
    EXPECT_TRUE(ui::prompter().messages().empty());
}

}  // namespace
