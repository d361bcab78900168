// How long the ETS editor takes to show a slot in its grid (the refresh after every
// transfer) and to switch between two grid tabs, each as a share of one 60 Hz frame.
// Prints two figures; not a test.
#include <QApplication>
#include <chrono>
#include <cstdio>

#include "core/ets_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "pages/ets/ets_page.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

template <class Fn>
double MeanMs(int rounds, Fn fn) {
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) fn(round);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           rounds;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_ControllerType = 0x100;
    g_FirmwareVersion = 1.85;
    g_ServiceFile = 1;
    g_CapEtsCorrData = g_CapEtsExtended = 1;
    CurrentEtsSlot = 0;
    g_EtsEditorShown = 1;
    g_DialogEts.Create(nullptr);
    for (int a = 0; a < 4; ++a) {
        g_EtsImage.Axis[0][a].Apply = 1;
        g_EtsImage.Axis[0][a].SetAssignWord(0x4B283F9D);
    }
    constexpr int kRounds = 40;
    const double refresh = MeanMs(kRounds, [](int round) {
        g_EtsImage.Axis[0][round % 4].PitchDefault = 1.0 + round;
        g_DialogEts.RefreshOverview();
        QApplication::processEvents();
    });
    const double tab = MeanMs(kRounds, [](int round) {
        g_DialogEts.ShowTab(1 + round % 4);
        QApplication::processEvents();
    });
    std::printf("grid refresh: %.2f ms, %.3f of a 60 Hz frame (target < 1)\n", refresh, refresh / kFrameMs);
    std::printf("tab switch: %.2f ms, %.3f of a 60 Hz frame (target < 1)\n", tab, tab / kFrameMs);
    return refresh < kFrameMs && tab < kFrameMs ? 0 : 1;
}
