/*
 * Asks the controller for the inputs that release a step of a worker run. A read goes through one
 * driver exchange; if it fails, the driver is flushed, and unless the read was aborted an error
 * box comes first. PollAuxInput turns the reply into release, wait or stop. Boxes and the pause
 * text are handed to the user-interface thread.
 */
#include "link/run_inputs.h"

#include <cstdio>

#include "app/page_state.h"
#include "core/settings.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/tools/meander_page.h"
#include "pages/tools/position_list_page.h"
#include "platform/ui/ui_thread.h"

namespace {
constexpr int kInputTimeoutMs = 250;
constexpr int kTriggerTimeoutMs = 50;
// Reply buffers need one byte more than this for the terminator.
constexpr int kReplySize = 15;
}  // namespace

void ShowRunBox(CMorvaThread& worker, std::string text, std::string caption, ui::Icon icon) {
    ui::MessageRequest box;
    box.text = std::move(text);
    box.caption = std::move(caption);
    box.icon = icon;
    ui::callOnUiThread([box] { ui::prompter().messageBox(box); }, worker.m_bExit);
}

void ReportRunInputError(CMorvaThread& worker, const char* errorText, int result, const char* caption) {
    char message[128];
    std::snprintf(message, sizeof message, "%s\n\nDLL Error %d.", errorText, result);
    ShowRunBox(worker, message, caption, ui::Icon::Error);
    if (g_Driver != nullptr) g_Driver->TVQ_FlushBuffer(0);
}

bool ReadRunInput(CMorvaThread& worker, const char* command, char* reply, int timeoutMs,
                  const char* errorText, const char* caption) {
    const int result = g_Driver->TVQ_SendString(command, reply, kReplySize, 1, timeoutMs);
    if (result == 0) return true;
    // A read the user's Abort ended is no read error.
    if (result == MORVA_ERR_ABORTED) {
        g_Driver->TVQ_FlushBuffer(0);
        return false;
    }
    ReportRunInputError(worker, errorText, result, caption);
    return false;
}

// The caller keeps previous between polls. With IoInPol 1 and Edge set, a '1' at the start only
// waits; after a '0' has set previous, the next '1' releases the step.
int PollAuxInput(CMorvaThread& worker, const RunIoOptions& io, int& previous, const char* caption) {
    const char* command = io.AuxIoIn == 1 ? "adigin 1\r" : (io.AuxIoIn == 2 ? "adigin 3\r" : nullptr);
    if (command == nullptr) return 1;
    char reply[kReplySize + 1] = {};
    if (!ReadRunInput(worker, command, reply, kInputTimeoutMs, kIoStateError, caption)) return kRunStop;
    const char active = io.IoInPol == 1 ? '1' : '0';
    const char inactive = active == '1' ? '0' : '1';
    if (reply[0] == inactive) {
        previous = 1;
        return kRunWaitMore;
    }
    if (reply[0] != active) return kRunStop;
    return io.Edge == 0 || previous == 1 ? 1 : kRunWaitMore;
}

void SendRunTrigger() {
    g_Driver->TVQ_SendString("!trigger\r", nullptr, 0, 0, kTriggerTimeoutMs);
}

// The call runs later, so text must still be valid then; a string literal is. The current page is
// checked at that time, not when posting.
void SetRunPauseText(const char* text) {
    ui::postCall([text] {
        PageBase* pages[] = {&g_MeanderPage, &g_PositionListPage};
        for (PageBase* page : pages) {
            if (g_CurrentPage == page && page->WindowExists())
                page->Window()->setItemText(kIdcPauseText, text);
        }
    });
}
