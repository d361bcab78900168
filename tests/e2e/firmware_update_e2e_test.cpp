// A firmware update through the Firmware Update page against the simulator's boot
// loader: the file chosen in the dialog, the records sent and verified, the restart and
// the reconnect with the new version; the loader's refusals and the baud fallback.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <sstream>

#include "../common/hex_image.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/faked_open.h"
#include "common/key_press.h"
#include "common/mouse_click.h"
#include "core/settings.h"
#include "files/ini_writer.h"
#include "link/connect_page.h"
#include "link/controller_serial.h"
#include "link/firmware_download.h"
#include "link/firmware_update_page.h"
#include "link/identification.h"
#include "platform/port_map.h"
#include "platform/ui/prompter.h"
#include "platform/ui/termination.h"
#include "program_on_sim.h"
#include "texts/text_tables.h"

namespace {

class FirmwareUpdateE2e : public ProgramOnSim {
  protected:
    struct Seen {
        std::vector<std::string> statuses;
        std::vector<int> positions;
    };

    void Open(SimSetup setup) {
        StartSim(std::move(setup));
        Start();
        Connect(sim_->Port());
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        ASSERT_EQ(Sim().control("bootloader boottime 0.3"), "ok\n");
        dlg_->ShowPage(&g_FirmwareUpdate, 0);
        ASSERT_EQ(g_CurrentPage, &g_FirmwareUpdate);
    }

    std::string WriteImage(const hex_image::Image& image) {
        const std::string path = dir_.filePath("MORVA-Workbay-Appl-1.860.hex").toStdString();
        WriteFile(path, hex_image::Text(image));
        return path;
    }

    // Open Firmware File pressed with the file chosen in the dialog; the status line and
    // the progress bar recorded until the job has ended. Boxes the port scan shows before
    // the job are answered too.
    Seen Update(const std::string& path, int scanBoxes = 0) {
        ui::prompter().scriptFile(path);
        for (int i = 0; i < scanBoxes; ++i) ui::prompter().scriptAnswer(ui::Answer::Ok);
        // The box at the end: the report, or the failure.
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        ui::Page& page = *g_FirmwareUpdate.Window();
        page.check(IDC_FIRMWARE_OPEN, true);
        g_FirmwareUpdate.OnOpenFirmwareFile();
        Seen seen;
        const bool ended = pumpUntil(
            [&] {
                const std::string status = page.itemText(IDC_FIRMWARE_STATUS);
                if (seen.statuses.empty() || seen.statuses.back() != status) seen.statuses.push_back(status);
                const int pos = page.pos(IDC_FIRMWARE_PROGRESS);
                if (seen.positions.empty() || seen.positions.back() != pos) seen.positions.push_back(pos);
                return g_FirmwareJobRunning == 0 && g_WorkerThread->m_bIdle != 0 &&
                       !page.isChecked(IDC_FIRMWARE_UPDATE);
            },
            waits::Motion());
        EXPECT_TRUE(ended);
        return seen;
    }

    int RecordsPrepared() const {
        int n = 0;
        if (!g_FirmwareData) return -1;
        const std::string& data = *g_FirmwareData;
        for (std::size_t at = 0; at < data.size();) {
            const std::size_t end = data.find('\r', at);
            if (end > at) ++n;
            at = end + 1;
        }
        return n;
    }

    bool JournalHolds(const std::string& text) {
        const auto lines = Journal();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    void ExpectReconnectedAs(double version) {
        EXPECT_TRUE(pumpUntil([&] { return g_Connected != 0 && g_FirmwareVersion > version - 0.0005; },
                              waits::Exchange()))
            << g_FirmwareVersion;
    }

    QTemporaryDir dir_;
};

bool Rises(const std::vector<int>& positions) {
    return std::adjacent_find(positions.begin(), positions.end(), std::less<int>()) != positions.end();
}

// The phases the status line goes through, in their order; the recorded texts must
// follow it (short ones may pass between two looks).
void ExpectPhasesInOrder(const std::vector<std::string>& seen) {
    const std::vector<std::string> phases = {
        "Preparing Data...",          "Preparing for Update...",
        "Activating Update Mode...",  "Erasing Memory (may take up to 10 Seconds)...",
        "Update running...",          "Update complete, reset...",
        "Update complete, reboot...", "Waiting for reply... (max 10 s)",
        "Waiting for reply...",       "Firmware Update completed."};
    std::size_t at = 0;
    for (const std::string& status : seen) {
        const auto it = std::find(phases.begin() + static_cast<long>(at), phases.end(), status);
        if (it == phases.end()) continue;
        at = static_cast<std::size_t>(it - phases.begin());
    }
    EXPECT_EQ(phases[at], "Firmware Update completed.") << testing::PrintToString(seen);
    for (const char* long_ : {"Erasing Memory (may take up to 10 Seconds)...", "Update running..."})
        EXPECT_NE(std::find(seen.begin(), seen.end(), long_), seen.end()) << long_;
}

TEST_F(FirmwareUpdateE2e, DownloadOverTcpVerifiesEveryRecordAndReconnectsWithTheNewVersion) {
    Open(SimSetup::Tcp());
    const std::string path = WriteImage({});
    const Seen seen = Update(path);
    const ui::MessageRequest& report = ui::prompter().messages().back();
    EXPECT_EQ(report.caption, "Firmware Update");
    EXPECT_EQ(report.icon, ui::Icon::Information);
    EXPECT_EQ(report.text.rfind(std::string(g_PortName.c_str()) + " Firmware Update completed:\n\n", 0), 0u)
        << report.text;
    EXPECT_NE(report.text.find("Version 1.860"), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("\n\nBaudrate: "), std::string::npos) << report.text;
    EXPECT_EQ(Sim().control("bootloader records"), std::to_string(RecordsPrepared()) + "\nok\n");
    ExpectPhasesInOrder(seen.statuses);
    EXPECT_TRUE(Rises(seen.positions));
    EXPECT_TRUE(JournalHolds("!firmwareupdate"));
    ExpectReconnectedAs(1.86);
}

TEST_F(FirmwareUpdateE2e, OneRefusedRecordIsSentAgain) {
    Open(SimSetup::Tcp());
    ASSERT_EQ(Sim().control("bootloader error 40 1"), "ok\n");
    Update(WriteImage({}));
    EXPECT_EQ(ui::prompter().messages().back().caption, "Firmware Update");
    EXPECT_EQ(Sim().control("bootloader records"), std::to_string(RecordsPrepared()) + "\nok\n");
}

TEST_F(FirmwareUpdateE2e, ThreeRefusalsOrAFatalOneAbortTheUpdate) {
    for (const char* fault : {"bootloader error 40 3", "bootloader fatal 40"}) {
        Open(SimSetup::Tcp());
        ASSERT_EQ(Sim().control(fault), "ok\n");
        Update(WriteImage({}));
        const ui::MessageRequest& box = ui::prompter().messages().back();
        EXPECT_EQ(box.text, "Error: Update aborted, please retry!") << fault;
        EXPECT_EQ(box.icon, ui::Icon::Error) << fault;
        EXPECT_EQ(g_FirmwareUpdate.Window()->itemText(IDC_FIRMWARE_STATUS),
                  "Error: Update aborted, please retry!");
        EXPECT_TRUE(g_FirmwareUpdate.Window()->isItemEnabled(IDC_FIRMWARE_UPDATE));
        Close();
        sim_.reset();
        ui::prompter().reset();
    }
}

TEST_F(FirmwareUpdateE2e, FaultyFileNeverReachesTheController) {
    Open(SimSetup::Tcp());
    auto badSum = hex_image::Lines({});
    badSum[200].back() = badSum[200].back() == '0' ? '1' : '0';
    // The loader would end at the end record and report the update done with half an image.
    auto endHalfWay = hex_image::Lines({.records = 6000});
    endHalfWay.insert(endHalfWay.begin() + 3000, hex_image::kEndRecord);
    for (const auto& lines : {badSum, endHalfWay}) {
        ui::prompter().reset();
        const std::string path = dir_.filePath("MORVA-Workbay-Appl-1.860.hex").toStdString();
        WriteFile(path, hex_image::Join(lines));
        ui::prompter().scriptFile(path);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        ui::Page& page = *g_FirmwareUpdate.Window();
        page.check(IDC_FIRMWARE_OPEN, true);
        g_FirmwareUpdate.OnOpenFirmwareFile();
        const auto& messages = ui::prompter().messages();
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages[messages.size() - 2].text, "Error: File content invalid.");
        EXPECT_EQ(messages.back().text, "Errors occured while opening firmware file!");
        pumpFor(200);
        EXPECT_FALSE(JournalHolds("firmwareupdate"));
    }
}

TEST_F(FirmwareUpdateE2e, PseudoTerminalFindsTheNewFirmwareAtTheOtherBaudRate) {
    Open(SimSetup::Pty("COM7", 57600));
    ASSERT_EQ(Sim().control("bootloader baud 115200"), "ok\n");
    // The job's two waits of at least ten seconds for the new firmware at the old rate
    // run out in a fifth of that.
    g_FirmwareWaitSecondMs = 200;
    Update(WriteImage({}));
    const ui::MessageRequest& report = ui::prompter().messages().back();
    EXPECT_NE(report.text.find("Version 1.860"), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("Baudrate: 115200"), std::string::npos) << report.text;
    EXPECT_EQ(Sim().control("bootloader records"), std::to_string(RecordsPrepared()) + "\nok\n");
    EXPECT_EQ(g_BaudRate, 115200);
}

TEST_F(FirmwareUpdateE2e, SecondClickOnUpdateAbortsTheDownload) {
    Open(SimSetup::Tcp());
    ui::prompter().scriptFile(WriteImage({}));
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ui::Page& page = *g_FirmwareUpdate.Window();
    page.check(IDC_FIRMWARE_OPEN, true);
    g_FirmwareUpdate.OnOpenFirmwareFile();
    ASSERT_TRUE(pumpUntil([&] { return page.itemText(IDC_FIRMWARE_STATUS) == "Update running..."; },
                          waits::Exchange()));
    page.check(IDC_FIRMWARE_UPDATE, false);
    g_FirmwareUpdate.OnUpdate();
    ASSERT_TRUE(pumpUntil([] { return g_FirmwareJobRunning == 0 && g_WorkerThread->m_bIdle != 0; },
                          waits::Exchange()));
    pumpFor(100);
    EXPECT_EQ(ui::prompter().messages().back().text, "Error: Update aborted, please retry!");
    EXPECT_TRUE(page.isItemEnabled(IDC_FIRMWARE_OPEN));
    EXPECT_LT(std::stoi(Sim().control("bootloader records")), RecordsPrepared());
}

TEST_F(FirmwareUpdateE2e, ControllerInItsBootLoaderNamesItsModel) {
    Open(SimSetup::Tcp());
    Send("!firmwareupdate\r");
    ASSERT_EQ(g_Driver->TVQ_ConnectSimple(5, g_PortName.c_str(), 115200, 0), 0);
    g_ControllerType = 0;
    EXPECT_EQ(g_FirmwareUpdate.IdentifyBootLoader(), 0);
    EXPECT_EQ(g_ControllerType, 0x100u);
    EXPECT_EQ(g_FirmwareUpdate.Window()->itemText(IDC_FIRMWARE_MODEL),
              g_TextFirmware[7 + static_cast<std::size_t>(GetModelIndex(0x100))]);
}

TEST_F(FirmwareUpdateE2e, AssignedIniFileIsProgrammedAndStoredAfterTheUpdate) {
    Open(SimSetup::Tcp());
    const std::string ini = dir_.filePath("stage.ini").toStdString();
    ASSERT_EQ(WriteIniFile(ini, 1), 1);
    ui::Page& page = *g_FirmwareUpdate.Window();
    page.check(IDC_FIRMWARE_ASSIGN_INI, true);
    g_FirmwareUpdate.OnAssignIniClicked();
    ui::prompter().scriptFile(ini);
    page.check(IDC_FIRMWARE_SELECT_INI, true);
    g_FirmwareUpdate.OnSelectIniFile();
    ASSERT_EQ(g_IniFilePath, ini);
    Sim().clearJournal();
    Update(WriteImage({}));
    const ui::MessageRequest& report = ui::prompter().messages().back();
    EXPECT_NE(report.text.find("\n\nINI File programmed successfully."), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("\n\nPitch: "), std::string::npos) << report.text;
    EXPECT_EQ(report.caption, "Firmware Update");
    const auto lines = Journal();
    const auto update = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("!firmwareupdate") != std::string::npos;
    });
    ASSERT_NE(update, lines.end());
    EXPECT_NE(std::find(update, lines.end(), "!save"), lines.end())
        << "the parameters are stored after the update";
    ExpectReconnectedAs(1.86);
}

TEST_F(FirmwareUpdateE2e, MultiUpdateServesEveryCompatiblePort) {
    StartSim(SimSetup::Pty("COM7"));
    std::unique_ptr<TestSim> second = TestSim::Start(SimSetup::Pty("COM8"));
    ASSERT_TRUE(second);
    Start();
    Connect(sim_->Port());
    ASSERT_EQ(g_Connected, 1);
    QuietWorker();
    for (sim::Server* server : {&Sim(), &second->Control()})
        ASSERT_EQ(server->control("bootloader boottime 0.3"), "ok\n");
    dlg_->ShowPage(&g_FirmwareUpdate, 0);
    ui::Page& page = *g_FirmwareUpdate.Window();
    page.check(IDC_FIRMWARE_MULTI, true);
    const std::string model = g_TextFirmware[7 + static_cast<std::size_t>(GetModelIndex(g_ControllerType))];
    Update(WriteImage({}));
    EXPECT_EQ(ui::prompter().messages().back().text, "Multi Update Completed.");
    EXPECT_EQ(ui::prompter().messages().back().caption, "Multi Firmware Update");
    std::vector<std::string> results;
    for (int id : {1656, 1660, 1661, 1662, 1663, 1664, 1665, 1666})
        if (page.itemText(id).find("-->") != std::string::npos) results.push_back(page.itemText(id));
    EXPECT_EQ(results, (std::vector<std::string>{"COM7: OK --> " + model + " v1.86",
                                                 "COM8: OK --> " + model + " v1.86"}));
    for (sim::Server* server : {&Sim(), &second->Control()})
        EXPECT_EQ(server->control("bootloader records"), std::to_string(RecordsPrepared()) + "\nok\n");
    ExpectReconnectedAs(1.86);
}

TEST_F(FirmwareUpdateE2e, TheMultiUpdateScanSaysWhichPortsThisUserMayNotOpen) {
    // No such device: the driver cannot open it, and the trial open says this user may not.
    const std::string device = dir_.filePath("ttyUSB3").toStdString();
    ASSERT_TRUE(portmap::registerPort("COM36", device));
    FakedOpen open(device);
    open.Fails(EACCES);
    Open(SimSetup::Pty("COM7"));
    ui::Page& page = *g_FirmwareUpdate.Window();
    page.check(IDC_FIRMWARE_MULTI, true);
    Update(WriteImage({}), 1);
    std::vector<std::string> texts;
    for (const ui::MessageRequest& m : ui::prompter().messages()) texts.push_back(m.text);
    const std::string denied = "Permission denied on COM36 (" + device +
                               "): this user account may not open serial ports.\n\nOn Debian, join the group "
                               "\"dialout\" (sudo adduser $USER dialout), then log out and log in again.";
    EXPECT_NE(std::find(texts.begin(), texts.end(), denied), texts.end()) << testing::PrintToString(texts);
    std::vector<std::string> lines;
    for (int id : {1656, 1660, 1661, 1662, 1663, 1664, 1665, 1666, 1667})
        if (page.itemText(id).rfind("COM36", 0) == 0) lines.push_back(page.itemText(id));
    EXPECT_EQ(lines, std::vector<std::string>{"COM36: permission denied"});
    EXPECT_TRUE(page.grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath("firmware_scan_permission_en.png")));
    ExpectReconnectedAs(1.86);
}

// ---- The program closed during a download ---------------------------------------------------

enum class Closing { CloseButton, TerminationRequest };

class FirmwareUpdateClosed : public FirmwareUpdateE2e, public testing::WithParamInterface<Closing> {
  protected:
    // What the link carried from the index of the journal on.
    std::vector<std::string> JournalFrom(std::size_t first) {
        const std::vector<std::string> lines = Journal();
        return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(first, lines.size())),
                                        lines.end());
    }

    static std::vector<std::string> KelvaneLines(const std::string& errors) {
        std::vector<std::string> lines;
        std::istringstream in(errors);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("kelvane:", 0) == 0) lines.push_back(line);
        return lines;
    }
};

// Close, the close box or a termination request while the records go out end the download
// as a second click on Update! does: the boot loader gets the escape that ends its
// reception, and nothing else (no stop command, which it would take for a record). The
// user learns that the update must be repeated: in a box, or after a signal on standard
// error. The next start finds the controller in its boot loader and says so, with the way
// to repeat the update, which then works.
TEST_P(FirmwareUpdateClosed, TheBootLoaderStopsReceivingAndTheNextConnectSaysWhereItWaits) {
    const bool signal = GetParam() == Closing::TerminationRequest;
    Open(SimSetup::Pty("COM7", 57600));
    // Every record answered late: the download is still under way when the user acts.
    ASSERT_EQ(Sim().control("bootloader late 300"), "ok\n");
    std::size_t before = 0;
    std::string errors;
    {
        ui::TerminationRequests termination([this] { dlg_->CloseWhenFree(); });
        ui::prompter().scriptFile(WriteImage({}));
        // The failure, which a signal sees no box of.
        if (!signal) ui::prompter().scriptAnswer(ui::Answer::Ok);
        ui::Page& page = *g_FirmwareUpdate.Window();
        page.check(IDC_FIRMWARE_OPEN, true);
        g_FirmwareUpdate.OnOpenFirmwareFile();
        // The first record went out.
        ASSERT_TRUE(pumpUntil(
            [this, &before] {
                const std::vector<std::string> lines = Journal();
                const auto record = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                    return l.find(':') != std::string::npos;
                });
                before = static_cast<std::size_t>(record - lines.begin());
                return record != lines.end();
            },
            waits::Exchange()))
            << page.itemText(IDC_FIRMWARE_STATUS) << testing::PrintToString(Journal());
        testing::internal::CaptureStderr();
        QTimer::singleShot(0, [this, signal] {
            if (signal) {
                ::kill(::getpid(), SIGTERM);
            } else {
                ClickAsUser(dlg_->item(IDC_CLOSE));
            }
        });
        EXPECT_EQ(dlg_->runModal(), 2);
        dlg_->OnDestroy();
        errors = testing::internal::GetCapturedStderr();
    }
    // From the first record on: records, then the escape, and nothing else.
    std::string sent;
    for (const std::string& chunk : JournalFrom(before)) sent += chunk;
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), '\x1b') << sent;
    EXPECT_EQ(sent.find_first_not_of(":0123456789ABCDEF\r"), sent.size() - 1) << sent;
    const std::string aborted = "Error: Update aborted, please retry!";
    if (!signal) {
        EXPECT_EQ(ui::prompter().messages().back().text, aborted);
        EXPECT_EQ(ui::prompter().messages().back().icon, ui::Icon::Error);
        EXPECT_EQ(KelvaneLines(errors), std::vector<std::string>{});
        return;
    }
    EXPECT_EQ(KelvaneLines(errors), std::vector<std::string>{"kelvane: " + aborted});

    // The next start: the controller answers only its boot loader's link.
    ui::prompter().reset();
    ui::prompter().setMode(ui::Prompter::Mode::Scripted);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Start();
    QApplication::setActiveWindow(dlg_.get());
    ConnectThroughPage("COM7");
    EXPECT_EQ(g_Connected, 0);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text,
              "COM7: the controller waits in its boot loader: a firmware update was not completed.\n\nTo "
              "repeat the update, press Alt+B on the Connect page to connect to the boot loader, then click "
              "\"Select Firmware File\" on the Firmware Update page (Alt+U shows the page).");
    // The way the text names: the page shown, the boot loader connected, the update repeated.
    ui::Page& connect = *g_DialogConnect.Window();
    PressKey(&connect, Qt::Key_U, Qt::AltModifier);
    PressKey(&connect, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(
        pumpUntil([] { return g_Connected != 0 && g_CurrentPage == &g_FirmwareUpdate; }, waits::Exchange()));
    EXPECT_EQ(g_BootLoaderMode, 1);
    EXPECT_EQ(g_FirmwareUpdate.Window()->itemText(IDC_FIRMWARE_MODEL),
              g_TextFirmware[7 + static_cast<std::size_t>(GetModelIndex(0x100))]);
    ASSERT_EQ(Sim().control("bootloader late 0"), "ok\n");
    Update(WriteImage({}));
    EXPECT_NE(ui::prompter().messages().back().text.find("Version 1.860"), std::string::npos)
        << ui::prompter().messages().back().text;
    ExpectReconnectedAs(1.86);
}

INSTANTIATE_TEST_SUITE_P(Ways, FirmwareUpdateClosed,
                         testing::Values(Closing::CloseButton, Closing::TerminationRequest),
                         [](const testing::TestParamInfo<Closing>& info) {
                             return std::string(info.param == Closing::CloseButton ? "CloseButton"
                                                                                   : "TerminationRequest");
                         });

}  // namespace
