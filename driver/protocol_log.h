#pragma once
// The driver's protocol: a log of the exchanges with the controller, written to
// Morva_DLL.log in the settings folder while a session has a protocol level above 0.
#include <string>
#include <string_view>

namespace morva {

// Levels: 1 commands and replies; 2 also time-outs, aborts, failures, connects and flushes;
// 3 also the lines the driver discards.
enum LogLevel { kLogExchange = 1, kLogEvents = 2, kLogDiscarded = 3 };

std::string protocolLogPath();

// Appends one line "hh:mm:ss.mmm [id] text" (control characters shown as \r, \n, \xNN).
void writeProtocol(int sessionId, std::string_view text);

// Empties the log.
void clearProtocol();

// Control characters of a command or reply made visible.
std::string visible(std::string_view text);

}  // namespace morva
