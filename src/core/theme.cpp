/*
 * Decides between dark and light colours and hands them out. ApplyColorScheme stores the outcome
 * in g_DarkTheme, which the GetTheme getters read, so it has to run before them, and again for a
 * changed palette to switch them. The light colours are derived from the application palette on
 * each call.
 */
#include "core/theme.h"

#include <QGuiApplication>
#include <QPalette>
#include <cstdlib>
#include <cstring>

int g_DarkTheme = 0;

namespace {

// Equals no kUseColor value, so the first call with one of them reports a change.
int g_LastUseColor = -1;

QColor SystemColor(QPalette::ColorRole role) {
    return QGuiApplication::palette().color(QPalette::Active, role);
}

int TowardsWhite(int c) {
    // Multiplies before dividing to keep integer precision: 240 gives 240 + 135 / 10 = 253.
    return c + (255 - c) * 9 / 10;
}
int Dimmed(int c) {
    return c - c / 30;
}

}  // namespace

bool SystemPrefersDark() {
    if (const char* forced = std::getenv("KELVANE_THEME")) {
        if (std::strcmp(forced, "dark") == 0) return true;
        if (std::strcmp(forced, "light") == 0) return false;
    }
    return SystemColor(QPalette::Window).lightness() < 128;
}

bool IsDarkScheme(int useColor) {
    if (useColor == kUseColorDark) return true;
    return useColor == kUseColorSystem && SystemPrefersDark();
}

bool UsesWhiteBackground(int useColor) {
    return useColor != kUseColorSystem && useColor != kUseColorDark;
}

bool ApplyColorScheme(int useColor) {
    g_DarkTheme = IsDarkScheme(useColor) ? 1 : 0;
    // Compares settings, not g_DarkTheme: a palette turned dark under kUseColorSystem still
    // returns false.
    const bool changed = useColor != g_LastUseColor;
    g_LastUseColor = useColor;
    return changed;
}

QColor GetLightFaceColor() {
    const QColor face = SystemColor(QPalette::Button);
    return QColor(TowardsWhite(face.red()), TowardsWhite(face.green()), TowardsWhite(face.blue()));
}

QColor GetThemeBackColor() {
    return g_DarkTheme ? QColor(22, 32, 43) : GetLightFaceColor();
}

QColor GetThemeDisabledColor() {
    if (g_DarkTheme) return QColor(43, 46, 50);
    const QColor face = SystemColor(QPalette::Button);
    return QColor(Dimmed(face.red()), Dimmed(face.green()), Dimmed(face.blue()));
}

QColor GetThemeTextColor() {
    return g_DarkTheme ? QColor(158, 196, 238) : SystemColor(QPalette::WindowText);
}
