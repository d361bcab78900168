// The oscilloscope page in the offscreen main window, without a controller: the signal
// list and its refusals, the two remembered value texts, the run-time estimate's
// intervals, the results, AUTO and the time grid of a finished run, the plot's labels,
// the CSV file byte for byte, a save that cannot be written, and screenshots.
#include "pages/axis/scope_page.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "main_window_fixture.h"
#include "pages/axis/scope_signals.h"
#include "platform/ui/prompter.h"

namespace {

// The page object and its settings are globals that outlive a test. The helpers work the page's
// controls and then play the worker by calling the page's message handlers directly, so a run
// starts with a click and ends when the test says so.
class ScopePage : public MainWindowTest {
  protected:
    // Settings are reset before Start and the flags set before the tree is rebuilt, so both are in
    // place when the node is selected. A failed ASSERT here keeps the test body from running on
    // another page.
    void SetUp() override {
        MainWindowTest::SetUp();
        g_ScopeSettings = ScopeSettings{};
        Start();
        FullyEquipped();
        g_ServiceFile = 1;
        g_Connected = 1;
        EnableTreeAndRebuild();
        dlg_->SelectNode(kNodeScope);
        ASSERT_EQ(g_CurrentPage, &g_DialogScope);
    }
    // The globals are reset last, so anything the base class's teardown may still leave in them
    // cannot reach the next test.
    void TearDown() override {
        MainWindowTest::TearDown();
        g_ScopeSettings = ScopeSettings{};
        g_Language = 0;
        ResetParameterImage(-1);
    }

    static ui::Page& Page() { return *g_DialogScope.Window(); }
    static std::string Text(int id) { return Page().itemText(id); }
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    static void Choose(int id, int index) {
        Page().setCurSel(id, index);
        g_DialogScope.StorePage();
        g_DialogScope.UpdateUnitLabels();
    }

    // A finished run as the worker leaves it: samples, then the task's and the frame's ends.
    static void FinishRun(std::initializer_list<double> values, int stampStep, int state = 1) {
        ScopeBuffer& b = g_DialogScope.m_Buffer;
        int i = 0;
        for (double v : values) {
            b.Trace1[i] = v;
            // The other traces get ranges of their own, so a result that took them in would show:
            // values 1 to 3 give 0.5 to 1.5 here and -3 to -1 in the third.
            b.Trace2[i] = 0.5 * v;
            b.Trace3[i] = -v;
            b.State[i] = i < 2 ? state : 1 - state;
            b.Stamp[i] = i * stampStep;
            ++i;
        }
        b.SampleCount = i;
        g_DialogScope.OnScopeProgress(0, 0);
        g_DialogScope.OnScopeData(1, b.Stamp[i - 1]);
        g_DialogScope.OnScopeData(kScopeFinished, 0);
    }

    // Both mode buttons are set, so a distance mode from earlier steps does not survive. The start
    // may be refused, so callers look at the Start button to tell.
    static void StartTimeRun(int signal, const std::string& seconds) {
        Choose(IDC_SCOPE_SIGNAL, signal);
        Page().check(IDC_SCOPE_TIME, true);
        Page().check(IDC_SCOPE_DISTANCE, false);
        Page().setItemText(IDC_SCOPE_VALUE, seconds);
        Click(IDC_SCOPE_START);
    }

    static void Save(QWidget& widget, const std::string& name) {
        const QImage shot = widget.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(
            shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromStdString(name))));
    }
};

// With both motor types at zero, entry 31 is a dash, while entry 5 proves that the list is filled.
// The refused start must leave the list usable and the polling counter at 0.
TEST_F(ScopePage, SignalNotOfferedLeavesStartUncheckedWithoutAMessage) {
    g_MotorType45 = g_MotorType23 = 0;
    g_DialogScope.RefreshPage();
    EXPECT_EQ(Page().textAt(IDC_SCOPE_SIGNAL, 31), "-");
    EXPECT_EQ(Page().textAt(IDC_SCOPE_SIGNAL, 5), "Axis Position");
    StartTimeRun(31, "1.0");
    EXPECT_FALSE(Page().isChecked(IDC_SCOPE_START));
    EXPECT_TRUE(Page().isItemEnabled(IDC_SCOPE_SIGNAL));
    EXPECT_EQ(g_PollingSuspended.load(), 0);
}

// Limits of 1 and 1 are the edge of the rule: equal already counts as wrong, and the refusal must
// leave polling running. With AUTO the same limits become -1.000 and 1.000, the run begins, the
// axis choice is locked and the polling counter rises to 1 until the end message.
TEST_F(ScopePage, MinNotBelowMaxIsRefusedWithoutAutoAndWidenedWithAuto) {
    Page().setItemText(IDC_SCOPE_MIN, "1");
    Page().setItemText(IDC_SCOPE_MAX, "1");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    StartTimeRun(5, "1.0");
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text, "Max value must be greater than Min\n\nor select [AUTO].");
    EXPECT_EQ(ui::prompter().messages()[0].caption, "Min, Max value");
    EXPECT_FALSE(Page().isChecked(IDC_SCOPE_START));
    EXPECT_TRUE(Page().isItemEnabled(IDC_SCOPE_AUTO));
    EXPECT_TRUE(Page().isItemEnabled(IDC_SCOPE_SAVE));
    EXPECT_EQ(g_PollingSuspended.load(), 0);

    Page().check(IDC_SCOPE_AUTO, true);
    StartTimeRun(5, "1.0");
    EXPECT_TRUE(Page().isChecked(IDC_SCOPE_START));
    EXPECT_EQ(Text(IDC_SCOPE_MIN), "-1.000");
    EXPECT_EQ(Text(IDC_SCOPE_MAX), "1.000");
    EXPECT_FALSE(Page().isItemEnabled(IDC_SCOPE_AXIS));
    EXPECT_EQ(g_PollingSuspended.load(), 1);
    g_DialogScope.OnScopeData(0, 0);
    g_DialogScope.OnScopeData(kScopeFinished, 0);
    EXPECT_FALSE(Page().isChecked(IDC_SCOPE_START));
    EXPECT_EQ(g_PollingSuspended.load(), 0);
}

// Each mode remembers its own text. The distance 2,5 gives way to the time's 5.000 and comes back
// exactly as typed, comma included, after 7 was entered for the time. StorePage then turns both
// texts into numbers, though just one of them is on display.
TEST_F(ScopePage, SwitchingModesKeepsBothTypedValuesAndReadsACommaAsPoint) {
    Page().check(IDC_SCOPE_DISTANCE, true);
    Click(IDC_SCOPE_DISTANCE);
    Page().setItemText(IDC_SCOPE_VALUE, "2,5");
    Click(IDC_SCOPE_TIME);
    EXPECT_EQ(Text(IDC_SCOPE_VALUE), "5.000");
    EXPECT_EQ(Text(IDC_SCOPE_VALUE_LABEL), "Measuring Time [sec]:");
    EXPECT_FALSE(Page().isItemEnabled(IDC_SCOPE_RET));
    Page().setItemText(IDC_SCOPE_VALUE, "7");
    Click(IDC_SCOPE_DISTANCE);
    EXPECT_EQ(Text(IDC_SCOPE_VALUE), "2,5");
    EXPECT_EQ(Text(IDC_SCOPE_VALUE_LABEL), "Move Distance [mm]:");
    g_DialogScope.StorePage();
    EXPECT_DOUBLE_EQ(g_ScopeSettings.ValueDist, 2.5);
    EXPECT_DOUBLE_EQ(g_ScopeSettings.ValueTime, 7.0);
    EXPECT_EQ(g_ScopeSettings.Measure, 1);
    Click(IDC_SCOPE_DIST_TIME);
    EXPECT_EQ(Text(IDC_SCOPE_TIME), "+ Time");
    EXPECT_EQ(g_ScopeSettings.DistTime, 1);
}

// The interval grows with the run time to keep the number of samples bounded: 60 s at 8 ms makes
// 7500 samples, 600 s at 74 ms about 8108, 1000 s at 110 ms about 9091. Zero and negative times
// give 1, the same as a short run.
TEST_F(ScopePage, IntervalsFitTheRunIntoTheStore) {
    const std::pair<double, int> cases[] = {{5.0, 1},  {60.0, 8}, {600.0, 74}, {1000.0, 110},
                                            {1.11, 1}, {0.0, 1},  {-3.0, 1}};
    for (const auto& [seconds, ms] : cases)
        EXPECT_EQ(CDialogScope::IntervalForRunTime(seconds), ms) << seconds;
}

// The last stamp is 3 * 24333 = 72999 and shows as 7.300 s, so a stamp counts tenths of a
// millisecond. Peak to peak is 2.5 - (-0.5) = 3.0. With AUTO on, the measured extremes also
// replace the texts of Max and Min.
TEST_F(ScopePage, ResultsAutoRangeAndTimeGridOfAFinishedRun) {
    Page().check(IDC_SCOPE_AUTO, true);
    StartTimeRun(5, "7.3");
    FinishRun({1.0, 2.5, -0.5, 1.25}, 24333);
    EXPECT_EQ(Text(IDC_SCOPE_POINTS), "4");
    EXPECT_EQ(Text(IDC_SCOPE_RESULT_MAX), "2.500");
    EXPECT_EQ(Text(IDC_SCOPE_RESULT_MIN), "-0.500");
    EXPECT_EQ(Text(IDC_SCOPE_PEAK_PEAK), "3.000");
    EXPECT_EQ(Text(IDC_SCOPE_LAST), "1.250");
    EXPECT_EQ(Text(IDC_SCOPE_TIME_RANGE), "7.300");
    EXPECT_EQ(Text(IDC_SCOPE_MAX), "2.500");
    EXPECT_EQ(Text(IDC_SCOPE_MIN), "-0.500");
    EXPECT_DOUBLE_EQ(g_DialogScope.m_dTimeGridStep, 1.0);
    EXPECT_EQ(Text(IDC_SCOPE_DATE).rfind("Date: ", 0), 0u);
    EXPECT_TRUE(Page().isItemEnabled(IDC_SCOPE_SAVE));
    EXPECT_TRUE(Page().isItemEnabled(IDC_SCOPE_START));
}

// FinishRun gives the second trace 0.5 to 1.5, so a minimum of 0.500 would mean it was counted.
// TraceCount is set between start and finish because FinishRun does not touch it.
TEST_F(ScopePage, ADualScaleSignalsResultsCoverOnlyTheFirstTrace) {
    g_MotorType45 = 1;
    g_DialogScope.RefreshPage();
    StartTimeRun(52, "1.0");
    g_DialogScope.m_Buffer.TraceCount = 2;
    FinishRun({1.0, 2.0, 3.0}, 100);
    EXPECT_EQ(Text(IDC_SCOPE_RESULT_MAX), "3.000");
    EXPECT_EQ(Text(IDC_SCOPE_RESULT_MIN), "1.000");
    EXPECT_GT(g_DialogScope.m_dDualFactor, 0.0);
}

// In these cases the decimals fall as the first argument grows, from six at 0.000005 to none at
// 150. The widths are tight: 0.000005 fills eight characters, and -1.000 fills six with its sign.
TEST_F(ScopePage, GridLabelFormats) {
    EXPECT_EQ(ScopeGridLabelFormat(0.2, -1.0), "%6.3lf");
    EXPECT_EQ(ScopeGridLabelFormat(0.000005, 0.0), "%8.6lf");
    EXPECT_EQ(ScopeGridLabelFormat(0.00005, 0.0), "%7.5lf");
    EXPECT_EQ(ScopeGridLabelFormat(0.0005, 0.0), "%6.4lf");
    EXPECT_EQ(ScopeGridLabelFormat(150.0, 0.0), "%5.0lf");
    EXPECT_EQ(ScopeGridLabelFormat(20.0, -5.0), "%6.1lf");
    EXPECT_EQ(ScopeGridLabelFormat(2.0, 0.0), "%5.2lf");
}

// Zero lies halfway between -1 and 1, hence at row 150 of 300. The curve climbs through zero
// between the second and third sample, well left of column 380, so that pixel shows the line
// alone. State 0 gives the samples the states 0, 0, 1, 1, which brings both colours into one
// curve.
TEST_F(ScopePage, PlotShowsStateColoursAndTheZeroLine) {
    g_ScopeSettings.YMin = -1.0;
    g_ScopeSettings.YMax = 1.0;
    g_DialogScope.RefreshPage();
    StartTimeRun(5, "1.0");
    FinishRun({-0.8, -0.4, 0.4, 0.8}, 3000, 0);
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    g_ScopeSettings.ShowMot = 1;
    g_DialogScope.PaintPlot(painter, QRect(0, 0, 400, 300));
    painter.end();
    EXPECT_EQ(image.pixelColor(380, 150), QColor(0, 0, 0)) << "zero line in the middle";
    bool orange = false;
    bool blue = false;
    for (int x = 0; x < 400; ++x) {
        for (int y = 0; y < 300; ++y) {
            orange = orange || image.pixelColor(x, y) == QColor(240, 170, 34);
            blue = blue || image.pixelColor(x, y) == QColor(32, 128, 228);
        }
    }
    EXPECT_TRUE(orange);
    EXPECT_TRUE(blue);
}

namespace {

// The plot of the page as it paints into a picture of its own.
QImage PaintedPlot() {
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    g_DialogScope.PaintPlot(painter, QRect(0, 0, 400, 300));
    return image;
}

// Pixels of text or of a trace: darker than the plot's background and grid.
int DarkPixels(const QImage& image, const QRect& area) {
    // The right and bottom of a QRect are inclusive, hence the <=. By qGray the curve's blue (32,
    // 128, 228) comes to 110 and counts as dark, while the orange (240, 170, 34) comes to 172 and
    // does not.
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return dark;
}

bool HasColour(const QImage& image, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour) return true;
        }
    }
    return false;
}

}  // namespace

// The default scale of -1 to 1: the labels of both ends stand whole inside the frame, the
// top one under its line, the bottom one above the frame's lower edge.
TEST_F(ScopePage, TheScalesEndLabelsStandWholeInsideTheFrame) {
    ASSERT_EQ(g_ScopeSettings.YMin, -1.0);
    ASSERT_EQ(g_ScopeSettings.YMax, 1.0);
    const QImage plot = PaintedPlot();
    EXPECT_GT(DarkPixels(plot, QRect(1, 1, 60, 16)), 20) << "1.000 at the top";
    EXPECT_GT(DarkPixels(plot, QRect(1, 282, 60, 16)), 20) << "-1.000 at the bottom";
    EXPECT_EQ(DarkPixels(plot, QRect(0, 0, 60, 1)), 0) << "nothing on the frame's upper edge";
    EXPECT_EQ(DarkPixels(plot, QRect(0, 298, 60, 2)), 0) << "nothing on the frame's lower edge";
}

// A signal beyond the default scale, AUTO off: arrows at the edge where the curve runs.
TEST_F(ScopePage, ACurveBeyondTheScaleShowsArrowsAtTheEdgeItRunsAlong) {
    const QColor curve(32, 128, 228);
    const QRect underTop(20, 2, 360, 8);
    const QRect overBottom(20, 288, 360, 8);
    StartTimeRun(5, "1.0");
    FinishRun({85.0, 85.0, 85.0, 85.0, 85.0, 85.0}, 2000);
    QImage plot = PaintedPlot();
    EXPECT_TRUE(HasColour(plot, underTop, curve));
    EXPECT_FALSE(HasColour(plot, overBottom, curve));
    StartTimeRun(5, "1.0");
    FinishRun({-85.0, -85.0, -85.0, -85.0, -85.0, -85.0}, 2000);
    plot = PaintedPlot();
    EXPECT_TRUE(HasColour(plot, overBottom, curve));
    EXPECT_FALSE(HasColour(plot, underTop, curve));
    StartTimeRun(5, "1.0");
    // On a scale of -1 to 1 these values fall near rows 75 and 225, far from the strips at rows 2
    // to 9 and 288 to 295.
    FinishRun({-0.5, 0.5, -0.5, 0.5}, 3000);
    plot = PaintedPlot();
    EXPECT_FALSE(HasColour(plot, underTop, curve)) << "a curve within the scale has no arrow";
    EXPECT_FALSE(HasColour(plot, overBottom, curve));
}

// The samples are filled in by hand because FinishRun would give the third one another state.
// CsvText and the file written by the Save button must yield the same bytes.
TEST_F(ScopePage, CsvOfThreeSamplesIsByteExact) {
    g_ControllerVersionText = "MORVA-WORKBAY, Version 1.850, 2024";
    StartTimeRun(5, "1.000");
    ScopeBuffer& b = g_DialogScope.m_Buffer;
    const double values[] = {1.5, 2.25, -0.125};
    const int stamps[] = {0, 23, 45};
    for (int i = 0; i < 3; ++i) {
        b.Trace1[i] = values[i];
        b.State[i] = 1;
        b.Stamp[i] = stamps[i];
    }
    b.SampleCount = 3;
    g_DialogScope.OnScopeData(1, 45);
    g_DialogScope.OnScopeData(kScopeFinished, 0);
    // Set after the end messages, so the handlers cannot overwrite them and the text does not
    // depend on the clock.
    g_DialogScope.m_sRunDate = "14.12.2026";
    g_DialogScope.m_sRunTime = "09:05";
    const std::string text = g_DialogScope.CsvText();
    const std::string fixture = ReadFile(std::string(KELVANE_FIXTURES_DIR) + "/scope/three_samples.csv");
    // On an empty text find gives npos, npos + 2 wraps round to 1, and the replace below would
    // throw.
    ASSERT_FALSE(fixture.empty());
    // Line 2 names this build's date and time; the rest is the fixture's.
    const std::size_t line2 = text.find("\r\n") + 2;
    const std::size_t line3 = text.find("\r\n", line2) + 2;
    EXPECT_EQ(text.substr(line2, 27), "Program:   ;\"Kelvane 2.24, ");
    std::string expected = fixture;
    const std::size_t f2 = fixture.find("\r\n") + 2;
    const std::size_t f3 = fixture.find("\r\n", f2) + 2;
    expected.replace(f2, f3 - f2, text.substr(line2, line3 - line2));
    EXPECT_EQ(text, expected);

    const std::string folder = SettingsPath("scope");
    std::filesystem::create_directories(folder);
    ui::prompter().scriptFile(folder + "/run1");
    Click(IDC_SCOPE_SAVE);
    EXPECT_EQ(ReadFile(folder + "/run1.csv"), text);
    EXPECT_EQ(ui::prompter().fileDialogs().back().initialName, "OscData.csv");
    EXPECT_FALSE(Page().isChecked(IDC_SCOPE_SAVE));
}

// Read and execute rights let the folder be entered but no file be created in it. Root is not held
// back by these bits, so the test needs an ordinary user.
TEST_F(ScopePage, SaveIntoAFolderWithoutWriteAccessShowsTheError) {
    StartTimeRun(5, "1.0");
    FinishRun({1.0, 2.0}, 10);
    const std::string folder = SettingsPath("locked");
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ui::prompter().scriptFile(folder + "/OscData.csv");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    bool errorShown = false;
    Page().itemAs<QAbstractButton>(IDC_SCOPE_SAVE)->click();
    for (const ui::MessageRequest& m : ui::prompter().messages()) {
        if (m.text == "Error: the file could not be saved!\n\nAccess denied.")
            errorShown = m.caption == "ERROR";
    }
    // The rights come back before the checks, so the folder can be cleared away afterwards.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_TRUE(errorShown);
    EXPECT_EQ(Text(IDC_SCOPE_SAVE), "Save");
}

// No pixels are compared; the test fails on a picture that is empty or cannot be written. The
// language is set before the tree is rebuilt and the page selected again, so the new texts are
// used.
TEST_F(ScopePage, ScreenshotsOfAFinishedRunInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    g_ScopeSettings.YMin = -2.0;
    g_ScopeSettings.YMax = 2.0;
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        EnableTreeAndRebuild();
        dlg_->SelectNode(kNodeScope);
        Page().setItemText(IDC_SCOPE_MAX, "2");
        Page().setItemText(IDC_SCOPE_MIN, "-2");
        StartTimeRun(5, "5.0");
        ScopeBuffer& b = g_DialogScope.m_Buffer;
        // The sine's argument ends at 499 / 40 = 12.475, just short of two periods, and its height
        // of 1.5 stays inside the scale. The state changes at samples 200 and 350. The last stamp,
        // 49900, is 4.99 s of the 5 s asked for.
        for (int i = 0; i < 500; ++i) {
            b.Trace1[i] = 1.5 * std::sin(i / 40.0);
            b.State[i] = i < 200 ? 1 : i < 350 ? 0 : -1;
            b.Stamp[i] = i * 100;
        }
        b.SampleCount = 500;
        g_ScopeSettings.ShowMot = 1;
        g_DialogScope.OnScopeData(1, b.Stamp[499]);
        g_DialogScope.OnScopeData(kScopeFinished, 0);
        Save(*dlg_, std::string("scope_") + languages[language] + ".png");
    }
}

}  // namespace
