// Pitch compensation against the simulated controller through the real driver library:
// the measurement of X and Y from the Pitch Comp X+Y window finds the spindle error the
// simulator was given, the results go to the controller and the stage memory and are
// cleared again, and the axis settings are those of before the measurement.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/key_press.h"
#include "core/ets_image.h"
#include "core/language.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/morva_thread.h"
#include "link/pitch_comp.h"
#include "move_end_steps.h"
#include "pages/ets/pitch_comp_page.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

// The settings a measurement changes and must give back.
const char* const kRestoredKeywords[] = {"dim",  "resolution", "vel", "ctr",    "ctrff",
                                         "ctrd", "ctrt",       "twi", "encpos", "pitchcomp"};

class PitchCompE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        // A Cal Learn pitch step leaves the compromise on; these measurements are made without.
        g_PitchCompCompromise = 0;
        // The simulator's time runs ten times as fast: the measurement calibrates and
        // range-measures each axis twice and makes over a thousand small moves.
        StartSim(SimSetup::Tcp("workbay").Faster(10));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        // Quick seeks, encoders on X and Y, and the spindle error of both.
        for (const char letter : {'x', 'y'}) {
            const std::string l(1, letter);
            Send("!secvel " + l + " 200\r!accel " + l + " 20\r!calvel " + l + " 200 50\r!rmvel " + l +
                 " 200 50\r");
            Send("!enc " + l + " 1\r!simspindle " + l + " 20 3 0.25\r");
        }
        char reply[32] = {};
        ASSERT_EQ(g_Driver->TVQ_SendString("?err\r", reply, 31, 1, 500), 0);
        ASSERT_STREQ(reply, "0");
        g_PollingSuspended = 0;
    }

    void TearDown() override {
        window_.reset();
        ClearPitchCompResults();
        g_PitchCompCompromise = 0;
        ProgramOnSim::TearDown();
        ResetParameterImage(-1);
    }

    // The working parameters that the measurement touches, by keyword and axis, as numbers.
    std::map<std::string, std::vector<double>> AxisSettings() {
        std::map<std::string, std::vector<double>> settings;
        std::istringstream dump(Sim().control("params"));
        for (std::string line; std::getline(dump, line);) {
            std::istringstream words(line);
            std::string keyword;
            std::string axis;
            words >> keyword >> axis;
            for (const char* k : kRestoredKeywords) {
                if (keyword != k) continue;
                std::vector<double>& values = settings[keyword + " " + axis];
                values.push_back(std::strtod(axis.c_str(), nullptr));
                for (double v; words >> v;) values.push_back(v);
            }
        }
        return settings;
    }

    std::string Ask(const std::string& command) {
        char reply[128] = {};
        EXPECT_EQ(g_Driver->TVQ_SendString(command.c_str(), reply, 127, 1, 500), 0) << command;
        return reply;
    }

    void Open() {
        window_ = std::make_unique<CDialogPitchComp>(g_Dialog1.Window());
        window_->OnInitDialog();
        window_->show();
    }

    void Click(int id) { window_->itemAs<QAbstractButton>(id)->click(); }

    double Field(int id) { return std::stod(window_->itemText(id)); }

    std::unique_ptr<CDialogPitchComp> window_;
};

// Esc inside the window (Esc is STOP in Kelvane's windows) stops the measurement and
// ends the window, as its close box does.
TEST_F(PitchCompE2e, EscStopsARunningMeasurementAndEndsTheWindow) {
    g_Settings.ESCkeyMode = 1;
    dlg_->RegisterEscHotKey();
    Open();
    Sim().clearJournal();
    Click(IDC_PITCHCOMP_MEASURE);
    ASSERT_TRUE(pumpUntil(
        [this] {
            for (const std::string& line : Journal())
                if (line.rfind("!cal", 0) == 0) return true;
            return false;
        },
        waits::Exchange()));
    // The Manual Move page reports the measurement's end.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    PressKey(window_.get(), Qt::Key_Escape);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(pumpUntil(
        [this] {
            const std::vector<std::string> lines = Journal();
            return std::find(lines.begin(), lines.end(), "!a") != lines.end();
        },
        waits::Exchange()));
    EXPECT_TRUE(pumpUntilWorkerDone(waits::Motion()));
    EXPECT_TRUE(pumpUntil([] { return !ui::prompter().messages().empty(); }, waits::Ui()));
}

// The move of X and Y to their centres, and the measurement's calibration and range
// measure, each end with the line in which their axes have stopped: the end of another
// move that comes while they still run (here with every such command) starts no next step.
TEST_F(PitchCompE2e, EachMoveEndsOnlyOnceItsAxesHaveStopped) {
    for (const char* fault : {"!moc:status", "!cal:status", "!rm:status"}) ASSERT_TRUE(Sim().addFault(fault));
    g_Settings.ESCkeyMode = 1;
    dlg_->RegisterEscHotKey();
    Open();
    ui::prompter().setMode(ui::Prompter::Mode::Batch);
    Sim().clearJournal();
    Click(IDC_PITCHCOMP_MEASURE);
    // X's differences are read once its range is measured; then Esc ends the measurement.
    const auto differences = [this] {
        const std::vector<std::string> lines = Journal();
        return std::find(lines.begin(), lines.end(), "?ctrdiff x") != lines.end();
    };
    ASSERT_TRUE(pumpUntil([&] { return differences() || !window_->isChecked(IDC_PITCHCOMP_MEASURE); },
                          waits::Motion()));
    EXPECT_TRUE(differences()) << "the measurement of X ended before its differences";
    if (window_->isChecked(IDC_PITCHCOMP_MEASURE)) PressKey(window_.get(), Qt::Key_Escape);
    EXPECT_TRUE(pumpUntilWorkerDone(waits::Motion()));
    const std::vector<sim::JournalEntry> journal = Sim().journal();
    const struct {
        const char* move;
        const char* step;
        int axes;
        std::size_t count;
    } moves[] = {{"!moc y", "", 3, 1}, {"!cal x", "?err", 1, 2}, {"!rm x", "?err", 1, 2}};
    for (const auto& m : moves) {
        const std::vector<move_end::Step> steps = move_end::StepsAfter(journal, m.move, m.step);
        EXPECT_EQ(steps.size(), m.count) << m.move;
        for (const move_end::Step& step : steps)
            EXPECT_TRUE(move_end::AxesStopped(step, m.axes))
                << step.move << ", then " << step.line << " at " << step.axes;
    }
}

TEST_F(PitchCompE2e, MeasuresWritesToTheStageMemoryAndClears) {
    const auto before = AxisSettings();
    Open();
    ASSERT_EQ(window_->EtsSlot, 0);
    EXPECT_EQ(window_->itemText(IDC_PITCHCOMP_WRITE_ETS), "Store in ETS[0]");
    Click(IDC_PITCHCOMP_MEASURE);
    ASSERT_TRUE(window_->isChecked(IDC_PITCHCOMP_MEASURE));
    ASSERT_TRUE(
        pumpUntil([this] { return !window_->isChecked(IDC_PITCHCOMP_MEASURE); }, waits::Scaled(120000)));
    ASSERT_TRUE(pumpUntilWorkerDone(waits::Motion()));
    ASSERT_EQ(window_->HasData, 1) << window_->itemText(IDC_PITCHCOMP_LIN_X);
    const int lin[2] = {IDC_PITCHCOMP_LIN_X, IDC_PITCHCOMP_LIN_Y};
    const int amp[2] = {IDC_PITCHCOMP_AMP_X, IDC_PITCHCOMP_AMP_Y};
    const int ph[2] = {IDC_PITCHCOMP_PH_X, IDC_PITCHCOMP_PH_Y};
    for (int axis = 0; axis < 2; ++axis) {
        EXPECT_NEAR(Field(lin[axis]), 20.0, 1.0) << axis;
        EXPECT_NEAR(Field(amp[axis]), 3.0, 0.4) << axis;
        EXPECT_NEAR(Field(ph[axis]), 0.25, 0.03) << axis;
        EXPECT_GT(PitchCompResult[static_cast<std::size_t>(axis)].Length, 10.0);
    }
    EXPECT_EQ(AxisSettings(), before);

    Click(IDC_PITCHCOMP_WRITE_ETS);
    ASSERT_TRUE(
        pumpUntil([this] { return !window_->isChecked(IDC_PITCHCOMP_WRITE_ETS); }, waits::Exchange()));
    for (int axis = 0; axis < 2; ++axis) {
        const char c = "xy"[axis];
        const PitchCompRecord& r = PitchCompResult[static_cast<std::size_t>(axis)];
        double v[5] = {};
        ASSERT_EQ(std::sscanf(Ask(std::string("?etspitchcomp ") + c + " 0\r").c_str(), "%lf %lf %lf %lf %lf",
                              &v[0], &v[1], &v[2], &v[3], &v[4]),
                  5);
        EXPECT_NEAR(v[0], r.Lin, 0.051);
        EXPECT_NEAR(v[1], r.Amp, 0.051);
        EXPECT_NEAR(v[2], r.Ph, 0.0051);
        const std::string assign = Ask(std::string("?etsassignext ") + c + " 0\r");
        ASSERT_GE(assign.size(), 16u);
        EXPECT_EQ(assign[13], '1');
        EXPECT_EQ(assign[4], '1');
        EXPECT_NEAR(std::stod(Ask(std::string("?etsaxlen ") + c + " 0\r")), r.Length, 0.051);
        EXPECT_NE(g_EtsImage.Axis[0][axis].AssignBitsExt & (1u << 13), 0u);
        EXPECT_DOUBLE_EQ(g_EtsImage.Axis[0][axis].PitchComp_Lin, r.Lin);
        // The controller's working set holds them too.
        double p[5] = {};
        ASSERT_EQ(std::sscanf(Ask(std::string("?pitchcomp ") + c + "\r").c_str(), "%lf %lf %lf", &p[0], &p[1],
                              &p[2]),
                  3);
        EXPECT_NEAR(p[0], r.Lin, 0.051);
    }

    Click(IDC_PITCHCOMP_CLEAR);
    ASSERT_TRUE(pumpUntil([this] { return !window_->isChecked(IDC_PITCHCOMP_CLEAR); }, waits::Exchange()));
    ASSERT_TRUE(pumpUntil([this] { return window_->itemText(IDC_PITCHCOMP_LIN_X).empty(); }, waits::Ui()));
    for (const char c : {'x', 'y'}) {
        EXPECT_EQ(Ask(std::string("?etspitchcomp ") + c + " 0\r"), "0 0 0 0 0") << c;
        EXPECT_EQ(Ask(std::string("?etsassignext ") + c + " 0\r")[13], '0') << c;
        EXPECT_EQ(Ask(std::string("?pitchcomp ") + c + "\r"), "0 0 0 0 0") << c;
    }
    EXPECT_EQ(PitchCompResult[0].Valid, -1);
    EXPECT_EQ(window_->HasData, 0);
    EXPECT_EQ(g_EtsImage.Axis[0][0].AssignBitsExt & (1u << 13), 0u);
}

// A controller that does not take the measurement's unit would run its calibration, range
// and sample moves in its own unit: the measurement of that axis ends before them, and the
// axis's settings are given back.
TEST_F(PitchCompE2e, AUnitTheControllerRefusesEndsTheMeasurementBeforeItMoves) {
    const auto before = AxisSettings();
    Sim().addFault("!dim@1:error=5:once");
    Sim().clearJournal();
    Open();
    // What the measurement of X says, then Y's result.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_PITCHCOMP_MEASURE);
    ASSERT_TRUE(
        pumpUntil([this] { return !window_->isChecked(IDC_PITCHCOMP_MEASURE); }, waits::Scaled(120000)));
    ASSERT_TRUE(pumpUntilWorkerDone(waits::Motion()));
    ASSERT_FALSE(ui::prompter().messages().empty());
    EXPECT_EQ(ui::prompter().messages()[0].text, "PitchComp aborted on error!");
    // The preparation's calibration and range measure carry no value; the measurement's own
    // moves begin after its unit.
    const std::vector<std::string> lines = Journal();
    const auto unit = std::find(lines.begin(), lines.end(), "!dim x 9");
    ASSERT_NE(unit, lines.end());
    for (auto it = unit; it != lines.end(); ++it) {
        for (const char* move : {"!cal x", "!rm x", "!moa x"}) EXPECT_NE(it->rfind(move, 0), 0u) << *it;
    }
    EXPECT_EQ(PitchCompResult[0].Valid, -1);
    EXPECT_EQ(AxisSettings(), before);
}

TEST_F(PitchCompE2e, ReadFromControllerFillsTheFieldsAndAFailingXLeavesBothEmpty) {
    Send("!pitchcomp x 12.5 2.5 0.3 0 0\r!pitchcomp y -8 1.5 0.75 0 0\r");
    Open();
    Click(IDC_PITCHCOMP_READ);
    ASSERT_TRUE(
        pumpUntil([this] { return !window_->itemText(IDC_PITCHCOMP_LIN_Y).empty(); }, waits::Exchange()));
    EXPECT_EQ(window_->itemText(IDC_PITCHCOMP_LIN_X), "12.5");
    EXPECT_EQ(window_->itemText(IDC_PITCHCOMP_PH_Y), "0.75");
    EXPECT_EQ(window_->HasData, 1);

    Sim().addFault("?pitchcomp:error=4:once");
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    Click(IDC_PITCHCOMP_READ);
    ASSERT_TRUE(
        pumpUntil([this] { return window_->itemText(IDC_PITCHCOMP_LIN_Y).empty(); }, waits::Exchange()));
    EXPECT_EQ(PitchCompResult[0].Valid, -1);
    EXPECT_EQ(PitchCompResult[1].Valid, -1);
    EXPECT_EQ(window_->HasData, 0);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].caption, "Read Out");
}

TEST_F(PitchCompE2e, ScreenshotsInThreeLanguages) {
    Send("!pitchcomp x 12.5 2.5 0.3 0 0\r!pitchcomp y -8 1.5 0.75 0 0\r");
    const char* languages[] = {"en", "de", "fr"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        Open();
        Click(IDC_PITCHCOMP_READ);
        ASSERT_TRUE(
            pumpUntil([this] { return !window_->itemText(IDC_PITCHCOMP_LIN_Y).empty(); }, waits::Exchange()));
        const QImage shot = window_->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QString("pitch_comp_%1.png").arg(languages[language]))));
        window_.reset();
    }
    g_Language = 0;
}

}  // namespace
