// The module page against the simulated controller through the real driver library:
// moves of the module's axes, speed moves on the arrows, the lamps and marks of the
// status word and the positions, read with the command the module's firmware knows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_thread.h"
#include "pages/tools/ovra_page.h"
#include "pages/tools/ovra_pictures.h"
#include "platform/ui/input.h"
#include "program_on_sim.h"
#include "res/pictures.h"
#include "sim/server.h"

namespace {

// Drives the module page through its widgets and checks both ends: the lines that reach the
// simulator's journal, and the texts, pictures and boxes the page shows. Each test calls Start
// first, which leaves the page open with live positions. Lines and replies travel while events are
// pumped, so a check on something still to come waits with Receives or ShowsPosition, while
// Received looks only once.
class OvraE2e : public ProgramOnSim {
  protected:
    // Returns once row 0 shows 10.0000, so a position has already been read when a test begins.
    void Start(const std::string& profile = "workbay-ovra") {
        StartSim(SimSetup::Tcp(profile));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        dlg_->SelectNode(kNodeOvra);
        ASSERT_EQ(g_CurrentPage, &g_DialogOvra);
        ASSERT_TRUE(ShowsPosition(0, "10.0000"));
    }

    // The speeds are global and outlive the page; the arrow test leaves 2.5 in Speed2, which the
    // next test would otherwise start with.
    void TearDown() override {
        ProgramOnSim::TearDown();
        g_OvraSpeedSettings = OvraSpeedSettings{};
    }

    static ui::Page& Page() { return *g_DialogOvra.Window(); }

    // Compares whole lines: "xp1" in the journal does not count as "xp".
    bool Received(const std::string& line) {
        const std::vector<std::string> lines = Journal();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // A line already in the journal satisfies this at once, so clear the journal before repeating
    // an action.
    bool Receives(const std::string& line) {
        return pumpUntil([&] { return Received(line); }, waits::Exchange());
    }

    // The axis counts from 0, the commands from 1: row 2 belongs to "xma3". The text must match
    // with all four decimals.
    static bool ShowsPosition(int axis, const std::string& text, int timeoutMs = waits::Exchange()) {
        return pumpUntil([&] { return Page().itemText(kOvraRows[axis].position) == text; }, timeoutMs);
    }

    static void Mouse(int id, QEvent::Type type) {
        QWidget* picture = Page().item(id);
        const QPointF local(picture->width() / 2.0, picture->height() / 2.0);
        // The real cursor goes along with the event, so that a later move away from the picture
        // starts on it.
        ui::setCursorPos(picture->mapToGlobal(local).toPoint());
        // In Qt the buttons state is the one after the event: left held for a press, none for a
        // release.
        const bool press = type == QEvent::MouseButtonPress;
        QMouseEvent event(type, local, picture->mapToGlobal(local), Qt::LeftButton,
                          press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &event);
    }
};

TEST_F(OvraE2e, AnAbsoluteMoveHoldsTheOtherBoxesUntilTheModuleIsIdle) {
    Start();
    const OvraRowIds& row = kOvraRows[2];
    Page().setItemText(row.target, "12.5");
    // A status read before the move would release the box at once: the polling rests
    // while the boxes are looked at, and a status that comes meanwhile is ignored.
    ASSERT_TRUE(StopPollingUntilWorkerDone());
    Page().clickItem(row.abs);
    ASSERT_TRUE(Receives("xma3 12.5"));
    EXPECT_TRUE(Page().isChecked(row.abs));
    EXPECT_FALSE(Page().isItemEnabled(row.rel));
    EXPECT_FALSE(Page().isItemEnabled(row.cal));
    EXPECT_FALSE(Page().isItemEnabled(row.rm));
    // With polling resting no new status comes in, so the position and the release of the box both
    // depend on this line.
    g_PollingSuspended = 0;
    ASSERT_TRUE(ShowsPosition(2, "12.5000", waits::Motion()));
    // The position can show its end value before the status that frees the box arrives, hence a
    // second wait.
    ASSERT_TRUE(pumpUntil([&] { return !Page().isChecked(row.abs); }, waits::Exchange()));
    EXPECT_TRUE(Page().isItemEnabled(row.rel));
    EXPECT_TRUE(Page().isItemEnabled(row.rm));

    // The first click starts with "xcal1"; a second click on the same box sends "xa1" instead of
    // another "xcal1".
    Page().clickItem(kOvraRows[0].cal);
    ASSERT_TRUE(Receives("xcal1"));
    Page().clickItem(kOvraRows[0].cal);
    EXPECT_TRUE(Receives("xa1"));
}

TEST_F(OvraE2e, AHeldArrowMovesAtItsSpeedAndLeavingItStopsAllAxes) {
    Start();
    const OvraRowIds& row = kOvraRows[1];
    Page().setItemText(row.speed, "2.5");
    Sim().clearJournal();
    Mouse(row.right, QEvent::MouseButtonPress);
    ASSERT_TRUE(Receives("xsp2 2.5000"));
    EXPECT_EQ(g_DialogOvra.ShownPicture(row.right), kPicOvraArrowRightPressed);
    // The message below carries only zeros, so the cursor, now over the speed field, is what puts
    // the mouse off the arrow.
    ui::setCursorPos(Page().itemScreenRect(row.speed).center());
    Page().dispatchMessage(ui::kMsgMouseMove, 0, 0);
    EXPECT_TRUE(Receives("xsp1 0"));
    EXPECT_TRUE(Receives("xsp3 0"));
    EXPECT_EQ(g_DialogOvra.ShownPicture(row.right), kPicOvraArrowRight);

    // Drops the zero speeds sent on leaving, so the "xsp2 0" expected below can only come from the
    // release.
    Sim().clearJournal();
    Mouse(row.left, QEvent::MouseButtonPress);
    ASSERT_TRUE(Receives("xsp2 -2.5000"));
    Mouse(row.left, QEvent::MouseButtonRelease);
    EXPECT_TRUE(Receives("xsp2 0"));
    // The direction is only in the line sent: the left arrow gave -2.5000, the setting stays 2.5.
    EXPECT_DOUBLE_EQ(g_OvraSpeedSettings.Speed2, 2.5);
}

TEST_F(OvraE2e, LampsAndMarksFollowTheStatusWord) {
    Start();
    ASSERT_TRUE(pumpUntil([] { return g_DialogOvra.ShownPicture(kOvraRows[0].state) == kPicOvraStateReady; },
                          waits::Exchange()));
    EXPECT_EQ(g_DialogOvra.ShownPicture(1903), kPicLedOn);
    // Without ":once" the reply holds for every later poll, so the pictures cannot fall back
    // between the checks.
    Sim().addFault("xstb:reply=00000010 00000111 00000001 00000000");
    // Only this lamp is waited for; the checks after it rely on the same status having set the
    // other pictures.
    ASSERT_TRUE(pumpUntil([] { return g_DialogOvra.ShownPicture(1903) == kPicLedRed; }, waits::Exchange()));
    for (const OvraRowIds& row : kOvraRows)
        EXPECT_EQ(g_DialogOvra.ShownPicture(row.state), kPicOvraStateFault);
    EXPECT_EQ(g_DialogOvra.ShownPicture(kOvraRows[0].lower), kPicOvraMarkA);
    EXPECT_EQ(g_DialogOvra.ShownPicture(kOvraRows[1].lower), kPicOvraMarkNone);
    EXPECT_EQ(g_DialogOvra.ShownPicture(1904), kPicLedOn);
    EXPECT_EQ(g_DialogOvra.ShownPicture(1892), kPicLedOff);
    EXPECT_EQ(Page().itemText(IDC_OVRA_VERSION), "Ovra Version 1.005");
}

TEST_F(OvraE2e, OlderModuleFirmwareReadsThePositionsOneByOne) {
    Start("workbay-ovra-1000");
    EXPECT_DOUBLE_EQ(g_OvraVersion, 1.0);
    // The journal still holds everything since the connect, so the missing "xp" covers the start
    // as well.
    const std::vector<std::string> lines = Journal();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "xp3"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "xp"), lines.end());
    // Changes the position behind the page's back; row 1 can show 4.2500 only by reading it again.
    Send("!xp2 4.25\r");
    EXPECT_TRUE(ShowsPosition(1, "4.2500"));
}

}  // namespace
