// The encoder monitor in the offscreen main window, fed as the worker feeds it: values and
// flags by axis, column titles, the Lissajous figures, the jog, Noise and Fast Osc boxes,
// the amplitude windows with their places, and screenshots in three languages.
#include "pages/axis/encoder_info_page.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/worker_messages.h"
#include "main_window_fixture.h"
#include "pages/axis/encoder_amp.h"
#include "platform/ui/input.h"
#include "sync/parameter_read.h"

namespace {

// The pixel tests compare for exact equality, so these three must match the page's own colours bit
// for bit; a shade off by one counts as no pixel.
const QColor kGood(0x0A, 0xA0, 0x0A);
const QColor kWarning(0xDC, 0xA0, 0x0A);
const QColor kBad(0xF0, 0x0A, 0x0A);

// Worker messages are dispatched straight into the page's window, so a test can read the result as
// soon as the call returns. The settings and parameters are globals that a test changes freely; a
// change the page does not look up by itself needs RefreshPage or a Leave and Show.
class EncoderInfoPage : public MainWindowTest {
  protected:
    // The globals are written after FullyEquipped, so that these values hold whatever it set, and
    // before the tree is rebuilt and the page opened, so that the first display already uses them.
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        FullyEquipped();
        g_EncoderInputCount = 4;
        // Kind 1 with configuration 1 and EncType 0 is the plain 1Vpp case of the title table
        // below.
        g_EncoderKind = 1;
        g_EncoderConfig = 1;
        // No encoder type reported, whatever a test before gave.
        std::fill(std::begin(g_AxisEncoderType), std::end(g_AxisEncoderType), 0);
        EnableTreeAndRebuild();
        Show();
    }
    // The language is a global that outlives the test; left at German or French it would change
    // the texts the next test compares.
    void TearDown() override {
        MainWindowTest::TearDown();
        g_Language = 0;
    }

    // An ASSERT in a helper ends the helper and not the test that called it, so a failed page
    // change is reported here and the test still runs on.
    void Show() {
        dlg_->SelectNode(kNodeEncoderInfo);
        ASSERT_EQ(g_CurrentPage, &g_EncoderInfo);
    }
    // Going to another node makes the page write its state to the settings and close its amplitude
    // windows; Show then opens it afresh.
    void Leave() {
        dlg_->SelectNode(kNodeInfo);
        ASSERT_NE(g_CurrentPage, &g_EncoderInfo);
    }

    // Dereferences the window without a check, so the page must have been built first; SetUp sees
    // to that.
    static ui::Page& Page() { return *g_EncoderInfo.Window(); }
    static std::string Text(int id) { return Page().itemText(id); }
    // The axis indexes the table unchecked: 0 to 3 only. Tests of other axis numbers pass them
    // through Post, not through here.
    static const EncoderMonitorColumnIds& Column(int axis) { return kEncoderMonitorColumns[axis]; }
    static void Post(unsigned id, int axis, int value) { Page().dispatchMessage(id, axis, value); }
    // A click in Qt toggles a checkable button and runs its handler, but does nothing on a
    // disabled one, so the control must be enabled for the test to mean anything.
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }

    // A sample pair as the worker posts it.
    static void Sample(int axis, int sine, int cosine) {
        Post(WM_ENC_SIN, axis, sine);
        Post(WM_ENC_COS, axis, cosine);
    }
    // Samples on a circle of that share of full scale, step degrees apart.
    static void Circle(int axis, double share, int step = 10) {
        // Gives 360 / step samples, so 36 for the default of 10; step must be above zero or the
        // loop does not end. Full scale is 31500 here: a share of 0.6 has the radius 18900, with
        // sine 0 and cosine 18900 at 0 degrees and the two swapped at 90.
        for (int degrees = 0; degrees < 360; degrees += step) {
            const double phase = degrees * 3.14159265358979 / 180;
            Sample(axis, static_cast<int>(std::lround(share * 31500 * std::sin(phase))),
                   static_cast<int>(std::lround(share * 31500 * std::cos(phase))));
        }
    }
    // Counts pixels of exactly this colour; blended edge pixels are left out. Tests therefore use
    // lower bounds for what is drawn and zero for what must be absent.
    static int Count(const QImage& image, const QColor& colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour ? 1 : 0;
        return n;
    }
    // The colour of the figure where a point with these pixel offsets has its dot.
    static QColor DotAt(int axis, int dx, int dy) {
        // Offsets count from the middle, to the right and downwards. The centre row is rounded up
        // and the centre column down: a figure of 101 x 101 has its centre at column 50, row 51.
        // The cosine runs along x, so a sample with cosine 18900 lies to the right of the middle.
        const QImage& image = g_EncoderInfo.Figure(axis);
        const int cx = image.width() / 2, cy = (image.height() + 1) / 2;
        return image.pixelColor(cx + dx, cy + dy);
    }

    // The picture goes beside the test program under a fixed name, so a later run replaces it.
    // Both checks are EXPECT, so one picture that cannot be written does not stop the others.
    static void Save(QWidget& widget, const std::string& name) {
        const QImage shot = widget.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(
            shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromStdString(name))));
    }
};

TEST_F(EncoderInfoPage, ValuesGoToTheirAxisColumn) {
    // Without OscData the offsets are shown plain and the samples unchanged; the next test covers
    // the other setting.
    g_EncoderInfoSettings.OscData = 0;
    Post(WM_ENC_HW_COUNTER, 0, 12345);
    Post(WM_ENC_AMPLITUDE, 1, 61);
    Post(WM_ENC_OFFSET_SIN, 2, -250);
    Post(WM_ENC_OFFSET_COS, 2, 310);
    // The ratio arrives in thousandths: 1002 is shown as 1.002.
    Post(WM_ENC_SINCOS_RATIO, 3, 1002);
    Post(WM_ENC_NOISE, 3, 7);
    Sample(1, 1200, -800);
    EXPECT_EQ(Text(Column(0).counter), "12345");
    EXPECT_EQ(Text(Column(1).amplitude), "61%");
    EXPECT_EQ(Text(Column(2).offsetSin), "-250");
    EXPECT_EQ(Text(Column(2).offsetCos), "310");
    EXPECT_EQ(Text(Column(3).ratio), "1.002");
    EXPECT_EQ(Text(Column(3).noiseValue), "7");
    EXPECT_EQ(Text(Column(1).sine), "1200");
    EXPECT_EQ(Text(Column(1).cosine), "-800");
    // Column 0 got no amplitude, so it keeps its starting text, which has no percent sign. The
    // sign comes with the first value.
    EXPECT_EQ(Text(Column(0).amplitude), "0");
    // Another axis number is no column.
    Post(WM_ENC_HW_COUNTER, 4, 99);
    // A negative axis must be turned away like one past the end, since either would index outside
    // the four columns. Columns 1 to 3 had no counter value before, so a stray write would show
    // there.
    Post(WM_ENC_HW_COUNTER, -1, 98);
    for (int axis = 1; axis < 4; ++axis) EXPECT_EQ(Text(Column(axis).counter), "0");
}

TEST_F(EncoderInfoPage, OffsetsAreTakenOutOfTheSignalsWithOscData) {
    // With OscData the offsets appear in brackets and are subtracted from the samples that follow,
    // so they are posted first: 19000 - 1000 = 18000 and -1500 - (-1500) = 0.
    g_EncoderInfoSettings.OscData = 1;
    Post(WM_ENC_OFFSET_SIN, 0, 1000);
    Post(WM_ENC_OFFSET_COS, 0, -1500);
    Sample(0, 19000, -1500);
    EXPECT_EQ(Text(Column(0).offsetSin), "[1000]");
    EXPECT_EQ(Text(Column(0).offsetCos), "[-1500]");
    EXPECT_EQ(Text(Column(0).sine), "18000");
    EXPECT_EQ(Text(Column(0).cosine), "0");
    // A zero sample is stored and shown as 1.
    Sample(0, 0, 5);
    // The raw 0 becomes 1 before the offset is taken off: 1 - 1000 = -999. The cosine above shows
    // that a difference of 0 is left as it is, so the replacement belongs to the raw sample and
    // not to the result.
    EXPECT_EQ(Text(Column(0).sine), "-999");
}

TEST_F(EncoderInfoPage, AxesBeyondTheControllerShowZeroAndNoFlags) {
    // Set with the page already open and without a refresh, so the page has to look at the axis
    // count when each value arrives.
    g_AxisCount = 2;
    for (int axis = 0; axis < 4; ++axis) {
        Post(WM_ENC_HW_COUNTER, axis, 500);
        Post(WM_ENC_AMPLITUDE, axis, 60);
        // A zero sample tells the two kinds of column apart: an axis that exists shows the
        // replaced value 1, an axis that does not shows 0.
        Sample(axis, 0, 0);
        Post(WM_ENC_SINCOS_RATIO, axis, 999);
        Post(WM_ENC_REF_STATUS, axis, 1);
        Post(WM_ENC_NAS_STATUS, axis, 1);
        Post(WM_ENC_ERROR, axis, 'e');
    }
    for (int axis = 2; axis < 4; ++axis) {
        for (int id : {Column(axis).counter, Column(axis).sine, Column(axis).cosine})
            EXPECT_EQ(Text(id), "0") << axis;
        // The percent sign and the three decimals show that the message was handled and its value
        // replaced by zero, not dropped; an untouched amplitude would read 0 without the sign.
        EXPECT_EQ(Text(Column(axis).amplitude), "0%");
        EXPECT_EQ(Text(Column(axis).ratio), "0.000");
        for (int id : {Column(axis).ref, Column(axis).nas, Column(axis).err}) EXPECT_EQ(Text(id), "") << axis;
    }
    EXPECT_EQ(Text(Column(1).ref), "REF");
    EXPECT_EQ(Text(Column(1).nas), "NAS");
    EXPECT_EQ(Text(Column(1).err), "ERR");
    EXPECT_EQ(Text(Column(1).sine), "1");
}

TEST_F(EncoderInfoPage, ErrorCharactersShowErrOnlyWhereTheyAreNotZero) {
    // The message carries the character and not a number: '0' is 48, so a plain test against zero
    // would raise ERR on each axis.
    for (int axis = 0; axis < 4; ++axis) Post(WM_ENC_ERROR, axis, '0');
    for (int axis = 0; axis < 4; ++axis) EXPECT_EQ(Text(Column(axis).err), "");
    // One character for each axis, in axis order, so only the second column may show ERR.
    const char reply[] = "0100";
    for (int axis = 0; axis < 4; ++axis) Post(WM_ENC_ERROR, axis, reply[axis]);
    EXPECT_EQ(Text(Column(0).err), "");
    EXPECT_EQ(Text(Column(1).err), "ERR");
    EXPECT_EQ(Text(Column(2).err), "");
}

TEST_F(EncoderInfoPage, ColumnTitlesNameTheEncoderKind) {
    // The title depends on four values together. Configuration 0 gives the CFG0 text for kind 1,
    // and EncType 1 turns the same kind from 1Vpp into TTL. Under kind 8 the reported type
    // decides: 0 is MR, 2 is 1Vpp, 5 is SSI, and the unlisted 9 is Unknown. Kind 0x100 leaves the
    // name empty but keeps the colon and the space.
    const struct {
        int kind, config, encType, type;
        const char* title;
    } cases[] = {
        {0, 1, 0, 0, "Encoder 1: -"},           {1, 0, 0, 0, "Encoder 1: RS422 TTL CFG0"},
        {4, 1, 0, 0, "Encoder 1: RS422 TTL"},   {1, 1, 1, 0, "Encoder 1: RS422 TTL"},
        {2, 1, 0, 0, "Encoder 1: MR"},          {1, 1, 0, 0, "Encoder 1: 1Vpp"},
        {8, 1, 0, 0, "Encoder 1: MR"},          {8, 1, 0, 2, "Encoder 1: 1Vpp"},
        {0x200000, 1, 0, 3, "Encoder 1: BiSS"}, {8, 1, 0, 4, "Encoder 1: BiSS+1Vpp"},
        {8, 1, 0, 5, "Encoder 1: SSI"},         {8, 1, 0, 6, "Encoder 1: SSI+1Vpp"},
        {8, 1, 0, 9, "Encoder 1: Unknown"},     {0x100, 1, 0, 0, "Encoder 1: "},
    };
    for (const auto& c : cases) {
        g_EncoderKind = c.kind;
        g_EncoderConfig = c.config;
        g_AxisParams[0].EncType = c.encType;
        g_AxisEncoderType[0] = c.type;
        g_EncoderInfo.RefreshPage();
        EXPECT_EQ(Text(Column(0).title), c.title) << c.kind << " " << c.type;
    }
    // Two inputs serve the columns 0 and 1, so column 2 is the first one greyed.
    g_EncoderInputCount = 2;
    g_EncoderInfo.RefreshPage();
    EXPECT_TRUE(Page().isItemEnabled(Column(1).title));
    EXPECT_FALSE(Page().isItemEnabled(Column(2).title));
    g_Language = 1;
    // The last row of the table left a kind without a name, so a known one is set again. Column 1
    // is read because the rows changed the parameters of axis 0 alone.
    g_EncoderKind = 1;
    g_EncoderInfo.RefreshPage();
    EXPECT_EQ(Text(Column(1).title), "Encoder 2: 1Vss");
}

// A column with no encoder in use, beyond the controller's inputs or of an axis it does
// not have, is titled by its number alone and greyed; the others name their kind, in the
// language shown.
TEST_F(EncoderInfoPage, ColumnsWithoutAnEncoderInUseAreTitledByTheirNumberAlone) {
    struct Case {
        const char* controller;
        // The smaller of axes and inputs decides how many columns are named: four axes with two
        // inputs and two axes with three inputs both give two.
        int axes, inputs, language;
        std::array<const char*, 4> titles;
    };
    const Case cases[] = {
        {"four axes, four inputs", 4, 4, 0,
         {"Encoder 1: MR", "Encoder 2: MR", "Encoder 3: MR", "Encoder 4: MR"}},
        {"four axes, two inputs", 4, 2, 0,
         {"Encoder 1: MR", "Encoder 2: MR", "[Encoder 3] ", "[Encoder 4] "}},
        {"two axes, three inputs", 2, 3, 0,
         {"Encoder 1: MR", "Encoder 2: MR", "[Encoder 3] ", "[Encoder 4] "}},
        {"two axes, three inputs, German", 2, 3, 1,
         {"Encoder 1: MR", "Encoder 2: MR", "[Encoder 3] ", "[Encoder 4] "}},
        {"two axes, three inputs, French", 2, 3, 2,
         {"Capteur 1: MR", "Capteur 2: MR", "[Capteur 3] ", "[Capteur 4] "}},
    };
    // Kind 2 reads MR in each of the three languages, so the cases differ in the word for the
    // encoder and in the brackets alone.
    g_EncoderKind = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller);
        g_AxisCount = c.axes;
        g_EncoderInputCount = c.inputs;
        g_Language = c.language;
        g_EncoderInfo.RefreshPage();
        for (int axis = 0; axis < 4; ++axis) {
            EXPECT_EQ(Text(Column(axis).title), c.titles[axis]) << axis;
            // The opening bracket of the expected title doubles as the expected enable state, so
            // text and greying cannot drift apart in the table.
            EXPECT_EQ(Page().isItemEnabled(Column(axis).title), c.titles[axis][0] != '[') << axis;
        }
    }
}

TEST_F(EncoderInfoPage, FigurePointsTakeTheColourOfTheirRadius) {
    // The colours by radius apply with this setting on.
    g_EncoderInfoSettings.OscColor = 1;
    // Held by reference, so the counts further down see what is drawn after this line; a copy
    // would stay at the empty figure.
    const QImage& figure = g_EncoderInfo.Figure(0);
    // Full scale reaches half the width. With a width of 101 rx is 50, and a point at 60 % lies 30
    // pixels from the middle.
    const int rx = (figure.width() - 1) / 2;
    const int at60 = static_cast<int>(std::lround(0.6 * rx));
    // The newest point is black until the next one arrives.
    Sample(0, 1, 18900);
    EXPECT_EQ(DotAt(0, at60, 0), QColor(Qt::black));
    // A second sample at the same place makes the first an older point, and the circle then moves
    // the black dot away, so the spot can show its radius colour.
    Sample(0, 1, 18900);
    Circle(0, 0.6);
    EXPECT_EQ(DotAt(0, at60, 0), kGood);
    // The circle has 36 points of which the last is still black; the bound of 30 leaves room for
    // that.
    EXPECT_GT(Count(figure, kGood), 30);
    EXPECT_EQ(Count(figure, kBad), 0);
    // 20 % is bad, 40 % and 90 % warn.
    Circle(1, 0.2);
    EXPECT_GT(Count(g_EncoderInfo.Figure(1), kBad), 20);
    Circle(2, 0.4);
    Circle(2, 0.9);
    // Two circles of 36 points, one too small and one too large, must both warn; the bound of 40
    // is more than one circle has points, and no green may appear between them.
    EXPECT_GT(Count(g_EncoderInfo.Figure(2), kWarning), 40);
    EXPECT_EQ(Count(g_EncoderInfo.Figure(2), kGood), 0);
    // Beyond full scale the point sits on the edge in the bad colour.
    Sample(3, 1, 40000);
    // Moves the black newest dot to the left half, so that the clamped point on the right edge
    // takes its own colour.
    Sample(3, 1, -18900);
    const QImage& edge = g_EncoderInfo.Figure(3);
    EXPECT_EQ(edge.pixelColor(edge.width() - 2, (edge.height() + 1) / 2), kBad);
}

TEST_F(EncoderInfoPage, ReferenceMarksAndClearing) {
    g_EncoderInfoSettings.OscColor = 1;
    g_EncoderInfoSettings.DrawRefMark = 1;
    // The REF flag is posted before the samples because it must already be set when a point is
    // drawn for that point to become a mark.
    Post(WM_ENC_REF_STATUS, 3, 1);
    Sample(3, 1, 18900);
    Sample(3, 1, 18900);
    const QImage& figure = g_EncoderInfo.Figure(3);
    EXPECT_GE(Count(figure, Qt::black), 16);  // a 4 x 4 mark besides the newest dot
    // At 60 % a normal point would be green, so the absence of green shows that the mark takes the
    // place of the coloured dot.
    EXPECT_EQ(Count(figure, kGood), 0);
    // The key A clears the figure of column A; no point stays.
    PressKey(Page().item(Column(0).noise), Qt::Key_A);
    // The letter picks the column: A is axis 3. The write index must go back to 0 with the
    // picture, or old points would still be in the buffer.
    EXPECT_EQ(g_EncoderInfo.FigureWriteIndex(3), 0);
    EXPECT_EQ(Count(figure, Qt::black), 0);
    // A click inside a figure clears it too.
    Circle(0, 0.6);
    // The message carries no coordinates; the page finds the figure from the cursor position,
    // which therefore has to be set first.
    ui::setCursorPos(Page().itemScreenRect(Column(0).figure).center());
    Page().dispatchMessage(ui::kMsgLButtonDown, 0, 0);
    EXPECT_EQ(Count(g_EncoderInfo.Figure(0), kGood), 0);
}

TEST_F(EncoderInfoPage, FastOscCouplesTheFourBoxesAndTheTimer) {
    // Any of the four boxes stands for one common setting, so it is switched on by column 2 and
    // off by column 0 below.
    Click(Column(2).fastOsc);
    for (int axis = 0; axis < 4; ++axis) {
        EXPECT_TRUE(Page().isChecked(Column(axis).fastOsc));
        // Counter and error flag are greyed while Fast Osc runs; the amplitude stays live.
        EXPECT_FALSE(Page().isItemEnabled(Column(axis).counter));
        EXPECT_FALSE(Page().isItemEnabled(Column(axis).err));
        EXPECT_TRUE(Page().isItemEnabled(Column(axis).amplitude));
    }
    EXPECT_EQ(g_EncoderInfo.m_bFastOscChecked.load(), 1);
    // The timer runs while the boxes are checked; a switch that changed the boxes but left the
    // timer idle would fail here.
    EXPECT_TRUE(Page().timerRunning(1));
    Click(Column(0).fastOsc);
    EXPECT_FALSE(Page().isChecked(Column(3).fastOsc));
    EXPECT_TRUE(Page().isItemEnabled(Column(3).ratio));
    EXPECT_EQ(g_EncoderInfo.m_bFastOscChecked.load(), 0);
}

TEST_F(EncoderInfoPage, NoiseAndJogExcludeEachOther) {
    // The jog is started first, so that checking Noise has something to release; the reverse order
    // follows below.
    Click(Column(1).jogForward);
    EXPECT_TRUE(Page().isChecked(Column(1).jogForward));
    Click(Column(1).noise);
    EXPECT_FALSE(Page().isChecked(Column(1).jogForward));
    EXPECT_TRUE(Page().isChecked(Column(1).noise));
    EXPECT_TRUE(Page().isItemEnabled(Column(1).noiseValue));
    // A placeholder stands in the field until the first noise value arrives, so an old number is
    // not taken for a new one.
    EXPECT_EQ(Text(Column(1).noiseValue), "...");
    EXPECT_EQ(g_EncoderInfo.m_bNoiseChecked[1].load(), 1);
    // Pressing ">" ends the noise display of that axis.
    Click(Column(1).jogForward);
    EXPECT_FALSE(Page().isChecked(Column(1).noise));
    EXPECT_FALSE(Page().isItemEnabled(Column(1).noiseValue));
    EXPECT_EQ(g_EncoderInfo.m_bNoiseChecked[1].load(), 0);
    // STOP comes up again by itself and releases the jog.
    Click(Column(1).jogStop);
    // STOP is a push without a lasting state: it must read unchecked right after the click, with
    // the direction released too.
    EXPECT_FALSE(Page().isChecked(Column(1).jogStop));
    EXPECT_FALSE(Page().isChecked(Column(1).jogForward));
}

TEST_F(EncoderInfoPage, JogSpeedFollowsTheUnitAndNeedsAPitch) {
    g_AxisParams[0].Dimension = 1;
    g_AxisParams[0].Gear = 2.0;
    g_AxisParams[0].Pitch = 4.0;
    g_AxisParams[0].EncoderPeriod = 0.02;
    g_AxisParams[1].Dimension = 9;
    g_AxisParams[1].EncoderPeriod = 0.04;
    g_AxisParams[2].Pitch = 0.0;
    // The parameters were changed while the page was open; showing it again makes it take up the
    // new values.
    Leave();
    Show();
    // A tenth of the encoder period, 0.02 / 10 = 0.002, times 0.5 from the gear and pitch set
    // above, gives 0.001. Axis 1 with Dimension 9 gets the tenth alone: 0.04 / 10 = 0.004.
    EXPECT_DOUBLE_EQ(g_EncoderInfo.JogSpeed(0), 0.5 * 0.002);
    EXPECT_DOUBLE_EQ(g_EncoderInfo.JogSpeed(1), 0.004);
    // A pitch of zero must give a speed of exactly 0 and not the result of a division by zero.
    EXPECT_EQ(g_EncoderInfo.JogSpeed(2), 0.0);
}

TEST_F(EncoderInfoPage, StopReleasesJogAndNoiseButKeepsAmpAndFastOsc) {
    // One box of each sort is switched on, on different axes, so the STOP below has to pick by
    // sort and reach axes other than the first.
    Click(Column(0).amp);
    Click(Column(0).fastOsc);
    Click(Column(2).noise);
    Click(Column(3).jogBack);
    g_EncoderInfo.ReleaseJogButtons(0, -1, 1);  // what the main window's STOP does
    EXPECT_FALSE(Page().isChecked(Column(2).noise));
    EXPECT_FALSE(Page().isChecked(Column(3).jogBack));
    EXPECT_TRUE(Page().isChecked(Column(0).amp));
    EXPECT_TRUE(Page().isChecked(Column(0).fastOsc));
    // Asserted because the next line dereferences the pointer.
    ASSERT_NE(g_EncoderInfo.AmpWindow(0), nullptr);
    EXPECT_TRUE(g_EncoderInfo.AmpWindow(0)->isVisible());
}

TEST_F(EncoderInfoPage, AmpWindowPlotsTheAmplitudeOverThePosition) {
    Click(Column(1).amp);
    CEncoderAmp* amp = g_EncoderInfo.AmpWindow(1);
    ASSERT_NE(amp, nullptr);
    EXPECT_EQ(amp->windowTitle().toStdString(), "Encoder Amplitude 2 [Y]");
    EXPECT_TRUE(amp->isVisible());
    // The first point goes to entry 1; the second draws the first segment.
    dlg_->SetLastPositions({0.0, 10.0, 0.0, 0.0});
    // The amplitude message has no position; the window pairs it with the last position of the
    // main dialog, so SetLastPositions must come before each Post.
    Post(WM_ENC_AMPLITUDE, 1, 60);
    EXPECT_EQ(amp->WriteIndex(), 1);
    // One point makes no line, so there is no green yet although the index has moved.
    EXPECT_EQ(Count(amp->Plot(), QColor(0, 0x96, 0)), 0);
    dlg_->SetLastPositions({0.0, 50.0, 0.0, 0.0});
    Post(WM_ENC_AMPLITUDE, 1, 62);
    EXPECT_EQ(amp->WriteIndex(), 2);
    EXPECT_GT(Count(amp->Plot(), QColor(0, 0x96, 0)), 10);
    EXPECT_EQ(amp->itemText(IDC_AMP_TEXT), "62%");
    EXPECT_EQ(amp->barColor(IDC_AMP_BAR), QColor(0x60, 0xDC, 0x60));
    // A drop shows in the bar and as dark red points.
    dlg_->SetLastPositions({0.0, 80.0, 0.0, 0.0});
    Post(WM_ENC_AMPLITUDE, 1, 20);
    EXPECT_EQ(amp->itemText(IDC_AMP_TEXT), "20%");
    EXPECT_EQ(amp->barColor(IDC_AMP_BAR), QColor(0xDC, 0x60, 0x60));
    EXPECT_GT(Count(amp->Plot(), QColor(0x96, 0, 0)), 0);
    // The bar holds the percentage itself.
    EXPECT_EQ(amp->pos(IDC_AMP_BAR), 20);
    // A click on the plot empties it; the range stays.
    ui::setCursorPos(amp->itemScreenRect(IDC_AMP_FRAME).center());
    amp->dispatchMessage(ui::kMsgLButtonDown, 0, 0);
    EXPECT_TRUE(amp->Empty());
    EXPECT_EQ(Count(amp->Plot(), QColor(0, 0x96, 0)), 0);
    // Closing it unchecks its box.
    amp->close();
    // Box and window follow each other both ways. The page has given up its pointer after the
    // close, so amp must not be used from here on.
    EXPECT_FALSE(Page().isChecked(Column(1).amp));
    EXPECT_EQ(g_EncoderInfo.AmpWindow(1), nullptr);
}

TEST_F(EncoderInfoPage, LeavingAndReturningRestoresAmpWindowsAtTheirPlacesAndFastOsc) {
    Click(Column(0).amp);
    Click(Column(3).amp);
    Click(Column(0).fastOsc);
    // The place is given from the screen's corner, so it lies on the screen and passes the check
    // that rejects stored places outside it.
    g_EncoderInfo.AmpWindow(3)->move(g_ScreenLeft + 200, g_ScreenTop + 150);
    const QPoint placed = g_EncoderInfo.AmpWindow(3)->frameGeometry().topLeft();
    Leave();
    // Leaving writes a flag for each window and one for Fast Osc, then closes the windows; the
    // flags are what Show reads to restore them.
    EXPECT_EQ(g_EncoderInfoSettings.AmpWindow[0], 1);
    EXPECT_EQ(g_EncoderInfoSettings.AmpWindow[1], 0);
    EXPECT_EQ(g_EncoderInfoSettings.AmpWindow[3], 1);
    EXPECT_EQ(g_EncoderInfoSettings.FastOsc, 1);
    EXPECT_EQ(g_EncoderInfo.AmpWindow(0), nullptr);
    // Lets queued events of the closed windows run out before new ones are opened.
    pumpFor(20);
    Show();
    ASSERT_NE(g_EncoderInfo.AmpWindow(3), nullptr);
    EXPECT_TRUE(Page().isChecked(Column(3).amp));
    EXPECT_FALSE(Page().isChecked(Column(1).amp));
    // Column 2 was not the one clicked; the single stored flag checks the boxes of the whole row.
    EXPECT_TRUE(Page().isChecked(Column(2).fastOsc));
    EXPECT_EQ(g_EncoderInfo.AmpWindow(3)->frameGeometry().topLeft(), placed);
}

TEST_F(EncoderInfoPage, AStoredPlaceOffTheScreenOrTooSmallIsIgnored) {
    // Two rectangles that fail for different reasons: this one is large enough at 600 x 290 but
    // starts 500 pixels left of the screen, the next lies on the screen but is too narrow.
    g_EncoderInfoSettings.WinLeft[2] = g_ScreenLeft - 500;
    g_EncoderInfoSettings.WinTop[2] = g_ScreenTop + 10;
    g_EncoderInfoSettings.WinRight[2] = g_ScreenLeft + 100;
    g_EncoderInfoSettings.WinBottom[2] = g_ScreenTop + 300;
    g_EncoderInfoSettings.WinLeft[1] = g_ScreenLeft + 300;
    g_EncoderInfoSettings.WinTop[1] = g_ScreenTop + 300;
    g_EncoderInfoSettings.WinRight[1] = g_ScreenLeft + 400;  // 100 wide
    g_EncoderInfoSettings.WinBottom[1] = g_ScreenTop + 500;
    Click(Column(2).amp);
    Click(Column(1).amp);
    // The window class has its own pos(id) for progress bars, which hides the one of QWidget, so
    // the base class must be named.
    const QPoint z = g_EncoderInfo.AmpWindow(2)->QWidget::pos();
    const QPoint y = g_EncoderInfo.AmpWindow(1)->QWidget::pos();
    EXPECT_NE(z.x(), g_ScreenLeft - 500);
    EXPECT_NE(y, QPoint(g_ScreenLeft + 300, g_ScreenTop + 300));
    // They cascade by axis.
    EXPECT_GT(z.x(), y.x());
    // The window of axis 2 was opened first and still lies further right and lower, so the offset
    // comes from the axis number and not from the order of opening.
    EXPECT_GT(z.y(), y.y());
}

TEST_F(EncoderInfoPage, MrEncodersDrawTheNinetyPercentLineDottedOrange) {
    g_AxisParams[0].EncType = 0;
    g_AxisParams[1].EncType = 2;
    Click(Column(0).amp);
    Click(Column(1).amp);
    // Gives the plots time to be drawn. No amplitude has been posted, so the line has to appear on
    // an empty plot too.
    pumpFor(20);
    const QColor orange(0xFF, 0x80, 0x00);
    EXPECT_GT(Count(g_EncoderInfo.AmpWindow(0)->Plot(), orange), 20);
    EXPECT_EQ(Count(g_EncoderInfo.AmpWindow(1)->Plot(), orange), 0);
}

TEST_F(EncoderInfoPage, ScreenshotsInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    // With a different reported type on each axis, one picture shows several column titles at
    // once.
    g_EncoderKind = 0x200008;
    g_AxisEncoderType[0] = 2;
    g_AxisEncoderType[1] = 0;
    g_AxisEncoderType[2] = 5;
    g_AxisEncoderType[3] = 1;
    for (int language = 0; language < 3; ++language) {
        // The language is set before the tree is rebuilt and the page shown, so that the captions
        // are made in it.
        g_Language = language;
        EnableTreeAndRebuild();
        Show();
        // The window opened in the language before comes back by itself.
        if (!Page().isChecked(Column(1).amp)) Click(Column(1).amp);
        ASSERT_NE(g_EncoderInfo.AmpWindow(1), nullptr);
        Click(Column(2).noise);
        for (int axis = 0; axis < 4; ++axis) {
            Post(WM_ENC_HW_COUNTER, axis, 123456 * (axis + 1));
            Post(WM_ENC_OFFSET_SIN, axis, 120 * axis);
            Post(WM_ENC_OFFSET_COS, axis, -80 * axis);
            Post(WM_ENC_SINCOS_RATIO, axis, 998 + axis);
            // The flags are spread so that REF, NAS and ERR each show in a different column while
            // the other columns stay blank.
            Post(WM_ENC_REF_STATUS, axis, axis == 0);
            Post(WM_ENC_NAS_STATUS, axis, axis == 2);
            Post(WM_ENC_ERROR, axis, axis == 3 ? 'e' : '0');
        }
        Post(WM_ENC_NOISE, 2, 5);
        Circle(0, 0.6, 3);
        Circle(1, 0.42, 5);
        Circle(2, 0.25, 5);
        Circle(3, 0.7, 8);
        // Sixty-one points over the positions 0 to 210: steps 0 to 29 wobble between 62 and 66 %,
        // 30 to 39 drop to 25 %, and the rest stand at 90 %, so the plot shows a normal, a low and
        // a high stretch.
        for (int step = 0; step <= 60; ++step) {
            dlg_->SetLastPositions({0.0, step * 3.5, 0.0, 0.0});
            Post(WM_ENC_AMPLITUDE, 1, step < 30 ? 62 + step % 5 : (step < 40 ? 25 : 90));
        }
        Save(*dlg_, std::string("encoder_monitor_") + languages[language] + ".png");
        Save(*g_EncoderInfo.AmpWindow(1), std::string("encoder_amplitude_") + languages[language] + ".png");
        // Leaving stores the open amplitude window, which is why the next round may find its box
        // already checked.
        Leave();
    }
}

}  // namespace
