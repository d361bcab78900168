#include "sync/controller_queries.h"

#include <cstdio>

#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "sync/position_units.h"
#include "sync/reply_patterns.h"

int AskController(const std::string& command, std::string& reply, int replySize, int timeoutMs) {
    return SendQuery(command.c_str(), reply, replySize - 1, timeoutMs);
}

bool PutBack(const std::function<void()>& send, const std::function<bool()>& holds) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        send();
        if (holds()) return true;
    }
    TransferNotWhole();
    return false;
}

int QueryAxisDouble(int axis, const char* keyword, double* value, double firmwareThreshold) {
    if (value == nullptr) return kQueryNoTarget;
    const char letter = "xyza"[axis & 3];
    const std::string command =
        std::string("?") + keyword + " " + letter + (g_FirmwareVersion >= firmwareThreshold ? " 16\r" : "\r");
    std::string reply;
    for (int tries = 0; tries < kAtSignTries; ++tries) {
        if (AskController(command, reply, 64, 150) != 0) return kQueryNoReply;
        if (reply.find('@') != std::string::npos) continue;
        *value = ParseRoundedReply(reply.c_str(), ReplyDigits());
        return OneNumber(reply) ? kQueryReplied : kQueryNotOneNumber;
    }
    return kQueryNoReply;
}

int QueryBitString(const char* command, int* mask) {
    *mask = 0;
    std::string reply;
    if (AskController(command, reply, 32, 150) != 0) return 0;
    char word[32] = {};
    int extra = 0;
    if (std::sscanf(reply.c_str(), "%31s %d", word, &extra) != 1) return 0;
    int bits = 0;
    for (int i = 0; i < 16; ++i) {
        if (word[i] != '0' && word[i] != '1') return 0;
        if (word[i] == '1') bits |= 1 << i;
    }
    *mask = bits;
    return 1;
}

int QueryDoubles(int n, const char* command, std::array<double, 4>& values) {
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = 0.0;
    std::string reply;
    if (AskController(command, reply, 128, 150) != 0) return 0;
    const int read =
        std::sscanf(reply.c_str(), "%lf %lf %lf %lf", &values[0], &values[1], &values[2], &values[3]);
    return read == n ? n : 0;
}

int QueryIntValues(int n, const char* command, std::array<int, 4>& values) {
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = 0;
    std::string reply;
    if (AskController(command, reply, 128, 150) != 0) return 0;
    return IntList(reply, values) == n ? 1 : 0;
}
