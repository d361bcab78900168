// What the user does while the program talks to the controller, against the simulator:
// clicks made while the page's polls wait each come after the wait and reach the
// controller; a box the work raises under a dialog is answered while another program is
// the active one.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "common/mouse_click.h"
#include "core/settings.h"
#include "pages/axis/axis_setup2_page.h"
#include "pages/axis/soft_limits_dialog.h"
#include "pages/io/io_monitor_page.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"

namespace {

class HeldInputE2e : public ProgramOnSim {
  protected:
    void TearDown() override {
        ProgramOnSim::TearDown();
        g_IoMonitorSettings = IoMonitorSettings{};
    }

    std::vector<std::string> LinesStarting(const std::string& start) {
        std::vector<std::string> found;
        for (const std::string& line : Journal()) {
            if (line.rfind(start, 0) == 0) found.push_back(line);
        }
        return found;
    }
};

// The I/O 1 Port page polls its inputs three ways while every reply comes 150 ms late, so
// that the window is nearly always held for a poll. The user clicks the eight output boxes
// two at a time: each pair of clicks waits for the same poll, and a later one starts as
// soon as the first pair's output is out. Every click reaches the controller, in order.
TEST_F(HeldInputE2e, ClicksWhileThreePollsWaitForASlowControllerAllReachIt) {
    StartSim(SimSetup::Tcp("workbay"));
    Start();
    Connect("127.0.0.1");
    ASSERT_EQ(g_Connected, 1);
    QuietWorker();
    dlg_->SelectNode(kNodeIoPort);
    g_PollingSuspended = 0;
    ui::Page& monitor = *g_Dialog2.Window();
    const int polls[] = {IDC_IOMON_POLL_DIGITAL, IDC_IOMON_POLL_ANALOG, IDC_IOMON_POLL_AUX};
    for (const int poll : polls) monitor.itemAs<QAbstractButton>(poll)->click();
    ASSERT_TRUE(Sim().addFault("*:late=150"));
    Sim().clearJournal();

    std::vector<std::string> expected;
    std::string outputs(8, '0');
    for (int pair = 0; pair < 4; ++pair) {
        const WhileHeldWork user([] { return true; }, [&monitor, pair] {
            ClickCheckBoxAsUser(monitor.item(kIoMonOutputs[2 * pair]));
            ClickCheckBoxAsUser(monitor.item(kIoMonOutputs[2 * pair + 1]));
        });
        ASSERT_TRUE(pumpUntil([&] { return user.done(); }, waits::Exchange()));
        for (const int box : {2 * pair, 2 * pair + 1}) {
            outputs[static_cast<std::size_t>(box)] = '1';
            expected.push_back("!digout " + outputs);
        }
    }
    EXPECT_TRUE(pumpUntil([&] { return LinesStarting("!digout").size() >= expected.size(); }, waits::Exchange()));
    for (const int poll : polls) monitor.itemAs<QAbstractButton>(poll)->click();
    Sim().clearFaults();
    EXPECT_EQ(LinesStarting("!digout"), expected);
    for (const int box : kIoMonOutputs) EXPECT_TRUE(monitor.isChecked(box)) << box;
}

// The program's window of the kind that is shown, if any.
template <class Window>
Window* ShownWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<Window*>(top); window != nullptr && window->isVisible()) return window;
    }
    return nullptr;
}

// The soft-limits dialog is open over the main window (a dialog of its own, modal) when
// its Read times out, and meanwhile the user has moved to another program's window: the
// box that says so belongs to the dialog all the same, and takes the user's click and the
// Enter key, as it does while the program is the active one.
TEST_F(HeldInputE2e, ABoxUnderADialogIsAnsweredWhileAnotherProgramIsActive) {
    StartSim(SimSetup::Tcp("workbay"));
    Start();
    Connect("127.0.0.1");
    ASSERT_EQ(g_Connected, 1);
    QuietWorker();
    dlg_->SelectNode(kNodeFirstLimits);
    QApplication::setActiveWindow(dlg_.get());
    ui::prompter().setMode(ui::Prompter::Mode::Interactive);

    enum class Way { Click, Enter, Done };
    Way way = Way::Click;
    enum class Step { Open, Reading, Elsewhere } step = Step::Open;
    std::vector<std::string> answered;
    std::string shownText;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = ShownWindow<CDialogSwLimits>();
        if (dialog == nullptr) return;
        if (way == Way::Done) {
            user.stop();
            ClickAsUser(dialog->item(IDC_SWLIM_CANCEL));
            return;
        }
        if (step == Step::Open) {
            // The program is the active one when the user clicks Read.
            QApplication::setActiveWindow(dialog);
            ASSERT_TRUE(Sim().addFault("?lim:none:once"));
            step = Step::Reading;
            // The read runs in its own call: this watch goes on meanwhile.
            QTimer::singleShot(0, dialog, [dialog] { ClickAsUser(dialog->item(IDC_SWLIM_READ)); });
            return;
        }
        if (step == Step::Reading) {
            // The user goes to another program while the read waits.
            if (!ui::insideHeldWork()) return;
            QApplication::setActiveWindow(nullptr);
            step = Step::Elsewhere;
            return;
        }
        QMessageBox* box = ShownWindow<QMessageBox>();
        if (box == nullptr) return;
        shownText = box->text().toStdString();
        if (way == Way::Click) {
            ClickAsUser(box->button(QMessageBox::Ok));
        } else {
            SendKeyToWindow(box, true, Qt::Key_Return, Qt::NoModifier, false);
            SendKeyToWindow(box, false, Qt::Key_Return, Qt::NoModifier, false);
        }
        if (!box->isVisible()) answered.push_back(way == Way::Click ? "click" : "Enter");
        // A box that takes nothing is put away, so that the test goes on.
        if (box->isVisible()) box->reject();
        way = way == Way::Click ? Way::Enter : Way::Done;
        step = Step::Open;
    });
    user.start();
    QTimer::singleShot(0, [] { ClickAsUser(g_DialogAxisSetup2.Window()->item(IDC_LIMITS_EDIT_SOFT_LIMITS)); });
    const bool closed = pumpUntil([&] { return way == Way::Done && ShownWindow<CDialogSwLimits>() == nullptr; },
                                  2 * waits::Exchange());
    if (auto* left = ShownWindow<CDialogSwLimits>()) left->endDialog(0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(shownText, "Timeout while reading from Morva Controller!");
    EXPECT_EQ(answered, (std::vector<std::string>{"click", "Enter"}));
}

}  // namespace
