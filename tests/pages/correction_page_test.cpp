// The Position Correction page offscreen against a small stand-in for the controller's
// correction table: the axis check, the states of the acquisition, the step size, the
// values a new table gets with its leading zero points, clipping, the retry after a
// refused point, and screenshots of the page in three languages.
#include "pages/ets/correction_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "core/language.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "link/corr_points.h"
#include "link/morva_driver.h"
#include "main_window_fixture.h"
#include "platform/ui/prompter.h"

namespace {

// The correction table of X as the controller keeps it: every line is journaled, queries
// answer, "!corrdata" stores, and a point can be refused.
struct CorrTable {
    std::mutex lock;
    std::vector<std::string> lines;
    std::deque<std::string> replies;
    std::map<int, int> data;
    int count = 0;
    int refusePoint = -1;  // "!corrdata" of this point answers error 4
    int error = 0;

    // Each known keyword leaves at most one reply line. An unknown one is journaled without a
    // reply, so a caller waiting for an answer gets the timeout from Send. The axis is read only
    // to step over it: commands for another axis would change the same data.
    void Execute(const std::string& line) {
        lines.push_back(line);
        std::istringstream in(line);
        std::string keyword;
        std::string axis;
        in >> keyword >> axis;
        if (keyword == "?corrscal") replies.push_back("0.001");
        if (keyword == "?corrcount") replies.push_back(std::to_string(count));
        if (keyword == "?corrdist" || keyword == "?corrst") replies.push_back("0");
        if (keyword == "?joy" || keyword == "?joydir") replies.push_back("2");
        if (keyword == "!corrsave") replies.push_back("OK");
        if (keyword == "?err") {
            // The error is handed out once and cleared, so one refused point shows up in one query
            // only.
            replies.push_back(std::to_string(error));
            error = 0;
        }
        if (keyword == "!corrcount") in >> count;
        if (keyword == "!corrdata") {
            int point = 0;
            double value = 0;
            in >> point >> value;
            // The refusal works once: the mark goes back to -1, so a second try at the same point
            // is stored. The refused value is dropped and the count stays as it was.
            if (point == refusePoint) {
                error = 4;
                refusePoint = -1;
                return;
            }
            data[point] = static_cast<int>(value);
            count = std::max(count, point);
        }
    }
};

CorrTable* g_Table = nullptr;

// Takes the place of the driver's send entry. A command may hold several lines, each ended by a
// carriage return; text after the last one is not executed. A null command just fetches the next
// waiting reply. Without a read request or a buffer the call succeeds at once.
int Send(int, const char* command, char* reply, int size, int read, int) {
    const std::lock_guard<std::mutex> guard(g_Table->lock);
    if (command != nullptr) {
        // As the driver does, a new command leaves no stale reply line behind it.
        g_Table->replies.clear();
        std::string line;
        for (const char* c = command; *c != '\0'; ++c) {
            if (*c != '\r') {
                line += *c;
                continue;
            }
            if (!line.empty() && line != "nn") g_Table->Execute(line);
            line.clear();
        }
    }
    if (read == 0 || reply == nullptr) return 0;
    if (g_Table->replies.empty()) return MORVA_ERR_TIMEOUT;
    std::snprintf(reply, static_cast<std::size_t>(size), "%s", g_Table->replies.front().c_str());
    g_Table->replies.pop_front();
    return 0;
}

// Runs the page on a main window whose driver sends end in table_. The usual path is StartOnPage,
// Calibrated, PointsSet and then a click on Write. Each of these helpers asserts the page state it
// leaves behind, and the next one builds on it.
class CorrectionPageTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The acquisition record is global, so it is cleared before and after a test; points left
        // over would otherwise reach the next one.
        CorrAcquisition = CorrAcquisitionRecord{};
        g_Table = &table_;
    }
    void TearDown() override {
        g_Connected = 0;
        MainWindowTest::TearDown();
        CorrAcquisition = CorrAcquisitionRecord{};
        ResetParameterImage(-1);
        // Cleared after the base class is done, so a send during its tear-down still finds the
        // table.
        g_Table = nullptr;
        g_ShowCorrectionPage = 0;
    }

    void StartOnPage() {
        CKelvaneDlg& dlg = Start();
        dlg.KillAllTimers();
        FullyEquipped();
        // Replaced before the connection flag is set, so that sends from a page that believes it
        // is connected go to the table.
        g_Driver->TVQ_SendString.entry = Send;
        g_Connected = 1;
        g_ShowCorrectionPage = 1;
        EnableTreeAndRebuild();
        dlg.SelectNode(kNodeCorrection);
        ASSERT_EQ(CorrAcquisition.PageState, 0);
    }

    static ui::Page& Page() { return *g_DialogCorrection.Window(); }
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }

    // X chosen, a new correction, step 1 mm, calibrated over a travel of 45.7 mm.
    void Calibrated() {
        Click(IDC_CORR_AXIS_X);
        ASSERT_EQ(CorrAcquisition.PageState, 1);
        // Queued before the click, because the question is asked and answered while the click is
        // being handled.
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(IDC_CORR_NEW);
        ASSERT_EQ(CorrAcquisition.PageState, 2);
        Page().setItemText(IDC_CORR_STEP, "1");
        g_DialogCorrection.ReadStepSize(1);
        CorrAcquisition.PossibleLength = 45.7;
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        g_DialogCorrection.OnCalibrated(0);
        ASSERT_EQ(CorrAcquisition.PageState, 3);
        // 45.7 mm hold 45 whole steps of 1 mm; the remaining 0.7 mm give no point.
        EXPECT_EQ(CorrAcquisition.HighestIndex, 45);
    }

    // The start at 3.2 mm and points 1 to 5 measured with the errors given in mm, as the
    // Set Point job answers them.
    void PointsSet(const std::vector<double>& errors) {
        // Point 0 fixes the start. The travel left is 45.7 - 3.2 = 42.5 mm, so the highest index
        // falls from 45 to 42.
        CorrAcquisition.Measured[0] = 3.2;
        CorrAcquisition.PointSet[0] = true;
        g_DialogCorrection.OnPointSet(0);
        ASSERT_EQ(CorrAcquisition.HighestIndex, 42);
        for (std::size_t i = 0; i < errors.size(); ++i) {
            const int point = static_cast<int>(i) + 1;
            CorrAcquisition.PointIndex = point;
            // This counts on the 1 mm step from Calibrated. An error of -0.001 at point 1 gives
            // 3.2 + 1 - 0.001 = 4.199.
            CorrAcquisition.Measured[static_cast<std::size_t>(point)] = 3.2 + point + errors[i];
            CorrAcquisition.PointSet[static_cast<std::size_t>(point)] = true;
            g_DialogCorrection.OnPointSet(0);
        }
        ASSERT_EQ(CorrAcquisition.PageState, 6);
    }

    // Returns the journaled lines that begin with the keyword, in the order sent. "!corr" alone
    // would match "!corrsave" too, so callers end the keyword with a blank to keep such lines out.
    std::vector<std::string> Lines(const std::string& keyword) {
        std::vector<std::string> out;
        for (const std::string& line : table_.lines)
            if (line.rfind(keyword, 0) == 0) out.push_back(line);
        return out;
    }

    void Shot(const char* name, const char* language) {
        const QImage shot = Page().grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QString("correction_%1_%2.png").arg(name, language))));
    }

    CorrTable table_;
};

TEST_F(CorrectionPageTest, ANewTableGetsLeadingZerosTheMeasuredValuesItsCountAndIsSwitchedOn) {
    StartOnPage();
    Calibrated();
    PointsSet({-0.001, 0.002, 0.0, 0.003, -0.004});
    EXPECT_EQ(Page().itemText(IDC_CORR_POINT_LIST), "Already Set: 0, 1, 2, 3, 4, 5");
    EXPECT_EQ(Page().itemText(IDC_CORR_INDEX), "INDEX: 5 of 42 (37 points remaining)");
    Page().setItemText(IDC_CORR_INSPECTOR, "A B  C");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_CORR_WRITE);
    EXPECT_EQ(table_.count, 8);
    // The start at 3.2 mm puts three points ahead of measured point 0, which lands at index 3;
    // points 1 to 5 follow at 4 to 8. A value is the error with its sign turned, in units of the
    // scale 0.001: -0.001 becomes 1 and 0.002 becomes -2.
    const std::map<int, int> expected{{0, 0},  {1, 0}, {2, 0},  {3, 0}, {4, 1},
                                      {5, -2}, {6, 0}, {7, -3}, {8, 4}};
    EXPECT_EQ(table_.data, expected);
    EXPECT_EQ(Lines("!corrname"), std::vector<std::string>{"!corrname x ABC_kz"});
    EXPECT_EQ(Lines("!corrcount x 8"), std::vector<std::string>{"!corrcount x 8"});
    EXPECT_EQ(Lines("!corrsave"), std::vector<std::string>{"!corrsave x 1"});
    EXPECT_EQ(Lines("!corr "), std::vector<std::string>{"!corr x 1"});
    EXPECT_EQ(Page().itemText(IDC_CORR_INSPECTOR), "ABC");
    EXPECT_EQ(CorrAcquisition.PageState, 0);
    EXPECT_EQ(CorrAcquisition.LastSetIndex, -1);
}

TEST_F(CorrectionPageTest, ClippedValuesAreTellOnceAndARefusedPointKeepsThePointsForARetry) {
    StartOnPage();
    Calibrated();
    PointsSet({-40.0, 40.0});
    // Index 4 is measured point 1, behind the three leading points and the start.
    table_.refusePoint = 4;
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // write
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // clipped
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // retry
    Click(IDC_CORR_WRITE);
    ASSERT_EQ(ui::prompter().messages().size(), 5u);  // the hint and the calibration before
    // Index 2 is the question before writing. Both values clip, yet there is a single message
    // about it.
    EXPECT_EQ(ui::prompter().messages()[3].caption, "Data was clipped");
    EXPECT_EQ(ui::prompter().messages()[4].text, "Error while sending data. Retry?");
    EXPECT_EQ(CorrAcquisition.PageState, 6);
    EXPECT_EQ(CorrAcquisition.LastSetIndex, 2);
    EXPECT_TRUE(Page().isItemEnabled(IDC_CORR_WRITE));
    // Ok to the retry question does not send the table again by itself; that takes the second
    // click below.
    EXPECT_TRUE(Lines("!corrsave").empty());

    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_CORR_WRITE);
    // -40 mm would need 40000 units of 0.001 and is held at 32767. The limit is symmetrical, so
    // +40 mm stops at -32767 and not at -32768.
    EXPECT_EQ(table_.data.at(4), 32767);
    EXPECT_EQ(table_.data.at(5), -32767);
    EXPECT_EQ(Lines("!corrsave").size(), 1u);
}

TEST_F(CorrectionPageTest, StepSizeIsReadWithACommaAndRefusedWhenNoNumber) {
    StartOnPage();
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"0,5", "0.5000"},
                 {"0.12345", "0.12345"},
                 {"abc", "please specify!"},
                 {"-1", "please specify!"},
                 {"0", "please specify!"}};
    for (const auto& c : cases) {
        Page().setItemText(IDC_CORR_STEP, c.typed);
        g_DialogCorrection.ReadStepSize(1);
        EXPECT_EQ(Page().itemText(IDC_CORR_STEP), c.shown) << c.typed;
    }
}

TEST_F(CorrectionPageTest, UnreadableCorrectionReturnsToTheAxisChoice) {
    StartOnPage();
    // Set after StartOnPage, which installs Send. From here on every send times out.
    g_Driver->TVQ_SendString.entry = [](int, const char*, char*, int, int, int) { return MORVA_ERR_TIMEOUT; };
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_CORR_AXIS_X);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].caption, "Data Read Error");
    EXPECT_EQ(CorrAcquisition.PageState, 0);
}

TEST_F(CorrectionPageTest, ScreenshotsInThreeLanguages) {
    StartOnPage();
    const char* languages[] = {"en", "de", "fr"};
    const char* stepLabels[] = {"Custom Scale Step Size:", "Schrittweite Maßstab:", "Pas de la règle:"};
    const char* inspectorLabels[] = {"Inspector:", "Prüfer:", "Inspecteur:"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg_->RefreshAll(0, 0);
        EXPECT_EQ(Page().itemText(IDC_CORR_STEP_LABEL), stepLabels[language]);
        EXPECT_EQ(Page().itemText(IDC_CORR_INSPECTOR_LABEL), inspectorLabels[language]);
        // The round before left the page in state 6 with its points, while Calibrated expects to
        // begin at the axis choice.
        CorrAcquisition = CorrAcquisitionRecord{};
        g_DialogCorrection.SetState(0);
        Shot("state0", languages[language]);
        Calibrated();
        Shot("state3", languages[language]);
        PointsSet({-0.001, 0.002, 0.0});
        Shot("state6", languages[language]);
    }
    g_Language = 0;
}

}  // namespace
