// The Cal Learn window without a controller: which axes and directions START turns into
// the job's task masks (the "default" box, the lock of the current direction, axes
// without encoder, the pitch mask), and which direction boxes may be ticked at all.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "common/key_press.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/cal_learn_job.h"
#include "main_window_fixture.h"
#include "pages/ets/cal_learn_dialog.h"
#include "pages/tools/manual_move_page.h"

namespace {

constexpr int kLockCurrentDirection = 0x200;

class CalLearnWindow : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ResetParameterImage(-1);
        Start();
        FullyEquipped();
        g_CapCalPosMot = 1;
        for (int axis = 0; axis < 4; ++axis) {
            g_AxisParams[axis].Encoder = 1;
            g_AxisLockState[axis] = 0;
        }
    }
    void TearDown() override {
        for (int& lock : g_AxisLockState) lock = 0;
        MainWindowTest::TearDown();
        ResetParameterImage(-1);
    }

    static int Box(int axis, int which) { return IDC_CL_DEFAULT_X + 3 * axis + which; }
};

struct MaskCase {
    const char* name;
    int axisDir[4];
    int lock[4];
    int encoderOff;                          // axes (bits) without encoder
    std::vector<std::pair<int, int>> boxes;  // (axis, 0 default / 1 dir 0 / 2 dir 1)
    bool pitch;
    int motor;
    int encoder;
    int pitchMask;
};

TEST_F(CalLearnWindow, StartTurnsTheTickedBoxesIntoTaskMasks) {
    const MaskCase cases[] = {
        {"default in direction 0", {0, 0, 0, 0}, {}, 0, {{0, 0}}, false, 0x01, 0x01, 0},
        {"default in direction 1", {1, 0, 0, 0}, {}, 0, {{0, 0}}, false, 0x10, 0x10, 0},
        {"both directions", {0, 0, 0, 0}, {}, 0, {{0, 1}, {0, 2}}, false, 0x11, 0x11, 0},
        {"locked to direction 0",
         {0, 0, 0, 0},
         {kLockCurrentDirection},
         0,
         {{0, 1}, {0, 2}},
         false,
         0x01,
         0x01,
         0},
        {"locked to direction 1",
         {0, 1, 0, 0},
         {0, kLockCurrentDirection},
         0,
         {{1, 1}, {1, 2}},
         false,
         0x20,
         0x20,
         0},
        {"other lock bits change nothing", {0, 0, 0, 0}, {0x1FF}, 0, {{0, 1}, {0, 2}}, false, 0x11, 0x11, 0},
        {"Z without encoder", {0, 0, 0, 0}, {}, 0x4, {{0, 0}, {2, 2}}, false, 0x41, 0x01, 0},
        {"pitch of X and Y", {0, 0, 0, 0}, {}, 0, {{0, 2}, {1, 0}, {3, 1}}, true, 0x1A, 0x1A, 3},
        {"pitch of Y only", {0, 0, 0, 0}, {}, 0, {{1, 1}, {2, 1}}, true, 0x06, 0x06, 2},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int axis = 0; axis < 4; ++axis) {
            g_AxisParams[axis].AxisDirection = c.axisDir[axis];
            g_AxisParams[axis].Encoder = (c.encoderOff & (1 << axis)) != 0 ? 0 : 1;
            g_AxisLockState[axis] = c.lock[axis];
        }
        CDialogCalLrn window(g_Dialog1.Window());
        window.OnInitDialog();
        window.check(IDC_CL_ENCODER, true);
        window.check(IDC_CL_MOTOR, true);
        window.check(IDC_CL_PITCH, c.pitch);
        for (const auto& [axis, which] : c.boxes) window.check(Box(axis, which), true);
        window.check(IDC_CL_START, true);
        window.OnStart();
        // Without a controller START only computes the masks and goes back.
        EXPECT_FALSE(window.isChecked(IDC_CL_START));
        EXPECT_EQ(g_CalLearnJob.MotorTasks.load(), c.motor);
        EXPECT_EQ(g_CalLearnJob.EncoderTasks.load(), c.encoder);
        EXPECT_EQ(g_CalLearnJob.PitchTasks.load(), c.pitchMask);
        EXPECT_EQ(g_CalLearnJob.TestTasks.load(), 0);
    }
}

TEST_F(CalLearnWindow, TestOnlyCarriesTheSelectionAndTheTickedKinds) {
    g_AxisParams[1].Encoder = 0;
    CDialogCalLrn window(g_Dialog1.Window());
    window.OnInitDialog();
    window.check(Box(0, 1), true);
    window.check(Box(1, 2), true);
    window.check(IDC_CL_TEST_ONLY, true);
    window.check(IDC_CL_START, true);
    window.OnStart();
    // Neither kind ticked: the whole selection is tested, the encoder only where there is one.
    EXPECT_EQ(g_CalLearnJob.TestTasks.load(), 0x2101);
    window.check(IDC_CL_MOTOR, true);
    window.check(IDC_CL_START, true);
    window.OnStart();
    EXPECT_EQ(g_CalLearnJob.TestTasks.load(), 0x2100);
    EXPECT_EQ(g_CalLearnJob.EncoderTasks.load(), 0);
}

TEST_F(CalLearnWindow, DirectionBoxesFollowTheLockAndTheFixedCalDirection) {
    g_AxisParams[1].AxisDirection = 1;
    g_AxisLockState[0] = kLockCurrentDirection;
    g_AxisLockState[1] = kLockCurrentDirection;
    g_AxisParams[2].CalDirection = 2;
    g_AxisParams[3].Active = 0;
    CDialogCalLrn window(g_Dialog1.Window());
    window.OnInitDialog();
    struct Expected {
        bool def, zero, one;
    };
    const Expected expected[4] = {
        {true, true, false}, {true, false, true}, {true, false, false}, {false, false, false}};
    for (int axis = 0; axis < 4; ++axis) {
        SCOPED_TRACE(axis);
        EXPECT_EQ(window.isItemEnabled(Box(axis, 0)), expected[axis].def);
        EXPECT_EQ(window.isItemEnabled(Box(axis, 1)), expected[axis].zero);
        EXPECT_EQ(window.isItemEnabled(Box(axis, 2)), expected[axis].one);
    }
    EXPECT_EQ(window.itemText(Box(0, 1)), "-- 0 --");
    EXPECT_EQ(window.itemText(Box(1, 2)), "-- 1 --");
    // Before a run the result area names the fields of the selectable axes only.
    window.show();
    EXPECT_EQ(window.itemText(2171), "X(0)");
    EXPECT_EQ(window.itemText(2235), "");
    EXPECT_TRUE(window.item(2156)->isVisible());
    EXPECT_TRUE(window.item(2160)->isVisible());
    EXPECT_FALSE(window.item(2196)->isVisible());
    EXPECT_FALSE(window.item(2200)->isVisible());
    EXPECT_FALSE(window.item(2219)->isVisible());
}

// With Esc as STOP inside Kelvane's windows, Esc in this window ends it as its close box
// does; its keys do not reach the main window.
TEST_F(CalLearnWindow, EscEndsTheWindow) {
    g_Settings.ESCkeyMode = 1;
    dlg_->RegisterEscHotKey();
    CDialogCalLrn window(g_Dialog1.Window());
    window.OnInitDialog();
    window.show();
    ASSERT_TRUE(window.isVisible());
    PressKey(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
