// The settings-folder rule: the program folder while it is writable and no installed
// copy, else ~/.config/Kelvane; KELVANE_SETTINGS_DIR over both. Tests run as a user that may write
// everywhere, so the writability check is replaced.
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The rule depends on environment variables, the disk and a replaceable check, so each test gets
// cleared variables and its own folder tree, and everything is put back afterwards.
class SettingsFolderRule : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"KELVANE_SETTINGS_DIR", "XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // The text is copied before unsetenv, which may invalidate the pointer from getenv. An
            // empty optional marks a variable that was not set, as distinct from one set to empty
            // text.
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
        // The process id keeps test processes running in parallel out of each other's tree.
        root_ = fs::temp_directory_path() / ("kelvane_folders_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "program");
        program_ = folders::withSlash((root_ / "program").string());
    }
    void TearDown() override {
        // The installed check captures this fixture, so it must be removed before the fixture goes
        // away.
        folders::setWritableCheck(nullptr);
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(root_);
    }
    void ProgramFolderWritable(bool writable) {
        // Only the program folder gets the chosen answer; any other folder counts as writable.
        // Both sides carry the trailing slash, or the comparison would miss.
        folders::setWritableCheck([this, writable](const std::string& dir) {
            return folders::withSlash(dir) != program_ || writable;
        });
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    fs::path root_;
    std::string program_;
};

TEST_F(SettingsFolderRule, AWritableProgramFolderKeepsTheSettings) {
    ProgramFolderWritable(true);
    setenv("HOME", root_.c_str(), 1);
    EXPECT_EQ(folders::settingsDirFor(program_), program_);
    EXPECT_FALSE(folders::settingsRedirected(program_));
    EXPECT_FALSE(fs::exists(root_ / ".config"));
}

TEST_F(SettingsFolderRule, AProgramFolderThatIsNotWritableSendsThemToTheUsersConfiguration) {
    ProgramFolderWritable(false);
    setenv("HOME", root_.c_str(), 1);
    EXPECT_EQ(folders::settingsDirFor(program_), (root_ / ".config" / "Kelvane").string() + "/");
    // Asking for the folder also creates it.
    EXPECT_TRUE(fs::is_directory(root_ / ".config" / "Kelvane"));
    EXPECT_TRUE(folders::settingsRedirected(program_));

    // HOME is still set here, which shows that XDG_CONFIG_HOME takes precedence.
    setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
    EXPECT_EQ(folders::settingsDirFor(program_), (root_ / "xdg" / "Kelvane").string() + "/");

    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_EQ(folders::settingsDirFor(program_), program_) << "no other place to go";
}

TEST_F(SettingsFolderRule, AnInstalledCopyKeepsThemInTheUsersConfigurationEvenWhereItMayWrite) {
    ProgramFolderWritable(true);
    setenv("HOME", root_.c_str(), 1);
    // The temporary stream closes at the end of this statement, so the mark exists before the rule
    // looks for it.
    std::ofstream(fs::path(program_) / folders::kInstalledMark) << "installed";
    EXPECT_EQ(folders::settingsDirFor(program_), (root_ / ".config" / "Kelvane").string() + "/");
    EXPECT_TRUE(folders::settingsRedirected(program_));
}

TEST_F(SettingsFolderRule, TheEnvironmentNamesTheFolderEvenWhenItCannotBeOne) {
    ProgramFolderWritable(false);
    setenv("KELVANE_SETTINGS_DIR", (root_ / "mine" / "deep").c_str(), 1);
    EXPECT_EQ(folders::settingsDirFor(program_), (root_ / "mine" / "deep").string() + "/");
    EXPECT_TRUE(fs::is_directory(root_ / "mine" / "deep"));
    // A folder named by the environment does not count as redirected, although the program folder
    // is not writable.
    EXPECT_FALSE(folders::settingsRedirected(program_));

    // A plain file at that path cannot become a folder.
    std::ofstream(root_ / "file") << "x";
    setenv("KELVANE_SETTINGS_DIR", (root_ / "file").c_str(), 1);
    EXPECT_EQ(folders::settingsDirFor(program_), (root_ / "file").string() + "/")
        << "kept, for the main window to report, never the program folder instead";
}

}  // namespace
