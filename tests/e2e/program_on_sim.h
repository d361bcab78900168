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
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "platform/ui/prompter.h"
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
    }

    QTemporaryDir dir_;
    QTemporaryDir programDir_;
    std::unique_ptr<sim::Server> server_;
    std::unique_ptr<CKelvaneDlg> dlg_;
};
