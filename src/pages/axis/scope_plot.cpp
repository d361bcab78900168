// The oscilloscope's plot: frame, value grid with labels, target-window lines, zero line,
// time grid and the traces, redrawn whole on every call.
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/number_input.h"
#include "core/settings.h"
#include "core/theme.h"
#include "pages/axis/scope_page.h"

namespace {

// The first three colours mark trace 1 by motion state when ShowMot is on: State above 0 is
// kRunning, 0 is kStanding, below 0 is kAfterMove. With ShowMot off the whole trace is kRunning,
// and its arrows have that colour in either case.
const QColor kRunning(32, 128, 228);
const QColor kStanding(240, 170, 34);
const QColor kAfterMove(32, 192, 96);
const QColor kSecondTrace(224, 0, 224);
const QColor kThirdTrace(0, 120, 50);
const QColor kZeroLine(0, 0, 0);
const QColor kGridLight(192, 192, 192);
const QColor kGridDark(70, 80, 92);
const QColor kTargetWindow(128, 128, 128);
const QColor kDarkBackground(22, 32, 43);
const QColor kLightText(32, 32, 128);

// The plot's rectangle as the drawing counts it: right and bottom lie just outside.
struct Box {
    int left;
    int top;
    int right;
    int bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// "%W.Dlf" for the value grid's step dy.
std::string LabelFormat(double dy, double yMin) {
    // Each finer step adds one decimal and one column, and steps from 1 upwards drop decimals. A
    // step of 0.5 keeps the defaults and gives "%5.3lf", a step of 25 gives "%5.1lf". With a
    // negative yMin one more column holds the sign, so 0.5 then gives "%6.3lf".
    int width = 5;
    int decimals = 3;
    if (dy < 0.00001) {
        width = 8;
        decimals = 6;
    } else if (dy < 0.0001) {
        width = 7;
        decimals = 5;
    } else if (dy < 0.001) {
        width = 6;
        decimals = 4;
    } else if (dy >= 100.0) {
        decimals = 0;
    } else if (dy >= 10.0) {
        decimals = 1;
    } else if (dy >= 1.0) {
        decimals = 2;
    }
    if (yMin < 0.0) ++width;
    char format[16];
    std::snprintf(format, sizeof format, "%%%d.%dlf", width, decimals);
    return format;
}

QPen Pen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour);
    // Width 0 is Qt's cosmetic pen: one pixel wide whatever transformation the painter has.
    pen.setWidth(0);
    pen.setStyle(style);
    return pen;
}

void Line(QPainter& painter, int x0, int y0, int x1, int y1) {
    painter.drawLine(QPoint(x0, y0), QPoint(x1, y1));
}

// Inside the frame, which the drawing counts from left, top to right - 2, bottom - 2.
QRect Interior(const Box& box) {
    // QRect built from two points includes both of them, so these corners are the first and last
    // pixel a label or arrow may use.
    return QRect(QPoint(box.left + 1, box.top + 1), QPoint(box.right - 3, box.bottom - 3));
}

// A value label stands above its grid line; the top one, which has no room there, stands
// below it. Either way it stays whole inside the frame.
bool LabelBelow(const Box& box, int y, int textHeight) {
    // With box.top 0 the interior starts at 1. For text 12 pixels high, a line at y 14 has 12
    // pixels of room and keeps its label above, while a line at y 13 has 11 and gets it below.
    return y - 1 - Interior(box).top() < textHeight;
}

QRect GridLabelRect(const Box& box, int y, int textHeight) {
    const QRect inside = Interior(box);
    if (LabelBelow(box, y, textHeight)) return QRect(QPoint(inside.left(), y + 1), inside.bottomRight());
    // The lowest grid line has y equal to box.bottom, which is outside the frame. The minimum
    // pulls its label up to the last interior row.
    return QRect(inside.topLeft(), QPoint(inside.right(), std::min(y - 1, inside.bottom())));
}

int GridLabelAlignment(const Box& box, int y, int textHeight) {
    // Must use the same test as GridLabelRect: the rectangle reaches from the line to the far edge
    // of the plot, and only the matching alignment puts the text next to its line.
    const int vertical = LabelBelow(box, y, textHeight) ? Qt::AlignTop : Qt::AlignBottom;
    return Qt::AlignLeft | vertical | Qt::TextSingleLine;
}

// A curve beyond the value scale runs along the plot's edge, where the frame hides it.
// Arrows at the edge show where it leaves the scale, and again along a long stretch outside.
constexpr int kArrowSpacing = 60;
constexpr int kArrowHalfWidth = 4;
constexpr int kArrowLength = 6;

void DrawOutsideArrows(QPainter& painter, const Box& box, const QColor& colour,
                       const std::vector<QPoint>& points) {
    const QRect inside = Interior(box);
    int side = 0;  // -1 above the scale, 1 below, 0 within
    // The first outside point is due through now != side, so this start value takes no part in a
    // comparison before it is replaced. Half the minimum would also leave the subtraction below
    // room without overflow.
    int lastArrow = std::numeric_limits<int>::min() / 2;
    painter.setPen(Pen(colour));
    painter.setBrush(colour);
    for (const QPoint& p : points) {
        const int now = p.y() < box.top ? -1 : p.y() > box.bottom - 1 ? 1 : 0;
        // An arrow is due when the curve leaves the scale or jumps to the other side, then again
        // after 60 pixels. A stretch outside from x 100 to 230 with a sample at each pixel gets
        // arrows at 100, 160 and 220.
        const bool due = now != 0 && (now != side || p.x() - lastArrow >= kArrowSpacing);
        // Set before the continue, so that a sample within the scale resets it and the next exit
        // gets its arrow at once, however close the last one is.
        side = now;
        if (!due) continue;
        lastArrow = p.x();
        const int x = std::clamp(p.x(), inside.left() + kArrowHalfWidth, inside.right() - kArrowHalfWidth);
        const int tip = now < 0 ? inside.top() + 1 : inside.bottom() - 1;
        // The sign turns the triangle: above the scale now is -1 and the base lies 6 pixels under
        // the tip, so it points up; below the scale it points down.
        const int base = tip - now * kArrowLength;
        painter.drawPolygon(
            QPolygon({QPoint(x, tip), QPoint(x - kArrowHalfWidth, base), QPoint(x + kArrowHalfWidth, base)}));
    }
    painter.setBrush(Qt::NoBrush);
}

}  // namespace

// Makes the format of the grid labels available outside this file, where the anonymous namespace
// hides LabelFormat.
std::string ScopeGridLabelFormat(double dy, double yMin) {
    return LabelFormat(dy, yMin);
}

void CDialogScope::DrawPlot() {
    if (!WindowExists()) return;
    m_bDrawing = true;
    // repaint paints at once instead of queuing an update. PaintPlot also sets and clears the
    // flag; clearing it here covers a repaint that paints nothing, as with a hidden window.
    Window()->repaint(PlotArea());
    m_bDrawing = false;
}

void CDialogScope::PaintPlot(QPainter& painter, const QRect& area) {
    m_bDrawing = true;
    ++m_nPlotPaints;
    const ScopeSettings& s = g_ScopeSettings;
    // An area of 200 by 100 at the origin gives right 199 and bottom 100, so the last column
    // filled is 198 and the last row 99.
    const Box box{area.left(), area.top(), area.left() + area.width() - 1, area.top() + area.height()};
    // The count is read once and bounds every sample index below, so samples added during the
    // drawing wait for the next call. The acquire order makes visible what was written before a
    // release store of this count.
    const int n = m_Buffer.SampleCount.load(std::memory_order_acquire);
    const int traces = m_Buffer.TraceCount.load();
    const double yMin = s.YMin;
    const double yMax = s.YMax;
    if (area != m_lastPlotArea) {
        // Scales belong to the rectangle they were made for.
        m_lastPlotArea = area;
        // Spans and ranges are positive when they are compared below, so -1 matches neither and
        // forces a new scale.
        m_dXSpan = -1.0;
        m_dYRange = -1.0;
    }

    // Stamps count 10000 to the second. Stamps from 0 to 25000 give a span of 2.5 s, which in a
    // box 500 wide makes 200 pixels per second.
    double span = n > 0 ? (m_Buffer.Stamp[n - 1] - m_Buffer.Stamp[0]) / 10000.0 : 0.0;
    // One sample, or samples with equal stamps, would give a span of 0 and a division by zero; the
    // negated test catches NaN as well.
    if (!(span > 0.0)) span = 1.0;
    if (span != m_dXSpan) {
        m_dXScale = box.width() / span;
        m_dXSpan = span;
    }
    // With equal limits there is no range to divide by, so the previous scale stays in use. The
    // absolute value keeps the scale positive when the limits are reversed.
    if (double range = yMax - yMin; range != 0.0) {
        range = std::fabs(range);
        if (range != m_dYRange) {
            m_dYScale = box.height() / range;
            m_dYRange = range;
        }
    }

    const bool dark = g_DarkTheme != 0;
    const QColor grid = dark ? kGridDark : kGridLight;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)),
                     dark ? kDarkBackground : GetLightFaceColor());
    painter.setPen(Pen(grid));
    // drawRect strokes one pixel beyond the rectangle's width and height, so the right and bottom
    // edges fall on right - 1 and bottom - 1, the last filled pixels.
    painter.drawRect(QRect(QPoint(box.left, box.top), QPoint(box.right - 2, box.bottom - 2)));

    QFont font("Courier New");
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setBackground(GetThemeBackColor());
    const QColor textColour = dark ? GetThemeTextColor() : kLightText;

    // Horizontal lines start one pixel in, leaving the frame's left edge intact; a box too narrow
    // for that uses its last column.
    const int x0 = box.left + 1 < box.right ? box.left + 1 : box.right - 1;
    // Time labels stay clear of the lowest value label, which shares their row.
    int timeLabelsFrom = box.left;
    const double dy = (yMax - yMin) / m_nGridDivisions;
    const std::string format = LabelFormat(dy, yMin);
    // There is one label more than there are divisions. The lowest and highest lines are not
    // drawn, as they coincide with the frame, but both get labels. Limits of -10 and 10 with 8
    // divisions give a step of 2.5 and labels from -10.00 to 10.00.
    for (int k = 0; k <= m_nGridDivisions; ++k) {
        const int y = std::max(box.top, box.bottom - static_cast<int>(m_dYScale * k * dy));
        if (k < m_nGridDivisions && y < box.bottom) {
            painter.setPen(Pen(grid));
            Line(painter, x0, y, box.right, y);
        }
        char label[64];
        std::snprintf(label, sizeof label, format.c_str(), yMin + k * dy);
        if (k == 0) timeLabelsFrom = box.left + 1 + painter.fontMetrics().horizontalAdvance(label) + 4;
        painter.setPen(textColour);
        // Opaque mode fills the text's background, so that grid lines do not run through the
        // digits.
        painter.setBackgroundMode(Qt::OpaqueMode);
        const int textHeight = painter.fontMetrics().height();
        painter.drawText(GridLabelRect(box, y, textHeight), GridLabelAlignment(box, y, textHeight), label);
        painter.setBackgroundMode(Qt::TransparentMode);
    }

    const double window = ScopeTargetWindow.load();
    if (SettlingActive.load() != 0 && window > 0.0) {
        painter.setPen(Pen(kTargetWindow, Qt::DashDotLine));
        // The first value is the line for -window, the second the one for +window. With yMin -10,
        // 10 pixels per unit, bottom 200 and a window of 2 they lie at 120 and 80, around zero at
        // 100. A line outside the plot is left out, not moved to the edge.
        for (const int y : {box.bottom + TruncateToInt((window + yMin) * m_dYScale),
                            box.bottom + TruncateToInt((yMin - window) * m_dYScale)}) {
            if (y > box.top && y < box.bottom) Line(painter, x0, y, box.right, y);
        }
    }

    if (yMin <= 0.0 && 0.0 <= yMax && m_dYScale > 0.0) {
        int y = box.bottom + static_cast<int>(m_dYScale * yMin);
        // With yMin 0 the line would fall on box.bottom, just outside the plot, so it moves up one
        // row.
        if (y == box.bottom) --y;
        painter.setPen(Pen(kZeroLine));
        Line(painter, x0, y, box.right, y);
    }

    if (m_dTimeGridStep > 0.0) {
        const double px = m_dXScale * m_dTimeGridStep;
        if (px > 0.0 && static_cast<int>(px) <= box.width()) {
            // Each position is computed from k rather than by adding steps, so rounding does not
            // build up. At 200 pixels per second a step of 0.5 s puts lines at 100, 200, 300
            // pixels and so on.
            for (int k = 1; static_cast<int>(k * px) <= box.width(); ++k) {
                const int x = box.left + static_cast<int>(k * px);
                painter.setPen(Pen(kGridLight));
                Line(painter, x, box.top, x, box.bottom - 1);
                char label[32];
                std::snprintf(label, sizeof label, "%.3gs", k * m_dTimeGridStep);
                // Only the label is skipped when it would reach into the lowest value label; its
                // grid line is already drawn.
                if (x - 1 - painter.fontMetrics().horizontalAdvance(label) < timeLabelsFrom) continue;
                painter.setPen(textColour);
                painter.setBackgroundMode(Qt::OpaqueMode);
                painter.drawText(QRect(QPoint(x - static_cast<int>(px), box.bottom - 20),
                                       QPoint(x - 1, Interior(box).bottom())),
                                 Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, label);
                painter.setBackgroundMode(Qt::TransparentMode);
            }
        }
    }

    if (n > 1) {
        // Starting from the infinities lets the first sample replace both bounds. Traces 2 and 3
        // share one separate scale when both use it, so the bounds cover the two together.
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        const bool second = m_bSeparate2 && traces >= 2;
        const bool third = m_bSeparate3 && traces >= 3;
        for (int i = 0; i < n; ++i) {
            if (second) {
                lo = std::min(lo, m_Buffer.Trace2[i]);
                hi = std::max(hi, m_Buffer.Trace2[i]);
            }
            if (third) {
                lo = std::min(lo, m_Buffer.Trace3[i]);
                hi = std::max(hi, m_Buffer.Trace3[i]);
            }
        }
        if (second || third) {
            double range = hi - lo;
            // A flat trace has no range. With a range of 1 and the offset half a unit lower it
            // runs at mid-height: a constant 3 gives lo 2.5 and lies h / 2 above the bottom.
            if (!(range > 0.0)) {
                range = 1.0;
                lo -= 0.5;
            }
            m_dSeparateOffset = lo;
            m_dSeparateFactor = box.height() / range;
        }
        const int h = box.height();
        // The dual-scale trace swings around the zero of the value scale. If that lies in the top
        // or bottom quarter, or outside the plot, the middle is used: with h 200, top 0 and yMin 0
        // the base moves from 200 to 100.
        int base = box.bottom + TruncateToInt(m_dYScale * yMin);
        if (base > box.bottom - h / 4 || base < box.top + h / 4) base = box.top + h / 2;
        auto xOf = [&](int j) {
            const int x =
                box.left - 1 + TruncateToInt((m_Buffer.Stamp[j] - m_Buffer.Stamp[0]) / 10000.0 * m_dXScale);
            // The clamp moves the first sample from left - 1 to left; the last one lands on right
            // - 1.
            return std::clamp(x, box.left, box.right - 1);
        };
        auto clampY = [&](int y) { return std::clamp(y, box.top, box.bottom - 1); };
        auto onAxis = [&](double v) { return clampY(box.bottom - TruncateToInt((v - yMin) * m_dYScale)); };
        auto onSeparate = [&](double v) {
            return clampY(box.bottom - TruncateToInt((v - m_dSeparateOffset) * m_dSeparateFactor));
        };
        const QPen running = Pen(kRunning), standing = Pen(kStanding), after = Pen(kAfterMove);
        const QPen pen2 = Pen(kSecondTrace), pen3 = Pen(kThirdTrace);
        // Where the samples of the value-scale traces lie before they are held to the plot.
        auto unclamped = [&](double v) { return box.bottom - TruncateToInt((v - yMin) * m_dYScale); };
        std::vector<QPoint> outside1;
        std::vector<QPoint> outside2;
        std::vector<QPoint> outside3;
        // Traces on the separate or dual scale get no arrows, because the limits of the value
        // scale do not apply to them.
        const bool trace2OnScale = traces >= 2 && !m_bSeparate2 && !m_bDualScale;
        const bool trace3OnScale = traces == 3 && !m_bSeparate3;
        for (int i = 0; i < n; ++i) {
            outside1.emplace_back(xOf(i), unclamped(m_Buffer.Trace1[i]));
            if (trace2OnScale) outside2.emplace_back(xOf(i), unclamped(m_Buffer.Trace2[i]));
            if (trace3OnScale) outside3.emplace_back(xOf(i), unclamped(m_Buffer.Trace3[i]));
        }
        for (int i = 1; i < n; ++i) {
            const int xa = xOf(i - 1);
            const int xb = xOf(i);
            const QPen* pen = &running;
            if (s.ShowMot != 0)
                pen = m_Buffer.State[i] == 0 ? &standing : m_Buffer.State[i] < 0 ? &after : &running;
            painter.setPen(*pen);
            Line(painter, xa, onAxis(m_Buffer.Trace1[i - 1]), xb, onAxis(m_Buffer.Trace1[i]));
            if (traces >= 2) {
                int ya = 0;
                int yb = 0;
                if (m_bSeparate2) {
                    ya = onSeparate(m_Buffer.Trace2[i - 1]);
                    yb = onSeparate(m_Buffer.Trace2[i]);
                } else if (m_bDualScale) {
                    // The first non-zero sample met here fixes the factor, so that it lies a third
                    // of the plot's height from the base: with h 300 a value of 0.5 gives 200. The
                    // factor is a member and stays for later calls while it is positive.
                    if (!(m_dDualFactor > 0.0) && std::fabs(m_Buffer.Trace2[i]) > 0.0)
                        m_dDualFactor = h / 3.0 / std::fabs(m_Buffer.Trace2[i]);
                    ya = clampY(base - TruncateToInt(m_Buffer.Trace2[i - 1] * m_dDualFactor));
                    yb = clampY(base - TruncateToInt(m_Buffer.Trace2[i] * m_dDualFactor));
                } else {
                    ya = onAxis(m_Buffer.Trace2[i - 1]);
                    yb = onAxis(m_Buffer.Trace2[i]);
                }
                painter.setPen(pen2);
                Line(painter, xa, ya, xb, yb);
            }
            if (traces == 3) {
                const bool sep = m_bSeparate3;
                painter.setPen(pen3);
                Line(painter, xa, sep ? onSeparate(m_Buffer.Trace3[i - 1]) : onAxis(m_Buffer.Trace3[i - 1]),
                     xb, sep ? onSeparate(m_Buffer.Trace3[i]) : onAxis(m_Buffer.Trace3[i]));
            }
        }
        // Drawn after all the traces so that no line covers an arrow; an empty list draws nothing.
        DrawOutsideArrows(painter, box, kRunning, outside1);
        DrawOutsideArrows(painter, box, kSecondTrace, outside2);
        DrawOutsideArrows(painter, box, kThirdTrace, outside3);
    }
    m_bDrawing = false;
}
