// The encoder monitor against the simulated controller through the real driver library:
// the values follow the simulated signals, a jog draws circles, an amplitude drop turns
// points bad and shows in the amplitude window, a click on ERR clears an error, Noise
// shows figures, and Fast Osc reads only amplitudes and signals.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/main_window_ids.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "pages/axis/encoder_amp.h"
#include "pages/axis/encoder_info_page.h"
#include "platform/ui/input.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

const QColor kGood(0x0A, 0xA0, 0x0A);
const QColor kBad(0xF0, 0x0A, 0x0A);

class EncoderMonitorE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        StartSim(SimSetup::Tcp());
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        dlg_->SelectNode(kNodeEncoderInfo);
        ASSERT_EQ(g_CurrentPage, &g_EncoderInfo);
    }
    void TearDown() override {
        ProgramOnSim::TearDown();
        ResetParameterImage(-1);
    }

    static ui::Page& Page() { return *g_EncoderInfo.Window(); }
    static std::string Text(int id) { return Page().itemText(id); }
    static const EncoderMonitorColumnIds& Column(int axis) { return kEncoderMonitorColumns[axis]; }
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    static bool Shows(int id, const std::string& text) {
        return pumpUntil([id, text] { return Text(id) == text; }, waits::Exchange());
    }
    static int Number(int id) { return std::atoi(Text(id).c_str()); }
    static int Count(const QImage& image, const QColor& colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour ? 1 : 0;
        return n;
    }
    bool Received(const std::string& line) {
        const auto lines = Journal();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(EncoderMonitorE2e, ValuesFollowTheSimulatedSignals) {
    EXPECT_TRUE(Shows(Column(0).title, "Encoder 1: 1Vpp"));
    EXPECT_TRUE(Shows(Column(0).amplitude, "60%"));
    EXPECT_TRUE(pumpUntil([] { return std::abs(Number(Column(1).cosine) - 18900) <= 3; }, waits::Exchange()));
    EXPECT_TRUE(Shows(Column(2).ref, "REF"));
    Sim().control("encoder y offset 400 -700");
    Sim().control("encoder z ratio 1.004");
    Sim().control("encoder a nas 1");
    // Offsets come every 8th round and ratios in the round after.
    EXPECT_TRUE(Shows(Column(1).offsetSin, "[400]"));
    EXPECT_TRUE(Shows(Column(1).offsetCos, "[-700]"));
    EXPECT_TRUE(Shows(Column(2).ratio, "1.004"));
    EXPECT_TRUE(Shows(Column(3).nas, "NAS"));
    // With the offsets taken out the cosine is centred again.
    EXPECT_TRUE(pumpUntil([] { return std::abs(Number(Column(1).cosine) - 18900) <= 3; }, waits::Exchange()));
    EXPECT_TRUE(Shows(Column(0).counter, "0"));
}

TEST_F(EncoderMonitorE2e, AJogDrawsCirclesAndAnAmplitudeDropTurnsPointsBad) {
    // A short signal period: the slow jog crosses several periods a second, and between
    // two samples the phase moves on by a part of a period, so the points spread round.
    Send("!encperiod x 0.0137\r");
    Click(Column(0).amp);
    CEncoderAmp* amp = g_EncoderInfo.AmpWindow(0);
    ASSERT_NE(amp, nullptr);
    Click(Column(0).jogForward);
    EXPECT_TRUE(pumpUntil([this] { return Received("!speed x 0.050000000"); }, waits::Exchange()));
    EXPECT_TRUE(pumpUntil([] { return Number(Column(0).counter) > 8; }, waits::Exchange()));
    // Fast Osc samples often enough to fill the circle soon.
    Click(Column(0).fastOsc);
    EXPECT_TRUE(pumpUntil([] { return Count(g_EncoderInfo.Figure(0), kGood) > 150; }, waits::Motion()));
    EXPECT_EQ(Count(g_EncoderInfo.Figure(0), kBad), 0);
    EXPECT_TRUE(pumpUntil([amp] { return !amp->Empty() && amp->itemText(IDC_AMP_TEXT) == "60%"; },
                          waits::Exchange()));
    const int before = amp->WriteIndex();
    Sim().control("encoder x amp 20");
    EXPECT_TRUE(pumpUntil([] { return Count(g_EncoderInfo.Figure(0), kBad) > 20; }, waits::Motion()));
    EXPECT_TRUE(pumpUntil([amp] { return amp->itemText(IDC_AMP_TEXT) == "20%"; }, waits::Exchange()));
    EXPECT_EQ(amp->barColor(IDC_AMP_BAR), QColor(0xDC, 0x60, 0x60));
    EXPECT_GT(amp->WriteIndex(), before);
    // The main window's STOP ends the jog but keeps the amplitude window.
    dlg_->itemAs<QAbstractButton>(IDC_STOP)->click();
    EXPECT_FALSE(Page().isChecked(Column(0).jogForward));
    EXPECT_TRUE(Page().isChecked(Column(0).amp));
    EXPECT_NE(g_EncoderInfo.AmpWindow(0), nullptr);
}

// A ratio beyond what the read-out can hold is shown at the end of its range, with the
// sign the controller gave, never turned into another number.
TEST_F(EncoderMonitorE2e, ARatioBeyondTheRangeIsHeldAtItsEnd) {
    ASSERT_TRUE(Sim().addFault("?mra:reply=1e10 -1e10 1e300 0.5"));
    EXPECT_TRUE(Shows(Column(0).ratio, "2147483.647"));
    EXPECT_EQ(Text(Column(1).ratio), "-2147483.648");
    EXPECT_EQ(Text(Column(2).ratio), "2147483.647");
    EXPECT_EQ(Text(Column(3).ratio), "0.500");
}

TEST_F(EncoderMonitorE2e, AClickOnErrClearsTheEncoderError) {
    Sim().control("encoder y error 1");
    ASSERT_TRUE(Shows(Column(1).err, "ERR"));
    ui::setCursorPos(Page().itemScreenRect(Column(1).err).center());
    Page().dispatchMessage(ui::kMsgLButtonDown, 0, 0);
    EXPECT_TRUE(pumpUntil([this] { return Received("!encerr y 0"); }, waits::Exchange()));
    EXPECT_TRUE(Shows(Column(1).err, ""));
}

TEST_F(EncoderMonitorE2e, NoiseShowsFiguresAfterAboutASecond) {
    Click(Column(0).noise);
    EXPECT_EQ(Text(Column(0).noiseValue), "...");
    EXPECT_TRUE(pumpUntil(
        [] {
            const std::string t = Text(Column(0).noiseValue);
            return t != "..." && !t.empty() && std::atoi(t.c_str()) > 0;
        },
        waits::Motion()));
    EXPECT_LE(Number(Column(0).noiseValue), 6);
    EXPECT_EQ(Text(Column(1).noiseValue), "0");
}

TEST_F(EncoderMonitorE2e, FastOscReadsOnlyAmplitudesAndSignals) {
    Click(Column(0).fastOsc);
    const auto tenReads = [this] {
        return pumpUntil(
            [this] {
                const auto lines = Journal();
                return std::count(lines.begin(), lines.end(), "mrt1") >= 10;
            },
            waits::Exchange());
    };
    // The rounds asked for before the switch, and the encoder kinds the page asks for until
    // it has them, are over within the first ten reads, however slow the machine.
    Sim().clearJournal();
    ASSERT_TRUE(tenReads());
    Sim().clearJournal();
    EXPECT_TRUE(tenReads());
    // ("?encerr" also belongs to the status read-out, once a second.)
    for (const std::string& line : Journal()) {
        EXPECT_NE(line, "?hwcount");
        EXPECT_NE(line, "?encrefstatusl");
        EXPECT_NE(line, "?mro");
    }
    EXPECT_FALSE(Page().isItemEnabled(Column(0).counter));
}

}  // namespace
