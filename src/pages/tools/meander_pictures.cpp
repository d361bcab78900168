/*
 * Draws the small raster sketches in code and hands them to the picture registry under the
 * MeanderPicture ids. RegisterMeanderPictures ties each id to one Draw instance, which calls
 * Pattern with three flags. Pattern lays out the lines through Place, so swapping the axes changes
 * only the coordinates, and it finishes with DrawArrowHead where the run ends. Nothing is kept
 * between calls.
 */
#include "pages/tools/meander_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "pages/tools/meander_page.h"
#include "res/pictures.h"

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 104;
constexpr int kLines = 4;
constexpr double kMargin = 12.0;

struct Look {
    bool unidir;
    bool swapped;
    bool active;
};

// A point of the raster in step/line coordinates (0..1 each), placed along X or, swapped,
// along Y.
QPointF Place(double step, double line, bool swapped) {
    const double w = kWidth - 2 * kMargin;
    const double h = kHeight - 2 * kMargin;
    if (swapped) return {kMargin + line * w, kHeight - kMargin - step * h};
    return {kMargin + step * w, kHeight - kMargin - line * h};
}

void DrawArrowHead(QPainter& p, QPointF tip, QPointF from) {
    const QPointF d = tip - from;
    // The lower bound keeps the division defined when tip and from coincide.
    const double len = std::max(1e-6, std::hypot(d.x(), d.y()));
    const QPointF u(d.x() / len, d.y() / len);
    const QPointF n(-u.y(), u.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - 7 * u + 3.5 * n);
    head.lineTo(tip - 7 * u - 3.5 * n);
    head.closeSubpath();
    p.fillPath(head, p.pen().color());
}

QPixmap Pattern(Look look) {
    QPixmap pm(kWidth, kHeight);
    pm.fill(look.active ? QColor(252, 252, 246) : QColor(236, 236, 236));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look.active ? QColor(170, 170, 170) : QColor(205, 205, 205), 1.0));
    p.drawRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1));
    const QColor ink = look.active ? QColor(20, 70, 150) : QColor(160, 160, 160);
    const QColor runUp = look.active ? QColor(200, 120, 30) : QColor(185, 185, 185);
    QPainterPath path;
    path.moveTo(Place(0, 0, look.swapped));
    for (int line = 0; line < kLines; ++line) {
        const double y = static_cast<double>(line) / (kLines - 1);
        const bool forward = look.unidir || line % 2 == 0;
        const QPointF end = Place(forward ? 1 : 0, y, look.swapped);
        path.lineTo(end);
        if (line + 1 == kLines) break;
        const double next = static_cast<double>(line + 1) / (kLines - 1);
        if (look.unidir) {
            p.setPen(QPen(runUp, 1.2, Qt::DashLine));
            // The dashed return overshoots the line start to step -0.08, x = 4.32 when not
            // swapped, so the next line is entered moving forward. The moveTo below keeps this
            // return out of the solid path.
            p.drawLine(end, Place(-0.08, next, look.swapped));
            p.drawLine(Place(-0.08, next, look.swapped), Place(0, next, look.swapped));
            path.moveTo(Place(0, next, look.swapped));
        } else {
            path.lineTo(Place(forward ? 1 : 0, next, look.swapped));
        }
    }
    p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Has to come before setBrush, or the open path would be filled as well as stroked.
    p.drawPath(path);
    for (int line = 0; line < kLines; ++line) {
        const double y = static_cast<double>(line) / (kLines - 1);
        for (int i = 0; i <= 4; ++i) p.drawPoint(Place(i / 4.0, y, look.swapped));
    }
    const bool lastForward = look.unidir || (kLines - 1) % 2 == 0;
    const QPointF tip = Place(lastForward ? 1 : 0, 1, look.swapped);
    const QPointF from = Place(lastForward ? 0.8 : 0.2, 1, look.swapped);
    DrawArrowHead(p, tip, from);
    p.setBrush(ink);
    p.drawEllipse(Place(0, 0, look.swapped), 3.0, 3.0);
    return pm;
}

template <bool unidir, bool swapped, bool active>
QPixmap Draw() {
    return Pattern({unidir, swapped, active});
}

}  // namespace

void RegisterMeanderPictures() {
    RegisterPicture(kPicMeanderStandard, Draw<false, false, true>);
    RegisterPicture(kPicMeanderStandardSwapped, Draw<false, true, true>);
    RegisterPicture(kPicMeanderUnidir, Draw<true, false, true>);
    RegisterPicture(kPicMeanderUnidirSwapped, Draw<true, true, true>);
    RegisterPicture(kPicMeanderStandardInactive, Draw<false, false, false>);
    RegisterPicture(kPicMeanderStandardSwappedInactive, Draw<false, true, false>);
    RegisterPicture(kPicMeanderUnidirInactive, Draw<true, false, false>);
    RegisterPicture(kPicMeanderUnidirSwappedInactive, Draw<true, true, false>);
}
