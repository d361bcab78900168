// The firmware download through the Firmware Update page against the simulated
// controller's boot loader on a pseudo-terminal paced like a serial line at 115200 baud
// (the boot loader's own rate): from the moment the job starts to the moment the
// controller answers with its new firmware ("Waiting for reply..." on the page), against
// what the download needs at least: its bytes' time on the line (the HEX records and
// their replies, the loader's questions and answers), the simulator's reply time and
// its lateness in handing bytes on (its own delay on a loaded machine, which no serial
// line has), plus the waits that are not the program's own: the loader's erase before it asks for
// the records, and the pauses of the download (before and after the loader is found,
// after "done", after the restart command, before the reconnect, before and after the
// new firmware is found). The controller boots within those pauses. Three downloads of an
// 80 KB image (5000 records of 16 bytes, the smallest file the page takes); prints the median ratio and exits
// with 1 when it is above 1.1.
//
// A run ends as the user sees the job end: the job's last calls to the page have run and the
// connect it asked for once the new firmware answered is over. Only then is the next file
// chosen: until that connect has run the program counts as unconnected, and the worker drops
// the task of a job posted meanwhile, which then never starts.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "bench_settings.h"
#include "common/hex_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/firmware_update_page.h"
#include "link/morva_thread.h"
#include "platform/clock.h"
#include "platform/ui/prompter.h"
#include "platform/ui/ui_thread.h"
#include "sim/server.h"

namespace {

constexpr double kTarget = 1.1;
constexpr int kRuns = 3;
// The page takes no file of fewer than 5000 records.
constexpr int kRecords = 5000;
constexpr int kRecordBytes = 16;
constexpr const char* kCom = "COM9";
constexpr int kBaud = 115200;
constexpr const char* kWaiting = "Waiting for reply...";
// How long the simulated loader erases before it asks for the records
// (sim/areas/boot_loader.cpp).
constexpr double kEraseSeconds = 0.300;
// The download's pauses: 100 ms after waking the controller, 50 ms before the loader
// link, 100 ms before and after the loader is found, 250 ms after "done", 400 ms after
// the restart command, 500 ms before the first reconnect, 100 ms before and after the
// new firmware is found.
constexpr double kPauseSeconds = 0.100 + 0.050 + 0.200 + 0.250 + 0.400 + 0.500 + 0.200;
// The simulated controller boots within the pauses after the restart command.
constexpr const char* kBootTime = "bootloader boottime 0.3";
constexpr int kJobWaitMs = 60000;

using Clock = std::chrono::steady_clock;

double Seconds(std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The test image (records at consecutive addresses, the version text the new firmware
// reports) as a firmware file of the Workbay's name.
bool WriteImage(const std::string& path) {
    hex_image::Image image;
    image.records = kRecords;
    image.recordBytes = kRecordBytes;
    const std::string text = hex_image::Text(image);
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) &&
           file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

struct Run {
    double download = 0.0;  // s
    sim::Counters counters;
    double floor() const {
        return Seconds(counters.wireTime) + Seconds(counters.replyTimeTotal) +
               Seconds(counters.wireLateness) + kEraseSeconds + kPauseSeconds;
    }
};

bool JobOver(ui::Page& page) {
    return g_FirmwareJobRunning == 0 && g_WorkerThread->m_bIdle != 0 && !page.isChecked(IDC_FIRMWARE_UPDATE);
}

bool ServeUntil(const std::function<bool()>& done, const steady::Deadline& deadline) {
    while (!done()) {
        if (deadline.expired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// After the job: its calls to the page have run (they come in order, before this thread's
// own), among them the connect it asked for, which is then over.
bool ConnectedAfterJob(const steady::Deadline& deadline) {
    bool served = false;
    ui::postCall([&served] { served = true; });
    return ServeUntil([&served] { return served; }, deadline) &&
           ServeUntil([] { return g_Connected != 0 && g_Connecting == 0; }, deadline);
}

// What the page and the program said, for a run that failed.
void SayWhatThePageSays(ui::Page& page) {
    std::fprintf(stderr, "the page's status: %s\n", page.itemText(IDC_FIRMWARE_STATUS).c_str());
    for (const ui::MessageRequest& m : ui::prompter().messages())
        std::fprintf(stderr, "the program said: %s\n", m.text.c_str());
}

// Open Firmware File clicked with the file chosen in its dialog: the page re-detects the
// controller, loads the file and starts the job, which waits for this thread before its
// first exchange. Timed from there to the new firmware's answer; false when the job
// failed, did not end in time, or left the program unconnected.
bool Download(sim::Server& server, const std::string& path, Run& run) {
    ui::Page& page = *g_FirmwareUpdate.Window();
    ui::prompter().reset();
    ui::prompter().scriptFile(path);
    // The report at the end.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    page.check(IDC_FIRMWARE_OPEN, true);
    g_FirmwareUpdate.OnOpenFirmwareFile();
    if (!ui::prompter().messages().empty()) {
        SayWhatThePageSays(page);
        return false;
    }
    server.clearCounters();
    const auto start = Clock::now();
    const steady::Deadline deadline(kJobWaitMs);
    bool answered = false;
    const bool over = ServeUntil(
        [&] {
            if (!answered && page.itemText(IDC_FIRMWARE_STATUS) == kWaiting) {
                run.download = Seconds(Clock::now() - start);
                run.counters = server.counters();
                answered = true;
            }
            return answered && JobOver(page);
        },
        deadline);
    const std::vector<ui::MessageRequest>& shown = ui::prompter().messages();
    const bool reported =
        !shown.empty() && shown.back().text.rfind(std::string(kCom) + " Firmware Update completed:", 0) == 0;
    if (!over || !reported) {
        SayWhatThePageSays(page);
        return false;
    }
    if (!ConnectedAfterJob(deadline)) {
        std::fprintf(stderr, "the program did not connect to the new firmware\n");
        return false;
    }
    return true;
}

int Measure(CKelvaneDlg& dlg, const std::string& path) {
    sim::ServerOptions options;
    options.pty = kCom;
    options.baud = kBaud;
    options.pace = kBaud;
    sim::Server server(options);
    std::string error;
    if (!server.start(&error) || server.control(kBootTime) != "ok\n") {
        std::fprintf(stderr, "the simulator did not start: %s\n", error.c_str());
        return 1;
    }
    ui::Page& connect = *g_DialogConnect.Window();
    connect.check(IDC_CONNECT_SCAN_ETS, false);
    g_ScanEtsOnConnect = 0;
    connect.check(IDC_CONNECT_READ_SETUP, false);
    connect.check(IDC_CONNECT_SEND_SETUP, false);
    connect.setItemText(IDC_CONNECT_PORT, kCom);
    connect.setCurSel(IDC_CONNECT_BAUD, connect.findStringExact(IDC_CONNECT_BAUD, std::to_string(kBaud)));
    connect.itemAs<QAbstractButton>(IDC_CONNECT_BUTTON)->click();
    if (g_Connected == 0) {
        std::fprintf(stderr, "no controller answered\n");
        return 1;
    }
    dlg.ShowPage(&g_FirmwareUpdate, 0);
    std::vector<Run> runs;
    for (int i = 0; i < kRuns; ++i) {
        Run run;
        if (!Download(server, path, run)) {
            std::fprintf(stderr, "the download failed\n");
            return 1;
        }
        runs.push_back(run);
    }
    g_DialogConnect.Disconnect();
    server.stop();

    std::vector<double> ratios;
    for (const Run& r : runs) ratios.push_back(r.download / r.floor());
    const double ratio = Median(ratios);
    const auto median = std::find(ratios.begin(), ratios.end(), ratio) - ratios.begin();
    const sim::Counters& c = runs[static_cast<std::size_t>(median)].counters;
    std::printf(
        "firmware download of %d KB at %d baud: %.3f s; on the line %.3f s (%lld bytes), the simulator's "
        "replies "
        "%.3f s and its lateness %.3f s, the loader's erase %.3f s and the download's pauses %.3f s: ratio "
        "%.3f "
        "(%.3f to %.3f, median of %d; target at most %.1f)\n",
        kRecords * kRecordBytes / 1000, kBaud, runs[static_cast<std::size_t>(median)].download,
        Seconds(c.wireTime), c.bytesIn + c.bytesOut, Seconds(c.replyTimeTotal), Seconds(c.wireLateness),
        kEraseSeconds, kPauseSeconds, ratio, *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()), kRuns, kTarget);
    return ratio <= kTarget ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    UseSettingsFolder(dir);
    ui::prompter().setMode(ui::Prompter::Mode::Scripted);
    const std::string path = dir.filePath("MORVA-Workbay-Appl-1.860.hex").toStdString();
    if (!WriteImage(path)) {
        std::fprintf(stderr, "the firmware file could not be written\n");
        return 1;
    }
    auto dlg = std::make_unique<CKelvaneDlg>();
    dlg->OnInitDialog();
    const int status = Measure(*dlg, path);
    dlg->OnCancel();
    dlg->OnDestroy();
    dlg.reset();
    return status;
}
