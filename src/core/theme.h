#pragma once
// The colour scheme that the main window, the page tree, lists and edit fields follow.
#include <QColor>

// 1 while the dark colours are in force; set by ApplyColorScheme.
extern int g_DarkTheme;

// Values of the "UseColor" setting.
inline constexpr int kUseColorWhite = 0;
inline constexpr int kUseColorSystem = 1;
inline constexpr int kUseColorDark = 2;

// Whether the desktop asks for dark colours: KELVANE_THEME=dark or =light decides when set,
// otherwise the application palette does (dark when its window colour is dark).
bool SystemPrefersDark();

// Whether a "UseColor" value means dark colours now.
bool IsDarkScheme(int useColor);

// Whether the main window paints its background white ("White"); "System Color" and
// "Dark Mode" leave the background to the style.
bool UsesWhiteBackground(int useColor);

// Sets g_DarkTheme from "UseColor" and tells whether the value differs from the one of the
// previous call, in which case the main window repaints once it is up.
bool ApplyColorScheme(int useColor);

// The button face colour, 90 % of the way to white.
QColor GetLightFaceColor();
// Background of trees, lists and edit fields.
QColor GetThemeBackColor();
// Background of disabled trees and lists.
QColor GetThemeDisabledColor();
// Text colour of trees, lists and edit fields.
QColor GetThemeTextColor();
