#pragma once
// The encoder monitor: per axis the live hardware counter, amplitude, sine and cosine with
// their offsets and ratio, the REF, NAS and ERR flags, a noise figure and a Lissajous
// figure of the last 1024 sample pairs; jog buttons that move an axis slowly and the
// amplitude windows (encoder_amp.h). The worker's encoder read-outs
// (encoder_readout.h) report every value as a posted message.
#include <QImage>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <string>

#include "app/page_base.h"
#include "pages/axis/encoder_amp.h"

// The controls of one column.
struct EncoderMonitorColumnIds {
    int title, frame, figure, ref, nas, err, counter, amplitude, sine, cosine, offsetSin, offsetCos, ratio,
        noise, noiseValue, amp, fastOsc, jogBack, jogStop, jogForward;
};
extern const EncoderMonitorColumnIds kEncoderMonitorColumns[4];

class CEncoderInfo : public PageBase {
  public:
    static constexpr int kRingSize = 1024;

    CEncoderInfo();

    void RefreshPage();
    void StorePage();
    // Unchecks the jog buttons of one axis or of all (axis < 0), sparing one control (0 for
    // none); with keep 0 also the Amp and Fast Osc boxes. Sends nothing, keeps the
    // amplitude windows.
    void ReleaseJogButtons(int spare, int axis, int keep);
    // Opens (show 1) or closes the axis's amplitude window; 1 on success.
    int ShowAmpWindow(int axis, int show);
    // Moves an axis at its jog speed (direction -1, 1) or stops it (0).
    void Jog(int axis, int direction);
    void SetFastOsc(int on);
    void OnNoiseClicked();
    // Empties one figure.
    void ClearFigure(int axis);
    // The page's keys: X, Y, Z and A clear a figure; the rest go to the main window.
    bool PreTranslateMessage(const ui::KeyMessage& message) override;

    // An amplitude window ran its initialisation.
    void AmpWindowCreated() { ++m_nAmpWindowCounter; }
    CEncoderAmp* AmpWindow(int axis) const { return m_pAmp[axis]; }
    double JogSpeed(int axis) const { return m_dJogSpeed[axis]; }
    const QImage& Figure(int axis) const { return m_figure[axis]; }
    int FigureWriteIndex(int axis) const { return m_nWriteIndex[axis]; }

    int m_nTimer1 = 0;  // id of page timer 1 while it runs
    // What the worker's read-outs read of the page: the Noise boxes and the first Fast Osc box.
    std::atomic<int> m_bNoiseChecked[4] = {};
    std::atomic<int> m_bFastOscChecked{0};

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageTimer(unsigned id) override;

  private:
    void CreateControls();
    void ConnectNotifications();
    void MapMessages();
    void OnJogButton(int axis, int id, int direction);
    void OnAmpClicked(int axis);
    void OnLeftButtonDown();
    void UpdateMirrors();
    void ComputeJogSpeeds();
    static double JogSpeedInUnit(int axis, int unit);
    void PostReadRequests();
    void FeedAmpWindow(int axis, int amplitude);
    void SetNumberText(int id, double value, int decimals, char suffix, bool brackets);
    void SetFlagText(int id, const char* text);
    void OnSine(int axis, int value);
    void OnCosine(int axis, int value);
    void ClearRings();

    // The Lissajous figures (encoder_figure.cpp).
    void CreateFigures();
    void RedrawFigures();
    void PlotFigure(int axis, int redraw, int drawPoints, int index);
    void DrawFigureDot(QPainter& p, int cls, const QRect& rect, int dx, int dy, int cx, int cy, int axis);
    void DrawFigureEntry(QPainter& p, int axis, int entry, int cls, const QRect& rect, int cx, int cy, int rx,
                         int ry);

    int m_sin[4][kRingSize] = {};
    int m_cos[4][kRingSize] = {};
    int m_nWriteIndex[4] = {};
    int m_nReceived[4] = {};
    int m_nOffsetSin[4] = {};
    int m_nOffsetCos[4] = {};
    double m_dRatio[4] = {1.0, 1.0, 1.0, 1.0};
    double m_dJogSpeed[4] = {0.02, 0.02, 0.02, 0.02};
    int m_nAmpState[4] = {};
    QPointer<CEncoderAmp> m_pAmp[4];
    QImage m_figure[4];
    int m_bConfigRequest = 1;
    int m_bBusy = 1;
    int m_nAmpWindowCounter = 0;
    std::int64_t m_nNextStatus = 0;
};

extern CEncoderInfo g_EncoderInfo;
