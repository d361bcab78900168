// The pictures of the Synchronize Settings page: the program window with the controller
// or with a disk, joined by an arrow that shows which way the parameters go.
#include "sync/load_save_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "res/pictures.h"
#include "sync/load_save_page.h"

namespace {

// Draws the nine pictures of the page with QPainter. RegisterLoadSavePictures ties each picture
// number to a function that returns a finished pixmap; that function starts from a transparent
// canvas, places window, box or disk at fixed pixel positions and adds the arrow. Grey double
// arrows belong to the two plain pictures, blue ones to a transfer, the red one to the defaults.
const QColor kFrame(70, 70, 70);
const QColor kTitleBar(40, 90, 170);
const QColor kWindowBody(235, 238, 242);
const QColor kGreyArrow(150, 150, 150);
const QColor kBlueArrow(30, 110, 220);
const QColor kRedArrow(210, 40, 40);
const QColor kBox(85, 90, 100);
const QColor kLed(40, 200, 80);
const QColor kDisk(35, 60, 120);
const QColor kLabel(245, 245, 235);

// The coordinates used below are fixed for these sizes: the controller box ends at x = 92 of 94,
// the window of the file pictures at x = 84 of 86. Another size does not scale the contents.
constexpr QSize kControllerSize(94, 39);
constexpr QSize kFileSize(86, 33);

// Directions on the canvas, not of the transfer: the program stands left of the controller but
// right of the disk, so reading the controller is ToLeft while loading a file is ToRight.
enum class Arrow { Both, ToLeft, ToRight };

// A new QPixmap has undefined contents, so it is filled before anything is drawn on it.
QPixmap Canvas(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    return pm;
}

// The program: a small window with its title bar and a few lines of settings.
void ProgramWindow(QPainter& p, const QRect& r) {
    p.setPen(QPen(kFrame, 1));
    p.setBrush(kWindowBody);
    // A one-pixel pen draws a rectangle one pixel wider and higher than given; the -1 keeps the
    // frame inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 2, 5), kTitleBar);
    p.setPen(QPen(kGreyArrow, 1));
    for (int y = r.top() + 10; y < r.bottom() - 3; y += 5) p.drawLine(r.left() + 4, y, r.right() - 6, y);
}

// The controller: a box with its status lamps and an axis socket.
void ControllerBox(QPainter& p, const QRect& r) {
    p.setPen(QPen(kFrame, 1));
    p.setBrush(kBox);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kLed);
    for (int i = 0; i < 3; ++i) p.drawEllipse(QRect(r.left() + 5 + i * 7, r.top() + 6, 4, 4));
    p.setBrush(QColor(200, 200, 200));
    for (int i = 0; i < 4; ++i) p.drawRect(QRect(r.left() + 5 + i * 6, r.bottom() - 9, 4, 5));
}

// A floppy disk with its shutter and label, which may carry a text.
void Disk(QPainter& p, const QRect& r, const QString& label = QString()) {
    p.setPen(QPen(kFrame, 1));
    p.setBrush(kDisk);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.fillRect(QRect(r.left() + r.width() / 4, r.top() + 1, r.width() / 2, r.height() / 3),
               QColor(190, 190, 200));
    const QRect labelRect(r.left() + 3, r.top() + r.height() / 2, r.width() - 6, r.height() / 2 - 3);
    p.fillRect(labelRect, kLabel);
    if (label.isEmpty()) return;
    QFont font("Arial");
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kRedArrow);
    p.drawText(labelRect, Qt::AlignCenter, label);
}

// direction is 1.0 for a head pointing right, -1.0 for left. A right head with its tip at x = 57
// has its base at x = 51.
void ArrowHead(QPainter& p, QPointF tip, double direction, const QColor& colour) {
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip.x() - direction * 6, tip.y() - 4.5);
    head.lineTo(tip.x() - direction * 6, tip.y() + 4.5);
    head.closeSubpath();
    p.fillPath(head, colour);
}

// The shaft stops 5 pixels short of an end with a head, so that its blunt end is covered by the
// 6-pixel head. Both from 37 to 57 gives a shaft from 42 to 52.
void HorizontalArrow(QPainter& p, int left, int right, int y, Arrow kind, const QColor& colour) {
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::FlatCap));
    const int start = kind == Arrow::ToRight ? left : left + 5;
    const int end = kind == Arrow::ToLeft ? right : right - 5;
    p.drawLine(start, y, end, y);
    if (kind != Arrow::ToLeft) ArrowHead(p, QPointF(right, y), 1.0, colour);
    if (kind != Arrow::ToRight) ArrowHead(p, QPointF(left, y), -1.0, colour);
}

void Padlock(QPainter& p, const QRect& r) {
    p.setPen(QPen(QColor(120, 100, 30), 2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree: this is the upper half of the ellipse, the
    // shackle.
    p.drawArc(QRect(r.left() + 2, r.top(), r.width() - 4, r.height() / 2 + 2), 0, 180 * 16);
    p.setPen(QPen(QColor(120, 100, 30), 1));
    p.setBrush(QColor(230, 190, 50));
    p.drawRect(QRect(r.left(), r.top() + r.height() / 2, r.width() - 1, r.height() / 2 - 1));
}

QPixmap ControllerPicture(Arrow arrow, const QColor& colour, bool locked) {
    QPixmap pm = Canvas(kControllerSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    ProgramWindow(p, QRect(1, 4, 32, 31));
    ControllerBox(p, QRect(61, 6, 32, 27));
    // The padlock reaches down to about y = 14 and the arrow head spans 4.5 pixels above its line,
    // so the line moves from 19 to 25 to clear it.
    HorizontalArrow(p, 37, 57, locked ? 25 : 19, arrow, colour);
    if (locked) Padlock(p, QRect(42, 3, 10, 13));
    return pm;
}

QPixmap FilePicture(Arrow arrow, const QColor& colour, const QString& label) {
    QPixmap pm = Canvas(kFileSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    Disk(p, QRect(2, 3, 27, 27), label);
    HorizontalArrow(p, 33, 50, 16, arrow, colour);
    ProgramWindow(p, QRect(54, 2, 31, 29));
    return pm;
}

// No source is drawn; the arrow starts where the disk would stand. Its tip and the window are
// placed as in FilePicture, so they stay put when one picture replaces the other.
QPixmap DefaultsPicture() {
    QPixmap pm = Canvas(kFileSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    HorizontalArrow(p, 10, 50, 16, Arrow::ToRight, kRedArrow);
    ProgramWindow(p, QRect(54, 2, 31, 29));
    return pm;
}

}  // namespace

void RegisterLoadSavePictures() {
    RegisterPicture(kPicSyncController, [] { return ControllerPicture(Arrow::Both, kGreyArrow, false); });
    RegisterPicture(kPicSyncRead, [] { return ControllerPicture(Arrow::ToLeft, kBlueArrow, false); });
    RegisterPicture(kPicSyncSend, [] { return ControllerPicture(Arrow::ToRight, kBlueArrow, false); });
    RegisterPicture(kPicSyncStore, [] { return ControllerPicture(Arrow::ToRight, kBlueArrow, true); });
    RegisterPicture(kPicSyncFile, [] { return FilePicture(Arrow::Both, kGreyArrow, QString()); });
    RegisterPicture(kPicSyncLoadIni, [] { return FilePicture(Arrow::ToRight, kBlueArrow, QString()); });
    RegisterPicture(kPicSyncSaveIni, [] { return FilePicture(Arrow::ToLeft, kBlueArrow, QString()); });
    RegisterPicture(kPicSyncExportVrx,
                    [] { return FilePicture(Arrow::ToLeft, kBlueArrow, QStringLiteral("VRX")); });
    RegisterPicture(kPicSyncDefaults, DefaultsPicture);
}
