/*
 * Checks how the colours and the dark or light decision follow from the UseColor setting, the
 * desktop palette and the KELVANE_THEME variable. These inputs and g_DarkTheme are process-wide,
 * so the fixture saves them, sets a known light starting point and restores them after each test.
 * The colour getters are tested by setting the flag directly, while the last test lets
 * ApplyColorScheme set it.
 */
#include "core/theme.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Gives each test a known palette and no KELVANE_THEME, and restores both.
class Theme : public ::testing::Test {
  protected:
    void SetUp() override {
        // getenv returns null for an unset variable, and savedEnv_ then stays empty, so TearDown()
        // can tell unset from set to "". The value is copied into a string because the pointer may
        // not survive the unsetenv that follows.
        if (const char* value = std::getenv("KELVANE_THEME")) savedEnv_ = value;
        unsetenv("KELVANE_THEME");
        savedDark_ = g_DarkTheme;
        UsePalette(QColor(240, 240, 240), QColor(200, 100, 0), QColor(1, 2, 3));
    }
    void TearDown() override {
        QGuiApplication::setPalette(savedPalette_);
        if (savedEnv_)
            setenv("KELVANE_THEME", savedEnv_->c_str(), 1);
        else
            unsetenv("KELVANE_THEME");
        g_DarkTheme = savedDark_;
    }
    // setColor without a colour group sets the role for active, inactive and disabled alike, so
    // the result does not depend on the window state.
    static void UsePalette(QColor window, QColor button, QColor windowText) {
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Button, button);
        palette.setColor(QPalette::WindowText, windowText);
        QGuiApplication::setPalette(palette);
    }

  private:
    // Taken while the fixture is constructed, before SetUp() replaces the palette.
    QPalette savedPalette_ = QGuiApplication::palette();
    std::optional<std::string> savedEnv_;
    int savedDark_ = 0;
};

// With the button colour (200, 100, 0), red becomes 200 + 55 * 9 / 10 = 249 and the disabled red
// 200 - 200 / 30 = 194. The three different channels would expose a swapped one.
TEST_F(Theme, LightColoursComeFromTheButtonFace) {
    g_DarkTheme = 0;
    // c + (255 - c) * 9 / 10 and c - c / 30, in integers.
    EXPECT_EQ(GetLightFaceColor(), QColor(249, 239, 229));
    EXPECT_EQ(GetThemeBackColor(), QColor(249, 239, 229));
    EXPECT_EQ(GetThemeDisabledColor(), QColor(194, 97, 0));
    EXPECT_EQ(GetThemeTextColor(), QColor(1, 2, 3));
}

TEST_F(Theme, DarkColoursAreFixed) {
    g_DarkTheme = 1;
    EXPECT_EQ(GetThemeBackColor(), QColor(22, 32, 43));
    EXPECT_EQ(GetThemeDisabledColor(), QColor(43, 46, 50));
    EXPECT_EQ(GetThemeTextColor(), QColor(158, 196, 238));
    // The light face colour still comes from the palette's button colour when the dark flag is
    // set.
    EXPECT_EQ(GetLightFaceColor(), QColor(249, 239, 229));
}

TEST_F(Theme, UseColorChoosesTheScheme) {
    // A light desktop.
    EXPECT_FALSE(IsDarkScheme(kUseColorWhite));
    EXPECT_FALSE(IsDarkScheme(kUseColorSystem));
    EXPECT_TRUE(IsDarkScheme(kUseColorDark));
    // A setting of 5 gives the light scheme, like kUseColorWhite.
    EXPECT_FALSE(IsDarkScheme(5));
    // A dark desktop only matters for "System Color".
    UsePalette(QColor(30, 30, 30), QColor(50, 50, 50), QColor(220, 220, 220));
    EXPECT_FALSE(IsDarkScheme(kUseColorWhite));
    EXPECT_TRUE(IsDarkScheme(kUseColorSystem));
    EXPECT_TRUE(IsDarkScheme(kUseColorDark));
}

TEST_F(Theme, EnvironmentOverridesThePalette) {
    setenv("KELVANE_THEME", "dark", 1);
    EXPECT_TRUE(SystemPrefersDark());
    EXPECT_TRUE(IsDarkScheme(kUseColorSystem));
    EXPECT_FALSE(IsDarkScheme(kUseColorWhite));
    UsePalette(QColor(30, 30, 30), QColor(50, 50, 50), QColor(220, 220, 220));
    setenv("KELVANE_THEME", "light", 1);
    EXPECT_FALSE(SystemPrefersDark());
    EXPECT_FALSE(IsDarkScheme(kUseColorSystem));
    // An unrecognised value is ignored and the palette decides. The result is true because the
    // dark palette was set just before; under the starting palette it would be false.
    setenv("KELVANE_THEME", "something", 1);
    EXPECT_TRUE(SystemPrefersDark());
}

TEST_F(Theme, WhiteBackgroundOnlyWithoutSystemOrDark) {
    EXPECT_TRUE(UsesWhiteBackground(kUseColorWhite));
    EXPECT_FALSE(UsesWhiteBackground(kUseColorSystem));
    EXPECT_FALSE(UsesWhiteBackground(kUseColorDark));
    // The value -1 counts as white, so the white background is the default for an unknown setting.
    EXPECT_TRUE(UsesWhiteBackground(-1));
}

TEST_F(Theme, ApplySetsTheFlagAndReportsChanges) {
    setenv("KELVANE_THEME", "dark", 1);
    // The result is not checked here, as it depends on what was applied earlier. The call sets the
    // starting point for the next ones.
    ApplyColorScheme(kUseColorWhite);
    EXPECT_EQ(g_DarkTheme, 0);
    EXPECT_FALSE(ApplyColorScheme(kUseColorWhite));
    EXPECT_TRUE(ApplyColorScheme(kUseColorSystem));
    EXPECT_EQ(g_DarkTheme, 1);
    // The desktop turning light is taken over at the next refresh, without a UseColor change.
    setenv("KELVANE_THEME", "light", 1);
    // The result is false although the flag goes from 1 to 0: it reports a changed setting, not a
    // changed flag. A caller that must react to the desktop has to look at g_DarkTheme as well.
    EXPECT_FALSE(ApplyColorScheme(kUseColorSystem));
    EXPECT_EQ(g_DarkTheme, 0);
    EXPECT_TRUE(ApplyColorScheme(kUseColorDark));
    EXPECT_EQ(g_DarkTheme, 1);
}

}  // namespace
