/*
 * Paints small pixmaps with QPainter and hands them out by number. Picture looks in its cache and
 * calls Draw on a miss; Draw asks the registered functions first and then its own switch.
 * ProgramIcon takes the same route, while ProgramIconPicture paints afresh on each call. The maps
 * have no lock and QPixmap needs the application object, so pictures are fetched on the
 * user-interface thread once that object exists.
 */
#include "res/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <map>

namespace {

// Colours may be built before the application object exists; pixmaps may not, so none stand at
// this level.
const QColor kGreen(0, 160, 60);
const QColor kDarkGreen(0, 100, 30);
const QColor kGrey(170, 170, 170);
const QColor kLightGrey(215, 215, 215);
const QColor kRed(220, 30, 30);
const QColor kDarkRed(130, 0, 0);

QPixmap Blank(int w, int h) {
    QPixmap pm(w, h);
    // A new pixmap's content is undefined until filled. Functions here that skip Blank cover every
    // pixel themselves.
    pm.fill(Qt::transparent);
    return pm;
}

void Text(QPainter& p, const QRect& r, const QString& text, const QColor& colour, int pixelSize) {
    QFont f("Arial");
    // Sized in pixels, not points, so the letters fit their fixed pictures whatever the screen's
    // resolution.
    f.setPixelSize(pixelSize);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// Axis-state icon: a disc or ring with a letter or two.
QPixmap AxisIcon(const QColor& fill, const QColor& ring, const QString& text, const QColor& textColour) {
    QPixmap pm = Blank(17, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // An invalid colour, QColor(), leaves that part out: number 372 passes two of them and gets
    // bare letters.
    p.setPen(ring.isValid() ? QPen(ring, 2) : Qt::NoPen);
    p.setBrush(fill.isValid() ? QBrush(fill) : Qt::NoBrush);
    // The ring's pen is 2 wide and reaches 1 beyond this outline: 0.5 to 16.5 across and 0 to 16
    // down, which just fits 17 by 16.
    p.drawEllipse(QRectF(1.5, 1, 14, 14));
    Text(p, pm.rect(), text, textColour, text.size() > 1 ? 8 : 10);
    return pm;
}

QPixmap CrossedDisc() {
    // AxisIcon's own painter has ended by the time it returns; a pixmap takes one painter at a
    // time.
    QPixmap pm = AxisIcon(kLightGrey, kGrey, "", Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kGrey.darker(130), 1.5));
    p.drawLine(QPointF(4, 4), QPointF(13, 12));
    p.drawLine(QPointF(13, 4), QPointF(4, 12));
    return pm;
}

QPixmap BarInCircle() {
    QPixmap pm = AxisIcon(QColor(), kGrey, "", Qt::black);
    QPainter p(&pm);
    p.fillRect(QRect(4, 7, 9, 2), kGrey.darker(140));
    return pm;
}

QPixmap ClInWindow() {
    QPixmap pm = Blank(17, 16);
    QPainter p(&pm);
    p.setPen(QPen(kGreen, 1));
    // A 1-pixel outline covers one more than the width and height given: columns 1 to 15 and rows
    // 1 to 14, leaving a clear pixel all round.
    p.drawRect(1, 1, 14, 13);
    Text(p, pm.rect(), "CL", kGreen, 8);
    return pm;
}

// Limit bar: three cells, left, middle, right.
QPixmap LimitBar(const QColor& left, const QColor& middle, const QColor& right) {
    QPixmap pm(17, 3);
    QPainter p(&pm);
    // The cells are 6, 5 and 6 wide and fill all 17 columns, so no background is needed.
    p.fillRect(0, 0, 6, 3, left);
    p.fillRect(6, 0, 5, 3, middle);
    p.fillRect(11, 0, 6, 3, right);
    return pm;
}

QPixmap MarkBar(const QColor& colour) {
    QPixmap pm(6, 17);
    pm.fill(colour);
    return pm;
}

QPixmap TcMark(bool both) {
    QPixmap pm = Blank(17, 7);
    QPainter p(&pm);
    if (both) p.fillRect(pm.rect(), kGreen);
    Text(p, pm.rect(), "TC", both ? Qt::white : Qt::black, 7);
    return pm;
}

QPixmap Lamp(const QColor& colour) {
    QPixmap pm = Blank(10, 10);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(0.5, 0.5, 9, 9));
    return pm;
}

QPixmap Stop() {
    QPixmap pm = Blank(130, 80);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(205, 33, 29), 3));
    p.setBrush(QColor(237, 42, 37));
    p.drawRoundedRect(QRectF(2, 2, 126, 76), 12, 12);
    Text(p, pm.rect(), "STOP", Qt::white, 30);
    return pm;
}

QPixmap Joystick(bool on) {
    QPixmap pm = Blank(64, 40);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = on ? kGreen : kGrey;
    p.setBrush(base.lighter(130));
    p.setPen(QPen(base.darker(150), 1.5));
    p.drawRoundedRect(QRectF(14, 26, 36, 10), 3, 3);
    // Switched on, the stick leans 6 to the right, from 32 to 38. The knob uses the same x and is
    // painted afterwards, over the stick's end.
    p.drawLine(QPointF(32, 26), QPointF(on ? 38 : 32, 10));
    p.setBrush(on ? kRed : kGrey.darker(120));
    p.drawEllipse(QPointF(on ? 38 : 32, 9), 5, 5);
    return pm;
}

QPixmap Splash() {
    QPixmap pm(360, 160);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 160);
    g.setColorAt(0, QColor(22, 32, 43));
    g.setColorAt(1, QColor(43, 70, 100));
    p.fillRect(pm.rect(), g);
    p.setPen(QPen(QColor(158, 196, 238), 2));
    // Four parallel strokes, 20 apart: the first runs from x 30 to 60, the last from 90 to 120.
    for (int i = 0; i < 4; ++i) p.drawLine(30 + i * 20, 120, 60 + i * 20, 40);
    Text(p, QRect(110, 40, 240, 60), "Kelvane", QColor(158, 196, 238), 42);
    Text(p, QRect(110, 95, 240, 30), "2.24", Qt::white, 18);
    return pm;
}

QPixmap Led(const QColor& colour) {
    QPixmap pm = Blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight sits up and left of the disc's centre at (8, 8). The far edge lies about 9.2
    // from it, beyond the radius of 8, and so has the plain colour.
    QRadialGradient shine(QPointF(6, 5.5), 8);
    shine.setColorAt(0, colour.lighter(170));
    shine.setColorAt(1, colour);
    p.setBrush(shine);
    p.setPen(QPen(colour.darker(160), 1));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    return pm;
}

std::map<int, PictureDraw>& Registered() {
    // Built on first use, so a registrar object running before main finds it ready whatever the
    // order of initialization. It is never freed.
    static auto* draws = new std::map<int, PictureDraw>;
    return *draws;
}

QPixmap Draw(int id) {
    // Registered functions come first, so a page can also replace a number listed below.
    if (const auto it = Registered().find(id); it != Registered().end()) return it->second();
    switch (id) {
        case 181:
            return Led(kRed);
        case 183:
            return Led(kGrey);
        case 184:
            return Led(QColor(0, 200, 70));
        case 235:
            return Led(QColor(240, 200, 0));
        case 128:
            return ProgramIconPicture(32);
        case 168:
            return Stop();
        case 195:
            return Lamp(kGrey);
        case 196:
            return Lamp(QColor(240, 200, 0));
        case 197:
            return Lamp(QColor(90, 130, 220));
        case 234:
            return Lamp(kGreen);
        case 229:
            return Joystick(false);
        case 230:
            return Joystick(true);
        case 249:
            return Splash();
        case 311:
            // A real but transparent pixmap of the axis icons' size, unlike the null one for an
            // unknown number.
            return Blank(17, 16);
        case 246:
            return CrossedDisc();
        case 245:
            return AxisIcon(kGreen, QColor(), "M", Qt::white);
        case 310:
            return AxisIcon(kLightGrey, QColor(), "M", Qt::black);
        case 269:
            return AxisIcon(kGreen, QColor(), "CL", Qt::white);
        case 308:
            return AxisIcon(QColor(), kGreen, "CL", kGrey.darker(130));
        case 375:
            return ClInWindow();
        case 372:
            return AxisIcon(QColor(), QColor(), "CL", kGrey.darker(130));
        case 373:
            return AxisIcon(QColor(), kRed, "CL", kGrey.darker(130));
        case 374:
            return BarInCircle();
        case 247:
            return AxisIcon(kRed, QColor(), "!", Qt::white);
        case 366:
            return AxisIcon(QColor(), kRed, "!", kRed);
        case 300:
            // In 300 to 303 only the outer cells change: left green in 301, right in 302, both in
            // 303. The bars with a coloured middle keep the left green, and 331 and 397 have the
            // right green too.
            return LimitBar(kGrey, kGrey, kGrey);
        case 301:
            return LimitBar(kGreen, kGrey, kGrey);
        case 302:
            return LimitBar(kGrey, kGrey, kGreen);
        case 303:
            return LimitBar(kGreen, kGrey, kGreen);
        case 330:
            return LimitBar(kGreen, QColor(0, 0, 220), kGrey);
        case 331:
            return LimitBar(kGreen, QColor(0, 0, 220), kGreen);
        case 396:
            return LimitBar(kGreen, QColor(0, 200, 220), kGrey);
        case 397:
            return LimitBar(kGreen, QColor(0, 200, 220), kGreen);
        case 400:
            return LimitBar(QColor(240, 210, 0), kGrey, kGrey);
        case 304:
            return MarkBar(kLightGrey);
        case 305:
            return MarkBar(kGreen);
        case 306:
            return MarkBar(kDarkGreen);
        case 333:
            return MarkBar(kRed);
        case 334:
            return MarkBar(kDarkRed);
        case 419:
            return TcMark(false);
        case 420:
            return TcMark(true);
        default:
            return {};
    }
}

}  // namespace

QPixmap Picture(int id) {
    // Kept for the whole run; never destroyed after the application object.
    static auto* cache = new std::map<int, QPixmap>;
    auto it = cache->find(id);
    // A null result is kept as well, so a number once looked up is never drawn again, even if a
    // function is registered for it later.
    if (it == cache->end()) it = cache->emplace(id, Draw(id)).first;
    // The copy shares its pixels with the cached one; painting on it detaches it and leaves the
    // cache unchanged.
    return it->second;
}

void RegisterPicture(int id, PictureDraw draw) {
    // A second registration of a number replaces the first.
    Registered()[id] = draw;
}

// Drawn on a grid of 32 units, scaled to the size asked for.
QPixmap ProgramIconPicture(int size) {
    constexpr double kGrid = 32.0;
    QPixmap pm = Blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on units are grid units, the font's size included: at size 64 the factor is 2, so
    // the 30-unit square becomes 60 pixels and the 22-unit letter 44.
    p.scale(size / kGrid, size / kGrid);
    p.setBrush(QColor(22, 32, 43));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    Text(p, QRect(0, 0, 32, 32), "K", QColor(158, 196, 238), 22);
    return pm;
}

QIcon ProgramIcon() {
    return QIcon(Picture(kPicProgramIcon));
}
