// A firmware update through the Firmware Update page against the simulator's boot
// loader: the file chosen in the dialog, the records sent and verified, the restart and
// the reconnect with the new version; the loader's refusals and the baud fallback.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string_view>

#include "../common/hex_image.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/faked_open.h"
#include "common/kelvane_lines.h"
#include "common/key_press.h"
#include "common/mouse_click.h"
#include "core/language.h"
#include "core/settings.h"
#include "files/ets_file.h"
#include "files/hex_file.h"
#include "files/ini_writer.h"
#include "link/connect_page.h"
#include "link/controller_serial.h"
#include "link/firmware_download.h"
#include "link/firmware_update_page.h"
#include "link/identification.h"
#include "pages/tools/manual_move_page.h"
#include "platform/clock.h"
#include "platform/port_map.h"
#include "platform/ui/prompter.h"
#include "platform/ui/termination.h"
#include "program_on_sim.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

namespace {

constexpr int kResultLineIds[] = {1656, 1660, 1661, 1662, 1663, 1664, 1665,
                                  1666, 1667, 1668, 1669, 1670, 1671, 1672};

// The result lines of the Firmware Update page that begin with the port.
std::vector<std::string> ResultLinesOf(const std::string& port) {
    std::vector<std::string> lines;
    for (int id : kResultLineIds) {
        const std::string text = g_FirmwareUpdate.Window()->itemText(id);
        if (text.rfind(port + ":", 0) == 0) lines.push_back(text);
    }
    return lines;
}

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

    // The program connected to a simulated controller on COM7 and one more controller on each
    // further port, every one restarting quickly; the Firmware Update page shown with Multi
    // Controller Update ticked; every controller of the profile. The further controllers, in
    // the order of their ports (empty when one did not start).
    std::vector<std::unique_ptr<TestSim>> OpenMulti(const std::vector<const char*>& further,
                                                    const std::string& profile = "workbay") {
        StartSim(SimSetup::Pty("COM7", 0, profile));
        std::vector<std::unique_ptr<TestSim>> others;
        for (const char* port : further) {
            others.push_back(TestSim::Start(SimSetup::Pty(port, 0, profile)));
            if (!others.back()) {
                ADD_FAILURE() << port << " did not start";
                return {};
            }
        }
        Start();
        Connect(sim_->Port());
        EXPECT_EQ(g_Connected, 1);
        QuietWorker();
        EXPECT_EQ(Sim().control("bootloader boottime 0.3"), "ok\n");
        for (const auto& other : others)
            EXPECT_EQ(other->Control().control("bootloader boottime 0.3"), "ok\n");
        dlg_->ShowPage(&g_FirmwareUpdate, 0);
        g_FirmwareUpdate.Window()->check(IDC_FIRMWARE_MULTI, true);
        return others;
    }

    // Open Firmware File pressed with the file chosen in the dialog, in a multi-controller
    // update, until COM8's download runs; with answerBox the box at the update's end is
    // answered. False when COM8's download did not begin in time.
    bool UpdateUntilCom8Downloads(bool answerBox) {
        ui::prompter().scriptFile(WriteImage({}));
        if (answerBox) ui::prompter().scriptAnswer(ui::Answer::Ok);
        ui::Page& page = *g_FirmwareUpdate.Window();
        page.check(IDC_FIRMWARE_OPEN, true);
        g_FirmwareUpdate.OnOpenFirmwareFile();
        const bool running = pumpUntil(
            [&] {
                return ResultLinesOf("COM8") == std::vector<std::string>{"COM8: UPDATE RUNNING..."} &&
                       page.itemText(IDC_FIRMWARE_STATUS) == "Update running...";
            },
            waits::Motion());
        EXPECT_TRUE(running) << testing::PrintToString(ResultLinesOf("COM8"));
        return running;
    }

    // Assign INI File ticked and the file chosen with Select INI File.
    void AssignIni(const std::string& path) {
        ui::Page& page = *g_FirmwareUpdate.Window();
        page.check(IDC_FIRMWARE_ASSIGN_INI, true);
        g_FirmwareUpdate.OnAssignIniClicked();
        ui::prompter().scriptFile(path);
        page.check(IDC_FIRMWARE_SELECT_INI, true);
        g_FirmwareUpdate.OnSelectIniFile();
        ASSERT_EQ(g_IniFilePath, path);
    }

    // The model name a result line gives the connected controller.
    static std::string Model() {
        return g_TextFirmware[7 + static_cast<std::size_t>(GetModelIndex(g_ControllerType))];
    }

    // The firmware file, in the test's folder, which is the firmware folder once it is chosen;
    // its name is one the file dialog offers for the model.
    std::string WriteImage(const hex_image::Image& image, const char* name = "MORVA-Workbay-Appl-1.860.hex") {
        const std::string path = dir_.filePath(name).toStdString();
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
        const bool ended = pumpUntilWorkerDone(waits::Motion(), [&] {
            const std::string status = page.itemText(IDC_FIRMWARE_STATUS);
            if (seen.statuses.empty() || seen.statuses.back() != status) seen.statuses.push_back(status);
            const int pos = page.pos(IDC_FIRMWARE_PROGRESS);
            if (seen.positions.empty() || seen.positions.back() != pos) seen.positions.push_back(pos);
            return g_FirmwareJobRunning == 0 && !page.isChecked(IDC_FIRMWARE_UPDATE);
        });
        EXPECT_TRUE(ended);
        return seen;
    }

    // Open Firmware File pressed with the file chosen in the dialog: the job starts. The box
    // at its end is answered.
    void StartUpdate(const std::string& path) {
        ui::prompter().scriptFile(path);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        ui::Page& page = *g_FirmwareUpdate.Window();
        page.check(IDC_FIRMWARE_OPEN, true);
        g_FirmwareUpdate.OnOpenFirmwareFile();
    }

    // Open Firmware File pressed with the file chosen in the dialog, and the program run in its
    // window's event loop until a termination request (SIGHUP) has closed it: the test sends
    // it once signalNow holds (looked at from that loop, which also runs while the program
    // waits on the controller for an INI file's store), unless it came from elsewhere
    // (signalled holds). What the program wrote on standard error meanwhile.
    std::string UpdateUntilSignalled(const std::string& image, const std::function<bool()>& signalNow,
                                     const std::function<bool()>& signalled, const char* step) {
        ui::TerminationRequests termination([this] { dlg_->CloseWhenFree(); });
        ui::prompter().scriptFile(image);
        g_FirmwareUpdate.Window()->check(IDC_FIRMWARE_OPEN, true);
        g_FirmwareUpdate.OnOpenFirmwareFile();
        QTimer watch;
        bool sent = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (sent || signalled()) {
                sent = true;
                return;
            }
            if (!signalNow()) return;
            sent = true;
            ::kill(::getpid(), SIGHUP);
        });
        watch.start(10);
        QTimer::singleShot(waits::Motion(), &watch, [&sent, step] {
            if (sent) return;
            ADD_FAILURE() << step << " was not reached";
            sent = true;
            ::kill(::getpid(), SIGHUP);
        });
        testing::internal::CaptureStderr();
        EXPECT_EQ(dlg_->runModal(), 2);
        dlg_->OnDestroy();
        return testing::internal::GetCapturedStderr();
    }

    // The job has ended, and its last calls to the page have run.
    bool JobEnded() {
        return pumpUntilWorkerDone(waits::Motion(), [] {
            return g_FirmwareJobRunning == 0 && !g_FirmwareUpdate.Window()->isChecked(IDC_FIRMWARE_UPDATE);
        });
    }

    bool StatusBecomes(const std::string& start) {
        return pumpUntil(
            [&] { return g_FirmwareUpdate.Window()->itemText(IDC_FIRMWARE_STATUS).rfind(start, 0) == 0; },
            waits::Exchange());
    }

    // A second click on Update!.
    static void ClickUpdateAgain() {
        g_FirmwareUpdate.Window()->check(IDC_FIRMWARE_UPDATE, false);
        g_FirmwareUpdate.OnUpdate();
    }

    // The main window shows no connection and says on its message line why.
    void ExpectUnconnectedSaying(const std::string& line, const char* what = "") {
        EXPECT_EQ(g_Connected, 0) << what;
        EXPECT_EQ(dlg_->ItemPicture(IDC_LAMP), kPicLampOff) << what;
        EXPECT_EQ(dlg_->itemText(IDC_MESSAGE_LINE), line) << what;
        // Nothing to update without a connection.
        EXPECT_FALSE(g_FirmwareUpdate.Window()->isItemEnabled(IDC_FIRMWARE_UPDATE)) << what;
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

    // After the update the program connects to the new firmware as to any controller: its
    // version, and the setup read from it unless an INI file was programmed.
    void ExpectReconnectedAs(double version, bool setupRead = true) {
        EXPECT_TRUE(pumpUntil([&] { return g_Connected != 0 && g_FirmwareVersion > version - 0.0005; },
                              waits::Exchange()))
            << g_FirmwareVersion;
        if (setupRead) {
            EXPECT_TRUE(pumpUntil([this] { return SetupReadAfterRestart(); }, waits::Exchange()));
        }
    }

    // A parameter read since the boot loader's restart command.
    bool SetupReadAfterRestart() {
        const std::vector<std::string> lines = Journal();
        const auto restart = std::find(lines.rbegin(), lines.rend(), "R");
        return restart != lines.rend() && std::find(lines.rbegin(), restart, "?dim x") != restart;
    }

    QTemporaryDir dir_;
};

// Whether a line of the page shows its whole text: wrapped as the label wraps it, within
// its height.
bool ShowsWhole(int id) {
    const auto* label = qobject_cast<const QLabel*>(g_FirmwareUpdate.Window()->item(id));
    if (label == nullptr) return false;
    const QRect room = label->contentsRect();
    const QRect needed =
        QFontMetrics(label->font())
            .boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, label->text());
    return needed.width() <= room.width() && needed.height() <= room.height();
}

// Every result line that holds text shows it whole.
void ExpectResultLinesWhole(const char* what) {
    for (int id : kResultLineIds) {
        if (g_FirmwareUpdate.Window()->itemText(id).empty()) continue;
        EXPECT_TRUE(ShowsWhole(id)) << what << ": " << g_FirmwareUpdate.Window()->itemText(id);
    }
}

// A box as the program shows it, saved as a picture.
void SaveBoxPicture(const ui::MessageRequest& request, const char* file) {
    const QMessageBox::Icon icon = request.icon == ui::Icon::Warning ? QMessageBox::Warning
                                   : request.icon == ui::Icon::Error ? QMessageBox::Critical
                                                                     : QMessageBox::Information;
    QMessageBox box(icon, QString::fromStdString(request.caption), QString::fromStdString(request.text),
                    QMessageBox::Ok);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(file)));
    box.hide();
}

// The status line says the update waits for the restarted controller (restart) or for the
// reply of its new firmware.
bool WaitingForReply(bool restart) {
    const std::string status = g_FirmwareUpdate.Window()->itemText(IDC_FIRMWARE_STATUS);
    const std::string waiting = g_TextFirmware[42];
    return restart ? status.rfind(waiting + " (max", 0) == 0 : status == waiting;
}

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
    // Ready for the next update.
    EXPECT_TRUE(g_FirmwareUpdate.Window()->isItemEnabled(IDC_FIRMWARE_UPDATE));
}

TEST_F(FirmwareUpdateE2e, OneRefusedRecordIsSentAgain) {
    Open(SimSetup::Tcp());
    ASSERT_EQ(Sim().control("bootloader error 40 1"), "ok\n");
    Update(WriteImage({}));
    EXPECT_EQ(ui::prompter().messages().back().caption, "Firmware Update");
    EXPECT_EQ(Sim().control("bootloader records"), std::to_string(RecordsPrepared()) + "\nok\n");
}

// A download the controller ends fails with the page's text. The controller then waits in
// its boot loader with its firmware erased, and the main window says so too: no green lamp,
// no connection, and the message line names where the controller is and the way back.
TEST_F(FirmwareUpdateE2e, ADownloadTheControllerEndsIsSaidOnThePageAndInTheMainWindow) {
    const std::string aborted = "Error: Update aborted, please retry!";
    const std::string waits =
        "127.0.0.1 waits in its boot loader (update not completed): press Alt+B on the Connect page.";
    struct Case {
        const char* what;
        const char* fault;  // nullptr: the link goes once the records go out
        int secondMs;       // the job's second: its waits for the controller run out sooner
        int language;
        std::string abortedText;
        std::string line;
        const char* screenshot;
    };
    const Case cases[] = {
        {"three refusals of a record", "bootloader error 40 3", 1000, 0, aborted, waits,
         "firmware_in_boot_loader_en.png"},
        {"a record refused for good", "bootloader fatal 40", 1000, 1,
         "Fehler: Update abgebrochen, bitte erneut versuchen!",
         "127.0.0.1 wartet im Bootloader (Update nicht abgeschlossen): Alt+B auf der Seite Verbinden "
         "drücken.",
         "firmware_in_boot_loader_de.png"},
        {"an erase that never ends", "bootloader nosend", 100, 2, aborted,
         "127.0.0.1 attend dans son chargeur d'amorçage (mise à jour inachevée) : Alt+B sur la page "
         "Connecter le contrôleur.",
         "firmware_in_boot_loader_fr.png"},
        {"a boot loader fallen silent", "bootloader late 100000", 100, 0, aborted, waits, nullptr},
        {"the link lost", nullptr, 1000, 0, aborted,
         "The link to 127.0.0.1 was lost. Disconnect and connect again (or Alt+R).", nullptr},
    };
    for (const Case& c : cases) {
        Open(SimSetup::Tcp());
        g_FirmwareWaitSecondMs = c.secondMs;
        g_Language = c.language;
        dlg_->RefreshAll(0, 0);
        if (c.fault != nullptr) {
            ASSERT_EQ(Sim().control(c.fault), "ok\n") << c.what;
        } else {
            // The records are answered slowly, far inside their time, so that the link goes
            // while they run (a quick download would be over between two looks at its status).
            ASSERT_EQ(Sim().control("bootloader late 20"), "ok\n");
        }
        StartUpdate(WriteImage({}));
        if (c.fault == nullptr) {
            ASSERT_TRUE(StatusBecomes("Update running..."))
                << c.what << ": " << g_FirmwareUpdate.Window()->itemText(IDC_FIRMWARE_STATUS);
            sim_.reset();
        }
        ASSERT_TRUE(JobEnded()) << c.what;
        const ui::MessageRequest& box = ui::prompter().messages().back();
        EXPECT_EQ(box.text, c.abortedText) << c.what;
        EXPECT_EQ(box.icon, ui::Icon::Error) << c.what;
        EXPECT_EQ(g_FirmwareUpdate.Window()->itemText(IDC_FIRMWARE_STATUS), c.abortedText) << c.what;
        ExpectUnconnectedSaying(c.line, c.what);
        // The way the line names: Connect (or Alt+B) on the Connect page, or Disconnect first.
        EXPECT_EQ(g_DialogConnect.Window()->isItemEnabled(IDC_CONNECT_BUTTON), c.fault != nullptr) << c.what;
        if (c.screenshot != nullptr) {
            EXPECT_TRUE(
                dlg_->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(c.screenshot)));
        }
        g_Language = 0;
        Close();
        sim_.reset();
        ui::prompter().reset();
    }
}

// A firmware file that is none, that breaks the line rules of every text file, or whose
// records the download could not send whole never reaches the controller: a box says why,
// then the page's own.
TEST_F(FirmwareUpdateE2e, FaultyFileNeverReachesTheController) {
    Open(SimSetup::Tcp());
    const std::string invalid = "Error: File content invalid.";
    const std::string path = dir_.filePath("MORVA-Workbay-Appl-1.860.hex").toStdString();
    const std::string refused = path + " was refused; nothing of it was loaded or sent.\n\n";
    const std::string notAFile =
        refused + "It is no regular file but a device, a pipe or a socket, which the program does not read.";
    auto badSum = hex_image::Lines({});
    badSum[200].back() = badSum[200].back() == '0' ? '1' : '0';
    // The loader would end at the end record and report the update done with half an image.
    auto endHalfWay = hex_image::Lines({.records = 6000});
    endHalfWay.insert(endHalfWay.begin() + 3000, hex_image::kEndRecord);
    const auto good = hex_image::Lines({});
    const auto halves = [&good](const std::string& between) {
        const std::vector<std::string> first(good.begin(), good.begin() + 3000);
        const std::vector<std::string> second(good.begin() + 3000, good.end());
        return hex_image::Join(first) + between + hex_image::Join(second);
    };
    const auto write = [this, &path](const std::string& content) {
        return [this, &path, content] { WriteFile(path, content); };
    };
    const struct {
        const char* what;
        std::function<void()> make;
        std::string box;
    } cases[] = {
        {"a bad checksum", write(hex_image::Join(badSum)), invalid},
        {"an end record half way", write(hex_image::Join(endHalfWay)), invalid},
        {"an end-of-file mark half way", write(halves("\x1A")),
         refused +
             "Line 3001 holds the end-of-file mark Ctrl-Z, and the file goes on behind it: reading stops at "
             "that mark, so the rest would not be read."},
        {"a NUL byte", write(halves(std::string(1, '\0'))),
         refused + "Line 3001 holds a NUL character, which no line of a text file holds."},
        {"a pipe", [&path] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, notAFile},
        {"a link to /dev/zero", [&path] { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }, notAFile},
        {"larger than any firmware",
         [this, &path] {
             // One byte more than the bound, without writing it: a file with a hole.
             WriteFile(path, "");
             ASSERT_EQ(::truncate(path.c_str(), kHexFileMaxBytes + 1), 0);
         },
         refused + "It is larger than " + std::to_string(kHexFileMaxBytes) +
             " bytes, far more than a file of its kind holds."},
    };
    for (const auto& c : cases) {
        ui::prompter().reset();
        ::unlink(path.c_str());
        c.make();
        ui::prompter().scriptFile(path);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        ui::Page& page = *g_FirmwareUpdate.Window();
        page.check(IDC_FIRMWARE_OPEN, true);
        g_FirmwareUpdate.OnOpenFirmwareFile();
        const auto& messages = ui::prompter().messages();
        ASSERT_GE(messages.size(), 2u) << c.what;
        EXPECT_EQ(messages[messages.size() - 2].text, c.box) << c.what;
        EXPECT_EQ(messages[messages.size() - 2].icon, ui::Icon::Error) << c.what;
        EXPECT_EQ(messages.back().text, "Errors occured while opening firmware file!") << c.what;
        EXPECT_FALSE(g_FirmwareData) << c.what;
        pumpFor(200);
        EXPECT_FALSE(JournalHolds("firmwareupdate")) << c.what;
    }
}

// A good image with a UTF-8 byte-order mark in front, or with the end-of-file mark (Ctrl-Z)
// older editors put after its end record, is read under the line rules of every text file:
// the controller gets the very records of the plain image, and restarts with the new version.
TEST_F(FirmwareUpdateE2e, AnImageWithAByteOrderMarkOrAnEndOfFileMarkIsDownloadedWhole) {
    const std::string plain = hex_image::Text({});
    std::string records;
    ConvertHexLines(SplitHexFileLines(plain), HexMergeLimit(true), records);
    const std::pair<const char*, std::string> cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF" + plain},
        {"an end-of-file mark", plain + "\x1A"},
        {"both, and lines ended in LF",
         "\xEF\xBB\xBF" + hex_image::Join(hex_image::Lines({}), "\n") + "\x1A"},
    };
    for (const auto& [what, content] : cases) {
        Open(SimSetup::Tcp());
        const std::string path = dir_.filePath("MORVA-Workbay-Appl-1.860.hex").toStdString();
        WriteFile(path, content);
        Update(path);
        const ui::MessageRequest& report = ui::prompter().messages().back();
        EXPECT_EQ(report.caption, "Firmware Update") << what << ": " << report.text;
        ASSERT_TRUE(g_FirmwareData) << what;
        EXPECT_TRUE(*g_FirmwareData == records) << what;
        EXPECT_EQ(Sim().control("bootloader records"), std::to_string(RecordsPrepared()) + "\nok\n") << what;
        ExpectReconnectedAs(1.86);
        Close();
        sim_.reset();
        ui::prompter().reset();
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
    StartUpdate(WriteImage({}));
    ASSERT_TRUE(StatusBecomes("Update running..."));
    ClickUpdateAgain();
    ASSERT_TRUE(JobEnded());
    EXPECT_EQ(ui::prompter().messages().back().text, "Error: Update aborted, please retry!");
    EXPECT_LT(std::stoi(Sim().control("bootloader records")), RecordsPrepared());
    // The controller waits in its boot loader, where the abort left it.
    ExpectUnconnectedSaying(
        "127.0.0.1 waits in its boot loader (update not completed): press Alt+B on the Connect page.");
}

// Alt+D on the Firmware Update page, where the focus stays once the user started the update:
// during the download it leaves the job alone, from the main window's buttons too, as the
// keys that connect do; once the
// update has ended it disconnects as on every other page: the lamp off, the Connect page
// shown, the port free again.
TEST_F(FirmwareUpdateE2e, AltDOnTheFirmwarePageDisconnectsOnceTheUpdateHasEnded) {
    Open(SimSetup::Pty("COM7"));
    // Chosen in the page tree, as the user does (Alt+U adds its node): the connect after the
    // update comes back to it.
    g_ShowFirmwarePage = 1;
    dlg_->BuildPageTree(1);
    dlg_->SelectNode(kNodeFirmwareUpdate);
    ASSERT_EQ(g_CurrentPage, &g_FirmwareUpdate);
    ui::Page& page = *g_FirmwareUpdate.Window();
    StartUpdate(WriteImage({}));
    ASSERT_TRUE(StatusBecomes("Update running..."));
    // Nor do the other keys that connect (Alt+R, Alt+T, Alt+B) take the job's link.
    for (QWidget* focus : {page.item(IDC_FIRMWARE_UPDATE), dlg_->item(IDC_CLOSE)})
        for (Qt::Key key : {Qt::Key_D, Qt::Key_R, Qt::Key_T, Qt::Key_B}) PressKey(focus, key, Qt::AltModifier);
    ASSERT_TRUE(JobEnded());
    ASSERT_FALSE(ui::prompter().messages().empty());
    EXPECT_NE(ui::prompter().messages().back().text.find("Version 1.860"), std::string::npos)
        << ui::prompter().messages().back().text;
    EXPECT_EQ(Sim().control("bootloader records"), std::to_string(RecordsPrepared()) + "\nok\n");
    ExpectReconnectedAs(1.86);
    EXPECT_EQ(dlg_->ItemPicture(IDC_LAMP), kPicLampConnected);
    ASSERT_EQ(g_CurrentPage, &g_FirmwareUpdate);
    PressKey(page.item(IDC_FIRMWARE_OPEN), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(pumpUntil([] { return g_Connected == 0 && g_CurrentPage == &g_DialogConnect; }, waits::Ui()));
    EXPECT_EQ(dlg_->ItemPicture(IDC_LAMP), kPicLampOff);
    CMorvaDriver second;
    EXPECT_EQ(sim_->ConnectDriver(second), 0) << "the port is still held";
    second.TVQ_Disconnect();
}

// Aborted after the boot loader's "done", while the controller restarts: the new firmware is
// complete, so the update is not called aborted. The page, the box and the main window say
// it is written, and the controller comes up with it.
TEST_F(FirmwareUpdateE2e, AnAbortWhileTheControllerRestartsSaysTheFirmwareIsWritten) {
    Open(SimSetup::Tcp());
    ASSERT_EQ(Sim().control("bootloader boottime 2"), "ok\n");
    StartUpdate(WriteImage({}));
    ASSERT_TRUE(pumpUntil(
        [] {
            return g_FirmwareUpdate.Window()
                       ->itemText(IDC_FIRMWARE_STATUS)
                       .rfind("Waiting for reply...", 0) == 0;
        },
        waits::Motion()));
    ClickUpdateAgain();
    ASSERT_TRUE(JobEnded());
    const std::string written = "Firmware written completely: the controller restarts with it.";
    ASSERT_FALSE(ui::prompter().messages().empty());
    const ui::MessageRequest& box = ui::prompter().messages().back();
    EXPECT_EQ(box.text,
              written + "\n\nThe wait for its reply was aborted: connect again to use the new firmware.");
    EXPECT_EQ(box.caption, "Firmware Update");
    EXPECT_EQ(box.icon, ui::Icon::Information);
    EXPECT_EQ(g_FirmwareUpdate.Window()->itemText(IDC_FIRMWARE_STATUS), written);
    ExpectUnconnectedSaying(
        "127.0.0.1: firmware written completely; the controller restarts with it. Connect again.");
    EXPECT_TRUE(
        dlg_->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("firmware_written_en.png")));
    EXPECT_EQ(Sim().control("bootloader records"), std::to_string(RecordsPrepared()) + "\nok\n");
    // Connect again, once the controller answers: the new version.
    ASSERT_TRUE(pumpUntil(
        [this] {
            CMorvaDriver probe;
            if (sim_->ConnectDriver(probe) != 0) return false;
            char reply[128] = {};
            const bool up = probe.TVQ_SendString("?version\r", reply, 127, 1, 200) == 0 && reply[0] != '\0';
            probe.TVQ_Disconnect();
            return up;
        },
        waits::Motion()));
    ConnectThroughPage(sim_->Port());
    ExpectReconnectedAs(1.86);
}

// The boot loader said "done" and the controller takes longer to restart than the job waits:
// the firmware is written whole, so the page, the box and the main window say so, and that
// it did not answer in time; none of them calls the update aborted.
TEST_F(FirmwareUpdateE2e, AControllerSlowToRestartAfterDoneIsSaidWritten) {
    struct Case {
        int language;
        const char* written;
        const char* notAnswered;
        const char* line;
        const char* page;
        const char* box;
    };
    const Case cases[] = {
        {0, "Firmware written completely: the controller restarts with it.",
         "It did not answer while the program waited for its restart: connect again once it has restarted.",
         "127.0.0.1: firmware written completely; the controller restarts with it. Connect again.",
         "firmware_written_slow_restart_en.png", "firmware_written_slow_restart_box_en.png"},
        {1, "Firmware vollständig geschrieben: die Steuerung startet damit neu.",
         "Sie hat nicht geantwortet, solange das Programm auf ihren Neustart wartete: neu verbinden, sobald "
         "sie neu gestartet ist.",
         "127.0.0.1: Firmware vollständig geschrieben; die Steuerung startet damit neu. Neu verbinden.",
         "firmware_written_slow_restart_de.png", "firmware_written_slow_restart_box_de.png"},
        {2, "Firmware entièrement écrit : le contrôleur redémarre avec celui-ci.",
         "Il n'a pas répondu pendant que le programme attendait son redémarrage : reconnectez-vous une fois "
         "qu'il a redémarré.",
         "127.0.0.1 : firmware entièrement écrit ; le contrôleur redémarre avec celui-ci. Reconnectez-vous.",
         "firmware_written_slow_restart_fr.png", "firmware_written_slow_restart_box_fr.png"},
    };
    for (const Case& c : cases) {
        Open(SimSetup::Tcp());
        ASSERT_EQ(Sim().control("bootloader boottime 60"), "ok\n");
        // The job's waits for the restarted controller run out in a tenth of their time.
        g_FirmwareWaitSecondMs = 100;
        g_Language = c.language;
        dlg_->RefreshAll(0, 0);
        StartUpdate(WriteImage({}));
        ASSERT_TRUE(JobEnded()) << c.language;
        ASSERT_FALSE(ui::prompter().messages().empty());
        const ui::MessageRequest& box = ui::prompter().messages().back();
        EXPECT_EQ(box.text, std::string(c.written) + "\n\n" + c.notAnswered);
        EXPECT_EQ(box.caption, "Firmware Update");
        EXPECT_EQ(box.icon, ui::Icon::Warning);
        EXPECT_EQ(g_FirmwareUpdate.Window()->itemText(IDC_FIRMWARE_STATUS), c.written);
        ExpectUnconnectedSaying(c.line, c.page);
        EXPECT_EQ(Sim().control("bootloader records"), std::to_string(RecordsPrepared()) + "\nok\n");
        EXPECT_TRUE(dlg_->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(c.page)));
        SaveBoxPicture(box, c.box);
        g_Language = 0;
        Close();
        sim_.reset();
        ui::prompter().reset();
    }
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

// A controller left in its boot loader: the connect's box names Alt+B on the Connect page,
// which reaches the boot loader wherever the focus lands there, in the page or in the main
// window around it, also outside the service mode. The update repeated that way ends with
// the program connected to the new firmware as after any connect: the whole page tree and
// the setup read.
TEST_F(FirmwareUpdateE2e, AltBReachesTheBootLoaderWhereverTheFocusIsAndTheRepeatedUpdateConnects) {
    StartSim(SimSetup::Tcp());
    {
        CMorvaDriver driver;
        ASSERT_EQ(sim_->ConnectDriver(driver), 0);
        ASSERT_EQ(driver.TVQ_SendString("!firmwareupdate\r", nullptr, 0, 0, 200), 0);
        driver.TVQ_Disconnect();
    }
    ASSERT_EQ(Sim().control("bootloader boottime 0.3"), "ok\n");
    Start();
    ASSERT_EQ(g_ServiceFile, 0);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ConnectThroughPage(sim_->Port());
    ASSERT_EQ(g_Connected, 0);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(
        ui::prompter().messages()[0].text.rfind("127.0.0.1: the controller waits in its boot loader", 0), 0u)
        << ui::prompter().messages()[0].text;
    ui::Page& connect = *g_DialogConnect.Window();
    const std::pair<const char*, QWidget*> focus[] = {
        {"the port field", connect.item(IDC_CONNECT_PORT)},
        {"the Connect button", connect.item(IDC_CONNECT_BUTTON)},
        {"an option of the page", connect.item(IDC_CONNECT_SCAN_ETS)},
        {"the main window's Close button", dlg_->item(IDC_CLOSE)},
        {"the main window's Help button", dlg_->item(IDC_HELP)},
    };
    for (const auto& [where, widget] : focus) {
        ASSERT_TRUE(widget->isEnabled()) << where;
        PressKey(widget, Qt::Key_B, Qt::AltModifier);
        ASSERT_TRUE(pumpUntil([] { return g_Connected != 0; }, waits::Exchange())) << where;
        EXPECT_EQ(g_BootLoaderMode, 1) << where;
        // The boot loader's tree: no axes.
        EXPECT_EQ(dlg_->NodeItem(kNodeFirstAxis), nullptr) << where;
        // Back as the user goes: Alt+D disconnects and shows the Connect page.
        PressKey(dlg_->item(IDC_CLOSE), Qt::Key_D, Qt::AltModifier);
        ASSERT_TRUE(
            pumpUntil([] { return g_Connected == 0 && g_CurrentPage == &g_DialogConnect; }, waits::Ui()))
            << where;
    }
    // The page the box names next.
    PressKey(connect.item(IDC_CONNECT_PORT), Qt::Key_U, Qt::AltModifier);
    PressKey(connect.item(IDC_CONNECT_PORT), Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(
        pumpUntil([] { return g_Connected != 0 && g_CurrentPage == &g_FirmwareUpdate; }, waits::Exchange()));
    Update(WriteImage({}));
    EXPECT_NE(ui::prompter().messages().back().text.find("Version 1.860"), std::string::npos)
        << ui::prompter().messages().back().text;
    ExpectReconnectedAs(1.86);
    EXPECT_EQ(g_BootLoaderMode, 0);
    EXPECT_NE(dlg_->NodeItem(kNodeFirstAxis), nullptr);
}

// A controller that falls into its boot loader while another page is shown: the connect
// that finds it there (Alt+R) brings the Connect page its box names, where Alt+B then acts
// from the main window's buttons too.
TEST_F(FirmwareUpdateE2e, ABootLoaderFoundFromAnotherPageBringsTheConnectPage) {
    StartSim(SimSetup::Tcp());
    Start();
    Connect(sim_->Port());
    ASSERT_EQ(g_Connected, 1);
    dlg_->SelectNode(kNodeManualMove);
    ASSERT_EQ(g_CurrentPage, &g_Dialog1);
    Send("!firmwareupdate\r");
    // The polling's questions go unanswered: the link counts as lost, the page tree stays.
    ASSERT_TRUE(pumpUntil([] { return g_LinkLost != 0; }, waits::Scaled(15000)));
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    PressKey(g_Dialog1.Window(), Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([] { return !ui::prompter().messages().empty(); }, waits::Exchange()));
    EXPECT_EQ(
        ui::prompter().messages()[0].text.rfind("127.0.0.1: the controller waits in its boot loader", 0), 0u)
        << ui::prompter().messages()[0].text;
    EXPECT_EQ(g_CurrentPage, &g_DialogConnect);
    PressKey(dlg_->item(IDC_CLOSE), Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([] { return g_Connected != 0; }, waits::Exchange()));
    EXPECT_EQ(g_BootLoaderMode, 1);
}

TEST_F(FirmwareUpdateE2e, AssignedIniFileIsProgrammedAndStoredAfterTheUpdate) {
    Open(SimSetup::Tcp());
    const std::string ini = dir_.filePath("stage.ini").toStdString();
    ASSERT_EQ(WriteIniFile(ini, 1), 1);
    AssignIni(ini);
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
    ExpectReconnectedAs(1.86, false);
}

TEST_F(FirmwareUpdateE2e, MultiUpdateServesEveryCompatiblePort) {
    const auto others = OpenMulti({"COM8"});
    ASSERT_EQ(others.size(), 1u);
    TestSim* second = others[0].get();
    ui::Page& page = *g_FirmwareUpdate.Window();
    const std::string model = Model();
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

// A port whose download fails in a multi-controller update leaves its controller waiting in
// its boot loader: the update's box names each port completed or failed, as after an abort,
// with a warning, and each port's result line shows whole, its version too, in every
// language.
TEST_F(FirmwareUpdateE2e, AMultiUpdateNamesThePortWhoseDownloadFailed) {
    struct Case {
        const char* fault;  // on COM8
        int secondMs;       // the job's second: the erase that never ends gives up sooner
    };
    const Case cases[] = {{"bootloader fatal 600", 1000}, {"bootloader nosend", 200}};
    for (const Case& c : cases) {
        auto others = OpenMulti({"COM8"});
        ASSERT_EQ(others.size(), 1u);
        TestSim& second = *others[0];
        ASSERT_EQ(second.Control().control(c.fault), "ok\n");
        g_FirmwareWaitSecondMs = c.secondMs;
        const std::string model = Model();
        Update(WriteImage({}));
        const ui::MessageRequest box = ui::prompter().messages().back();
        EXPECT_EQ(box.text, "Multi Update Completed.\n\nCOM7: completed.\nCOM8: failed.") << c.fault;
        EXPECT_EQ(box.caption, "Multi Firmware Update") << c.fault;
        EXPECT_EQ(box.icon, ui::Icon::Warning) << c.fault;
        EXPECT_EQ(ResultLinesOf("COM7"), std::vector<std::string>{"COM7: OK --> " + model + " v1.86"})
            << c.fault;
        EXPECT_EQ(ResultLinesOf("COM8"), std::vector<std::string>{"COM8: UPD.ERR! --> " + model + " v1.85"})
            << c.fault;
        EXPECT_LT(std::stoi(second.Control().control("bootloader records")), RecordsPrepared()) << c.fault;
        ExpectReconnectedAs(1.86);
        const char* const languages[] = {"en", "de", "fr"};
        for (int language = 0; language < 3; ++language) {
            g_Language = language;
            dlg_->RefreshAll(0, 0);
            ExpectResultLinesWhole(languages[language]);
            if (&c != &cases[0]) continue;
            const QString page = QString("multi_update_failed_port_%1.png").arg(languages[language]);
            EXPECT_TRUE(g_FirmwareUpdate.Window()->grab().save(
                QDir(QCoreApplication::applicationDirPath()).filePath(page)));
        }
        if (&c == &cases[0]) SaveBoxPicture(box, "multi_update_failed_box.png");
        g_Language = 0;
        Close();
        others.clear();
        sim_.reset();
        ui::prompter().reset();
    }
}

// The program's end reaches the worker while a port's download runs (its close gave the job
// its time and went on): the job ends without a word to the user, and what it reports of
// the port is the download's failure, never a success.
TEST_F(FirmwareUpdateE2e, ADownloadTheProgramsEndCutsShortIsNoSuccess) {
    const auto others = OpenMulti({"COM8"});
    ASSERT_EQ(others.size(), 1u);
    ASSERT_EQ(others[0]->Control().control("bootloader late 300"), "ok\n");
    const std::string model = Model();
    ASSERT_TRUE(UpdateUntilCom8Downloads(false));
    // What the shut-down tells the worker.
    g_WorkerThread->m_bAbort = 1;
    g_WorkerThread->m_bExit = 1;
    ASSERT_TRUE(pumpUntil([] { return g_FirmwareJobRunning == 0; }, waits::Exchange()));
    bool after = false;
    ui::postCall([&after] { after = true; });
    ASSERT_TRUE(pumpUntil([&after] { return after; }, waits::Ui()));
    EXPECT_EQ(ResultLinesOf("COM7"), std::vector<std::string>{"COM7: OK --> " + model + " v1.86"});
    EXPECT_EQ(ResultLinesOf("COM8"), std::vector<std::string>{"COM8: UPD.ERR! --> " + model + " v1.85"});
    EXPECT_TRUE(ui::prompter().messages().empty());
    Close();
}

// The lines since the controller's boot loader was told to restart it: what its new
// firmware received.
std::vector<std::string> AfterRestart(sim::Server& server) {
    std::vector<std::string> lines;
    for (const sim::JournalEntry& e : server.journal()) {
        if (e.line == "R") lines.clear();
        lines.push_back(e.line);
    }
    return lines;
}

bool HoldsLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Ports whose new firmware came up in a multi-controller update, but whose INI file was not
// programmed whole or that gave no version: the update's box names each of them with what
// failed, in the language shown, under the warning icon; the result lines keep their result
// words. The controllers were sent the file and asked to store it, unless it could not be
// read.
TEST_F(FirmwareUpdateE2e, AMultiUpdateNamesThePortsWhoseIniFileFailed) {
    struct PortFaults {
        std::vector<std::string> faults;
        // Switched on once the scan has asked the port who it is. The version question
        // after the restart is the third line of its keyword from then on: the probes of the
        // job's connect and of its connect after the restart come first.
        bool versionMissing = false;
        const char* word = "OK";
    };
    struct Case {
        int language;
        bool damagedIni;
        std::vector<PortFaults> ports;  // COM7, COM8, ...
        std::string box;
        const char* picture;
    };
    const Case cases[] = {
        {0,
         false,
         {{}, {{"!vel@1:error=5"}}, {{"!save:error=72"}, false, "INI ERR!"}},
         "Multi Update Completed.\n\nCOM7: completed.\n"
         "COM8: completed. 1 INI parameters were not accepted by the controller.\n"
         "COM9: completed. Error while storing INI parameters in controller! INI File not programmed.",
         "multi_update_ini_failed_box_en.png"},
        {1,
         true,
         {{{}, false, "INI ERR!"}},
         "Multi Update Completed.\n\n"
         "COM7: completed. Fehler beim Lesen der INI-Datei! INI-Datei nicht programmiert.",
         "multi_update_ini_failed_box_de.png"},
        {2,
         false,
         {{{"!vel@1:error=5", "!vel@2:error=5"}, true}},
         "Multi Update Completed.\n\n"
         "COM7: completed. Erreur : impossible de lire la version du firmware. 2 paramètres INI n'ont "
         "pas été acceptés par le contrôleur.",
         "multi_update_ini_failed_box_fr.png"},
    };
    const char* const ports[] = {"COM7", "COM8", "COM9"};
    for (const Case& c : cases) {
        auto others = OpenMulti(std::vector<const char*>(ports + 1, ports + c.ports.size()));
        ASSERT_EQ(others.size() + 1, c.ports.size());
        const auto server = [&](std::size_t i) -> sim::Server& {
            return i == 0 ? Sim() : others[i - 1]->Control();
        };
        for (std::size_t i = 0; i < c.ports.size(); ++i) {
            for (const std::string& fault : c.ports[i].faults)
                ASSERT_EQ(server(i).control("fault " + fault), "ok\n") << fault;
        }
        g_Language = c.language;
        dlg_->RefreshAll(0, 0);
        const std::string ini = dir_.filePath("stage.ini").toStdString();
        if (c.damagedIni) {
            WriteFile(ini, "Kelvane parameters\r\nnothing of them\r\n");
        } else {
            ASSERT_EQ(WriteIniFile(ini, 1), 1);
        }
        AssignIni(ini);
        const std::string model = Model();
        // The scan runs before the page hands the job over.
        StartUpdate(WriteImage({}));
        for (std::size_t i = 0; i < c.ports.size(); ++i) {
            if (c.ports[i].versionMissing) {
                ASSERT_EQ(server(i).control("fault version@3:reply=?"), "ok\n");
            }
        }
        ASSERT_TRUE(JobEnded());
        const ui::MessageRequest box = ui::prompter().messages().back();
        EXPECT_EQ(box.text, c.box) << c.picture;
        EXPECT_EQ(box.caption, "Multi Firmware Update") << c.picture;
        EXPECT_EQ(box.icon, ui::Icon::Warning) << c.picture;
        SaveBoxPicture(box, c.picture);
        for (std::size_t i = 0; i < c.ports.size(); ++i) {
            const std::string port = ports[i];
            EXPECT_EQ(ResultLinesOf(port),
                      std::vector<std::string>{port + ": " + c.ports[i].word + " --> " + model + " v1.86"})
                << c.picture;
            EXPECT_EQ(HoldsLine(AfterRestart(server(i)), "!save"), !c.damagedIni) << port << " " << c.picture;
        }
        ExpectReconnectedAs(1.86, false);
        g_Language = 0;
        Close();
        others.clear();
        sim_.reset();
        ui::prompter().reset();
    }
}

// A port of a multi-controller update whose restarted controller was not heard: the user
// clicked Update! again while it restarted, or it restarts slower than the update waits.
// Its result line and the update's box say how far it got, in the language shown, never
// that it completed, also when no INI file was assigned; it was sent nothing after its
// restart, so its INI file is named not programmed. The other ports went on (or, after the
// abort, were left alone).
TEST_F(FirmwareUpdateE2e, AMultiUpdateSaysHowFarAPortGotWhoseRestartWasNotHeard) {
    struct Case {
        int language;
        bool abort;  // else COM8 restarts slower than the update waits
        bool ini;
        const char* com8;  // its result line; in the box with a full stop
        const char* box;   // the box's head
    };
    const Case cases[] = {
        {0, true, true, "COM8: firmware written; wait for its restart aborted; INI File not programmed",
         "Multi Update aborted."},
        {1, false, true, "COM8: Firmware geschrieben; keine Antwort nach Neustart; INI nicht programmiert",
         "Multi Update Completed."},
        {2, false, false, "COM8: firmware écrit ; sans réponse après redémarrage", "Multi Update Completed."},
    };
    for (const Case& c : cases) {
        auto others = OpenMulti({"COM8", "COM9"});
        ASSERT_EQ(others.size(), 2u);
        sim::Server& com8 = others[0]->Control();
        sim::Server& com9 = others[1]->Control();
        // Aborted, its restart outlasts the user's patience; else it restarts long after the
        // waits for it have run out, which take a fifth of their time here.
        ASSERT_EQ(com8.control(c.abort ? "bootloader boottime 20" : "bootloader boottime 60"), "ok\n");
        g_FirmwareWaitSecondMs = c.abort ? 1000 : 200;
        g_Language = c.language;
        dlg_->RefreshAll(0, 0);
        if (c.ini) {
            const std::string ini = dir_.filePath("stage.ini").toStdString();
            ASSERT_EQ(WriteIniFile(ini, 1), 1);
            AssignIni(ini);
        }
        const std::string model = Model();
        StartUpdate(WriteImage({}));
        if (c.abort) {
            ASSERT_TRUE(pumpUntil(
                [] {
                    return ResultLinesOf("COM8") == std::vector<std::string>{"COM8: UPDATE RUNNING..."} &&
                           WaitingForReply(true);
                },
                waits::Motion()))
                << c.com8;
            ClickUpdateAgain();
        }
        ASSERT_TRUE(JobEnded()) << c.com8;
        const char* com9Outcome = c.abort ? "COM9: not updated." : "COM9: completed.";
        const ui::MessageRequest box = ui::prompter().messages().back();
        EXPECT_EQ(box.text, std::string(c.box) + "\n\nCOM7: completed.\n" + c.com8 + ".\n" + com9Outcome);
        EXPECT_EQ(box.caption, "Multi Firmware Update");
        EXPECT_EQ(box.icon, ui::Icon::Warning) << c.com8;
        EXPECT_EQ(ResultLinesOf("COM7"), std::vector<std::string>{"COM7: OK --> " + model + " v1.86"});
        EXPECT_EQ(ResultLinesOf("COM8"), std::vector<std::string>{c.com8});
        EXPECT_EQ(ResultLinesOf("COM9"),
                  std::vector<std::string>{c.abort ? "COM9: " + model + " v1.85"
                                                   : "COM9: OK --> " + model + " v1.86"});
        ExpectResultLinesWhole(c.com8);
        EXPECT_EQ(com8.control("bootloader records"), std::to_string(RecordsPrepared()) + "\nok\n");
        EXPECT_FALSE(HoldsLine(AfterRestart(com8), "!save")) << c.com8;
        EXPECT_EQ(HoldsLine(AfterRestart(Sim()), "!save"), c.ini) << c.com8;
        EXPECT_EQ(com9.control("bootloader records"),
                  c.abort ? "0\nok\n" : std::to_string(RecordsPrepared()) + "\nok\n");
        if (c.language == 1) {
            EXPECT_TRUE(g_FirmwareUpdate.Window()->grab().save(
                QDir(QCoreApplication::applicationDirPath()).filePath("multi_update_not_heard_de.png")));
            SaveBoxPicture(box, "multi_update_not_heard_box_de.png");
        }
        ExpectReconnectedAs(1.86, !c.ini);
        g_Language = 0;
        Close();
        others.clear();
        sim_.reset();
        ui::prompter().reset();
    }
}

// ---- A multi-controller update aborted during a port's INI file ---------------------------

struct IniStoreAbort {
    const char* name;
    int language;
    const char* profile;
    // The INI file and a virtual ETS file found in the firmware folder (the profile's model
    // has stage memories), else the INI file assigned.
    bool findInFolder;
    const char* com7;  // its result line; in the update's line with a full stop
};

void PrintTo(const IniStoreAbort& c, std::ostream* os) {
    *os << c.name;
}

class MultiUpdateAbortedInIniStore : public FirmwareUpdateE2e,
                                     public testing::WithParamInterface<IniStoreAbort> {};

// A termination request (here SIGHUP) while a port's INI file is stored in a multi-controller
// update ends the store at once, and the update with it: the port's virtual ETS file is not
// written, the ports after it are left alone. The port's result line and the update's line on
// standard error say how far it got, in the language shown, never that it completed.
TEST_P(MultiUpdateAbortedInIniStore, ThePortSaysHowFarItGot) {
    const IniStoreAbort& c = GetParam();
    auto others = OpenMulti({"COM8"}, c.profile);
    ASSERT_EQ(others.size(), 1u);
    sim::Server& com8 = others[0]->Control();
    // The store's last step waits for its reply: the signal comes while it waits.
    ASSERT_EQ(Sim().control("fault !save:late=4000"), "ok\n");
    g_Language = c.language;
    dlg_->RefreshAll(0, 0);
    ui::Page& page = *g_FirmwareUpdate.Window();
    const std::string ini = dir_.filePath("stage.ini").toStdString();
    ASSERT_EQ(WriteIniFile(ini, 1), 1);
    if (c.findInFolder) {
        WriteFile(dir_.filePath("stage.ets").toStdString(), "[ETS]\r\n");
        page.check(IDC_FIRMWARE_FIND_INI, true);
        g_FirmwareUpdate.OnFindIniClicked();
    } else {
        AssignIni(ini);
    }
    // The models with stage memories take records of 32 bytes.
    const std::string image =
        c.findInFolder ? WriteImage({.recordBytes = 32}, "FPK-Appl-1.860.hex") : WriteImage({});
    const std::string errors = UpdateUntilSignalled(
        image, [this] { return HoldsLine(AfterRestart(Sim()), "!save"); }, [] { return false; },
        "COM7's INI store");
    EXPECT_EQ(KelvaneLines(errors), std::vector<std::string>{std::string("kelvane: Multi Update aborted. ") +
                                                             c.com7 + ". COM8: not updated."});
    EXPECT_EQ(ResultLinesOf("COM7"), std::vector<std::string>{c.com7});
    ExpectResultLinesWhole(c.com7);
    // Nothing of the virtual ETS file went out after the store.
    const std::vector<std::string> after = AfterRestart(Sim());
    const auto save = std::find(after.begin(), after.end(), "!save");
    EXPECT_TRUE(std::none_of(save, after.end(), [](const std::string& line) {
        return line.find("ets") != std::string::npos;
    })) << testing::PrintToString(after);
    EXPECT_EQ(com8.control("bootloader records"), "0\nok\n");
    g_Language = 0;
}

const IniStoreAbort kIniStoreAborts[] = {
    {"VirtualEtsLeft", 0, "xj", true,
     "COM7: firmware written; INI File store aborted; virtual ETS not written"},
    {"IniAssigned", 1, "workbay", false, "COM7: Firmware geschrieben; INI-Speichern abgebrochen"},
    {"VirtualEtsLeftInFrench", 2, "xj", true,
     "COM7: firmware écrit ; enregistrement INI interrompu ; ETS virtuel non écrit"},
};

INSTANTIATE_TEST_SUITE_P(Ways, MultiUpdateAbortedInIniStore, testing::ValuesIn(kIniStoreAborts),
                         [](const testing::TestParamInfo<IniStoreAbort>& info) {
                             return std::string(info.param.name);
                         });

// ---- The virtual ETS file of the firmware folder -----------------------------------------------

// A controller with a stage memory in slot 0 that holds user data, updated with the INI file and
// a virtual ETS file of the firmware folder; the file moves the X axis's length from 130 to 140
// and writes no user data. A write the controller takes says so, programs the length and erases
// the user data, as a slot programmed without user data holds none, and the update completes. A
// save it refuses (error 71) or that is lost on its way every time says "Virtual ETS: Write
// Error!" in a warning whose head and status line, in the language shown, name the virtual ETS
// not written, and so does the port's result line and the box of a multi-controller update; the
// memory keeps its length and its user data. The report used to read the other way round: a
// good write "Write Error!", a failed one "written successfully" and the update "completed"
// ("OK" in the result line), and a failed one erased the user data all the same.
TEST_F(FirmwareUpdateE2e, AVirtualEtsFileSaysWhetherTheStageMemoryTookIt) {
    struct Case {
        const char* name;
        const char* fault;  // nothing: the write is taken
        bool multi;
        int language;
        const char* status;  // the status line, for a single update
        const char* head;    // the head of the report behind the port, for a single update
    };
    const Case cases[] = {
        {"taken", nullptr, false, 0, "Firmware Update completed.", "Firmware Update completed:\n\n"},
        {"refused", "!etssave:error=71", false, 1, "Firmware geschrieben; virtuelles ETS nicht geschrieben.",
         "Firmware geschrieben; virtuelles ETS nicht geschrieben:\n\n"},
        {"lost", "!etssave:none", false, 2, "Firmware écrit ; ETS virtuel non écrit.",
         "Firmware écrit ; ETS virtuel non écrit :\n\n"},
        {"refused in a multi-controller update", "!etssave:error=71", true, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.multi) {
            ASSERT_TRUE(OpenMulti({}, "xj").empty());
        } else {
            Open(SimSetup::Tcp("xj"));
        }
        // The memory plugged, holding user data; the file is its slot as read, the X axis longer.
        char reply[16] = {};
        ASSERT_EQ(g_Driver->TVQ_SendString("!simets 1000\r!etssave 0 4\rerr\r", reply, sizeof reply - 1, 1,
                                           waits::Exchange()),
                  0);
        ASSERT_STREQ(reply, "0");
        ASSERT_EQ(g_DialogLoadSave.ReadEtsWhole(0), 1);
        const std::string ets = dir_.filePath("stage.ets").toStdString();
        ASSERT_TRUE(WriteEtsFile(ets, 0));
        std::string text = ReadFile(ets);
        const std::size_t length = text.find("AxLen=130\r\n");
        ASSERT_NE(length, std::string::npos) << text;
        WriteFile(ets, text.replace(length, 9, "AxLen=140"));
        const std::string before = Sim().control("ets stored 0");
        ASSERT_NE(before.find("\netsaxlen 0 0 130\n"), std::string::npos) << before;
        ASSERT_NE(before.find("\nuserdata 1\n"), std::string::npos) << before;
        ASSERT_EQ(WriteIniFile(dir_.filePath("stage.ini").toStdString(), 1), 1);
        ui::Page& page = *g_FirmwareUpdate.Window();
        page.check(IDC_FIRMWARE_FIND_INI, true);
        g_FirmwareUpdate.OnFindIniClicked();
        if (c.fault != nullptr) {
            ASSERT_TRUE(Sim().addFault(c.fault));
        }
        g_Language = c.language;
        dlg_->RefreshAll(0, 0);
        const std::string port = g_PortName.c_str();
        const std::string model = Model();
        Update(WriteImage({.recordBytes = 32}, "FPK-Appl-1.860.hex"));
        const ui::MessageRequest box = ui::prompter().messages().back();
        const bool taken = c.fault == nullptr;
        if (c.multi) {
            const std::string line = port + ": firmware written; virtual ETS not written";
            EXPECT_EQ(ResultLinesOf(port), std::vector<std::string>{line});
            EXPECT_EQ(box.text, "Multi Update Completed.\n\n" + line + ".");
            EXPECT_EQ(box.caption, "Multi Firmware Update");
            EXPECT_EQ(box.icon, ui::Icon::Warning);
            ExpectResultLinesWhole(c.name);
        } else {
            EXPECT_EQ(page.itemText(IDC_FIRMWARE_STATUS), c.status);
            EXPECT_TRUE(ShowsWhole(IDC_FIRMWARE_STATUS)) << page.itemText(IDC_FIRMWARE_STATUS);
            EXPECT_EQ(box.text.rfind(port + " " + c.head, 0), 0u) << box.text;
            EXPECT_NE(box.text.find(taken ? "\n\nVirtual ETS File written successfully.\n\n"
                                          : "\n\nVirtual ETS: Write Error!\n\n"),
                      std::string::npos)
                << box.text;
            EXPECT_EQ(box.text.find(taken ? "Virtual ETS: Write Error!" : "Virtual ETS File written"),
                      std::string::npos)
                << box.text;
            EXPECT_EQ(box.caption, taken ? "Firmware Update" : "Firmware Update Warnings");
            EXPECT_EQ(box.icon, taken ? ui::Icon::Information : ui::Icon::Warning);
        }
        // The memory read back: the file's length and no user data once the write was taken;
        // else what it held, the user data never erased.
        const std::string after = Sim().control("ets stored 0");
        EXPECT_NE(after.find(taken ? "\netsaxlen 0 0 140\n" : "\netsaxlen 0 0 130\n"), std::string::npos)
            << after;
        EXPECT_NE(after.find(taken ? "\nuserdata 0\n" : "\nuserdata 1\n"), std::string::npos) << after;
        EXPECT_EQ(HoldsLine(AfterRestart(Sim()), "!etsclear   0 4"), taken);
        ExpectReconnectedAs(1.86, false);
        g_Language = 0;
        Close();
        sim_.reset();
        ui::prompter().reset();
    }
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

// A single update with an INI file assigned that ends once its firmware is written but before
// the INI file's step: the controller restarts slower than the update waits, or the user
// clicks Update! again while it restarts or while its new firmware is asked for its version.
// The box says the INI file was not programmed, in the language shown, with a warning; the
// controller was sent no parameter and the program is left unconnected.
TEST_F(FirmwareUpdateE2e, AnUpdateEndedBeforeItsIniFileSaysTheFileWasNotProgrammed) {
    enum class End { SlowRestart, AbortedRestart, AbortedVersionQuestion };
    struct Case {
        End end;
        int language;
        const char* box;
    };
    const Case cases[] = {
        {End::SlowRestart, 0,
         "Firmware written completely: the controller restarts with it.\n\nIt did not answer while the "
         "program waited for its restart: connect again once it has restarted.\n\nINI File not programmed."},
        {End::AbortedRestart, 1,
         "Firmware vollständig geschrieben: die Steuerung startet damit neu.\n\nDas Warten auf ihre Antwort "
         "wurde abgebrochen: neu verbinden, um die neue Firmware zu benutzen.\n\nINI-Datei nicht "
         "programmiert."},
        {End::AbortedVersionQuestion, 2,
         "Firmware entièrement écrit : le contrôleur redémarre avec celui-ci.\n\nL'attente de sa réponse a "
         "été interrompue : reconnectez-vous pour utiliser le nouveau firmware.\n\nFichier INI non "
         "programmé."},
    };
    for (const Case& c : cases) {
        Open(SimSetup::Tcp());
        const std::string ini = dir_.filePath("stage.ini").toStdString();
        ASSERT_EQ(WriteIniFile(ini, 1), 1);
        AssignIni(ini);
        g_Language = c.language;
        dlg_->RefreshAll(0, 0);
        if (c.end == End::SlowRestart) {
            ASSERT_EQ(Sim().control("bootloader boottime 60"), "ok\n");
            g_FirmwareWaitSecondMs = 100;
        } else if (c.end == End::AbortedRestart) {
            ASSERT_EQ(Sim().control("bootloader boottime 20"), "ok\n");
        } else {
            // The new firmware does not answer the question for its version.
            ASSERT_EQ(Sim().control("fault version:none"), "ok\n");
        }
        Sim().clearJournal();
        StartUpdate(WriteImage({}));
        if (c.end != End::SlowRestart) {
            // The wait for the restart shows its longest time, the question after it none.
            const bool restart = c.end == End::AbortedRestart;
            ASSERT_TRUE(pumpUntil([restart] { return WaitingForReply(restart); }, waits::Motion())) << c.box;
            ClickUpdateAgain();
        }
        ASSERT_TRUE(JobEnded()) << c.box;
        ASSERT_FALSE(ui::prompter().messages().empty()) << c.box;
        const ui::MessageRequest& box = ui::prompter().messages().back();
        EXPECT_EQ(box.text, c.box);
        EXPECT_EQ(box.caption, "Firmware Update");
        EXPECT_EQ(box.icon, ui::Icon::Warning) << c.box;
        EXPECT_EQ(Sim().control("bootloader records"), std::to_string(RecordsPrepared()) + "\nok\n");
        EXPECT_FALSE(HoldsLine(Journal(), "!save")) << c.box;
        EXPECT_EQ(g_Connected, 0) << c.box;
        if (c.end == End::SlowRestart) SaveBoxPicture(box, "firmware_written_ini_not_programmed_box_en.png");
        g_Language = 0;
        Close();
        sim_.reset();
        ui::prompter().reset();
    }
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

// ---- A signal at each step of an update ----------------------------------------------------

struct SignalStep {
    const char* name;
    const char* control;  // to the simulator's control channel before the update
    // The step is under way: the status line is this one (or begins with it, whole false),
    // the controller received this line, or the driver sends this text (as its protocol
    // shows it), which then waits until the signal has reached the job.
    const char* status;
    bool whole;
    const char* received;
    const char* sent;
    std::vector<std::string> says;  // what the update's one line on standard error says
    // The driver's call that sent it waits for a reply, which the abort ends at once.
    bool sentWaits = false;
};

void PrintTo(const SignalStep& step, std::ostream* os) {
    *os << step.name;
}

// Sends the signal as the driver sends the line that begins with the text, and holds that
// call until the signal's abort has reached the job: the signal comes during that step,
// whatever the machine's speed. Keeps the driver's protocol from then on.
class SignalWhenSent {
  public:
    explicit SignalWhenSent(const char* start) : start_(start != nullptr ? std::string("> ") + start : "") {
        if (start == nullptr) return;
        // The job's connects set the driver's protocol level from the program's settings.
        g_ShowProtocolWindow = 1;
        g_ProtocolLevel = 3;
        g_Driver->TVQ_SetProtocolSink(&Sink, this);
        g_Driver->TVQ_SetShowProt(3);
    }
    ~SignalWhenSent() {
        if (start_.empty() || g_Driver == nullptr) return;
        g_Driver->TVQ_SetShowProt(0);
        g_Driver->TVQ_SetProtocolSink(nullptr, nullptr);
        g_ShowProtocolWindow = 0;
    }
    SignalWhenSent(const SignalWhenSent&) = delete;
    SignalWhenSent& operator=(const SignalWhenSent&) = delete;

    bool Signalled() const { return signalled_.load(); }
    // The protocol's lines from the one sent on.
    std::vector<std::string> LinesSince() {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    static void Sink(void* context, int kind, int, const char* text) {
        auto* self = static_cast<SignalWhenSent*>(context);
        if (kind != MORVA_PROTOCOL_LINE || text == nullptr) return;
        if (self->signalled_.load()) {
            const std::lock_guard lock(self->mutex_);
            self->lines_.emplace_back(text);
            return;
        }
        if (std::string_view(text).find(self->start_) == std::string_view::npos) return;
        self->signalled_ = true;
        ::kill(::getpid(), SIGHUP);
        const steady::Deadline deadline(waits::Ui());
        while (g_WorkerThread->m_bAbort.load() == 0 && !deadline.expired()) steady::sleepMs(1);
    }

    const std::string start_;
    std::atomic<bool> signalled_{false};
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class UpdateSignalled : public FirmwareUpdateE2e, public testing::WithParamInterface<SignalStep> {
  protected:
    bool Reached(const SignalStep& step) {
        if (step.received != nullptr) return HoldsLine(Journal(), step.received);
        const std::string status = g_FirmwareUpdate.Window()->itemText(IDC_FIRMWARE_STATUS);
        return step.whole ? status == step.status : status.rfind(step.status, 0) == 0;
    }
};

const char kAbortedLine[] = "kelvane: Error: Update aborted, please retry!";
const char kWrittenIniLeftLine[] =
    "kelvane: Firmware written completely: the controller restarts with it. The wait for its reply was "
    "aborted: connect again to use the new firmware. INI File not programmed.";
const char kIniNotStored[] = " Error while storing INI parameters in controller! INI File not programmed. ";

const SignalStep kSignalSteps[] = {
    {"Erase",
     "bootloader nosend",
     "Erasing Memory (may take up to 10 Seconds)...",
     true,
     nullptr,
     nullptr,
     {kAbortedLine}},
    {"Records", "bootloader late 300", "Update running...", true, nullptr, nullptr, {kAbortedLine}},
    // Between the boot loader's "done" and the wait for the restarted controller: the
    // restart command to the loader.
    {"Done", "bootloader boottime 20", nullptr, true, nullptr, "R", {kWrittenIniLeftLine}},
    {"RestartWait",
     "bootloader boottime 20",
     "Waiting for reply... (max",
     false,
     nullptr,
     nullptr,
     {kWrittenIniLeftLine}},
    // The question for the new firmware's version, which is never answered.
    {"VersionQuestion",
     "fault version:none",
     nullptr,
     true,
     nullptr,
     "version\\r",
     {kWrittenIniLeftLine},
     true},
    // The store's last step waits for its reply: the report names the store cut short, and
    // says from its head on that the update was aborted.
    {"IniStore",
     "fault !save:late=4000",
     nullptr,
     true,
     "!save",
     nullptr,
     {"kelvane: 127.0.0.1 Firmware written; update aborted after its restart: ", kIniNotStored}},
};

// A termination request (here SIGHUP) at any step of an update with an INI file assigned
// ends the update as a second click on Update! does, and the program says on standard error
// what became of it, and of the INI file, in one line.
TEST_P(UpdateSignalled, TheUpdateSaysWhatBecameOfIt) {
    const SignalStep& step = GetParam();
    Open(SimSetup::Tcp());
    const std::string ini = dir_.filePath("stage.ini").toStdString();
    ASSERT_EQ(WriteIniFile(ini, 1), 1);
    AssignIni(ini);
    ASSERT_EQ(Sim().control(step.control), "ok\n");
    Sim().clearJournal();
    SignalWhenSent sent(step.sent);
    const std::string errors = UpdateUntilSignalled(
        WriteImage({}), [&] { return step.sent == nullptr && Reached(step); },
        [&sent] { return sent.Signalled(); }, step.name);
    const std::vector<std::string> lines = KelvaneLines(errors);
    ASSERT_EQ(lines.size(), 1u) << errors;
    for (const std::string& says : step.says) EXPECT_NE(lines[0].find(says), std::string::npos) << lines[0];
    // The abort ended the driver's call under way at once: none ran to its time-out.
    const std::vector<std::string> protocol = sent.LinesSince();
    const auto holds = [&protocol](const char* text) {
        return std::any_of(protocol.begin(), protocol.end(),
                           [text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_FALSE(holds("time-out")) << testing::PrintToString(protocol);
    EXPECT_EQ(holds("aborted"), step.sentWaits) << testing::PrintToString(protocol);
}

INSTANTIATE_TEST_SUITE_P(Steps, UpdateSignalled, testing::ValuesIn(kSignalSteps),
                         [](const testing::TestParamInfo<SignalStep>& info) {
                             return std::string(info.param.name);
                         });

// ---- A multi-controller update aborted -----------------------------------------------------

enum class MultiAbort { SecondClick, TerminationRequest };

class MultiUpdateAborted : public FirmwareUpdateE2e, public testing::WithParamInterface<MultiAbort> {};

// An abort ends the whole multi-controller update: the ports after the one it stopped are
// left alone, and the update says it was aborted, naming the ports that completed, in its
// box or, after a signal, on standard error. After a second click on Update! the program
// connects again to the port it was connected to before.
TEST_P(MultiUpdateAborted, EndsTheUpdateAndNamesThePortsThatCompleted) {
    const bool signal = GetParam() == MultiAbort::TerminationRequest;
    const auto others = OpenMulti({"COM8", "COM9"});
    ASSERT_EQ(others.size(), 2u);
    TestSim* third = others[1].get();
    // COM8 answers its records late: its download is under way when the user aborts.
    ASSERT_EQ(others[0]->Control().control("bootloader late 300"), "ok\n");
    const std::string model = Model();
    const std::string summary =
        "Multi Update aborted.\n\nCOM7: completed.\nCOM8: aborted.\nCOM9: not updated.";
    std::string errors;
    {
        ui::TerminationRequests termination([this] { dlg_->CloseWhenFree(); });
        ASSERT_TRUE(UpdateUntilCom8Downloads(!signal));
        if (signal) {
            testing::internal::CaptureStderr();
            QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
            EXPECT_EQ(dlg_->runModal(), 2);
            dlg_->OnDestroy();
            errors = testing::internal::GetCapturedStderr();
        } else {
            ClickUpdateAgain();
            ASSERT_TRUE(JobEnded());
        }
    }
    EXPECT_EQ(ResultLinesOf("COM7"), std::vector<std::string>{"COM7: OK --> " + model + " v1.86"});
    EXPECT_EQ(ResultLinesOf("COM8"), std::vector<std::string>{"COM8: UPD.ERR! --> " + model + " v1.85"});
    // COM9 keeps the line of the scan.
    EXPECT_EQ(ResultLinesOf("COM9"), std::vector<std::string>{"COM9: " + model + " v1.85"});
    EXPECT_EQ(third->Control().control("bootloader records"), "0\nok\n");
    if (signal) {
        EXPECT_EQ(KelvaneLines(errors),
                  std::vector<std::string>{
                      "kelvane: Multi Update aborted. COM7: completed. COM8: aborted. COM9: not updated."});
        return;
    }
    const ui::MessageRequest& box = ui::prompter().messages().back();
    EXPECT_EQ(box.text, summary);
    EXPECT_EQ(box.caption, "Multi Firmware Update");
    ExpectReconnectedAs(1.86);
    EXPECT_EQ(g_PortName.str(), "COM7");
}

INSTANTIATE_TEST_SUITE_P(Ways, MultiUpdateAborted,
                         testing::Values(MultiAbort::SecondClick, MultiAbort::TerminationRequest),
                         [](const testing::TestParamInfo<MultiAbort>& info) {
                             return std::string(info.param == MultiAbort::SecondClick ? "SecondClick"
                                                                                      : "TerminationRequest");
                         });

}  // namespace
