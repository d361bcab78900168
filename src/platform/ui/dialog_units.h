#pragma once
// Layouts are given in dialog units, which scale with the dialog font: a
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its character height.
#include <QFont>
#include <QRect>
#include <QSize>

namespace ui {

// The dialogs' font: DejaVu Sans at the given point size, or the default
// font at that size where DejaVu Sans is not installed.
QFont dialogFont(int pointSize = 9);

// The fixed-pitch font of protocol lists: Courier New at 12 pixels, or the nearest
// fixed-pitch font installed.
QFont fixedListFont();

// Average character width and character height of a font, in pixels.
QSize dialogBaseUnits(const QFont& font);

// A rectangle in dialog units in pixels; each edge is converted on its own and
// rounded, so adjoining rectangles stay adjoining.
QRect dluToPixels(const QRect& dlu, const QSize& baseUnits);

}  // namespace ui
