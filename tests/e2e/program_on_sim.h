#pragma once
// The program's main window on a simulated controller, for the tests of the parameter
// transfers: settings, port map and program folder of the test's own, scripted
// message boxes, the parameter image at its defaults, and the Connect page's Connect.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/kelvane_dlg.h"
#include "common/event_pump.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/ui/prompter.h"
#include "res/pictures.h"
#include "platform/ui/ui_thread.h"
#include "sim/server.h"

template <class Base = testing::Test>
class ProgramOnSim : public Base {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        setenv("KELVANE_SETTINGS_DIR", dir_.path().toUtf8().constData(), 1);
        setenv("KELVANE_PORT_MAP", (dir_.path() + "/ports.map").toUtf8().constData(), 1);
        g_ProgramDirOverride = programDir_.path().toStdString();
        ui::prompter().reset();
        ui::prompter().setMode(ui::Prompter::Mode::Scripted);
        for (AxisParams& p : g_AxisParams) p = AxisParams{};
    }

    void TearDown() override {
        if (dlg_) {
            dlg_->OnCancel();
            dlg_->OnDestroy();
            dlg_.reset();
        }
        if (server_) server_->stop();
        unsetenv("MORVA_TCP_PORT");
        g_ProgramDirOverride.clear();
        ui::prompter().reset();
        ui::prompter().setMode(ui::Prompter::Mode::Interactive);
        g_Settings.DetectCtrlChange = 0;
        g_Settings.ShowErrorProtocol = 0;
        for (AxisParams& p : g_AxisParams) p = AxisParams{};
    }

    void StartSim(sim::ServerOptions options) {
        server_ = std::make_unique<sim::Server>(std::move(options));
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        if (server_->port() > 0) setenv("MORVA_TCP_PORT", std::to_string(server_->port()).c_str(), 1);
    }

    void StartProgram() {
        dlg_ = std::make_unique<CKelvaneDlg>();
        dlg_->OnInitDialog();
    }

    // The Connect page's Connect button, with "Read setup from controller" chosen.
    void Connect(const std::string& port) {
        ui::Page& page = *g_DialogConnect.Window();
        page.check(IDC_CONNECT_READ_SETUP, true);
        page.check(IDC_CONNECT_SEND_SETUP, false);
        page.setItemText(IDC_CONNECT_PORT, port);
        page.setCurSel(IDC_CONNECT_BAUD, page.findStringExact(IDC_CONNECT_BAUD, "57600"));
        page.itemAs<QAbstractButton>(IDC_CONNECT_BUTTON)->click();
        // The page shown after the connect prepares itself again in a call the connect
        // posted (and talks to the controller then): let it run before the test goes on.
        bool prepared = false;
        ui::postCall([&prepared] { prepared = true; });
        ASSERT_TRUE(pumpUntil([&prepared] { return prepared; }, 5000));
    }

    // What a page does before it talks to the controller itself: polling stops, and the
    // worker ends the read-outs the connect asked for (the axis states they report).
    void QuietWorker() {
        g_PollingSuspended = 1;
        EXPECT_TRUE(pumpUntil(
            [this] {
                return dlg_->ItemPicture(kAxisStateIds[0]) != kPicAxisBlank &&
                       (g_WorkerThread == nullptr || g_WorkerThread->m_bIdle.load() != 0);
            },
            5000));
        // A page shown after the connect resumes the polling while the wait runs.
        g_PollingSuspended = 1;
    }

    // A line to the controller past the engines, as a test hook.
    static void Send(const std::string& command) {
        ASSERT_EQ(g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, 200), 0);
    }

    static sim::ServerOptions Tcp(const char* profile) {
        sim::ServerOptions options;
        options.profile = profile;
        options.port = 0;
        return options;
    }

    QTemporaryDir dir_;
    QTemporaryDir programDir_;
    std::unique_ptr<sim::Server> server_;
    std::unique_ptr<CKelvaneDlg> dlg_;
};
