/*
 * Converts layouts from dialog units to pixels: a font is measured into base units, which then
 * scale every rectangle edge.
 */
#include "platform/ui/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

namespace ui {
namespace {

// a * b / c rounded half away from zero.
int mulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    const long long half = c / 2;
    // Division truncates toward zero, so half is added or subtracted by sign: 35 / 4 gives 37 / 4
    // = 9, and -35 / 4 gives -9.
    return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}

}  // namespace

QFont dialogFont(int pointSize) {
    if (QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        return QFont(QStringLiteral("DejaVu Sans"), pointSize);
    QFont font = QGuiApplication::font();
    font.setPointSize(pointSize);
    return font;
}

QFont fixedListFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    return font;
}

QSize dialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters over 26 give twice the average width; adding 1 before halving rounds it: 350
    // gives 13, then 7.
    return {(width / 26 + 1) / 2, metrics.height()};
}

QRect dluToPixels(const QRect& dlu, const QSize& baseUnits) {
    const int left = mulDiv(dlu.x(), baseUnits.width(), 4);
    const int top = mulDiv(dlu.y(), baseUnits.height(), 8);
    // Rounding the far edge, not the width, avoids gaps: at base width 7, x 2 and width 1 span
    // pixels 4 to 5.
    const int right = mulDiv(dlu.x() + dlu.width(), baseUnits.width(), 4);
    const int bottom = mulDiv(dlu.y() + dlu.height(), baseUnits.height(), 8);
    return {left, top, right - left, bottom - top};
}

}  // namespace ui
