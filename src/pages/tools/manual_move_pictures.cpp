/*
 * Draws the arrow keys, the centre dot, the blank and the red limit bars with QPainter, so the
 * page needs no image files for them. A table pairs each resource number with a drawing function,
 * and RegisterManualMovePictures hands these pairs to the picture registry.
 * CDialog1::CreateControls calls it before setting any picture. One template supplies the arrow
 * functions, which differ only in angle, look and an optional key letter.
 */
#include "pages/tools/manual_move_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include "res/pictures.h"

namespace {

// The key face is 4 pixels smaller than the picture, which leaves room for the shift of a pressed
// key: its face runs from 2.5 to 34.5 and its frame still fits.
constexpr int kArrowSize = 36;
constexpr int kMarkerLength = 400;
constexpr int kMarkerWidth = 3;

enum Look { kNormal, kPressed, kDisabled };

struct Colours {
    QColor face;
    QColor frame;
    QColor arrow;
};

// kNormal has no case of its own and takes the default colours, as would any other value.
Colours ColoursOf(int look) {
    switch (look) {
        case kPressed:
            return {QColor(150, 196, 235), QColor(30, 80, 140), QColor(10, 55, 110)};
        case kDisabled:
            return {QColor(238, 238, 238), QColor(205, 205, 205), QColor(192, 192, 192)};
        default:
            return {QColor(223, 231, 240), QColor(130, 148, 170), QColor(40, 90, 140)};
    }
}

// An arrow pointing at angle degrees (0 right, 90 up) on a rounded key face; pressed keys
// look pushed in by one pixel.
QPixmap Arrow(int angle, int look, char letter) {
    QPixmap pm(kArrowSize, kArrowSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const Colours c = ColoursOf(look);
    const double shift = look == kPressed ? 1.0 : 0.0;
    p.setPen(QPen(c.frame, look == kPressed ? 1.6 : 1.0));
    p.setBrush(c.face);
    p.drawRoundedRect(QRectF(1.5 + shift, 1.5 + shift, kArrowSize - 4, kArrowSize - 4), 5, 5);
    QPainterPath arrow;
    // Outline of an arrow pointing right, around the origin: 17 units long and 15 wide at the
    // head. Placing it is left to the transform.
    arrow.moveTo(-8, -2.5);
    arrow.lineTo(1, -2.5);
    arrow.lineTo(1, -7.5);
    arrow.lineTo(9, 0);
    arrow.lineTo(1, 7.5);
    arrow.lineTo(1, 2.5);
    arrow.lineTo(-8, 2.5);
    arrow.closeSubpath();
    // Qt applies these steps to a point in reverse order: scale, rotate, then move to the middle
    // of the face. The angle is negated because y grows downwards. For 90 degrees the tip (9, 0)
    // becomes (11.25, 0), then (0, -11.25), and lands at (17.5, 6.25), near the top.
    QTransform place;
    place.translate(kArrowSize / 2.0 - 0.5 + shift, kArrowSize / 2.0 - 0.5 + shift);
    place.rotate(-angle);
    // Diagonal arrows are drawn a little smaller than straight ones, 1.1 against 1.25.
    place.scale(angle % 90 != 0 ? 1.1 : 1.25, angle % 90 != 0 ? 1.1 : 1.25);
    p.setPen(Qt::NoPen);
    p.setBrush(c.arrow);
    p.drawPath(place.map(arrow));
    // Letter 0 means no key letter. Otherwise it is drawn last, in red in the upper left corner,
    // and moves with a pressed key.
    if (letter != 0) {
        QFont font("DejaVu Sans");
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(170, 30, 30));
        p.drawText(QRectF(3 + shift, 2 + shift, 10, 10), Qt::AlignCenter, QString(QChar(letter)));
    }
    return pm;
}

// Turns angle, look and letter into template arguments, so each combination is a function without
// parameters that fits the table.
template <int Angle, int Look, char Letter = 0>
QPixmap ArrowPicture() {
    return Arrow(Angle, Look, Letter);
}

QPixmap Centre() {
    QPixmap pm(kArrowSize, kArrowSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(130, 148, 170), 1.0));
    p.setBrush(QColor(223, 231, 240));
    p.drawEllipse(QRectF(13, 13, 10, 10));
    return pm;
}

// Fully transparent but as large as an arrow, so it can take an arrow's place without changing the
// picture size.
QPixmap Blank() {
    QPixmap pm(kArrowSize, kArrowSize);
    pm.fill(Qt::transparent);
    return pm;
}

// Markers are longer than any bar they fill; the control shows the part that fits.
QPixmap Bar(int width, int height) {
    QPixmap pm(width, height);
    pm.fill(QColor(215, 30, 30));
    return pm;
}

QPixmap VerticalBar() {
    return Bar(kMarkerWidth, kMarkerLength);
}

QPixmap HorizontalBar() {
    return Bar(kMarkerLength, kMarkerWidth);
}

struct Registration {
    // Numbers follow no fixed offset between looks: 140 pairs with 187 when pressed, but 141 with
    // 189. A look has to be found by its own number, not calculated.
    int id;
    // A function instead of a finished pixmap keeps the table constexpr; a QPixmap may not be
    // created before the Qt application object exists.
    PictureDraw draw;
};

// Resource numbers of the arrows: normal, pressed, disabled, left-hand.
constexpr Registration kPictures[] = {
    {139, ArrowPicture<270, kNormal>},
    {140, ArrowPicture<45, kNormal>},
    {141, ArrowPicture<135, kNormal>},
    {142, ArrowPicture<90, kNormal>},
    {143, ArrowPicture<0, kNormal>},
    {144, ArrowPicture<180, kNormal>},
    {145, ArrowPicture<315, kNormal>},
    {146, ArrowPicture<225, kNormal>},
    {186, ArrowPicture<270, kPressed>},
    {187, ArrowPicture<45, kPressed>},
    {189, ArrowPicture<135, kPressed>},
    {190, ArrowPicture<90, kPressed>},
    {191, ArrowPicture<0, kPressed>},
    {192, ArrowPicture<180, kPressed>},
    {193, ArrowPicture<315, kPressed>},
    {194, ArrowPicture<225, kPressed>},
    {322, ArrowPicture<270, kDisabled>},
    {323, ArrowPicture<225, kDisabled>},
    {324, ArrowPicture<315, kDisabled>},
    {325, ArrowPicture<180, kDisabled>},
    {326, ArrowPicture<0, kDisabled>},
    {327, ArrowPicture<90, kDisabled>},
    {328, ArrowPicture<135, kDisabled>},
    {329, ArrowPicture<45, kDisabled>},
    {441, ArrowPicture<270, kNormal, 'S'>},
    {442, ArrowPicture<180, kNormal, 'A'>},
    {443, ArrowPicture<0, kNormal, 'D'>},
    {444, ArrowPicture<90, kNormal, 'W'>},
    {445, ArrowPicture<90, kNormal, 'R'>},
    {446, ArrowPicture<270, kNormal, 'F'>},
    {kPicArrowCentre, Centre},
    {kPicArrowBlank, Blank},
    {kPicMarkerX, VerticalBar},
    {kPicMarkerY, HorizontalBar},
    {kPicMarkerZA, HorizontalBar},
};

}  // namespace

void RegisterManualMovePictures() {
    for (const Registration& picture : kPictures) RegisterPicture(picture.id, picture.draw);
}
