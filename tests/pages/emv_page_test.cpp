// The EMI Measuring page without a controller, shown directly (it is never in the tree):
// the layout by controller, the record's LEDs and values, the ETS inputs' three-sample
// window, and screenshots in three languages.
#include "pages/tools/emv_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <string>

#include "core/language.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "main_window_fixture.h"
#include "res/pictures.h"

namespace {

// Drives the page with hand-made records and samples instead of a controller. The layout follows
// global settings, so a test that changes them calls Show again before it checks anything.
class EmvPage : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        FullyEquipped();
        // Set after FullyEquipped, so that these values hold whatever that call puts in.
        g_ControllerType = 0x100;
        g_FeatDigitalHdi = 0;
        EnableTreeAndRebuild();
        Show();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        // Reset here and not in the screenshot test, where a failed ASSERT would leave the loop
        // with another language still set.
        g_Language = 0;
    }

    void Show() {
        dlg_->ShowPage(&g_DialogEMV, 0);
        ASSERT_EQ(g_CurrentPage, &g_DialogEMV);
    }

    static ui::Page& Page() { return *g_DialogEMV.Window(); }
    static std::string Text(int id) { return Page().itemText(id); }
    static int Led(int id) { return g_DialogEMV.Led(id); }

    // Sets the whole record to zero and then fills the entries given as index and value, so an
    // entry that is not named counts as 0. The display is updated at once, without waiting for a
    // timer.
    static void ShowRecord(std::initializer_list<std::pair<int, int>> values) {
        g_DialogEMV.m_nRecord = {};
        for (const auto& [index, value] : values)
            g_DialogEMV.m_nRecord[static_cast<std::size_t>(index)] = value;
        g_DialogEMV.ShowIoRecord();
    }
};

TEST_F(EmvPage, ShowingItResetsEveryDisplayAndLaysOutTheGroupsOfTheController) {
    EXPECT_EQ(Text(kEmvNoiseIds[0]), "-");
    EXPECT_EQ(Text(IDC_EMV_SUPPLY_NOISE), "-");
    EXPECT_EQ(Led(kEmvIo1StateIds[5]), kPicLedOff);
    EXPECT_EQ(Text(IDC_EMV_SUPPLY_LABEL), "+5V(EXT) Noise:");
    EXPECT_TRUE(Page().isItemShown(IDC_EMV_OVERLOAD_GROUP));
    EXPECT_TRUE(Page().isItemShown(kEmvIo1StateIds[0]));
    EXPECT_TRUE(Page().isItemShown(kEmvEtsStateIds[0]));
    EXPECT_TRUE(Page().isItemEnabled(IDC_EMV_CAL_INIT));
    EXPECT_EQ(Text(IDC_EMV_AUX_HIGH_LABEL), "12V AUX");
    EXPECT_EQ(Text(IDC_EMV_JOY_UNIT), "Steps (10 bit digit)");
    EXPECT_EQ(Text(IDC_EMV_POS_UNIT), "pp");
    EXPECT_NE(g_DialogEMV.m_nTimer1, 0);

    // Without I/O card 1 its block goes, the limit switches and auxiliary changes stay.
    g_CapIoCard1 = 0;
    g_ControllerType = 0x4 | 0x800;
    g_FeatDigitalHdi = 1;
    g_EtsPresentMask = 0;
    Show();
    EXPECT_FALSE(Page().isItemShown(kEmvIo1StateIds[0]));
    EXPECT_FALSE(Page().isItemShown(kEmvIo1ChangeIds[23]));
    EXPECT_FALSE(Page().isItemShown(IDC_EMV_IO1_5V_ERROR));
    EXPECT_TRUE(Page().isItemShown(kEmvLimitChangeIds[0]));
    EXPECT_TRUE(Page().isItemShown(kEmvAuxInIds[0]));
    EXPECT_FALSE(Page().isItemShown(kEmvEtsStateIds[0]));
    EXPECT_EQ(Text(IDC_EMV_AUX_HIGH_LABEL), "24V AUX");
    EXPECT_EQ(Text(IDC_EMV_JOY_UNIT), "% der Auslenkung");
    EXPECT_EQ(Text(IDC_EMV_POS_UNIT), "\xC2\xB5m_pp");
    // Bits 0 and 1 of entry 5 must still reach the limit switch LEDs while the block of the I/O
    // card is hidden.
    ShowRecord({{5, 0x3}});
    EXPECT_EQ(Led(kEmvLimitChangeIds[0]), kPicLedRed);
    EXPECT_EQ(Led(kEmvLimitChangeIds[1]), kPicLedRed);

    // Only the type changes; the card, feature and mask settings from above stay in force.
    g_ControllerType = 0x10;
    Show();
    EXPECT_EQ(Text(IDC_EMV_SUPPLY_LABEL), "+5VEXT1 Noise:");
    EXPECT_FALSE(Page().isItemShown(IDC_EMV_OVERLOAD_GROUP));
    EXPECT_FALSE(Page().isItemEnabled(IDC_EMV_CAL_INIT));
}

TEST_F(EmvPage, TheRecordLightsItsLeds) {
    // Each set bit lights one LED. 0x800001 has bits 0 and 23 and so lights the first and the last
    // input, and 0xC0 has bits 6 and 7 for the two error LEDs. State LEDs show the "on" picture,
    // while changes and errors show red.
    ShowRecord({{0, 0x800001}, {1, 0x2}, {2, 0xC0}, {4, 0x81}, {5, 0x40}, {7, 0x8}, {9, 0x11}});
    EXPECT_EQ(Led(kEmvIo1StateIds[0]), kPicLedOn);
    EXPECT_EQ(Led(kEmvIo1StateIds[1]), kPicLedOff);
    EXPECT_EQ(Led(kEmvIo1StateIds[23]), kPicLedOn);
    EXPECT_EQ(Led(kEmvIo1ChangeIds[1]), kPicLedRed);
    EXPECT_EQ(Led(kEmvIo1ChangeIds[0]), kPicLedOff);
    EXPECT_EQ(Led(IDC_EMV_IO1_5V_ERROR), kPicLedRed);
    EXPECT_EQ(Led(IDC_EMV_IO1_STATUS_ERROR), kPicLedRed);
    EXPECT_EQ(Led(kEmvLimitStateIds[0]), kPicLedOn);
    EXPECT_EQ(Led(kEmvLimitStateIds[7]), kPicLedOn);
    EXPECT_EQ(Led(kEmvLimitChangeIds[6]), kPicLedRed);
    EXPECT_EQ(Led(kEmvAuxOutIds[3]), kPicLedRed);
    EXPECT_EQ(Led(kEmvAuxInIds[0]), kPicLedRed);
    EXPECT_EQ(Led(IDC_EMV_TRIGGER_IN), kPicLedRed);
}

// Joystick spans, supply noise and overloads by board, as a table of cases.
TEST_F(EmvPage, NoiseValuesFollowTheBoardsFactors) {
    struct Case {
        unsigned type;
        int percent;
        int axes;
        const char* joystick;  // channel 0 with a span of 255
        const char* supply;    // span 100
        const char* hdi;       // 1000
        int axis4Led;          // overload bit 4 reported
    };
    // The first two rows differ only in the percent flag, which turns the joystick value from 63
    // into 100. The third drops to three axes, so the LED of axis 4 stays off although its bit is
    // reported.
    const Case cases[] = {
        {0x100, 0, 4, "63", "9", "92", kPicLedRed}, {0x100, 1, 4, "100", "9", "92", kPicLedRed},
        {0x100, 0, 3, "63", "9", "92", kPicLedOff}, {0x800, 0, 4, "63", "10", "102", kPicLedOff},
        {0x4, 0, 4, "63", "244", "-", kPicLedOff},
    };
    for (const Case& c : cases) {
        g_ControllerType = c.type;
        g_FeatDigitalHdi = c.percent;
        g_AxisCount = c.axes;
        Show();
        // Entries 10 and 11 give channel 0 a span of 355 - 100 = 255, and 18 and 19 give the
        // supply 150 - 50 = 100. Channel 1 has 3 - 7 = -4 and shows -1 in every row. 0x3B contains
        // bit 4, the one for axis 4.
        ShowRecord({{10, 100}, {11, 355}, {12, 7}, {13, 3}, {18, 50}, {19, 150}, {20, 1000}, {21, 0x3B}});
        EXPECT_EQ(Text(IDC_EMV_JOY_X), c.joystick) << c.type;
        EXPECT_EQ(Text(IDC_EMV_JOY_X + 1), "-1") << c.type;
        EXPECT_EQ(Text(IDC_EMV_SUPPLY_NOISE), c.supply) << c.type;
        EXPECT_EQ(Text(IDC_EMV_HDI_NOISE), c.hdi) << c.type;
        EXPECT_EQ(Led(IDC_EMV_OVERLOAD_AXIS4), c.axis4Led) << c.type;
    }
}

// Samples are bit masks: 5 sets inputs 0 and 2, and 7 adds input 1. A single 7 between fives makes
// the change LED of input 1 yellow, and two sevens in a row make it red. Three more fives, a whole
// window without change, do not clear it.
TEST_F(EmvPage, AnEtsInputChangeSeenOnceIsYellowTwiceRedAndStaysUntilRestart) {
    g_DialogEMV.TakeEtsSample(5);
    EXPECT_EQ(Led(kEmvEtsStateIds[0]), kPicLedOn);
    EXPECT_EQ(Led(kEmvEtsStateIds[1]), kPicLedOff);
    EXPECT_EQ(Led(kEmvEtsStateIds[2]), kPicLedOn);
    EXPECT_EQ(Led(kEmvEtsChangeIds[1]), kPicLedOff);
    g_DialogEMV.TakeEtsSample(7);
    EXPECT_EQ(Led(kEmvEtsChangeIds[1]), kPicLedYellow);
    g_DialogEMV.TakeEtsSample(5);
    g_DialogEMV.TakeEtsSample(5);
    EXPECT_EQ(Led(kEmvEtsChangeIds[1]), kPicLedYellow);
    g_DialogEMV.TakeEtsSample(7);
    g_DialogEMV.TakeEtsSample(7);
    EXPECT_EQ(Led(kEmvEtsChangeIds[1]), kPicLedRed);
    g_DialogEMV.TakeEtsSample(5);
    g_DialogEMV.TakeEtsSample(5);
    g_DialogEMV.TakeEtsSample(5);
    EXPECT_EQ(Led(kEmvEtsChangeIds[1]), kPicLedRed);
    // Bit 0 is set in both 5 and 7, so this input never changed.
    EXPECT_EQ(Led(kEmvEtsChangeIds[0]), kPicLedOff);
    // Showing the page again is the restart that clears the change LEDs.
    Show();
    g_DialogEMV.TakeEtsSample(5);
    EXPECT_EQ(Led(kEmvEtsChangeIds[1]), kPicLedOff);
}

TEST_F(EmvPage, ScreenshotsInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg_->RefreshAll(0, 0);
        Show();
        // Comes after Show, which resets the displays and would wipe out these values.
        ShowRecord({{0, 0x55}, {1, 0x4}, {4, 0x3}, {5, 0x2}, {9, 0x1}, {21, 0x21}});
        g_DialogEMV.TakeEtsSample(5);
        // Takes the whole main window, not just the page.
        const QImage shot = dlg_->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QString("emi_page_%1.png").arg(languages[language]))));
    }
}

}  // namespace
