/*
 * Draws the five small limit-switch pictures and hands their drawing functions to the picture
 * registry. Four of them come from Circuit, which sets a resistor and a switch on one wire between
 * supply and ground, marks the input node between them and adds the red edge; the fifth is a grey
 * cross. All share one canvas size, and the coordinates below are pixels in it, with y growing
 * downwards. RegisterSwitchPictures is the way in and does its work on the first call.
 */
#include "pages/axis/switch_pictures.h"

#include <QPainter>
#include <QPixmap>

#include "pages/axis/axis_setup2_page.h"
#include "res/pictures.h"

namespace {

constexpr int kWidth = 26;
constexpr int kHeight = 52;
constexpr double kWire = 10.0;         // x of the wire from supply to ground
constexpr double kNode = 26.0;         // y of the input node between the two parts
constexpr double kUpperTop = 4.0;      // the part between supply and input
constexpr double kLowerBottom = 47.0;  // the part between input and ground

enum class Part { Resistor, OpenSwitch, ClosedSwitch };

QPixmap Blank() {
    QPixmap pm(kWidth, kHeight);
    pm.fill(Qt::transparent);
    return pm;
}

// A resistor or a switch on the wire between y0 and y1.
void DrawPart(QPainter& p, Part part, double y0, double y1) {
    // The symbol is centred between the ends. For the upper part, 4 to 26, mid is 15, so the
    // resistor box spans 9 to 21 and the leads fill the rest.
    const double mid = (y0 + y1) / 2;
    if (part == Part::Resistor) {
        p.drawLine(QPointF(kWire, y0), QPointF(kWire, mid - 6));
        p.drawRect(QRectF(kWire - 3, mid - 6, 6, 12));
        p.drawLine(QPointF(kWire, mid + 6), QPointF(kWire, y1));
        return;
    }
    p.drawLine(QPointF(kWire, y0), QPointF(kWire, mid - 5));
    p.drawLine(QPointF(kWire, mid + 5), QPointF(kWire, y1));
    p.drawEllipse(QPointF(kWire, mid - 5), 1.2, 1.2);
    p.drawEllipse(QPointF(kWire, mid + 5), 1.2, 1.2);
    // The blade pivots on the lower contact. Closed, it ends level with the upper contact; open,
    // its tip swings 6 to the left and misses it.
    const QPointF blade =
        part == Part::ClosedSwitch ? QPointF(kWire - 1.5, mid - 5) : QPointF(kWire - 6, mid - 4);
    p.drawLine(QPointF(kWire, mid + 5), blade);
}

// The edge that makes the input active, red, right of the upper part.
void DrawEdge(QPainter& p, bool rising) {
    p.setPen(QPen(QColor(210, 0, 0), 1.5));
    // Low is the larger number because y grows downwards.
    const double low = 17.0;
    const double high = 9.0;
    const double first = rising ? low : high;
    const double second = rising ? high : low;
    const QPointF points[] = {{15, first}, {19, first}, {19, second}, {24, second}};
    p.drawPolyline(points, 4);
}

QPixmap Circuit(bool pullUp, bool normallyClosed, bool activeHigh) {
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.0));
    p.drawLine(QPointF(4, 2.5), QPointF(16, 2.5));  // supply
    p.drawLine(QPointF(kWire, 2.5), QPointF(kWire, kUpperTop));
    p.drawLine(QPointF(4, kLowerBottom + 2), QPointF(16, kLowerBottom + 2));  // ground
    p.drawLine(QPointF(6, kLowerBottom + 4), QPointF(14, kLowerBottom + 4));
    p.drawLine(QPointF(kWire, kLowerBottom), QPointF(kWire, kLowerBottom + 2));
    const Part sw = normallyClosed ? Part::ClosedSwitch : Part::OpenSwitch;
    DrawPart(p, pullUp ? Part::Resistor : sw, kUpperTop, kNode);
    DrawPart(p, pullUp ? sw : Part::Resistor, kNode, kLowerBottom);
    // Set only now: an earlier brush would also fill the resistor box and the switch contacts.
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(kWire, kNode), 1.5, 1.5);  // the input
    p.drawLine(QPointF(kWire, kNode), QPointF(24, kNode));
    // Comes last because DrawEdge leaves its red pen in the painter.
    DrawEdge(p, activeHigh);
    return pm;
}

QPixmap Disabled() {
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(140, 140, 140), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 16), QPointF(21, 36));
    p.drawLine(QPointF(21, 16), QPointF(5, 36));
    return pm;
}

}  // namespace

void RegisterSwitchPictures() {
    // The static's initialiser runs the registrations once; later calls find it set and do
    // nothing.
    static const bool registered = [] {
        RegisterPicture(kPicSwitchDisabled, Disabled);
        RegisterPicture(kPicSwitchPullUpNo, [] { return Circuit(true, false, false); });
        // A closed switch to ground holds the input low and opening it lets the resistor pull it
        // up, hence the rising edge. The open switch in the line above pulls the input down
        // instead, so its edge falls.
        RegisterPicture(kPicSwitchPullUpNc, [] { return Circuit(true, true, true); });
        RegisterPicture(kPicSwitchPullDownNc, [] { return Circuit(false, true, false); });
        RegisterPicture(kPicSwitchPullDownNo, [] { return Circuit(false, false, true); });
        return true;
    }();
    (void)registered;
}
