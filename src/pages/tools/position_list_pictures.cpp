/*
 * Draws the page's button arrows and run-state lamps with QPainter instead of loading image files.
 * Registration ties each picture number to a captureless function that paints a new transparent
 * pixmap when called, so the drawings share no state.
 */
#include "pages/tools/position_list_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "pages/tools/position_list_page.h"
#include "res/pictures.h"

namespace {

constexpr int kIconSize = 16;
constexpr int kStateSize = 32;

QPixmap Blank(int size) {
    QPixmap pm(size, size);
    // A new QPixmap has undefined contents, so without this fill the corners around the shapes
    // could show garbage.
    pm.fill(Qt::transparent);
    return pm;
}

// A solid triangle pointing left or right.
QPixmap Arrow(bool right) {
    QPixmap pm = Blank(kIconSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The two directions mirror each other about x = 8: 16 - 13 = 3 for the tip, 16 - 4 = 12 for
    // the back.
    const double tip = right ? 13.0 : 3.0;
    const double back = right ? 4.0 : 12.0;
    path.moveTo(back, 2.5);
    path.lineTo(tip, 8.0);
    path.lineTo(back, 13.5);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 60, 120));
    p.drawPath(path);
    return pm;
}

// A round lamp with a symbol: the stage moving, stopped or arrived.
QPixmap StateLamp(const QColor& colour, int state) {
    QPixmap pm = Blank(kStateSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(150), 1.5));
    p.setBrush(colour);
    // The 2-pixel margin leaves room for the outline, which reaches 0.75 outside the ellipse.
    p.drawEllipse(QRectF(2, 2, kStateSize - 4, kStateSize - 4));
    p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    if (state == kListStateMoving) {
        QPainterPath arrow;
        arrow.moveTo(9, 16);
        arrow.lineTo(23, 16);
        arrow.moveTo(18, 11);
        arrow.lineTo(23, 16);
        arrow.lineTo(18, 21);
        // With the white brush still set, drawPath would close and fill the arrowhead as a
        // triangle.
        p.setBrush(Qt::NoBrush);
        p.drawPath(arrow);
    } else if (state == kListStateStopped) {
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(11, 11, 10, 10));
    } else {
        // Every state other than moving and stopped ends here, kListStateEnded included.
        QPainterPath tick;
        tick.moveTo(9, 16.5);
        tick.lineTo(14, 21.5);
        tick.lineTo(23.5, 11);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    return pm;
}

}  // namespace

void RegisterPositionListPictures() {
    RegisterPicture(kPicListPrevious, [] { return Arrow(false); });
    RegisterPicture(kPicListNext, [] { return Arrow(true); });
    RegisterPicture(kPicListMoving, [] { return StateLamp(QColor(230, 160, 0), kListStateMoving); });
    RegisterPicture(kPicListStopped, [] { return StateLamp(QColor(200, 40, 40), kListStateStopped); });
    RegisterPicture(kPicListArrived, [] { return StateLamp(QColor(40, 160, 60), kListStateArrived); });
}
