#include "link/controller_exchange.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <vector>

#include "link/morva_driver.h"
#include "link/read_failure.h"

namespace {

std::atomic<int> g_linkLosses{0};
std::atomic<int> g_lastLinkLoss{0};
// Exchanges that did not go whole, and replies that were no answer to their question.
std::atomic<int> g_exchangeBreaks{0};

// The driver's count of the lines it dropped as unasked, those that have arrived dropped
// first; -1 when it cannot tell.
int UnaskedLines() {
    int count = 0;
    if (!DriverReady() || g_Driver->TVQ_GetUnaskedCount(&count) != 0) return -1;
    return count;
}

int Noted(int result) {
    if (result == MORVA_ERR_COMM || result == MORVA_ERR_SEND) {
        g_lastLinkLoss = result;
        ++g_linkLosses;
    }
    return NoteExchangeResult(result);
}

}  // namespace

bool DriverReady() {
    return g_Driver != nullptr && g_Driver->m_nStatus == 0;
}

int SendQuery(const char* command, std::string& reply, int maxChars, int timeoutMs) {
    reply.clear();
    if (!DriverReady()) return -1;
    std::vector<char> buffer(static_cast<std::size_t>(maxChars) + 1, '\0');
    const int result = Noted(g_Driver->TVQ_SendString(command, buffer.data(), maxChars + 1, 1, timeoutMs));
    if (result == 0) reply = buffer.data();
    RecordExchange(command != nullptr ? command : "", result, reply);
    return result;
}

int SendCommand(const char* command, int timeoutMs) {
    if (!DriverReady()) return -1;
    const int result = Noted(g_Driver->TVQ_SendString(command, nullptr, 0, 0, timeoutMs));
    RecordExchange(command != nullptr ? command : "", result, {});
    return result;
}

int SendMoveCommand(const char* command, int timeoutMs) {
    if (!DriverReady()) return -1;
    if (const int r = Noted(g_Driver->TVQ_GetAutoStatus(nullptr)); ExchangeBroken(r)) return r;
    return SendCommand(command, timeoutMs);
}

int ReadStatusLine(std::string& line, int timeoutMs) {
    line.clear();
    if (!DriverReady()) return -1;
    char buffer[64] = {};
    const int result = Noted(
        g_Driver->TVQ_ReceiveLine(MORVA_LINE_STATUS, buffer, static_cast<int>(sizeof buffer), timeoutMs));
    if (result == 0) line = buffer;
    return result;
}

int RunMove(const char* command, std::string& statusLine, int timeoutMs) {
    statusLine.clear();
    if (const int r = SendMoveCommand(command, timeoutMs); r != 0) return r;
    return ReadStatusLine(statusLine, timeoutMs);
}

int LinkLossCount() {
    return g_linkLosses.load();
}

int LastLinkLoss() {
    return g_lastLinkLoss.load();
}

bool DriverLinkLost() {
    if (!DriverReady()) return false;
    int state = MORVA_LINK_CLOSED;
    return g_Driver->TVQ_GetLinkState(&state) == 0 && state == MORVA_LINK_LOST;
}

void ReplyNotAnAnswer() {
    ++g_exchangeBreaks;
    ReplyToAskAgain();
}

void ReplyToAskAgain() {
    if (DriverReady()) g_Driver->TVQ_SetOutOfStep();
}

void TransferNotWhole() {
    ++g_exchangeBreaks;
}

bool ExchangeBroken(int result) {
    switch (result) {
        case -1:  // no driver, or it lacks the export
        case MORVA_ERR_DRIVER:
        case 4003:
        case MORVA_ERR_COMM:
        case MORVA_ERR_NOT_CONNECTED:
        case MORVA_ERR_SEND:
        case MORVA_ERR_ABORTED:
            return true;
        default:
            return false;
    }
}

int NoteExchangeResult(int result) {
    if (ExchangeBroken(result)) ++g_exchangeBreaks;
    return result;
}

ExchangeWatch::ExchangeWatch() : breaks_(g_exchangeBreaks.load()), unasked_(UnaskedLines()) {}

bool ExchangeWatch::Whole() const {
    const int unasked = UnaskedLines();
    if (unasked != unasked_) NoteUnaskedLine();
    return g_exchangeBreaks.load() == breaks_ && unasked == unasked_ && !DriverLinkLost();
}

int LeadingInt(const std::string& reply, int fallback) {
    const char* start = reply.c_str();
    char* end = nullptr;
    const long long value = std::strtoll(start, &end, 10);
    return end == start ? fallback : static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
