/*
 * Encoder amplitude is plotted over position in one window per axis, beside a bar and a percentage
 * for the latest sample. AddPoint is the way in: it limits the amplitude, lets AmpRange widen the
 * position range, then either repaints the grid and the stored curve or updates the ring and draws
 * just the newest segment. Drawing goes into an image that is put on screen at the end of
 * AddPoint. Grid and curve use the scale AmpRange works out, so the range has to be updated before
 * either is drawn.
 */
#include "pages/axis/encoder_amp.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/number_input.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "pages/axis/encoder_info_page.h"
#include "platform/ui/input.h"

namespace {

using ui::ControlKind;

// Template 232.
constexpr ui::Control kControls[] = {
    {IDC_AMP_FRAME, ControlKind::GroupBox, "", {5, 5, 295, 165}, ui::style::Hidden},
    {IDC_AMP_CANVAS, ControlKind::Bitmap, "", {5, 5, 295, 165}, 0},
    {IDC_AMP_BAR, ControlKind::ProgressBar, "", {305, 9, 31, 146}, ui::style::Vertical},
    {IDC_AMP_TEXT, ControlKind::Static, "0%", {300, 158, 41, 10}, ui::style::AlignCenter},
};

constexpr int kMaxAmplitude = 200;
// The plot and the bar end at 120 %, although samples are kept up to 200: higher ones are drawn at
// the 120 % height.
constexpr int kPlotPercent = 120;
// Masking wraps an index only if the ring size is a power of two; index -1 then becomes the last
// entry.
constexpr int kRingMask = CEncoderAmp::kRingSize - 1;

// Colours are written as 0xBBGGRR, with red in the lowest byte: 0x2020FF is red 255, green 32,
// blue 32.
constexpr unsigned kGridGrey = 0xC0C0C0;
constexpr unsigned kLimitRed = 0x2020FF;
constexpr unsigned kWarningOrange = 0x0080FF;
constexpr unsigned kGoodGreen = 0x009600;
constexpr unsigned kBadRed = 0x000096;
constexpr unsigned kLabelBlue = 0xC00000;
constexpr unsigned kFirstBarColour = 0x00C000;

QPen SolidPen(unsigned colorRef) {
    return QPen(ColorFromRef(colorRef), 1, Qt::SolidLine);
}

struct StepRow {
    int span;
    int step;
};
// Rows must stay in rising order, as AmpGridStep takes the first that fits. Each span is 20 times
// its step, so a range has at most 20 steps when its step is chosen.
constexpr StepRow kSteps[] = {
    {200, 10},       {400, 20},        {1000, 50},        {2000, 100},    {4000, 200},
    {10000, 500},    {20000, 1000},    {40000, 2000},     {100000, 5000}, {200000, 10000},
    {400000, 20000}, {1000000, 50000}, {2000000, 100000},
};
constexpr int kLargestStep = 200000;

// The format has to match the type of the value, %d for an int and %lf for a double, since
// snprintf takes it unchecked.
std::string Format(const char* format, auto value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A 2 x 2 dot ending at (x + 1, y + 1), kept inside the plot.
void DrawDot(QPainter& p, int x, int y, const QRect& plot) {
    // The plot must be at least 3 pixels wide and high, because std::clamp needs its lower bound
    // not to exceed the upper.
    int left = std::clamp(x - 1, plot.left(), plot.right() - 2);
    int top = std::clamp(y - 1, plot.top(), plot.bottom() - 2);
    p.drawEllipse(left, top, 2, 2);
}

}  // namespace

QColor ColorFromRef(unsigned colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

// A span of 300 is past the 200 row and takes step 20 from the 400 row; spans above 2000000 get
// the largest step.
int AmpGridStep(int span) {
    for (const StepRow& row : kSteps)
        if (span <= row.span) return row.step;
    return kLargestStep;
}

// The step picks the form, so that neighbouring labels match: 15000 at step 1000 reads "15k",
// 1200000 at step 100000 reads "1.2M", and 1200 at step 100 reads "1.2k".
std::string AmpGridLabel(int value, int step) {
    if (value == 0) return "0";
    if (step >= 1000000) return Format("%dM", value / 1000000);
    if (step >= 1000) {
        if (std::abs(value) >= 1000000) return Format("%0.1lfM", value / 1000000.0);
        return Format("%dk", value / 1000);
    }
    if (std::abs(value) >= 1000) return Format("%0.1lfk", value / 1000.0);
    return Format("%d", value);
}

// Green covers 40 to 85, yellow the margins 30 to 39 and 86 to 95, and red the rest.
unsigned AmpBarColor(int amplitude) {
    if (amplitude >= 40 && amplitude <= 85) return 0x60DC60;
    if ((amplitude >= 30 && amplitude <= 39) || (amplitude >= 86 && amplitude <= 95)) return 0x60DCDC;
    return 0x6060DC;
}

// The range only widens, to a multiple of the step beyond x. From 0 to 200 at step 10, x = -35
// makes the span 235 and the step 20; start becomes 20 * trunc(-2.75) = -40, and as the step
// changed, end moves out to 220. The return value tells AddPoint that the old drawing no longer
// fits.
bool AmpRange::Update(double x, int plotWidth) {
    // A reply may hold any number: the range is worked out wide and held in the int range.
    const auto held = [](long long value) {
        return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    };
    const int p = TruncateToInt(x);
    long long span = static_cast<long long>(end) - start;
    if (p > end) span = static_cast<long long>(p) - start;
    if (p < start) span = static_cast<long long>(end) - p;
    const int previous = step;
    step = AmpGridStep(held(span));
    bool changed = false;
    if (x < start) {
        start = TruncateToInt(step * std::trunc(x / step - 1));
        if (step != previous && end > 0) end = held(static_cast<long long>(end) - (end % step) + step);
        changed = true;
    } else if (x > end) {
        end = TruncateToInt(step * std::trunc(x / step + 1));
        if (step != previous && start < 0)
            start = held(static_cast<long long>(start) - (start % step) - step);
        changed = true;
    }
    const long long width = std::llabs(static_cast<long long>(end) - start);
    // An empty range counts as 100 wide, which avoids a division by zero.
    scale = static_cast<double>(plotWidth) / static_cast<double>(width == 0 ? 100 : width);
    if (scale <= 0.0) scale = 0.0;
    return changed;
}

CEncoderAmp::CEncoderAmp(int axis, QWidget* owner) : ui::Dialog(owner, Qt::Window), m_nAxis(axis) {
    setWindowTitle("Encoder Amplitude");
    setSizeDlu(342, 177);
    createControls(kControls);
    setRange(IDC_AMP_BAR, 0, kPlotPercent);
    setPos(IDC_AMP_BAR, 0);
    setBarColor(IDC_AMP_BAR, ColorFromRef(kFirstBarColour));
    // The hidden frame supplies the plot's size and the area for mouse clicks, so the controls
    // have to be created before it is measured.
    const QRect plot = itemRect(IDC_AMP_FRAME);
    m_plot = QImage(plot.size(), QImage::Format_RGB32);
    m_plot.fill(Qt::white);
    onMessage(ui::kMsgLButtonDown, [this](ui::WParam, ui::LParam) {
        if (itemScreenRect(IDC_AMP_FRAME).contains(ui::cursorPos())) Clear();
        return 0;
    });
    PlaceWindow();
    g_EncoderInfo.AmpWindowCreated();
    m_bBusy = false;
}

CEncoderAmp::~CEncoderAmp() = default;

// A stored place is used only if it starts on the screen and is larger than 100 by 50. A record of
// zeros has no width and leads to the cascade. Only the position is restored; the size stays the
// one the constructor set.
void CEncoderAmp::PlaceWindow() {
    const EncoderInfoSettings& s = g_EncoderInfoSettings;
    const int a = m_nAxis;
    const int storedWidth = s.WinRight[a] - s.WinLeft[a];
    const int storedHeight = s.WinBottom[a] - s.WinTop[a];
    const bool onScreen = s.WinLeft[a] >= g_ScreenLeft && s.WinTop[a] >= g_ScreenTop && storedWidth > 100 &&
                          storedHeight > 50 && s.WinLeft[a] < g_ScreenRight - 20 &&
                          s.WinTop[a] < g_ScreenHeight - 20;
    if (onScreen) {
        move(s.WinLeft[a], s.WinTop[a]);
        if (s.WinShow[a] == 2) setWindowState(Qt::WindowMinimized);
        return;
    }
    // The four windows cascade by axis.
    const int frame = frameGeometry().width() > width() ? (frameGeometry().width() - width()) / 2 : 4;
    // Before the window has a frame both sizes are equal and 24 stands in for the caption; with a
    // frame of 4, axis 2 then lands 16 right of and 48 below the screen's corner.
    const int caption = frameGeometry().height() > height() ? frameGeometry().height() - height() : 24;
    move(g_ScreenLeft + (frame + 4) * a, g_ScreenTop + caption * a);
}

void CEncoderAmp::SavePlacement() {
    EncoderInfoSettings& s = g_EncoderInfoSettings;
    const int a = m_nAxis;
    const QRect frame = frameGeometry();
    s.WinFlags[a] = 0;
    s.WinShow[a] = isMinimized() ? 2 : 1;
    s.WinLeft[a] = frame.left();
    s.WinTop[a] = frame.top();
    // Left plus width is stored because QRect::right() is one less, and PlaceWindow takes the
    // difference as the width.
    s.WinRight[a] = frame.left() + frame.width();
    s.WinBottom[a] = frame.top() + frame.height();
}

void CEncoderAmp::showEvent(QShowEvent* event) {
    ui::Dialog::showEvent(event);
    m_bBusy = true;
    // A full redraw with the stored curve; the zero sample itself is not put into the ring.
    AddPoint(0, 0.0, 1, 1);
}

// Closing goes through the info page, which is told to switch this axis's window off.
void CEncoderAmp::onCancel() {
    if (!g_EncoderInfo.WindowExists() || m_nAxis < 0 || m_nAxis > 3) return;
    g_EncoderInfo.ShowAmpWindow(m_nAxis, 0);
}

// One pixel less each way, because drawRect paints its outline one pixel beyond the width and
// height.
QRect CEncoderAmp::PlotRect() const {
    return QRect(0, 0, m_plot.width() - 1, m_plot.height() - 1);
}

void CEncoderAmp::Clear() {
    m_bBusy = true;
    std::fill(std::begin(m_position), std::end(m_position), 0.0);
    std::fill(std::begin(m_amplitude), std::end(m_amplitude), 0);
    m_nWriteIndex = 0;
    m_bEmpty = true;
    // Full without add paints just the grid. The position range is kept, so the plot does not
    // shrink back.
    AddPoint(0, 0.0, 1, 0);
}

void CEncoderAmp::AddPoint(int amplitude, double position, int full, int add) {
    m_bBusy = true;
    const int a = std::clamp(amplitude, 0, kMaxAmplitude);
    const QRect plot = PlotRect();
    const bool changed = m_range.Update(position, plot.width());
    QPainter p(&m_plot);
    if (full != 0 || changed) {
        DrawGrid(p);
        if (add != 0)
            for (int i = 0; i < kRingSize; ++i) DrawSegment(p, i);
    } else if (add != 0 && m_range.scale > 0.0) {
        int i = m_nWriteIndex & kRingMask;
        // A sample is worth storing once it has moved 0.7 pixel or its amplitude differs: at 2
        // pixels per unit that is 0.35 units.
        bool store = std::fabs(position - m_position[i]) >= 0.7 / m_range.scale || a != m_amplitude[i];
        // The first sample goes to entry 1. After Clear, entry 0 holds amplitude 0, which lies on
        // the bottom edge, so DrawSegment draws no line from it.
        if (m_bEmpty) {
            i = 0;
            m_nWriteIndex = 0;
            m_bEmpty = false;
            store = true;
        }
        if (store) {
            m_nWriteIndex = (i + 1) & kRingMask;
            m_position[m_nWriteIndex] = position;
            m_amplitude[m_nWriteIndex] = a;
        }
        DrawSegment(p, m_nWriteIndex);
    }
    // Painting has to be finished before the image is copied for display.
    p.end();
    setItemImage(IDC_AMP_CANVAS, QPixmap::fromImage(m_plot));
    m_bBusy = false;
}

void CEncoderAmp::DrawGrid(QPainter& p) {
    const QRect plot = PlotRect();
    const int height = plot.height();
    const int width = plot.width();
    // Opaque mode gives the labels a white ground, so grid lines do not run through the text.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    p.setPen(SolidPen(kGridGrey));
    p.setBrush(Qt::white);
    p.drawRect(plot);
    QFont font("Courier New");
    font.setPixelSize(10);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    p.setFont(font);
    for (int percent = 0; percent <= kPlotPercent; percent += 10) {
        // At a height of 240, 30 % lies 60 pixels above the bottom. 120 % comes out one pixel
        // above the top edge and is skipped by the next line.
        const int y = plot.bottom() - percent * height / kPlotPercent;
        if (y <= plot.top() - 1 || y >= plot.bottom() + 1) continue;
        if (percent == 30 || percent == 100) {
            p.setPen(SolidPen(kLimitRed));
        } else if (percent == 90 && g_AxisParams[m_nAxis].EncType == 0) {
            p.setPen(QPen(ColorFromRef(kWarningOrange), 1, Qt::DotLine));
        } else {
            p.setPen(SolidPen(kGridGrey));
        }
        p.drawLine(plot.left(), y, plot.right(), y);
        if (percent == 0) continue;
        p.setPen(ColorFromRef(kLabelBlue));
        p.drawText(QRect(QPoint(plot.left() + 1, plot.top()), QPoint(plot.right(), y - 1)),
                   Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, QString("%1%").arg(percent));
    }
    const int pixelStep = static_cast<int>(m_range.step * m_range.scale);
    long long value = m_range.start;
    // A step below one pixel truncates to 0, and the loop would not advance, hence the check. The
    // value is summed in a wide type, as it may pass the int range.
    for (int offset = 0; pixelStep > 0 && offset < width; offset += pixelStep) {
        p.setPen(SolidPen(kGridGrey));
        p.drawLine(plot.left() + offset, plot.top(), plot.left() + offset, plot.bottom());
        // Labels stand to the left of their line, so the line at the plot's edge has no room for
        // one.
        if (offset > 0) {
            p.setPen(ColorFromRef(kLabelBlue));
            const QRect box(QPoint(plot.left() + offset - pixelStep, plot.bottom() - 20),
                            QPoint(plot.left() + offset - 2, plot.bottom() - 2));
            p.drawText(box, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine,
                       QString::fromStdString(AmpGridLabel(
                           static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)), m_range.step)));
        }
        value += m_range.step;
    }
    p.setPen(SolidPen(kGridGrey));
    p.drawLine(plot.right(), plot.top(), plot.right(), plot.bottom());
}

void CEncoderAmp::ShowLatest(int amplitude) {
    const std::string text = std::to_string(amplitude) + "%";
    // Unchanged text means unchanged bar and colour, so nothing is repainted. At 150 the text
    // reads "150%" while the bar stops at 120.
    if (itemText(IDC_AMP_TEXT) == text) return;
    setItemText(IDC_AMP_TEXT, text);
    setBarColor(IDC_AMP_BAR, ColorFromRef(AmpBarColor(amplitude)));
    setPos(IDC_AMP_BAR, std::min(amplitude, kPlotPercent));
}

void CEncoderAmp::DrawSegment(QPainter& p, int index) {
    if (m_bEmpty) return;
    const int current = index & kRingMask;
    const int previous = (index - 1) & kRingMask;
    ShowLatest(m_amplitude[current]);
    const QRect plot = PlotRect();
    const auto px = [&](int i) {
        return plot.left() + TruncateToInt(m_range.scale * (m_position[i] - m_range.start));
    };
    const auto py = [&](int i) {
        return plot.bottom() - plot.height() * std::min(m_amplitude[i], kPlotPercent) / kPlotPercent;
    };
    const int x0 = px(previous), y0 = py(previous), x1 = px(current), y1 = py(current);
    // Points on the left or bottom edge are not drawn. This also hides ring entries not yet
    // written, whose amplitude of 0 puts them on the bottom.
    if (x0 == plot.left() || x1 == plot.left() || y0 == plot.bottom() || y1 == plot.bottom()) return;
    const int a0 = m_amplitude[previous], a1 = m_amplitude[current];
    // The line is red only if both ends are out on the same side: 20 to 25 is red, 25 to 60 green.
    // The newest dot is judged by its own amplitude.
    const bool bad = (a0 >= 100 && a1 >= 100) || (a0 < 30 && a1 < 30);
    p.setBrush(Qt::NoBrush);
    p.setPen(SolidPen(bad ? kBadRed : kGoodGreen));
    DrawDot(p, x0, y0, plot);
    p.drawLine(x0, y0, x1, y1);
    p.setPen(SolidPen(a1 >= 30 && a1 <= 99 ? kGoodGreen : kBadRed));
    DrawDot(p, x1, y1, plot);
}
