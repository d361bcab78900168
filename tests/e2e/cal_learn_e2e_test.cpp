// The Cal Learn window against the simulated controller through the real driver library:
// a learn run of X in both directions stored into ETS 0, the abort, a failed calibration
// run, the store into the controller and the refusals before the start.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/key_press.h"
#include "core/ets_image.h"
#include "core/language.h"
#include "core/parameter_image.h"
#include "link/cal_learn_job.h"
#include "pages/ets/cal_learn_dialog.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

class CalLearnE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        StartSim(SimSetup::Tcp("workbay"));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        for (int axis = 0; axis < g_AxisCount; ++axis) {
            const char letter = "xyza"[axis];
            Send(std::string("!secvel ") + letter + " 200\r!accel " + letter + " 20\r!calvel " + letter +
                 " 200 50\r");
        }
        Send("!simcallrnpos x 30000\r!simcallrnposmot x 4000\r!simcallrnscatter 40\r");
        ui::setResultWordObserver([this](int id, const std::string& word) { words_.push_back({id, word}); });
    }

    void TearDown() override {
        ui::setResultWordObserver({});
        ProgramOnSim::TearDown();
        ResetParameterImage(-1);
    }

    static CDialogCalLrn& Window() { return *static_cast<CDialogCalLrn*>(g_CalLrnWindow.load()); }
    static void Click(int id) { Window().itemAs<QAbstractButton>(id)->click(); }

    // Opens the window with Alt+C on Manual Move and runs the steps while it is open;
    // EXIT closes it afterwards.
    void WithWindow(const std::function<void()>& steps) {
        bool ran = false;
        ui::postCall([&] {
            ASSERT_TRUE(pumpUntil([] { return g_CalLrnWindow.load() != nullptr && Window().isVisible(); }));
            steps();
            ran = true;
            Click(IDC_CL_EXIT);
        });
        g_Dialog1.OnOpenCalLearn();
        EXPECT_TRUE(ran);
    }

    static bool JobEnded() {
        return pumpUntil([] { return !Window().isChecked(IDC_CL_START) && g_WorkerThread->m_bIdle != 0; },
                         waits::Motion() * 4);
    }

    std::string SimValue(const std::string& query) {
        char reply[128] = {};
        EXPECT_EQ(g_Driver->TVQ_SendString(query.c_str(), reply, 127, 1, 500), 0);
        return reply;
    }

    // The window in the three languages (only the result words differ).
    static void Screenshots(const std::string& stem) {
        const char* languages[] = {"en", "de", "fr"};
        for (int language = 0; language < 3; ++language) {
            g_Language = language;
            const QImage shot = Window().grab().toImage();
            EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QString::fromStdString(stem + "_" + languages[language] + ".png"))));
        }
        g_Language = 0;
    }

    std::vector<std::pair<int, std::string>> words_;
};

TEST_F(CalLearnE2e, XInBothDirectionsIsLearnedAndStoredInEts0) {
    ASSERT_NE(g_EtsPresentMask & 1, 0);
    g_AxisParams[0].Encoder = 1;
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    std::string report;
    std::string title;
    std::string lrn[4];
    WithWindow([&] {
        Click(IDC_CL_DEFAULT_X + 1);
        Click(IDC_CL_DEFAULT_X + 2);
        Window().check(IDC_CL_ENCODER, true);
        Window().check(IDC_CL_MOTOR, true);
        Click(IDC_CL_STORE_ETS0);
        EXPECT_EQ(Window().itemText(IDC_CL_DELETE), "Delete in\nMORVA and ETS[0]");
        Screenshots("cal_learn_before");
        Click(IDC_CL_START);
        ASSERT_TRUE(JobEnded());
        Screenshots("cal_learn_after");
        report = g_CalLearnJob.JobLog;
        title = Window().itemText(IDC_CL_STATUS);
        for (int k = 0; k < 4; ++k) lrn[k] = Window().itemText(2156 + k);
    });
    EXPECT_NE(report.find("Cal Learn X, dir 0 Enc Mot=OK  "), std::string::npos) << report;
    EXPECT_NE(report.find("Cal Learn X, dir 1 Enc Mot=OK  "), std::string::npos) << report;
    EXPECT_EQ(title, "Result: OK");
    // 30000 counts of a 65536-count encoder period, 4000 of a 16384-count motor period.
    const double encUm = g_AxisParams[0].EncoderPeriod * 30000 / 65.536;
    const double motUm = g_AxisParams[0].Pitch / g_AxisParams[0].MotorSteps * (4000.0 * 4000 / 16384);
    EXPECT_NEAR(std::atof(lrn[0].c_str()), encUm, encUm * 0.01);
    EXPECT_NEAR(std::atof(lrn[1].c_str()), encUm, encUm * 0.01);
    EXPECT_NEAR(std::atof(lrn[2].c_str()), motUm, motUm * 0.02 + 0.1);
    EXPECT_EQ(SimValue("?etscallrnpos x 0\r"), std::to_string(g_CalLearnResults.LrnEnc[0][0]) + " " +
                                                    std::to_string(g_CalLearnResults.LrnEnc[0][1]));
    EXPECT_NEAR(g_CalLearnResults.LrnEnc[0][0], 30000, 40);
    const std::string assign = SimValue("?etsassignext x 0\r");
    ASSERT_GE(assign.size(), 16u);
    EXPECT_EQ(assign[2], '1');
    EXPECT_EQ(assign[12], '1');
    EXPECT_EQ(g_EtsImage.Axis[0][0].CalLrnPos0, g_CalLearnResults.LrnEnc[0][0]);
}

}  // namespace
