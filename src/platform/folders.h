#pragma once
// Where the program lies and where it keeps its settings.
#include <functional>
#include <string>

namespace folders {

// Folder of the running executable, ending in '/'; "/" when it cannot be found.
std::string programDir();

// The mark an install leaves in the program folder.
inline constexpr const char* kInstalledMark = "Kelvane.installed";

// Settings folder for a program folder, ending in '/': KELVANE_SETTINGS_DIR when set
// (created when missing; kept even when it cannot be made, so the caller can report
// it), else the program folder when it is writable and no installed copy (no
// kInstalledMark in it), else ~/.config/Kelvane/ (created). Returns the program folder
// when no other can be made.
std::string settingsDirFor(const std::string& programDir);

// True when the settings folder differs from the program folder because the program
// folder is not writable or holds an installed copy (the Linux counterpart of the
// VirtualStore rule).
bool settingsRedirected(const std::string& programDir);

// Whether the program may write into a folder. Tests replace the check, since they run
// as a user that may write everywhere; an empty check restores the real one.
using WritableCheck = std::function<bool(const std::string& dir)>;
void setWritableCheck(WritableCheck check);

// path with a '/' appended when it does not end in one.
std::string withSlash(std::string path);

}  // namespace folders
