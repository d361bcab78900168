// The Lissajous figures of the encoder monitor: each new sample pair draws two dots into
// the column's picture; the whole ring is drawn only when the figure is drawn anew.
#include "pages/axis/encoder_figure.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/number_input.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "pages/axis/encoder_info_page.h"
#include "sync/parameter_read.h"

namespace {

// Colours are 0x00BBGGRR, so plainPoint is dark blue and plainNewest pure red; byClass goes from
// green over amber to red, indexed by the radius class.
struct DotColours {
    unsigned plainPoint = 0x800000;
    unsigned plainNewest = 0x0000FF;
    unsigned byClass[3] = {0x0AA00A, 0x0AA0DC, 0x0A0AF0};
    unsigned colouredNewest = 0x000000;
    unsigned mark = 0x000000;
    unsigned ttlPoint = 0x505050;
    unsigned ttlNewest = 0x1010C8;
};
constexpr DotColours kDots;
constexpr unsigned kFramePen = 0x404040;
constexpr unsigned kLightBrush = 0xF0F0F0;
constexpr unsigned kGreyBrush = 0xC0C0C0;
constexpr int kTtlEncoder = 1;

// A TTL axis is tested first and so ignores OscColor. The two special classes are negative and
// must be caught before byClass is indexed; without OscColor a reference mark gets the plain point
// colour.
unsigned DotColour(int cls, int axis) {
    if (g_AxisEncoderType[axis] == kTtlEncoder)
        return cls == kFigureNewest ? kDots.ttlNewest : kDots.ttlPoint;
    if (g_EncoderInfoSettings.OscColor != 0) {
        if (cls == kFigureNewest) return kDots.colouredNewest;
        if (cls == kFigureRefMark) return kDots.mark;
        return kDots.byClass[std::clamp(cls, 0, 2)];
    }
    return cls == kFigureNewest ? kDots.plainNewest : kDots.plainPoint;
}

// The square is formed in 64 bits, because from 46341 up it no longer fits an int.
std::int64_t Square(int v) {
    return static_cast<std::int64_t>(v) * v;
}

}  // namespace

int FigureScale(bool offsetsRemoved, int offsetSin, int offsetCos) {
    if (!offsetsRemoved) return kFigureFullScale;
    return kFigureFullScale - std::max(std::abs(offsetSin), std::abs(offsetCos));
}

FigurePoint FigureCoordinates(int sine, int cosine, int scale, bool offsetsRemoved, int offsetSin,
                              int offsetCos, double ratio) {
    // Picture rows grow downwards, so the negated sine puts positive values above the centre.
    FigurePoint point{cosine, -sine};
    if (offsetsRemoved) {
        point.y = -sine + offsetSin;
        point.x = TruncateToInt((static_cast<double>(cosine) - offsetCos) * ratio);
    }
    point.x = std::clamp(point.x, -scale, scale);
    point.y = std::clamp(point.y, -scale, scale);
    return point;
}

int FigurePixelOffset(int value, int radius, int scale) {
    if (scale == 0) return 0;
    // Twice the offset is computed so that the half survives the integer division: value 15750,
    // radius 79 and scale 31500 give 79, then (79 + 1) / 2 = 40; the value -15750 gives -40.
    const std::int64_t twice = 2 * static_cast<std::int64_t>(value) * radius / scale;
    return static_cast<int>(twice >= 0 ? (twice + 1) / 2 : (twice - 1) / 2);
}

int FigureRadiusClass(int x, int y, int scale) {
    // On each side the extreme limit is tested first, or class 1 would take the points of class 2.
    // At scale 31500 the point (18000, 24000) has radius 30000, above 29925, and is class 2;
    // (16000, 12000) has 20000 and is class 0.
    const std::int64_t r2 = Square(x) + Square(y);
    if (r2 > Square(static_cast<int>(0.95 * scale))) return 2;
    if (r2 > Square(static_cast<int>(0.85 * scale))) return 1;
    if (r2 < Square(static_cast<int>(0.3 * scale))) return 2;
    if (r2 < Square(static_cast<int>(0.5 * scale))) return 1;
    return 0;
}

void CEncoderInfo::CreateFigures() {
    ui::Page* wnd = Window();
    for (int axis = 0; axis < 4; ++axis) {
        const EncoderMonitorColumnIds& c = kEncoderMonitorColumns[axis];
        QRect area = wnd->itemRect(c.frame);
        area.setTop(wnd->itemRect(c.title).bottom() + 1);
        const int side = std::min(area.width(), area.height());
        // The square stands on the area's bottom edge. bottom() is the last row inside, hence the
        // + 1: bottom 199 and side 170 give top row 30.
        const QRect square(area.left(), area.bottom() - side + 1, side, side);
        wnd->moveItem(c.figure, square);
        m_figure[axis] = QImage(square.size(), QImage::Format_RGB32);
    }
}

void CEncoderInfo::RedrawFigures() {
    for (int axis = 0; axis < 4; ++axis) PlotFigure(axis, 1, 1, m_nWriteIndex[axis] - 1);
}

// With redraw the background and, if drawPoints is set, the whole ring are painted and index is
// not used; without it two dots are added to the picture as it stands.
void CEncoderInfo::PlotFigure(int axis, int redraw, int drawPoints, int index) {
    if (axis < 0 || axis > 3 || !WindowExists() || m_figure[axis].isNull()) return;
    QImage& image = m_figure[axis];
    // The square in the picture's own coordinates, right and bottom exclusive.
    const int l = 0, t = 0, r = image.width(), b = image.height();
    const int cx = (l + r) / 2, cy = (t + b + 1) / 2;
    const int rx = (r - 1 - l) / 2, ry = (b - t) / 2;
    const QRect rect(QPoint(l, t), QPoint(r - 1, b - 1));
    const bool present = axis < g_EncoderInputCount;
    QPainter p(&image);
    if (redraw != 0) {
        p.setPen(Qt::NoPen);
        p.fillRect(rect, ColorFromRef(kGreyBrush));
        if (present) {
            p.setBrush(ColorFromRef(kLightBrush));
            p.drawEllipse(QPoint(cx, cy), rx, ry);
            p.setBrush(ColorFromRef(kGreyBrush));
            p.drawEllipse(QPoint(cx, cy), static_cast<int>(0.3 * rx), static_cast<int>(0.3 * ry));
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(ColorFromRef(kFramePen));
        p.drawRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
        if (present) {
            p.drawLine(l, cy, r - 1, cy);
            p.drawLine(cx, t, cx, b);
        }
    }
    // OnSine sets bit 1 and OnCosine bit 2, so 3 means that both signals have arrived since the
    // page was shown.
    if (drawPoints != 0 && m_nReceived[axis] == 3) {
        if (redraw != 0) {
            for (int k = 0; k < kRingSize; ++k) DrawFigureEntry(p, axis, k, 0, rect, cx, cy, rx, ry);
        } else {
            const bool onMark = g_EncoderInfoSettings.DrawRefMark != 0 &&
                                Window()->itemText(kEncoderMonitorColumns[axis].ref).starts_with("R");
            // The former newest dot is painted over in its lasting colour before the new one is
            // added. Index 0 makes -1 here, which the mask turns into the last entry; this needs a
            // power-of-two ring size.
            DrawFigureEntry(p, axis, (index - 1) & (kRingSize - 1), onMark ? kFigureRefMark : 0, rect, cx, cy,
                            rx, ry);
            DrawFigureEntry(p, axis, index & (kRingSize - 1), kFigureNewest, rect, cx, cy, rx, ry);
        }
    }
    p.end();
    Window()->setItemImage(kEncoderMonitorColumns[axis].figure, QPixmap::fromImage(image));
}

// One ring entry as a dot; cls 0 takes the point's radius class.
void CEncoderInfo::DrawFigureEntry(QPainter& p, int axis, int entry, int cls, const QRect& rect, int cx,
                                   int cy, int rx, int ry) {
    const int s = m_sin[axis][entry], c = m_cos[axis][entry];
    // A zero marks an unused entry; OnSine and OnCosine store 1 for a real zero.
    if (s == 0 || c == 0) return;
    const bool removed = g_EncoderInfoSettings.OscData != 0;
    // The ring holds raw samples and the correction is applied while drawing, so new offsets or a
    // new ratio reach the older dots at the next full redraw.
    const int g = FigureScale(removed, m_nOffsetSin[axis], m_nOffsetCos[axis]);
    const FigurePoint point =
        FigureCoordinates(s, c, g, removed, m_nOffsetSin[axis], m_nOffsetCos[axis], m_dRatio[axis]);
    if (cls == 0) cls = FigureRadiusClass(point.x, point.y, g);
    DrawFigureDot(p, cls, rect, FigurePixelOffset(point.x, rx, g), FigurePixelOffset(point.y, ry, g), cx, cy,
                  axis);
}

void CEncoderInfo::DrawFigureDot(QPainter& p, int cls, const QRect& rect, int dx, int dy, int cx, int cy,
                                 int axis) {
    const bool mark = cls == kFigureRefMark && g_AxisEncoderType[axis] != kTtlEncoder &&
                      g_EncoderInfoSettings.OscColor != 0;
    const QRect inside = cls == kFigureRefMark ? rect.adjusted(2, 2, -2, -2) : rect;
    const int size = mark ? 4 : 2;
    // The clamp keeps the whole dot inside: with right() 159 and size 2 the largest x is 158.
    const int x = std::clamp(cx + dx - size / 2, inside.left(), inside.right() + 1 - size);
    const int y = std::clamp(cy + dy - size / 2, inside.top(), inside.bottom() + 1 - size);
    p.fillRect(QRect(x, y, size, size), ColorFromRef(DotColour(cls, axis)));
}

void CEncoderInfo::ClearFigure(int axis) {
    if (axis < 0 || axis > 3) return;
    m_bBusy = 1;
    std::fill(std::begin(m_sin[axis]), std::end(m_sin[axis]), 0);
    std::fill(std::begin(m_cos[axis]), std::end(m_cos[axis]), 0);
    m_nWriteIndex[axis] = 0;
    // The picture is left with its bare background. If the clear falls between a sine and its
    // cosine, that pair has a zero sine and is not drawn.
    PlotFigure(axis, 1, 0, 0);
    m_bBusy = 0;
}
