#pragma once
// The driver's protocol: every exchange with the controller while a session's protocol
// level is above 0. The lines go to the program's protocol window (through the sink it
// registers) and to Morva_DLL.log in the settings folder, which is kept below a size
// limit: when it would grow beyond it, it becomes Morva_DLL.log.1 (replacing the older
// one) and a new log starts.
#include <cstddef>
#include <string>
#include <string_view>

namespace morva {

// Size limit of the log; MORVA_PROTOCOL_LIMIT (bytes) sets another.
constexpr std::size_t kDefaultProtocolLimit = 4 * 1024 * 1024;

std::string protocolLogPath();

// Appends one line "hh:mm:ss.mmm [id] text" (control characters shown as \r, \n, \xNN).
void writeProtocolFile(int sessionId, std::string_view text);

// Control characters of a command or reply made visible.
std::string visible(std::string_view text);

// "hh:mm:ss.mmm" of the wall clock now.
std::string clockTime();

}  // namespace morva
