// "Service Print": a header on the program's state, then the controller's own service
// report, read by the worker and listed below the header, which stays the top line.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "pages/tools/terminal_commands.h"
#include "pages/tools/terminal_page.h"
#include "platform/codepage.h"
#include "platform/system_info.h"

namespace {

// Lists the header on the UI side, then hands the report to the worker, which sends the request
// and reads line after line until the end mark, a failed read or a stop. The worker does not touch
// the list: it posts each line back to the page together with the header's index, which keeps the
// header on top. Polling stays suspended and the button disabled from the start until
// EndServicePrint, or until ServicePrintStart itself undoes both when there is no connection.
constexpr const char* kProgramVersion = "2.24";
constexpr int kServiceLineChars = 383;
constexpr int kServiceLineMs = 1200;

std::string HeaderLine() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    char time[16];
    // tm_mon counts from 0 and tm_year from 1900, so 2 and 125 print as 03 and 2025.
    std::snprintf(date, sizeof date, "%02d.%02d.%4d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    std::snprintf(time, sizeof time, "%02d:%02d", local.tm_hour, local.tm_min);
    return std::string("Kelvane Version ") + kProgramVersion + " Service Print: " + date + ", " + time;
}

// "Linux <release> (<distribution>) 64 Bit"; empty when the kernel does not say.
std::string SystemLine() {
    const std::string release = sysinfo::kernelRelease();
    if (release.empty()) return {};
    const std::string name = sysinfo::osPrettyName();
    std::string line = "Linux " + release;
    if (!name.empty()) line += " (" + name + ")";
    return line + " " + sysinfo::programBits();
}

}  // namespace

void CDialog3::ServicePrintStart() {
    ui::Page* wnd = Window();
    wnd->enableItem(IDC_TERMINAL_SERVICE_PRINT, false);
    g_PollingSuspended = 1;
    const std::string header = HeaderLine();
    AddProtocolLine(header, 0);
    // The header was just appended, so it is the last line. This index travels through the worker
    // and back, so that each later step can scroll to the same line.
    const int headerIndex = std::max(wnd->count(IDC_TERMINAL_PROTOCOL) - 1, 0);
    wnd->setTopIndex(IDC_TERMINAL_PROTOCOL, headerIndex);
    const std::string dashes(cp1252::charCount(header), '-');
    AddProtocolLine(dashes, 0);
    AddServiceHeader(dashes);
    if (g_Connected != 0 && g_Driver != nullptr && g_WorkerThread != nullptr) {
        // Flushed before the task is posted, because the worker may start its exchange as soon as
        // the message arrives. The early return leaves the button disabled and polling suspended
        // for EndServicePrint to restore.
        g_Driver->TVQ_FlushBuffer(0);
        g_WorkerThread->PostThreadMessage(WM_TASK_SERVICE_PRINT, headerIndex, 0);
        return;
    }
    // No task was posted, so no EndServicePrint will follow and both states are restored here.
    wnd->enableItem(IDC_TERMINAL_SERVICE_PRINT, true);
    g_PollingSuspended = 0;
}

// The system, the firmware version the program uses and the connect option, below the
// header line and its dashes.
void CDialog3::AddServiceHeader(const std::string& dashes) {
    const std::string system = SystemLine();
    if (!system.empty()) {
        AddProtocolLine(system, 0);
        AddProtocolLine(dashes, 0);
    }
    AddProtocolLine("", 0);
    if (g_ReportedFirmwareVersion != g_FirmwareVersion) {
        char line[96];
        std::snprintf(line, sizeof line, "Kelvane set the internally used MORVA Firmware Version to %.2lf",
                      g_FirmwareVersion);
        AddProtocolLine(line, 0);
        AddProtocolLine("", 0);
    }
    if (g_SendSetupOnConnect != 0) {
        AddProtocolLine("Info: The Kelvane option \"Send setup to controller\" is selected.", 0);
        AddProtocolLine("-> When pressing [Connect], the INI parameters are SENT TO the MORVA", 0);
        AddProtocolLine("   and not read from the MORVA, which is the recommended default.", 0);
        AddProtocolLine("   If required, change the setting in the Connect dialog.", 0);
        AddProtocolLine("", 0);
    }
}

void CDialog3::AddServiceLine(const std::string& text, int headerIndex) {
    if (!WindowExists()) return;
    AddProtocolLine(text, 0);
    if (Window()->topIndex(IDC_TERMINAL_PROTOCOL) != headerIndex)
        Window()->setTopIndex(IDC_TERMINAL_PROTOCOL, headerIndex);
}

// The report is over: the header on top, the button back, and polling goes on.
void CDialog3::EndServicePrint(int headerIndex) {
    // Cleared before the window check, so that polling resumes even when the page's window no
    // longer exists.
    g_PollingSuspended = 0;
    if (!WindowExists()) return;
    Window()->setTopIndex(IDC_TERMINAL_PROTOCOL, headerIndex);
    Window()->enableItem(IDC_TERMINAL_SERVICE_PRINT, true);
}

void ServicePrintTask(CMorvaThread& worker, std::int32_t headerIndex, std::int32_t) {
    // One character more than the driver is told about, and zeroed, so a terminator remains after
    // a line of full length.
    std::vector<char> line(kServiceLineChars + 1, '\0');
    int result = g_Driver->TVQ_SendString("?service\r", line.data(), kServiceLineChars, 1, kServiceLineMs);
    while (result == 0 && worker.NotStopped()) {
        if (line[0] != '\0') {
            std::string text = cp1252::toUtf8(line.data());
            // A restricted line is blanked, not skipped, so an empty row appears in its place.
            if (g_ServiceRestricted != 0 && IsRestrictedServiceLine(text)) text.clear();
            const bool last = text.find("END_SERVICE_PRINT.") != std::string::npos;
            // The lambda runs later on the UI side, so it holds its own copy of the text; the
            // buffer is cleared for the next line meanwhile.
            CMorvaThread::PostToUi(
                [text, headerIndex](WorkerUi&) { g_Dialog3.AddServiceLine(text, headerIndex); });
            if (last) break;
        }
        // Clearing keeps the previous line from being listed again if a read succeeds without
        // delivering text; such a pass lists nothing and the loop goes on.
        std::fill(line.begin(), line.end(), '\0');
        // A null command sends nothing and only reads the next line, with the same time limit as
        // the first.
        result = g_Driver->TVQ_SendString(nullptr, line.data(), kServiceLineChars, 1, kServiceLineMs);
    }
    g_Driver->TVQ_FlushBuffer(0);
    // Posted however the loop ended, since the page relies on it to get its button and polling
    // back.
    CMorvaThread::PostToUi([headerIndex](WorkerUi&) { g_Dialog3.EndServicePrint(headerIndex); });
}
