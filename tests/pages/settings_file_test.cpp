// The settings file at start-up and exit when its folder or the file itself is not what
// the program expects: nothing a user had is lost, and every problem is told once.
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "common/name_kinds.h"
#include "core/language.h"
#include "core/settings.h"
#include "main_window_fixture.h"
#include "platform/ui/prompter.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kAnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// Works on the real file system: a test prepares files, rights or links in the settings folder,
// runs Start and Close, and then looks at the folder, the messages and the bytes left behind.
class SettingsFileTest : public MainWindowTest {
  protected:
    void TearDown() override {
        // Comes before the base class's teardown, since a folder without write permission cannot
        // be emptied. Adding the rights leaves the folder's other bits alone.
        fs::permissions(Folder(), fs::perms::owner_all, fs::perm_options::add);
        MainWindowTest::TearDown();
        g_Language = 0;
    }
    fs::path Folder() const { return settingsDir_.path().toStdString(); }
    // Lists just the folder's top level, sorted because a directory iterator promises no order.
    // Stray temporary files and backups show up here too.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    const std::vector<ui::MessageRequest>& Shown() const { return ui::prompter().messages(); }
};

// The folder is locked after Start, so reading works and the save at Close is what fails. Root
// ignores missing write bits, so the test needs an ordinary user.
TEST_F(SettingsFileTest, AReadOnlySettingsFolderAtExitShowsTheErrorBoxAndKeepsTheOldFile) {
    struct Case {
        int language;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {0, "ERROR", "Error: the file could not be saved!\n\n%s\nAccess denied."},
        {1, "FEHLER", "Fehler: Die Datei konnte nicht gespeichert werden!\n\n%s\nZugriff verweigert."},
    };
    const std::string path = SettingsPath("Kelvane.ini");
    for (const Case& c : cases) {
        const std::string old =
            "[Common]\r\nLastDialog=54\r\nLanguage=" + std::to_string(c.language) + "\r\n";
        WriteFile(path, old);
        Start();
        g_Language = c.language;
        fs::permissions(Folder(), kAnyWrite, fs::perm_options::remove);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Close();
        // Unlocked before the checks, so the next round can write its file and a failed ASSERT
        // leaves no locked folder.
        fs::permissions(Folder(), fs::perms::owner_write, fs::perm_options::add);
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].caption, c.caption);
        EXPECT_EQ(Shown()[0].icon, ui::Icon::Error);
        std::string text = c.text;
        text.replace(text.find("%s"), 2, path);
        EXPECT_EQ(Shown()[0].text, text);
        EXPECT_EQ(ReadFile(path), old);
        EXPECT_EQ(Names(), std::vector<std::string>{"Kelvane.ini"});
        // Without this the second round would find two messages where it expects one.
        ui::prompter().reset();
    }
}

// Under POSIX, renaming a new file over an old one needs write permission on the folder, not on
// the file, so this folder would allow a replacement. The unchanged bytes and permission bits are
// there to catch one, and the skipped save must raise no box.
TEST_F(SettingsFileTest, AReadOnlySettingsFileStaysAsItIs) {
    const std::string path = SettingsPath("Kelvane.ini");
    WriteFile(path, "[Common]\r\nLastDialog=54\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    Start();
    EXPECT_EQ(g_Settings.LastDialog, 54);
    Close();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(ReadFile(path), "[Common]\r\nLastDialog=54\r\n");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::group_read);
}

// The variable is set before Start, so the whole session meets the bad path. Start and Close
// together may raise one message, for which one answer is scripted.
TEST_F(SettingsFileTest, ASettingsFolderThatIsNoFolderIsToldOnce) {
    const std::string notAFolder = SettingsPath("settings");
    WriteFile(notAFolder, "a file of the user's");
    setenv("KELVANE_SETTINGS_DIR", notAFolder.c_str(), 1);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Start();
    Close();
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].caption, "Kelvane");
    EXPECT_EQ(Shown()[0].icon, ui::Icon::Warning);
    EXPECT_EQ(Shown()[0].text, "The settings folder \"" + notAFolder +
                                   "\" named by KELVANE_SETTINGS_DIR is not a folder.\n\n"
                                   "The settings are not saved.");
    EXPECT_EQ(ReadFile(notAFolder), "a file of the user's");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings"}) << "nothing went elsewhere";
}

// Start and Close both meet the folder in the file's place, yet just one message may come. The
// last check makes sure nothing was written inside it either.
TEST_F(SettingsFileTest, ASettingsFileThatIsAFolderIsToldOnce) {
    fs::create_directory(Folder() / "Kelvane.ini");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Start();
    Close();
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, "\"" + SettingsPath("Kelvane.ini") +
                                   "\" is a folder, not a settings file.\n\nThe settings are not saved.");
    EXPECT_TRUE(fs::is_directory(Folder() / "Kelvane.ini"));
    EXPECT_TRUE(fs::is_empty(Folder() / "Kelvane.ini"));
}

// A settings file linked to a device or a pipe (linked to /dev/null, a common way to keep a
// program's settings from being saved) is never renamed over at Close: the device or the pipe
// stays what it was, and standard error says why the settings were not saved, without a box
// at every close. The device is a null device of the test's own (making one needs root). A
// link to a regular file is followed and the file written, as ever.
TEST_F(SettingsFileTest, ASettingsFileThatIsNoRegularFileIsKeptAndNamedOnStandardError) {
    const std::string path = SettingsPath("Kelvane.ini");
    // The links' targets live one level down, so the listing at the end shows this folder alone
    // unless something was left beside it.
    const fs::path real = Folder() / "real";
    fs::create_directory(real);
    const std::string refused = "kelvane: Error: the file could not be saved! " + path +
                                " It is no regular file but a device, a pipe or a socket, which the program "
                                "does not replace.\n";
    using name_kinds::Type;
    for (const auto& kind : name_kinds::Makeable({Type::fifo, Type::character, Type::regular})) {
        for (const bool linked : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (linked ? " through a link" : ""));
            const fs::path target = linked ? real / kind.name : fs::path(path);
            ASSERT_TRUE(name_kinds::Make(kind.type, target, "[Common]\r\nLastDialog=54\r\n"));
            if (linked) fs::create_symlink(target, path);
            Start();
            // Capturing begins after Start, so the text checked below comes from Close.
            testing::internal::CaptureStderr();
            Close();
            const std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_TRUE(Shown().empty());
            // symlink_status does not follow links. A save that renamed a new file over the path
            // would turn the link, pipe or device into a regular file, which these two checks
            // would notice.
            EXPECT_EQ(fs::symlink_status(target).type(), kind.type);
            EXPECT_EQ(fs::symlink_status(path).type(), linked ? fs::file_type::symlink : kind.type);
            if (kind.type == fs::file_type::regular) {
                EXPECT_EQ(errors.find("kelvane:"), std::string::npos) << errors;
                EXPECT_EQ(ReadFile(target.string()).rfind("[Common]\r\nFileVersion=2.24\r\n", 0), 0u);
            } else {
                EXPECT_NE(errors.find(refused), std::string::npos) << errors;
            }
            // The link goes first, then its target. Without a link both names are the same, and
            // the second remove merely returns false.
            fs::remove(path);
            fs::remove(target);
            ui::prompter().reset();
        }
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"real"}) << "no temporary file is left";
}

TEST_F(SettingsFileTest, AFileOfAnotherProgramIsKeptBesideTheNewSettings) {
    // The literal is split after \x7f because a hex escape swallows the hex digits that follow it,
    // and E is one.
    const std::string foreign(
        "\x7f"
        "ELF\x02\x01 not ours\r\nkey=value\r\n[Other]\r\n",
        33);
    // With .bak already taken, the foreign file must go to .bak.1 with its bytes unchanged, and
    // the older backup must not be overwritten.
    WriteFile(SettingsPath("Kelvane.ini"), foreign);
    WriteFile(SettingsPath("Kelvane.ini.bak"), "an older backup");
    Start();
    Close();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(ReadFile(SettingsPath("Kelvane.ini.bak")), "an older backup");
    EXPECT_EQ(ReadFile(SettingsPath("Kelvane.ini.bak.1")), foreign);
    EXPECT_EQ(ReadFile(SettingsPath("Kelvane.ini")).rfind("[Common]\r\nFileVersion=2.24\r\n", 0), 0u);

    // Our own file is no foreign one: the next exit keeps no further copy.
    Start();
    Close();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Kelvane.ini", "Kelvane.ini.bak", "Kelvane.ini.bak.1"}));
}

}  // namespace
