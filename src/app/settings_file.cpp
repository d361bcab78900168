#include "app/settings_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "core/program_folders.h"
#include "files/file_values.h"
#include "files/ini_format.h"
#include "files/ini_reader.h"
#include "files/ini_writer.h"
#include "files/save_error.h"
#include "platform/safe_write.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

namespace {

constexpr const char* kSettingsName = "Kelvane.ini";
constexpr const char* kProgramName = "Kelvane";
constexpr int kFolderIsNoFolder = 0;
constexpr int kFileIsAFolder = 1;

bool g_LocationReported = false;
bool g_ForeignFile = false;

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsNonEmptyFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

std::string WithoutSlash(std::string path) {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Filled(const char* format, const std::string& path) {
    const int size = std::snprintf(nullptr, 0, format, path.c_str());
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, path.c_str());
    return text;
}

std::string FreeBackupName(const std::string& path) {
    std::string name = path + ".bak";
    for (int n = 1; std::filesystem::exists(name); ++n) name = path + ".bak." + std::to_string(n);
    return name;
}

// A failed save of the settings as Close shows it. Once the close answers every question
// by default (a termination signal, a close during held work) no box is seen: the text
// goes to standard error as one line. A settings file that is no regular file (linked to
// /dev/null, as users keep a program's settings from being saved, or to a pipe) is kept as
// it is and only noted there, at every close: the user chose it.
void ReportSaveError(int error, const std::string& path) {
    if (ui::prompter().mode() != ui::Prompter::Mode::Batch && error != files::kNoRegularFile)
        return ShowSaveError(error, path);
    NoteSaveError(error, path);
}

// Copies the foreign file beside it; false (after saying so) when that fails.
bool KeepForeignFile(const std::string& path) {
    std::string bytes;
    if (!ReadIniBytes(path, bytes)) return false;
    const std::string backup = FreeBackupName(path);
    const int error = files::safeWrite(backup, bytes);
    if (error == 0) return true;
    ReportSaveError(error, backup);
    return false;
}

}  // namespace

std::string SettingsFilePath() {
    return g_SettingsDir + kSettingsName;
}

std::string SettingsLocationProblem() {
    if (!IsFolder(g_SettingsDir))
        return Filled(g_TextSettingsFile[kFolderIsNoFolder], WithoutSlash(g_SettingsDir));
    if (IsFolder(SettingsFilePath())) return Filled(g_TextSettingsFile[kFileIsAFolder], SettingsFilePath());
    return {};
}

void ReportSettingsLocation() {
    g_ForeignFile = false;
    const std::string problem = SettingsLocationProblem();
    g_LocationReported = !problem.empty();
    if (problem.empty()) return;
    ui::MessageRequest request;
    request.caption = kProgramName;
    request.text = problem;
    request.icon = ui::Icon::Warning;
    ui::prompter().messageBox(request);
}

void NoteSettingsFileRead() {
    g_ForeignFile = g_IniSectionsRead == 0 && IsNonEmptyFile(SettingsFilePath());
}

void WriteSettingsFile() {
    const std::string path = SettingsFilePath();
    if (files::isReadOnlyFile(path)) return;
    if (g_ForeignFile && !KeepForeignFile(path)) return;
    int failure = 0;
    if (WriteIniFile(path, 1, &failure) != 0) {
        g_ForeignFile = false;
        return;
    }
    if (!g_LocationReported) ReportSaveError(failure, path);
}
