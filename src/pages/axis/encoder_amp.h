#pragma once
// The amplitude window of the encoder monitor: a floating window per axis that plots the
// encoder signal amplitude in percent over the axis position, so that the user sees
// where along the travel a scale weakens, and shows the latest amplitude as a number
// and a coloured bar.
#include <QColor>
#include <QImage>
#include <string>

#include "platform/ui/dialog.h"

enum EncoderAmpControl : int {
    IDC_AMP_BAR = 1398,     // vertical bar of the latest amplitude
    IDC_AMP_TEXT = 1399,    // the latest amplitude in percent
    IDC_AMP_FRAME = 1400,   // hidden frame whose rectangle is the plot area
    IDC_AMP_CANVAS = 1401,  // the picture the plot is drawn into, over the frame
};

// Distance of the vertical grid lines in position units for a span of positions.
int AmpGridStep(int span);
// Text of a vertical grid line's value for the grid step in use.
std::string AmpGridLabel(int value, int step);
// The colour of a 0x00BBGGRR value, the form the monitor's colours are given in.
QColor ColorFromRef(unsigned colorRef);
// Colour of the amplitude bar (0x00BBGGRR): green inside 40-85 %, yellow near it, else red.
unsigned AmpBarColor(int amplitude);

// The positions the plot shows; the range only grows.
struct AmpRange {
    int start = 0;
    int end = 100;
    int step = 1;
    double scale = 0.0;  // pixels per position unit
    // Takes in a position for a plot of that width; true when the range changed.
    bool Update(double x, int plotWidth);
};

class CEncoderAmp : public ui::Dialog {
  public:
    static constexpr int kRingSize = 2048;

    // The axis (0-3) must be given before creation: it selects the saved placement.
    CEncoderAmp(int axis, QWidget* owner);
    ~CEncoderAmp() override;

    // Stores and draws one point (full 0, add 1); with full the grid is drawn anew, and
    // with add as well all stored points.
    void AddPoint(int amplitude, double position, int full, int add);
    // Empties the plot (a left click on it).
    void Clear();

    int Axis() const { return m_nAxis; }
    bool Busy() const { return m_bBusy; }
    const AmpRange& Range() const { return m_range; }
    int WriteIndex() const { return m_nWriteIndex; }
    bool Empty() const { return m_bEmpty; }
    // The plot as drawn so far.
    const QImage& Plot() const { return m_plot; }
    // Keeps the window's place on the screen for its axis.
    void SavePlacement();

  protected:
    void onCancel() override;
    void showEvent(QShowEvent* event) override;

  private:
    void PlaceWindow();
    void DrawGrid(QPainter& p);
    void DrawSegment(QPainter& p, int index);
    void ShowLatest(int amplitude);
    QRect PlotRect() const;

    int m_nAxis;
    bool m_bEmpty = true;
    bool m_bBusy = true;
    AmpRange m_range;
    int m_nWriteIndex = 0;
    double m_position[kRingSize] = {};
    int m_amplitude[kRingSize] = {};
    QImage m_plot;
};
