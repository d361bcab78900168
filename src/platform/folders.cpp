#include "platform/folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace folders {
namespace fs = std::filesystem;

std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string programDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return "/";
    return withSlash(exe.parent_path().string());
}

namespace {

bool canWrite(const std::string& dir) {
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

WritableCheck& writableCheck() {
    static WritableCheck check = canWrite;
    return check;
}

bool writable(const std::string& dir) {
    return writableCheck()(dir);
}

// An installed copy (cmake --install leaves this mark beside the program) never keeps
// settings in its own folder, whoever runs it.
bool installed(const std::string& dir) {
    std::error_code ec;
    return fs::exists(fs::path(dir) / kInstalledMark, ec);
}

// The settings stay beside the program.
bool settingsBeside(const std::string& dir) {
    return writable(dir) && !installed(dir);
}

}  // namespace

void setWritableCheck(WritableCheck check) {
    writableCheck() = check ? std::move(check) : WritableCheck(canWrite);
}

static bool makeDir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    return fs::is_directory(dir, ec);
}

bool settingsRedirected(const std::string& programDir) {
    const char* env = std::getenv("KELVANE_SETTINGS_DIR");
    if (env != nullptr && *env != '\0') return false;
    return !settingsBeside(programDir);
}

std::string settingsDirFor(const std::string& programDir) {
    const char* env = std::getenv("KELVANE_SETTINGS_DIR");
    // A folder that cannot be made is kept all the same: the settings must not go
    // elsewhere unnoticed, and the main window reports it.
    if (env != nullptr && *env != '\0') {
        makeDir(env);
        return withSlash(env);
    }
    if (settingsBeside(programDir)) return programDir;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = fs::path(home) / ".config";
    } else {
        return programDir;
    }
    const fs::path dir = base / "Kelvane";
    if (!makeDir(dir)) return programDir;
    return withSlash(dir.string());
}

}  // namespace folders
