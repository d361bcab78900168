#include "protocol_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/folders.h"

namespace morva {
namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

std::string timeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms));
    return text;
}

}  // namespace

std::string protocolLogPath() {
    return folders::settingsDirFor(folders::programDir()) + "Morva_DLL.log";
}

std::string visible(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (u < 0x20 || u == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

void writeProtocol(int sessionId, std::string_view text) {
    const std::string line = timeStamp() + " [" + std::to_string(sessionId) + "] " + visible(text) + "\n";
    std::lock_guard lock(logMutex());
    // A protocol grows line by line; it is appended to, not rewritten.
    std::ofstream out(protocolLogPath(), std::ios::app | std::ios::binary);
    out << line;
}

void clearProtocol() {
    std::lock_guard lock(logMutex());
    const std::string path = protocolLogPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::ofstream out(path, std::ios::trunc | std::ios::binary);
}

}  // namespace morva
