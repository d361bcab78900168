/*
 * Appends time-stamped lines to one log file shared by the whole process and moves it aside when
 * it is full. Each line is built before the lock is taken; then, under the mutex, the shared
 * object opens the file if its path has changed, rotates it if the line would not fit, writes and
 * flushes. Without an open file the line is dropped.
 */
#include "protocol_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "platform/folders.h"

namespace morva {
namespace {

std::size_t protocolLimit() {
    const char* env = std::getenv("MORVA_PROTOCOL_LIMIT");
    if (env == nullptr) return kDefaultProtocolLimit;
    char* end = nullptr;
    const unsigned long long limit = std::strtoull(env, &end, 10);
    // Text without digits, trailing characters ("4MB") and 0 give the default.
    if (end == env || *end != '\0' || limit == 0) return kDefaultProtocolLimit;
    return static_cast<std::size_t>(limit);
}

// The open log and its size; one for the process, as the file is.
class LogFile {
  public:
    ~LogFile() { close(); }

    void append(const std::string& line) {
        std::lock_guard lock(mutex_);
        const std::string path = protocolLogPath();
        if (path != path_) reopen(path);
        if (file_ == nullptr) return;
        // With a limit of 1000 and 950 bytes in the log, a line of 60 rotates first. An empty log
        // takes a line of any length.
        if (size_ > 0 && size_ + line.size() > protocolLimit()) rotate();
        if (file_ == nullptr) return;
        if (std::fwrite(line.data(), 1, line.size(), file_) == line.size()) size_ += line.size();
        std::fflush(file_);
    }

  private:
    void close() {
        if (file_ != nullptr) std::fclose(file_);
        file_ = nullptr;
    }

    void reopen(const std::string& path) {
        close();
        path_ = path;
        file_ = std::fopen(path.c_str(), "ab");
        std::error_code ec;
        // A log left by an earlier run is continued, so its bytes count towards the limit.
        const auto size = std::filesystem::file_size(path, ec);
        size_ = ec ? 0 : static_cast<std::size_t>(size);
    }

    void rotate() {
        close();
        std::error_code ec;
        std::filesystem::rename(path_, path_ + ".1", ec);
        // After a failed rename the full log still has this name: "wb" empties it, which keeps the
        // limit and matches the size of 0.
        file_ = std::fopen(path_.c_str(), ec ? "wb" : "ab");
        size_ = 0;
    }

    std::mutex mutex_;
    std::string path_;
    std::FILE* file_ = nullptr;
    std::size_t size_ = 0;
};

LogFile& logFile() {
    static LogFile file;
    return file;
}

}  // namespace

std::string protocolLogPath() {
    return folders::settingsDirFor(folders::programDir()) + "Morva_DLL.log";
}

std::string clockTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    // Called outside the log's lock, so the time goes into a local buffer, not the one localtime
    // shares between threads.
    localtime_r(&t, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms));
    return text;
}

std::string visible(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; as unsigned they are copied unchanged.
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

void writeProtocolFile(int sessionId, std::string_view text) {
    logFile().append(clockTime() + " [" + std::to_string(sessionId) + "] " + visible(text) + "\n");
}

}  // namespace morva
