/*
 * Puts single questions to the controller for the stage-memory transfers and turns a failed
 * exchange or a wrong count of values into an empty optional. A long action is awaited by polling:
 * WaitForEtsAction picks the question, PollEtsAnswer repeats it through AskEts, and ErrorAnswer
 * can then look past a stray line. The support gate reads the global controller type and firmware
 * version at each call, so these must be set before it is asked.
 */
#include "sync/ets_transfer.h"

#include <climits>
#include <cmath>

#include "app/kelvane_dlg.h"
#include "core/number_input.h"
#include "platform/ui/held_work.h"
#include "platform/ui/ui_thread.h"
#include "sync/controller_queries.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

bool EtsSupported() {
    if (g_ControllerType == 1 || g_FirmwareVersion < 1.347) return false;
    // A compact type on firmware 1.400 passes the gate above and is turned away here; another type
    // on 1.400 is supported.
    return !(EtsCompactForm() && g_FirmwareVersion < 1.508);
}

// On false, first and last keep what they held.
bool EtsSlotRange(int slot, int& first, int& last) {
    if (slot == -1) {
        first = 0;
        last = 3;
        return true;
    }
    if (slot < 0 || slot > 3) return false;
    first = last = slot;
    return true;
}

void ShowEtsBusy(int entry) {
    if (g_BusyWindow == nullptr || !ui::isUiThread()) return;
    g_BusyWindow->showText(g_TextEtsStatus[static_cast<std::size_t>(entry)]);
}

void HideEtsBusy() {
    if (g_BusyWindow == nullptr || !ui::isUiThread()) return;
    g_BusyWindow->hide();
}

std::optional<std::string> AskEts(const std::string& command, int replySize, int timeoutMs) {
    std::string reply;
    if (AskController(command, reply, replySize, timeoutMs) != 0) return std::nullopt;
    return reply;
}

std::optional<std::string> PollEtsAnswer(const steady::Deadline& deadline, const std::string& command,
                                         int waitMs, std::size_t minChars) {
    std::optional<std::string> line;
    // After STOP every question fails at once, and after the link was lost no answer can
    // come: the poll ends then, not at its deadline.
    do {
        // With minChars 0 even an empty line ends the poll, so callers test for one. The deadline
        // is checked only between tries, so the last try can run past it.
        line = AskEts(command, 64, waitMs);
    } while ((!line || line->size() < minChars) && !deadline.expired() && !ui::heldWorkAborted() &&
             !DriverLinkLost());
    return line;
}

std::optional<std::string> WaitForEtsAction(const steady::Deadline& deadline) {
    const bool askError = (g_ControllerType & 0x2) != 0;
    return PollEtsAnswer(deadline, askError ? "?err\r" : "", askError ? 500 : 250);
}

std::optional<std::string> ErrorAnswer(std::optional<std::string> reply, int replySize) {
    // The answer behind a line sent unasked leaves right after it.
    constexpr int kAnswerBehindMs = 250;
    if (!reply || reply->empty() || OneInt(*reply)) return reply;
    std::string next;
    // The second line is returned unchecked; the caller still has to test that it is a number.
    if (AskController("", next, replySize, kAnswerBehindMs) == 0) return next;
    return reply;
}

std::optional<std::array<int, 4>> AskEtsInts(int n, const std::string& command) {
    std::array<int, 4> values{};
    // Success is 1 here whatever n is, while QueryDoubles below returns the count of values.
    if (QueryIntValues(n, command.c_str(), values) != 1) return std::nullopt;
    return values;
}

std::optional<std::array<double, 4>> AskEtsNumbers(int n, const std::string& command) {
    std::array<double, 4> values{};
    if (QueryDoubles(n, command.c_str(), values) != n) return std::nullopt;
    return values;
}

int EtsIntegerPart(double value) {
    return TruncateToInt(value);
}
