// How long the oscilloscope takes to draw a full store (8191 samples of three traces), as
// a share of the 40 ms between two progress messages of a run. Prints one figure; not a test.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/settings.h"
#include "pages/axis/scope_page.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScopeBuffer& b = g_DialogScope.m_Buffer;
    for (int i = 0; i < ScopeBuffer::kMaxSamples; ++i) {
        b.Trace1[i] = std::sin(i / 100.0);
        b.Trace2[i] = 0.5 * std::cos(i / 70.0);
        b.Trace3[i] = 0.2 * std::sin(i / 30.0);
        b.State[i] = i % 3 - 1;
        b.Stamp[i] = i * 10;
    }
    b.SampleCount = ScopeBuffer::kMaxSamples;
    b.TraceCount = 3;
    g_ScopeSettings.YMin = -1.0;
    g_ScopeSettings.YMax = 1.0;
    g_ScopeSettings.ShowMot = 1;
    g_DialogScope.m_dTimeGridStep = 1.0;
    // The plot's size on the page at the usual dialog font.
    QImage image(710, 450, QImage::Format_RGB32);
    constexpr int kRounds = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        QPainter painter(&image);
        g_DialogScope.PaintPlot(painter, image.rect());
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRounds;
    std::printf(
        "drawing 8191 samples of three traces: %.2f ms, %.3f of the 40 ms progress period (target < 0.25)\n",
        ms, ms / 40.0);
    return ms / 40.0 < 0.25 ? 0 : 1;
}
