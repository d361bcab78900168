/*
 * Checks the rules that shape the program's start without opening its window: the title text, the
 * service marker, the window's place on the screen and the search for a file in any letter case.
 * Title and placement are plain calls with values in and out, while the marker and search tests
 * make real files in a temporary folder. The marker tests reuse one file name for case after case,
 * so each case must replace or remove what the one before left.
 */
#include "app/startup_rules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/title_format.h"

namespace {

// An empty page name adds no dash. Firmware number 0 adds nothing, 1 adds the number but not the
// hours passed with it, and 6 adds hours rounded to two decimals, 12.345 to 12.35.
TEST(TitleFormat, Forms) {
    EXPECT_EQ(TitleBase(false), "Kelvane 2.24 [Offline]");
    EXPECT_EQ(TitleBase(true), "Kelvane 2.24");
    EXPECT_EQ(TitleWithPage(false, "Connect"), "Kelvane 2.24 [Offline] - Connect");
    EXPECT_EQ(TitleWithPage(true, ""), "Kelvane 2.24");
    EXPECT_EQ(TitlePagePart("ETS[1]", 0, 3.0), "ETS[1]");
    EXPECT_EQ(TitlePagePart("ETS[1]", 1, 3.0), "ETS[1]  (ETS Firmware 1)");
    EXPECT_EQ(TitlePagePart("ETS[2]", 6, 12.345), "ETS[2]  (ETS Firmware 6, 12.35 operating hours)");
}

class ServiceMarker : public testing::Test {
  protected:
    // Replaces earlier content. The temporary stream is closed at the end of its statement, so the
    // bytes are in the file before the path is returned.
    std::string Write(const std::string& content) {
        const std::string path = dir_.filePath("Service.ser").toStdString();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(ServiceMarker, Rules) {
    const ServiceMode none = ReadServiceMarker(dir_.filePath("Service.ser").toStdString());
    EXPECT_EQ(none.serviceFile, 0);
    EXPECT_EQ(none.serviceRestricted, 1);
    EXPECT_EQ(none.interfaceType, 2);

    struct Case {
        const char* content;
        int restricted;
        int interfaceType;
    };
    // Twelve letters put QZ at characters 13 and 14, which still counts; thirteen put the Z at 15,
    // outside the part that is read.
    const Case cases[] = {
        {"", 1, 2},
        {"service\r\n", 1, 2},
        {"QZ\r\n", 0, 1},
        {"abcdefghijklQZ\r\n", 0, 1},   // code ends at character 14
        {"abcdefghijklmQZ\r\n", 1, 2},  // code starts beyond the first 14
        {"\r\nQZ\r\n", 1, 2},           // only the first line counts
    };
    for (const Case& c : cases) {
        const ServiceMode mode = ReadServiceMarker(Write(c.content));
        EXPECT_EQ(mode.serviceFile, 1) << c.content;
        EXPECT_EQ(mode.serviceRestricted, c.restricted) << c.content;
        EXPECT_EQ(mode.interfaceType, c.interfaceType) << c.content;
    }
    EXPECT_EQ(BatchServiceMode().serviceFile, 1);
    EXPECT_EQ(BatchServiceMode().serviceRestricted, 0);
}

// A marker that is no regular file is none, and it is found so at once: a pipe would have the
// start wait for a writer for ever, /dev/zero be read until memory runs out. A marker of any
// size is read by its first line's start alone.
TEST_F(ServiceMarker, ANameThatIsNoRegularFileIsNoMarker) {
    const std::string path = dir_.filePath("Service.ser").toStdString();
    const struct {
        const char* name;
        std::function<void()> make;
        int serviceFile;
        int restricted;
    } cases[] = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, 0, 1},
        {"pipe through a link",
         [&] {
             const std::string pipe = dir_.filePath("pipe").toStdString();
             ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
             std::filesystem::create_symlink(pipe, path);
         },
         0, 1},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); }, 0, 1},
        {"folder", [&] { std::filesystem::create_directory(path); }, 0, 1},
        {"a large file", [&] { Write("xxQZ\r\n" + std::string(8 << 20, 'x')); }, 1, 0},
        {"a file", [&] { Write("QZ"); }, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const ServiceMode mode = ReadServiceMarker(path);
        EXPECT_EQ(mode.serviceFile, c.serviceFile);
        EXPECT_EQ(mode.serviceRestricted, c.restricted);
        // remove deletes a link and not its target, so /dev/zero is untouched. Where no pipe was
        // made, the second call does nothing.
        std::filesystem::remove(path);
        std::filesystem::remove(dir_.filePath("pipe").toStdString());
    }
}

// The variable replaces the built-in code rather than adding to it, and is looked up at each read.
// It is unset again because the environment outlives the test.
TEST_F(ServiceMarker, CodeComesFromTheSetting) {
    setenv("KELVANE_SERVICE_CODE", "K7", 1);
    EXPECT_EQ(ReadServiceMarker(Write("xxK7\r\n")).serviceRestricted, 0);
    EXPECT_EQ(ReadServiceMarker(Write("QZ\r\n")).serviceRestricted, 1);
    unsetenv("KELVANE_SERVICE_CODE");
    EXPECT_EQ(ReadServiceMarker(Write("QZ\r\n")).serviceRestricted, 0);
}

// A saved position counts while more than 10 pixels remain to the right and lower edges: 1909 and
// 1029 pass, 1910 and 1030 do not. Otherwise the window is centred, here at 560 and 220. A width
// of 50 gives Template even at a good position, and so does a height of 1041 on a screen of 1040.
TEST(Placement, ValidityRules) {
    const ScreenArea screen{0, 0, 1920, 1040};
    const Rect size{100, 100, 800, 600};
    auto choose = [&](int l, int t, Rect r) { return ChoosePlacement(l, t, r, screen); };

    Placement p = choose(200, 150, size);
    EXPECT_EQ(p.choice, PlacementChoice::Saved);
    EXPECT_EQ(p.rect.left, 200);
    EXPECT_EQ(p.rect.top, 150);
    EXPECT_EQ(p.rect.width, 800);

    for (auto [l, t] : {std::pair{-5, 100}, {100, -1}, {1910, 100}, {100, 1030}, {-10000000, -10000000}}) {
        p = choose(l, t, size);
        EXPECT_EQ(p.choice, PlacementChoice::Centred) << l << "," << t;
        EXPECT_EQ(p.rect.left, (1920 - 800) / 2);
        EXPECT_EQ(p.rect.top, (1040 - 600) / 2);
    }
    EXPECT_EQ(choose(1909, 1029, size).choice, PlacementChoice::Saved);
    EXPECT_EQ(choose(100, 100, Rect{0, 0, 50, 600}).choice, PlacementChoice::Template);
    EXPECT_EQ(choose(-5, 100, Rect{0, 0, 800, 1041}).choice, PlacementChoice::Template);
    EXPECT_EQ(ChoosePlacement(-5, 0, size, ScreenArea{-1920, -10, 1920, 1040}).choice,
              PlacementChoice::Saved);
    EXPECT_EQ(ChoosePlacement(-1921, 0, size, ScreenArea{-1920, -10, 1920, 1040}).choice,
              PlacementChoice::Template);
}

}  // namespace

namespace {

// Needs a file system that tells case apart, since two names differing in case alone stand side by
// side. When nothing matches, or the folder is missing, the path comes back as asked for.
TEST(FindFileIgnoringCase, ExactNameFirstThenAnyCase) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    EXPECT_EQ(FindFileIgnoringCase(folder, "Service.ser"), folder + "Service.ser");
    std::ofstream(folder + "SERVICE.SER") << "QZ";
    EXPECT_EQ(FindFileIgnoringCase(folder, "Service.ser"), folder + "SERVICE.SER");
    std::ofstream(folder + "Service.ser") << "x";
    EXPECT_EQ(FindFileIgnoringCase(folder, "Service.ser"), folder + "Service.ser");
    EXPECT_EQ(FindFileIgnoringCase(folder + "missing/", "Parlon4.ini"), folder + "missing/Parlon4.ini");
}

}  // namespace
