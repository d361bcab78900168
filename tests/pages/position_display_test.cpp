// The position area's pictures from the read-outs' words, and the main window's
// handling of the reports.
#include "app/position_display.h"

#include <gtest/gtest.h>

#include <string>

#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "main_window_fixture.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"

namespace {

// One row of the icon table: the two words and the firmware version handed to the chooser, the
// number of axes, and the picture expected for axes 0 to 3 in that order. All four are compared,
// so a two-axis row also states what the missing axes show.
struct IconCase {
    const char* name;
    unsigned status;
    unsigned limit;
    double firmware;
    int axisCount;
    int icons[4];
};

TEST(AxisStatePictures, IconsFollowTheStatusAndLimitBits) {
    // Most per-axis flags are a base bit shifted by the axis: 0x1 and 0x1000 belong to axis 0, 0x2
    // and 0x200 to axis 1, 0x4 and 0x400 to axis 2. In the second and third rows only the limit
    // word differs: 0x20000000 in the status alone gives 372, in both words 373. With 0x80 set the
    // pictures are 247 and 366, and the firmware version matters.
    const IconCase cases[] = {
        {"X closed loop engaged", 0x40 | 0x1 | 0x1000, 0, 1.85, 4, {269, 311, 311, 311}},
        {"Y closed loop selected, flag in W",
         0x40 | 0x2 | 0x200 | 0x20000000,
         0,
         1.85,
         4,
         {311, 372, 311, 311}},
        {"Y closed loop selected, flag in L",
         0x40 | 0x2 | 0x200 | 0x20000000,
         0x20000000,
         1.85,
         4,
         {311, 373, 311, 311}},
        {"closed loop selected alone", 0x40 | 0x4 | 0x400, 0, 1.85, 4, {311, 311, 308, 311}},
        {"in window beats engaged", 0x40 | 0x1 | 0x1000, 0x1000000, 1.85, 4, {375, 311, 311, 311}},
        {"active, motor flag, disabled, blank",
         0x40 | 0x1 | 0x20000 | 0x400000,
         0,
         1.85,
         4,
         {245, 310, 246, 311}},
        {"axes not enabled", 0x1 | 0x2, 0, 1.85, 4, {374, 374, 374, 374}},
        {"amplifiers off on old firmware", 0x80 | 0x40 | 0x1, 0, 1.64, 4, {247, 247, 247, 247}},
        {"amplifiers off, two axes", 0x80 | 0x100000, 0, 1.7, 2, {366, 247, 366, 366}},
        {"amplifiers off, axis with its own fault bit", 0x80 | 0x2000000, 0, 1.7, 4, {247, 366, 247, 247}},
    };
    for (const IconCase& c : cases) {
        const AxisStatePictures p = ChooseAxisStatePictures(c.status, c.limit, 0, c.firmware, c.axisCount);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(p.icon[i], c.icons[i]) << c.name << " axis " << i;
        EXPECT_EQ(p.amplifiersOff, (c.status & 0x80) != 0) << c.name;
    }
}

// Each axis has four bits at 4 * axis in the limit word and one more at 16 + axis. For 0x700 and
// axis 2, 0x700 >> 8 is 7, so the bar is 331. The upper bit counts only while the nibble is 0:
// 0x10000 gives 400, but 0x10001 gives 301. For axis 1, 0x10000 changes nothing.
TEST(AxisStatePictures, LimitBarsFollowTheAxisNibble) {
    const struct {
        unsigned limit;
        int axis;
        int bar;
    } cases[] = {
        {0x0, 0, 300},  {0x1, 0, 301},     {0x2, 0, 302},     {0x3, 0, 303},
        {0x5, 0, 330},  {0x7, 0, 331},     {0xD, 0, 396},     {0xF, 0, 397},
        {0x6, 0, 302},  {0x10000, 0, 400}, {0x20000, 1, 400}, {0x10001, 0, 301},
        {0x30, 1, 303}, {0x700, 2, 331},   {0x9000, 3, 396},  {0x10000, 1, 300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseAxisStatePictures(0x40, c.limit, 0, 1.85, 4).bar[c.axis], c.bar)
            << std::hex << c.limit << " axis " << c.axis;
}

TEST(AxisStatePictures, TcMarksFromTheExtraWord) {
    // Axis 0 has 0x1 and 0x10 set, axis 1 only 0x2, axis 2 only 0x40 and axis 3 nothing. A result
    // of 0 stands for no picture, not for picture number 0.
    const AxisStatePictures p = ChooseAxisStatePictures(0x40, 0, 0x1 | 0x10 | 0x2 | 0x40, 1.85, 4);
    EXPECT_EQ(p.tc[0], 420);
    EXPECT_EQ(p.tc[1], 419);
    EXPECT_EQ(p.tc[2], 0);
    EXPECT_EQ(p.tc[3], 0);  // only the active bit: no picture
}

// The word holds three groups of four bits, and an axis owns one bit in each: 0x1, 0x10 and 0x100
// shifted by the axis. Axis 3 therefore reads 0x880 as axis 0 reads 0x110, and both give 333. 0x1
// says nothing about axis 1, which gets 304, the same picture as 0x100 alone gives axis 0.
TEST(AxisStatePictures, PositionMarks) {
    EXPECT_EQ(PosMarkPicture(0x111, 0), 334);
    EXPECT_EQ(PosMarkPicture(0x110, 0), 333);
    EXPECT_EQ(PosMarkPicture(0x101, 0), 334);
    EXPECT_EQ(PosMarkPicture(0x1, 0), 306);
    EXPECT_EQ(PosMarkPicture(0x10, 0), 305);
    EXPECT_EQ(PosMarkPicture(0x100, 0), 304);
    EXPECT_EQ(PosMarkPicture(0x880, 3), 333);
    EXPECT_EQ(PosMarkPicture(0x8, 3), 306);
    EXPECT_EQ(PosMarkPicture(0x1, 1), 304);
}

TEST(ControllerChanged, QuestionInBothLanguages) {
    EXPECT_EQ(
        ControllerChangedQuestion(0, "2412C0457", "2412C0999"),
        "Different controller detected:\nSN 2412C0457 --> SN 2412C0999\n\nVersion, type and axis count have "
        "been re-read.\n\nAlso read the settings and ETS of the NEW controller now?\n(No keeps the current "
        "data in memory, e.g. for transferring\nit to the new controller)");
    EXPECT_EQ(
        ControllerChangedQuestion(1, "A", "B"),
        "Andere Steuerung erkannt:\nSN A --> SN B\n\nVersion, Typ und Achszahl wurden neu eingelesen.\n\n"
        "Auch die Einstellungen und das ETS der NEUEN Steuerung jetzt einlesen?\n(Nein behaelt die aktuellen "
        "Daten im Speicher, z.B. um sie auf die\nneue Steuerung zu uebertragen)");
    // Language 2 has no text of its own here and gets the English one. Searching backwards from
    // position 0 can only match at the very start, so this is a test for the beginning of the
    // text.
    EXPECT_EQ(ControllerChangedQuestion(2, "A", "B").rfind("Different controller detected:", 0), 0u);
}

class PositionDisplayTest : public MainWindowTest {
  protected:
    // The globals are set after Start, so whatever starting the window left in them does not reach
    // the tests. Display type 2 is needed: types 0 and 1 leave the pictures as they are.
    void SetUp() override {
        MainWindowTest::SetUp();
        CKelvaneDlg& dlg = Start();
        g_FirmwareVersion = 1.85;
        g_AxisCount = 4;
        g_AxisExtraWord = 0;
        g_DisplayType = 2;
        dlg_ = &dlg;
    }

    int Icon(int axis) const { return dlg_->ItemPicture(kAxisStateIds[axis]); }
    int Bar(int axis) const { return dlg_->ItemPicture(kLimitBarIds[axis]); }
    int Tc(int axis) const { return dlg_->ItemPicture(kTcMarkIds[axis]); }

    // Set from the window Start returns and not owned here; it hides the base fixture's member of
    // the same name.
    CKelvaneDlg* dlg_ = nullptr;
};

TEST_F(PositionDisplayTest, ReportsBecomePicturesThroughTheMessageMap) {
    // The first parameter carries the status word, the second the limit word. The pictures are
    // read back from the window's items, so the whole way from message to picture is covered, not
    // just the choice.
    ui::sendMessage(dlg_, WM_AXIS_STATE, 0x40 | 0x1 | 0x1000, 0x7);
    EXPECT_EQ(Icon(0), 269);
    EXPECT_EQ(Icon(1), 311);
    EXPECT_EQ(Bar(0), 331);
    EXPECT_EQ(Bar(1), 300);
    EXPECT_EQ(g_AmplifiersOff.load(), 0);
    ui::sendMessage(dlg_, WM_POS_MARKS, 0x111, 0);
    EXPECT_EQ(dlg_->ItemPicture(kPosMarkIds[0]), 334);
    EXPECT_EQ(dlg_->ItemPicture(kPosMarkIds[1]), 304);
    ui::sendMessage(dlg_, WM_AXIS_STATE, 0x80, 0);
    EXPECT_EQ(g_AmplifiersOff.load(), 1);
    ui::sendMessage(dlg_, WM_AXIS_STATE, 0x40, 0);
    EXPECT_EQ(g_AmplifiersOff.load(), 0);
}

TEST_F(PositionDisplayTest, TcMarkKeepsItsPictureWithoutTheTcBit) {
    g_AxisExtraWord = 0x11;
    dlg_->OnAxisState(0x40, 0);
    EXPECT_EQ(Tc(0), 420);
    // With 0x10 alone the chooser gives 0 for this axis, and the window then leaves the old 420 in
    // place. The order of the three reports matters: the middle one proves something only because
    // 420 was shown before it.
    g_AxisExtraWord = 0x10;
    dlg_->OnAxisState(0x40, 0);
    EXPECT_EQ(Tc(0), 420);
    g_AxisExtraWord = 0x1;
    dlg_->OnAxisState(0x40, 0);
    EXPECT_EQ(Tc(0), 419);
}

TEST_F(PositionDisplayTest, OtherDisplayTypesChangeNoPicture) {
    for (int type : {0, 1}) {
        g_DisplayType = type;
        const int icon = Icon(0);
        const int bar = Bar(0);
        dlg_->OnAxisState(0x40 | 0x1, 0x3);
        EXPECT_EQ(Icon(0), icon) << type;
        EXPECT_EQ(Bar(0), bar) << type;
    }
}

// Three conditions must hold together: the last report had 0x80 set, g_AxisStateShown is 1, and
// the point lies in the frame. The test breaks them one at a time, and the point 5 pixels beyond
// the bottom right corner is the one outside.
TEST_F(PositionDisplayTest, AmplifierPopupOnlyInTheFrameWhileTheAmplifiersAreOff) {
    const QWidget* frame = dlg_->item(IDC_AXIS_FRAME);
    const QPoint inside = frame->mapToGlobal(frame->rect().center());
    const QPoint outside = frame->mapToGlobal(frame->rect().bottomRight() + QPoint(5, 5));
    g_AxisStateShown = 1;
    dlg_->OnAxisState(0x80, 0);
    EXPECT_TRUE(dlg_->AxisStatePopupOffered(inside));
    EXPECT_FALSE(dlg_->AxisStatePopupOffered(outside));
    g_AxisStateShown = 0;
    EXPECT_FALSE(dlg_->AxisStatePopupOffered(inside));
    g_AxisStateShown = 1;
    dlg_->OnAxisState(0x40, 0);
    EXPECT_FALSE(dlg_->AxisStatePopupOffered(inside));
}

TEST_F(PositionDisplayTest, ControllerChangeIsIgnoredWhileConnectingOrOffline) {
    // Cleared first, so that the check at the end shows that neither call suspended the polling.
    // The first call comes while not connected, the second while connected but still connecting.
    g_PollingSuspended = 0;
    g_Connected = 0;
    dlg_->OnCtrlChanged();
    g_Connected = 1;
    g_Connecting = 1;
    dlg_->OnCtrlChanged();
    g_Connecting = 0;
    g_Connected = 0;
    EXPECT_TRUE(ui::prompter().messages().empty());
    EXPECT_EQ(g_PollingSuspended.load(), 0);
}

}  // namespace
