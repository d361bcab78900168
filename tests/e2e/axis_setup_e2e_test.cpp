// The axis setup pages and the soft-limit dialog against the simulated controller through
// the real driver: the side panel's Read, Send and Store with their result words, values
// that survive a power cycle, and the soft limits read, refused and timed out.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/result_words.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_exchange.h"
#include "pages/axis/axis_setup2_page.h"
#include "pages/axis/axis_setup_page.h"
#include "pages/axis/soft_limits_dialog.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

class AxisSetupOnSim : public ProgramOnSim, public testing::WithParamInterface<const char*> {
  protected:
    void ConnectAndShow(const char* profile, int node) {
        ASSERT_NO_FATAL_FAILURE(StartSim(SimSetup::Tcp(profile)));
        Start();
        ASSERT_NO_FATAL_FAILURE(Connect("127.0.0.1"));
        ASSERT_TRUE(pumpUntil([] { return g_Connected == 1; }, waits::Exchange()));
        dlg_->SelectNode(node);
        ASSERT_TRUE(StopPollingUntilWorkerDone());
    }

    // The texts a side-panel button shows while its action runs and ends; its result words
    // all, however short they show on a slow machine.
    std::vector<std::string> Press(int id) {
        std::vector<std::string> seen;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const std::string text = dlg_->itemText(id);
            if (seen.empty() || seen.back() != text) seen.push_back(text);
        });
        const ResultWords words;
        watch.start();
        dlg_->itemAs<QAbstractButton>(id)->click();
        watch.stop();
        if (!words.Last(id).empty()) seen.push_back(words.Last(id));
        EXPECT_FALSE(dlg_->isChecked(id));
        EXPECT_TRUE(dlg_->isItemEnabled(id));
        return seen;
    }
    static bool Flashed(const std::vector<std::string>& seen, const std::string& word) {
        return std::find(seen.begin(), seen.end(), word) != seen.end();
    }

    static ui::Page& Page1() { return *g_DialogAxisSetup.Window(); }
    static ui::Page& Page2() { return *g_DialogAxisSetup2.Window(); }
    void Show(int node) { dlg_->SelectNode(node); }
};

TEST_P(AxisSetupOnSim, ReadEditSendStoreAndPowerCycle) {
    ConnectAndShow(GetParam(), kNodeFirstAxis);
    Send("!motorsteps x 400\r");
    EXPECT_TRUE(Flashed(Press(IDC_READ), "OK."));
    EXPECT_EQ(Page1().itemText(IDC_AXIS_MOTOR_STEPS), "400");

    Page1().setItemText(IDC_AXIS_VEL, "12.5");
    Page1().setItemText(IDC_AXIS_MOTOR_STEPS, "500");
    Show(kNodeFirstLimits);
    auto* combo = Page2().itemAs<QComboBox>(IDC_LIMITS_CAL_SWITCH);
    combo->setCurrentIndex(4);  // "PD,NO active high"
    Q_EMIT combo->activated(4);
    EXPECT_TRUE(Flashed(Press(IDC_SEND), "OK."));

    ui::prompter().scriptAnswer(ui::Answer::Ok);
    EXPECT_TRUE(Flashed(Press(IDC_STORE), "OK."));
    Sim().powerCycle();

    Show(kNodeSync);
    g_AxisParams[0] = AxisParams{};
    Show(kNodeFirstLimits);
    EXPECT_TRUE(Flashed(Press(IDC_READ), "OK."));
    EXPECT_EQ(Page2().curSel(IDC_LIMITS_CAL_SWITCH), 4);
    EXPECT_EQ(g_AxisParams[0].LimitSw0Type, 0);
    EXPECT_EQ(g_AxisParams[0].LimitSw0Polarity, 1);
    Show(kNodeFirstAxis);
    EXPECT_EQ(Page1().itemText(IDC_AXIS_VEL), "12.500");
    EXPECT_EQ(Page1().itemText(IDC_AXIS_MOTOR_STEPS), "500");
}

INSTANTIATE_TEST_SUITE_P(Profiles, AxisSetupOnSim, testing::Values("workbay", "workbay-piezo"));

class AxisSetupActions : public AxisSetupOnSim {};

// A move that ends while the connect reads the controller (a stage still moving from a
// joystick or another program): its end-of-move status line comes where the last axis's
// pitch is answered. The read takes it for no answer, and Store in Controller on the X-Axis
// page then stores the set a connect at rest stores.
TEST_F(AxisSetupActions, AConnectWhileAMoveEndsStoresWhatAConnectAtRestStores) {
    std::string stored[2];
    for (int moving = 0; moving < 2; ++moving) {
        SCOPED_TRACE(moving);
        SimSetup sim = SimSetup::Tcp("workbay");
        if (moving != 0) {
            sim.Fault("?pitch@4:status:once");
            g_DialogConnect.Disconnect();
            ASSERT_NO_FATAL_FAILURE(StartSim(std::move(sim)));
            ASSERT_NO_FATAL_FAILURE(Connect("127.0.0.1"));
            ASSERT_TRUE(pumpUntil([] { return g_Connected == 1; }, waits::Exchange()));
            Show(kNodeFirstAxis);
            ASSERT_TRUE(StopPollingUntilWorkerDone());
        } else {
            ASSERT_NO_FATAL_FAILURE(ConnectAndShow("workbay", kNodeFirstAxis));
        }
        EXPECT_EQ(g_DialogConnect.SetupTransferResult(), 1);
        const std::vector<std::string> lines = Journal();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "?pitch a 16"), lines.end());
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        EXPECT_TRUE(Flashed(Press(IDC_STORE), "OK."));
        stored[moving] = Sim().control("stored");
    }
    EXPECT_EQ(stored[1], stored[0]);
}

TEST_F(AxisSetupActions, CancelOnTheStoreQuestionFlashesDashes) {
    ConnectAndShow("workbay", kNodeFirstAxis + 1);
    g_Settings.ShowErrorProtocol = 1;
    ui::prompter().scriptAnswer(ui::Answer::Cancel);
    const auto seen = Press(IDC_STORE);
    EXPECT_TRUE(Flashed(seen, "---"));
    EXPECT_FALSE(Flashed(seen, ">ERROR!<"));
    EXPECT_EQ(dlg_->itemText(IDC_STORE), "Store in Controller");
}

TEST_F(AxisSetupActions, SoftLimitsReadSendAndRefuse) {
    ConnectAndShow("workbay", kNodeFirstLimits);
    Send("!lim x -5 5\r");
    CDialogSwLimits dialog(&Page2());
    dialog.ShowLimits();
    dialog.itemAs<QAbstractButton>(IDC_SWLIM_READ)->click();
    EXPECT_EQ(g_AxisParams[0].LimitMin, -5.0);
    EXPECT_EQ(dialog.itemText(IDC_SWLIM_MAX_X), "5.0000");
    EXPECT_FALSE(dialog.isChecked(IDC_SWLIM_READ));

    dialog.setItemText(IDC_SWLIM_MIN_X, "-7,5");
    dialog.setItemText(IDC_SWLIM_MIN_X + 1, "10");
    dialog.setItemText(IDC_SWLIM_MAX_X + 1, "5");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    dialog.itemAs<QAbstractButton>(IDC_SWLIM_SEND)->click();
    ASSERT_FALSE(ui::prompter().messages().empty());
    EXPECT_EQ(ui::prompter().messages().back().text, "Error [Y]: Number outside range");
    EXPECT_EQ(ui::prompter().messages().back().caption, "Error");
    EXPECT_EQ(dialog.itemText(IDC_SWLIM_SEND), "Send!");

    g_AxisParams[0].LimitMin = 0.0;
    dialog.ShowLimits();
    dialog.itemAs<QAbstractButton>(IDC_SWLIM_READ)->click();
    EXPECT_EQ(g_AxisParams[0].LimitMin, -7.5);
}

// A garbled reply for Y is named by its axis; Y shows no old value as if it had been read,
// and what Y's empty edits give to OK and Send is the limits Y had.
TEST_F(AxisSetupActions, AGarbledSoftLimitReplyNamesItsAxisAndShowsNoOldValue) {
    ConnectAndShow("workbay", kNodeFirstLimits);
    Send("!lim x -5 5\r");
    g_AxisParams[1].LimitMin = -9.0;
    g_AxisParams[1].LimitMax = 9.0;
    ASSERT_TRUE(Sim().addFault("?lim@2:reply=#%&~garbage~&%#:once"));
    CDialogSwLimits dialog(&Page2());
    dialog.ShowLimits();
    EXPECT_EQ(dialog.itemText(IDC_SWLIM_MIN_X + 1), "-9.0000");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    dialog.itemAs<QAbstractButton>(IDC_SWLIM_READ)->click();
    ASSERT_FALSE(ui::prompter().messages().empty());
    EXPECT_EQ(ui::prompter().messages().back().text, "Error [Y]: Error while reading from Morva Controller!");
    EXPECT_EQ(dialog.itemText(IDC_SWLIM_MAX_X), "5.0000");
    EXPECT_EQ(dialog.itemText(IDC_SWLIM_MIN_X + 1), "");
    EXPECT_EQ(dialog.itemText(IDC_SWLIM_MAX_X + 1), "");
    EXPECT_NE(dialog.itemText(IDC_SWLIM_MAX_X + 2), "");

    Sim().clearJournal();
    dialog.itemAs<QAbstractButton>(IDC_SWLIM_SEND)->click();
    const std::vector<std::string> sent = Journal();
    EXPECT_TRUE(std::find(sent.begin(), sent.end(), "!lim x -5 5") != sent.end());
    EXPECT_TRUE(std::find(sent.begin(), sent.end(), "!lim y -9 9") != sent.end());
    dialog.itemAs<QAbstractButton>(IDC_SWLIM_OK)->click();
    EXPECT_EQ(g_AxisParams[1].LimitMin, -9.0);
    EXPECT_EQ(g_AxisParams[1].LimitMax, 9.0);
    EXPECT_EQ(g_AxisParams[0].LimitMax, 5.0);
}

// "Write to Controller" takes no text for a number: nothing is sent, the field is named and
// gets the focus, and leaving the page keeps the velocity the image has.
TEST_F(AxisSetupActions, AVelocityThatIsNoNumberIsNotSentAndANumberIs) {
    ConnectAndShow("workbay", kNodeFirstAxis);
    QApplication::setActiveWindow(dlg_.get());
    const double before = g_AxisParams[0].Vel;
    Sim().clearJournal();
    Page1().setItemText(IDC_AXIS_VEL, "fast");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    EXPECT_FALSE(Flashed(Press(IDC_SEND), "OK."));
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text,
              "Velocity: \"fast\" is not a number.\n\nNothing was done. Please enter a number.");
    EXPECT_EQ(Page1().focusedItem(), IDC_AXIS_VEL);
    for (const std::string& line : Journal()) EXPECT_NE(line.rfind("!vel", 0), 0u) << line;
    dlg_->SelectNode(kNodeFirstLimits);
    EXPECT_EQ(g_AxisParams[0].Vel, before);

    dlg_->SelectNode(kNodeFirstAxis);
    Page1().setItemText(IDC_AXIS_VEL, "12,5");
    EXPECT_TRUE(Flashed(Press(IDC_SEND), "OK."));
    std::string reply;
    ASSERT_EQ(SendQuery("?vel x\r", reply, 63, 500), 0);
    EXPECT_DOUBLE_EQ(std::stod(reply), 12.5);
}

TEST_F(AxisSetupActions, AControllerSilentToTheLimitsStopsThemAfterX) {
    ConnectAndShow("workbay", kNodeFirstLimits);
    CDialogSwLimits dialog(&Page2());
    dialog.ShowLimits();
    // The limits and the error register go unanswered; the controller still answers the
    // driver's own questions (one silent to everything counts as a lost link after three).
    ASSERT_TRUE(Sim().addFault("lim:none"));
    ASSERT_TRUE(Sim().addFault("err:none"));
    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    dialog.itemAs<QAbstractButton>(IDC_SWLIM_READ)->click();
    EXPECT_EQ(ui::prompter().messages().back().text, "Timeout while reading from Morva Controller!");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    dialog.itemAs<QAbstractButton>(IDC_SWLIM_SEND)->click();
    EXPECT_EQ(ui::prompter().messages().back().text, "Timeout while writing to Morva Controller!");
    for (const std::string& line : Journal()) {
        EXPECT_EQ(line.find(" y"), std::string::npos) << line;
        EXPECT_EQ(line.find(" z"), std::string::npos) << line;
    }
    Sim().clearFaults();
}

}  // namespace
