// Driver ids, connections, the protocol and the command channel.
#include <algorithm>
#include <cstring>
#include <string>

#include "export_helpers.h"

using namespace morva;

namespace {
// The program reads the number behind "Version " and, for the firmware download, behind
// "DLL Version".
constexpr const char* kVersionText = "Morva_DLL for Linux, DLL Version 1.6000";
}  // namespace

extern "C" {

// The null check comes before createSession, so no session is ever made whose id the caller could
// not receive and later free.
int TVQ_CreateVRXID(int* id) {
    if (id == nullptr) return MORVA_ERR_DRIVER;
    *id = createSession();
    return MORVA_OK;
}

// Reports success whatever the id, whereas the exports built on withSession answer
// MORVA_ERR_NOT_CONNECTED for an id that findSession does not know.
int TVQ_FreeVRXID(int id) {
    freeSession(id);
    return MORVA_OK;
}

int TVQ_ConnectSimple(int id, int type, const char* port, int baud, int protocolLevel) {
    return withSession(id, [&](Session& s) { return s.connect(type, port, baud, protocolLevel); });
}

int TVQ_Disconnect(int id) {
    return withSession(id, [](Session& s) { return s.disconnect(); });
}

// Needs no session, so the id is ignored. A short buffer gets a cut text that is still terminated:
// size 10 takes the nine characters "Morva_DLL" and the end mark, size 1 the end mark alone.
int TVQ_GetDLLVersionString(int, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return MORVA_ERR_DRIVER;
    const std::size_t n = std::min(std::strlen(kVersionText), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, kVersionText, n);
    buffer[n] = '\0';
    return MORVA_OK;
}

int TVQ_SetShowProt(int id, int level) {
    return withSession(id, [&](Session& s) {
        s.setProtocolLevel(level);
        // Logs the level read back from the session, not the argument, so the line shows what the
        // session holds.
        s.log("protocol level " + std::to_string(s.protocolLevel()));
        return MORVA_OK;
    });
}

int TVQ_ClearProtocolWindow(int id) {
    return withSession(id, [](Session& s) {
        s.clearProtocolWindow();
        return MORVA_OK;
    });
}

// The protocol lines stay English; the language is handed to the program's window.
int TVQ_SetLanguage(int id, const char* language) {
    return withSession(id, [&](Session& s) {
        s.setLanguage(language != nullptr ? language : "");
        return MORVA_OK;
    });
}

int TVQ_SetProtocolSink(int id, MorvaProtocolSink sink, void* context) {
    return withSession(id, [&](Session& s) {
        s.setProtocolSink(sink, context);
        return MORVA_OK;
    });
}

int TVQ_SetDllNumOfAxes(int id, int axisCount) {
    return withSession(id, [&](Session& s) {
        // The typed exports index four-element arrays and the letters "xyza" by this count and
        // clamp a move's axes between 1 and it, so it must stay within 1 to 4. An unknown id is
        // reported before a bad count.
        if (axisCount < 1 || axisCount > 4) return MORVA_ERR_RANGE;
        s.setAxisCount(axisCount);
        return MORVA_OK;
    });
}

int TVQ_FlushBuffer(int id, int) {
    return withSession(id, [](Session& s) { return s.flush(); });
}

int TVQ_SetAbortFlag(int id) {
    return withSession(id, [](Session& s) { return s.abort(); });
}

int TVQ_StopAxes(int id) {
    return withSession(id, [](Session& s) { return s.stopAxes(); });
}

int TVQ_GetLinkState(int id, int* state) {
    // Set before the lookup, so an unknown id yields a closed link as well as the error code.
    if (state == nullptr) return MORVA_ERR_DRIVER;
    *state = MORVA_LINK_CLOSED;
    return withSession(id, [&](Session& s) {
        *state = s.linkState();
        return MORVA_OK;
    });
}

int TVQ_SetOutOfStep(int id) {
    return withSession(id, [](Session& s) { return s.setOutOfStep(); });
}

int TVQ_ReceiveLine(int id, int kind, char* line, int size, int timeoutMs) {
    // Emptied ahead of every check, so a call that fails early leaves no text of a previous line
    // behind.
    if (line != nullptr && size > 0) line[0] = '\0';
    // Must precede the choice below, which would take any other kind for MORVA_LINE_ANY.
    if (kind != MORVA_LINE_STATUS && kind != MORVA_LINE_ANY) return MORVA_ERR_RANGE;
    const Take take = kind == MORVA_LINE_STATUS ? Take::StatusLine : Take::AnyLine;
    return withSession(id, [&](Session& s) { return s.receiveLine(take, line, size, timeoutMs); });
}

int TVQ_GetUnaskedCount(int id, int* count) {
    if (count == nullptr) return MORVA_ERR_DRIVER;
    *count = 0;
    return withSession(id, [&](Session& s) { return s.unaskedCount(count); });
}

int TVQ_GetLastUnasked(int id, char* question, int questionSize, char* line, int lineSize) {
    // Each buffer is optional and emptied on its own, even when the id is unknown.
    if (question != nullptr && questionSize > 0) question[0] = '\0';
    if (line != nullptr && lineSize > 0) line[0] = '\0';
    return withSession(id, [&](Session& s) { return s.lastUnasked(question, questionSize, line, lineSize); });
}

// Checks none of its arguments here; sendString settles what a null pointer or a zero size means.
int TVQ_SendString(int id, const char* command, char* reply, int size, int read, int timeoutMs) {
    return withSession(id, [&](Session& s) { return s.sendString(command, reply, size, read, timeoutMs); });
}

}  // extern "C"
