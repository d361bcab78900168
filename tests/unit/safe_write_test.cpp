/*
 * Checks that files::safeWrite replaces a file's content whole or leaves everything as it was. It
 * returns 0 when the content was written and an error code when not, and the tests compare that
 * code with what is then on disk. They look at the content, the permissions, the kind of file and
 * the names in the folder, where a forgotten temporary file would show. The last test runs several
 * writers against one reader.
 */
#include "platform/safe_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/name_kinds.h"
#include "ini_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kAnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// The folder is named by process id alone, so the tests of one process use the same path in turn;
// SetUp therefore empties it before each of them.
class SafeWrite : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kelvane_safe_write_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Entries cannot be removed from a folder without write permission, and a test here takes
        // it away, so the owner's rights come back first.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    static std::string Read(const fs::path& path) { return ini_test::Bytes(path); }
    static void Write(const fs::path& path, const std::string& bytes) { ini_test::WriteBytes(path, bytes); }
    // Sorted, because directory_iterator gives no fixed order and the results are compared with
    // whole lists. Only the top level is listed.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

TEST_F(SafeWrite, ReplacesTheFileAndKeepsItsPermissions) {
    const fs::path file = dir_ / "a.ini";
    Write(file, "old");
    // Differs from the mode a new file gets under the common umask 022, so a replacement that did
    // not take over the old permissions would be noticed.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(files::safeWrite(file.string(), "new"), 0);
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.ini"});
}

TEST_F(SafeWrite, RefusesWhatItMustNotTouchAndLeavesItAsItWas) {
    const fs::path locked = dir_ / "locked.ini";
    Write(locked, "mine");
    // Only the file is read-only, not its folder. Renaming another file over it needs write
    // permission on the folder alone, so the system would not refuse that, and safeWrite has to.
    fs::permissions(locked, kAnyWrite, fs::perm_options::remove);
    EXPECT_EQ(files::safeWrite(locked.string(), "new"), EACCES);
    EXPECT_EQ(Read(locked), "mine");
    EXPECT_EQ(fs::status(locked).permissions() & kAnyWrite, fs::perms::none) << "stays read-only";

    fs::create_directories(dir_ / "folder.ini");
    EXPECT_EQ(files::safeWrite((dir_ / "folder.ini").string(), "new"), EISDIR);
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.ini"));
    EXPECT_EQ(files::safeWrite((dir_ / "missing" / "x.ini").string(), "new"), ENOENT);

    const fs::path inLocked = dir_ / "a.ini";
    Write(inLocked, "old");
    // Now the other way round: the file may be written, but its folder takes no new entries.
    fs::permissions(dir_, kAnyWrite, fs::perm_options::remove);
    EXPECT_EQ(files::safeWrite(inLocked.string(), "new"), EACCES) << "a read-only folder";
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Read(inLocked), "old");
    // The list also shows that the refused writes left no temporary file and that the folder
    // "missing" was not created.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.ini", "folder.ini", "locked.ini"}));
}

TEST_F(SafeWrite, FollowsALinkToTheFileItNames) {
    fs::create_directories(dir_ / "real");
    const fs::path target = dir_ / "real" / "Kelvane.ini";
    Write(target, "old");
    fs::create_symlink(target, dir_ / "Kelvane.ini");
    EXPECT_EQ(files::safeWrite((dir_ / "Kelvane.ini").string(), "new"), 0);
    // A rename onto the link's own name would put a regular file in its place and leave the target
    // with the old content.
    EXPECT_TRUE(fs::is_symlink(dir_ / "Kelvane.ini"));
    EXPECT_EQ(Read(target), "new");
}

// A name that is no regular file, itself or through a link, is never renamed over: the pipe,
// the socket or the device stays what it was (a device of the system's, /dev/null, would be
// lost to every program), nothing is written beside it, and the reason is told. A device node
// needs root to be made; the test makes its own, never touching the system's. A regular file,
// directly or through a link, is written as before.
TEST_F(SafeWrite, ANameThatIsNoRegularFileIsNeverReplaced) {
    const fs::path real = dir_ / "real";
    fs::create_directories(real);
    using name_kinds::Type;
    for (const auto& kind :
         name_kinds::Makeable({Type::fifo, Type::socket, Type::character, Type::regular})) {
        for (const bool linked : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (linked ? " through a link" : ""));
            // The target of a link lies in another folder than the link, so both folders are
            // checked for leftovers at the end.
            const fs::path target = (linked ? real : dir_) / (std::string(kind.name) + ".ini");
            ASSERT_TRUE(name_kinds::Make(kind.type, target)) << std::strerror(errno);
            const fs::path named = linked ? dir_ / (std::string("link-") + kind.name + ".ini") : target;
            if (linked) fs::create_symlink(target, named);
            // The regular file is the control case: it shows that the refusals come from the kind
            // of file and not from the way the test names it.
            const int expected = kind.type == fs::file_type::regular ? 0 : files::kNoRegularFile;
            // Asked before the write, and must give the same answer the write then returns.
            EXPECT_EQ(files::writeRefusal(named.string()), expected);
            EXPECT_EQ(files::safeWrite(named.string(), "new"), expected);
            // symlink_status looks at the name itself, so a link replaced by a file would show in
            // the second check.
            EXPECT_EQ(fs::symlink_status(target).type(), kind.type);
            EXPECT_EQ(fs::symlink_status(named).type(), linked ? fs::file_type::symlink : kind.type);
            // Only a regular file is read back; opening a pipe to read would wait for a writer.
            if (kind.type == fs::file_type::regular) {
                EXPECT_EQ(Read(target), "new");
            }
            // Both names go, so that whatever is left after the loop was made by safeWrite.
            // Without a link they are the same path, and removing it a second time does nothing.
            fs::remove(target);
            fs::remove(named);
        }
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"real"}) << "no temporary file is left";
    EXPECT_TRUE(fs::is_empty(real));
}

// Writers in several threads at once: a reader never sees anything but one whole content.
TEST_F(SafeWrite, WritersAtOnceNeverLeaveAHalfWrittenFile) {
    const fs::path file = dir_ / "Kelvane.ini";
    std::vector<std::string> contents;
    // Each content is 200000 times one letter, so a cut-off or mixed file equals none of the four.
    for (char c : {'a', 'b', 'c', 'd'}) contents.emplace_back(200000, c);
    // The file must exist before the reader starts, or a read that finds nothing would count as
    // torn.
    Write(file, contents[0]);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (const std::string& content : contents) {
        // The threads hold references to contents and failures, which must stay unchanged in place
        // until the writers are joined.
        writers.emplace_back([&file, &content, &failures] {
            for (int i = 0; i < 20; ++i) {
                if (files::safeWrite(file.string(), content) != 0) ++failures;
            }
        });
    }
    // Needs no atomic: only the reader changes it, and it is compared after that thread is joined.
    int torn = 0;
    std::thread reader([&] {
        while (!done.load()) {
            const std::string seen = Read(file);
            if (std::find(contents.begin(), contents.end(), seen) == contents.end()) ++torn;
        }
    });
    for (std::thread& writer : writers) writer.join();
    // Set only after all 80 writes are done, so the reader keeps looking until the last of them.
    done = true;
    reader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"Kelvane.ini"}) << "no temporary file is left";
}

}  // namespace
