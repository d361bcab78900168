/*
 * Draws small pictures with QPainter onto transparent pixmaps and offers them to the picture
 * registry under the ids of OvraPicture. Each painter takes what varies, a direction, a colour or
 * an outcome, as an argument, and the registration ties those arguments to an id in a lambda
 * without captures. A pixmap is therefore painted when its lambda is called, not at registration.
 * The setup pages run the registration while they initialise, before ShowResult asks for a
 * picture.
 */
#include "pages/tools/ovra_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include "res/pictures.h"

namespace {

constexpr int kArrowSize = 22;
constexpr int kBarWidth = 34;
constexpr int kBarHeight = 14;
constexpr int kMarkSize = 14;

// A key face with a triangle pointing left or right; pressed keys are green.
QPixmap Arrow(bool right, bool pressed) {
    QPixmap pm(kArrowSize, kArrowSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pressed ? QColor(20, 110, 40) : QColor(130, 148, 170), 1.0));
    p.setBrush(pressed ? QColor(120, 210, 120) : QColor(223, 231, 240));
    p.drawRoundedRect(QRectF(1.5, 1.5, kArrowSize - 3, kArrowSize - 3), 4, 4);
    QPainterPath triangle;
    const double mid = kArrowSize / 2.0;
    // The right arrow has its tip at x = 22 - 5 = 17 and its back at 7; the left one mirrors this
    // to 5 and 15. Both triangles are thus 10 wide and 12 high.
    const double tip = right ? kArrowSize - 5.0 : 5.0;
    const double back = right ? 7.0 : kArrowSize - 7.0;
    triangle.moveTo(tip, mid);
    triangle.lineTo(back, mid - 6);
    triangle.lineTo(back, mid + 6);
    triangle.closeSubpath();
    // Without this the triangle would be framed in the outline colour of the key.
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? QColor(10, 80, 20) : QColor(40, 90, 140));
    p.drawPath(triangle);
    return pm;
}

QPixmap Bar(const QColor& colour) {
    QPixmap pm(kBarWidth, kBarHeight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(colour);
    // A one-pixel outline covers one pixel more than the given size, hence the -1: the bar fills
    // all 34 columns and rows 2 to 11, with two rows left free above and below.
    p.drawRect(0, 2, kBarWidth - 1, kBarHeight - 5);
    return pm;
}

QPixmap Mark(const QColor& colour) {
    QPixmap pm(kMarkSize, kMarkSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(colour);
    // The half-pixel origin lays the outline on whole pixels, which keeps it sharp under
    // antialiasing. The mark is 7 by 11, centred in the 14 by 14 picture.
    p.drawRect(QRectF(3.5, 1.5, kMarkSize - 7, kMarkSize - 3));
    return pm;
}

// A green tick or a red cross in a round badge.
QPixmap Result(bool ok) {
    constexpr int kSize = 28;
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ok ? QColor(40, 160, 60) : QColor(200, 40, 40));
    p.drawEllipse(QRectF(1, 1, kSize - 2, kSize - 2));
    p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (ok) {
        p.drawPolyline(QPolygonF({QPointF(8, 14.5), QPointF(12.5, 19), QPointF(20, 9.5)}));
    } else {
        p.drawLine(QPointF(9, 9), QPointF(19, 19));
        p.drawLine(QPointF(19, 9), QPointF(9, 19));
    }
    return pm;
}

}  // namespace

// A page that calls InitResultAndMenu runs this again, so the same ids can be registered more than
// once, each time with an equal painter.
void RegisterOvraPictures() {
    RegisterPicture(kPicOvraResultOk, [] { return Result(true); });
    RegisterPicture(kPicOvraResultFailed, [] { return Result(false); });
    RegisterPicture(kPicOvraArrowRight, [] { return Arrow(true, false); });
    RegisterPicture(kPicOvraArrowLeft, [] { return Arrow(false, false); });
    RegisterPicture(kPicOvraArrowLeftPressed, [] { return Arrow(false, true); });
    RegisterPicture(kPicOvraArrowRightPressed, [] { return Arrow(true, true); });
    RegisterPicture(kPicOvraStateReady, [] { return Bar(QColor(40, 170, 60)); });
    RegisterPicture(kPicOvraStateAbsent, [] { return Bar(QColor(180, 180, 180)); });
    RegisterPicture(kPicOvraStateBusy, [] { return Bar(QColor(240, 200, 30)); });
    RegisterPicture(kPicOvraStateFault, [] { return Bar(QColor(130, 20, 20)); });
    RegisterPicture(kPicOvraMarkNone, [] { return Mark(QColor(180, 180, 180)); });
    RegisterPicture(kPicOvraMarkA, [] { return Mark(QColor(40, 170, 60)); });
    RegisterPicture(kPicOvraMarkB, [] { return Mark(QColor(210, 40, 40)); });
}
