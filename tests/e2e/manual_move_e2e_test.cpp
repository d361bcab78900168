// The Manual Move page against the simulated controller through the real driver library:
// the positioning buttons, the limit markers and the cursor joystick with the mouse and
// the keyboard, checked by the positions the main window shows and by the lines the
// controller received; closing the program during a jog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTreeWidgetItem>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "common/mouse_click.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "pages/axis/axis_setup_page.h"
#include "pages/axis/closed_loop_page.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/input.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

// The lines of the controller's journal that move or jog the axes or set their positions.
bool IsMotionLine(const std::string& line) {
    for (const char* start : {"!moa", "!mor", "sp ", "!speed", "!pos"}) {
        if (line.rfind(start, 0) == 0) return true;
    }
    return false;
}

class ManualMoveE2e : public ProgramOnSim {
  protected:
    void Start(const std::string& profile = "workbay") {
        StartSim(SimSetup::Tcp(profile));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        ASSERT_EQ(g_CurrentPage, &g_Dialog1);
        ASSERT_TRUE(pumpUntil([this] { return !Position(0).empty(); }, waits::Exchange()));
        Sim().clearJournal();
    }

    void TearDown() override {
        ProgramOnSim::TearDown();
        g_ManualMoveSettings = ManualMoveSettings{};
        ResetParameterImage(-1);
    }

    static ui::Page& Page() { return *g_Dialog1.Window(); }
    std::string Position(int axis) const { return dlg_->itemText(kPositionIds[axis]); }

    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }

    static void CheckAxes(std::initializer_list<int> axes) {
        for (int axis = 0; axis < 4; ++axis) Page().check(IDC_MM_CHECK_X + axis, false);
        for (int axis : axes) Page().check(IDC_MM_CHECK_X + axis, true);
        g_Dialog1.OnAxisCheck();
    }

    static void Type(int id, const std::string& text) { Page().setItemText(id, text); }

    std::vector<std::string> MotionLines() {
        std::vector<std::string> lines;
        for (const std::string& line : Journal()) {
            if (IsMotionLine(line)) lines.push_back(line);
        }
        return lines;
    }

    bool ShowsPositions(const std::vector<std::string>& texts, int timeoutMs = waits::Exchange()) const {
        return pumpUntil(
            [&] {
                for (std::size_t axis = 0; axis < texts.size(); ++axis) {
                    if (Position(static_cast<int>(axis)) != texts[axis]) return false;
                }
                return true;
            },
            timeoutMs);
    }

    // The left button goes down on an arrow; a press within 50 ms of the last start
    // is ignored, so it is repeated until the page takes it.
    static bool PressArrow(int arrow) {
        ui::setCursorPos(Page().itemScreenRect(arrow).center());
        return pumpUntil([arrow] {
            Mouse(arrow, QEvent::MouseButtonPress);
            return g_Dialog1.PressedArrow() == arrow;
        });
    }

    static void ReleaseArrow(int arrow) { Mouse(arrow, QEvent::MouseButtonRelease); }

    static void Mouse(int arrow, QEvent::Type type) {
        QWidget* picture = Page().item(arrow);
        const QPointF local(picture->width() / 2.0, picture->height() / 2.0);
        const bool press = type == QEvent::MouseButtonPress;
        QMouseEvent event(type, local, picture->mapToGlobal(local), Qt::LeftButton,
                          press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &event);
    }

    // A key goes to the control that has the focus once the page is shown: the Y+ arrow.
    static QWidget* Focus() { return Page().item(IDC_ARROW_UP); }

    // Waits until the X read-out has moved away from zero, then until it stands still.
    bool XMovesAndStops() const {
        if (!pumpUntil([this] { return std::stod(Position(0)) > 0.05; })) return false;
        std::string last = Position(0);
        int unchanged = 0;
        return pumpUntil(
            [&] {
                pumpFor(100);
                unchanged = Position(0) == last ? unchanged + 1 : 0;
                last = Position(0);
                return unchanged >= 4;
            },
            waits::Motion());
    }
};

TEST_F(ManualMoveE2e, AbsoluteMovesXAndYInOneMove) {
    Start();
    CheckAxes({0, 1});
    Type(IDC_MM_TARGET_X, "1,5");
    Type(IDC_MM_TARGET_X + 1, "2");
    Type(IDC_MM_TARGET_X + 2, "7");
    Click(IDC_MOVE_ABSOLUTE);
    EXPECT_TRUE(ShowsPositions({"1.5000", "2.0000", "0.0000"}));
    EXPECT_EQ(MotionLines(), std::vector<std::string>{"!moa 1.5 2"});
}

TEST_F(ManualMoveE2e, XAndZMoveOneAfterTheOther) {
    Start();
    CheckAxes({0, 2});
    Type(IDC_MM_TARGET_X, "1");
    Type(IDC_MM_TARGET_X + 2, "-3");
    Click(IDC_MOVE_ABSOLUTE);
    EXPECT_TRUE(ShowsPositions({"1.0000", "0.0000", "-3.0000"}));
    Click(IDC_MOVE_RELATIVE);
    EXPECT_TRUE(ShowsPositions({"2.0000", "0.0000", "-6.0000"}));
    const std::vector<std::string> expected = {"!moa x 1", "!moa z -3", "!mor x 1", "!mor z -3"};
    EXPECT_EQ(MotionLines(), expected);
}

TEST_F(ManualMoveE2e, PositionsAreSetZeroedCapturedAsHomeAndMovedTo) {
    Start();
    CheckAxes({0});
    for (int axis = 0; axis < 4; ++axis) Type(IDC_MM_TARGET_X + axis, std::to_string(axis + 1));
    // Set Pos and Set Zero act on all four axes whatever is checked.
    Click(IDC_SET_POS);
    EXPECT_TRUE(ShowsPositions({"1.0000", "2.0000", "3.0000", "4.0000"}));
    Click(IDC_SET_ZERO);
    EXPECT_TRUE(ShowsPositions({"0.0000", "0.0000", "0.0000", "0.0000"}));
    Type(IDC_MM_TARGET_X, "2.5");
    Click(IDC_MOVE_RELATIVE);
    EXPECT_TRUE(ShowsPositions({"2.5000"}));

    CheckAxes({0, 1});
    g_ManualMoveSettings.HomePos[2] = 9.0;
    Click(IDC_POS_TO_HOME);
    EXPECT_FALSE(Page().isChecked(IDC_POS_TO_HOME));
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.HomePos[0], 2.5);
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.HomePos[1], 0.0);
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.HomePos[2], 9.0);

    Click(IDC_SET_ZERO);
    EXPECT_TRUE(ShowsPositions({"0.0000"}));
    Click(IDC_MOVE_HOME);
    EXPECT_TRUE(ShowsPositions({"2.5000", "0.0000", "0.0000"}));
    const std::vector<std::string> expected = {"!pos 1 2 3 4", "!pos 0 0 0 0", "!mor x 2.5", "!pos 0 0 0 0",
                                               "!moa 2.5 0"};
    EXPECT_EQ(MotionLines(), expected);
}

TEST_F(ManualMoveE2e, TheRightArrowJogsXUntilItIsReleased) {
    Start();
    ASSERT_EQ(g_FeatSpeedCommand, 1);
    ASSERT_TRUE(PressArrow(IDC_ARROW_RIGHT));
    EXPECT_TRUE(pumpUntil([this] { return std::stod(Position(0)) > 0.05; }));
    ReleaseArrow(IDC_ARROW_RIGHT);
    EXPECT_EQ(g_Dialog1.PressedArrow(), 0);
    EXPECT_TRUE(XMovesAndStops());
    // Default speed 10 mm/s, pitch and gear 1; Y checked but given 0, Z and A not checked.
    EXPECT_EQ(MotionLines(), (std::vector<std::string>{"sp 10 0 0 0", "sp 0 0 0 0"}));
}

TEST_F(ManualMoveE2e, TheRightKeyJogsXWithKeysOn) {
    Start();
    Click(IDC_JOY_KEYS);
    ASSERT_EQ(g_ManualMoveSettings.CurJoyKeys, 1);
    Type(IDC_JOY_SPEED_X, "5");
    ASSERT_TRUE(pumpUntil([] {
        HoldKey(Focus(), Qt::Key_Right);
        return g_Dialog1.PressedArrow() == IDC_ARROW_RIGHT;
    }));
    EXPECT_TRUE(pumpUntil([this] { return std::stod(Position(0)) > 0.05; }));
    ReleaseKey(Focus(), Qt::Key_Right);
    EXPECT_EQ(g_Dialog1.PressedArrow(), 0);
    EXPECT_TRUE(XMovesAndStops());
    EXPECT_EQ(MotionLines(), (std::vector<std::string>{"sp 5 0 0 0", "sp 0 0 0 0"}));
}

TEST_F(ManualMoveE2e, AStepIsOneRelativeMoveAndTheReleaseSendsNothing) {
    Start();
    Click(IDC_JOY_STEPS);
    Type(IDC_JOY_SPEED_X, "0,5");
    ASSERT_TRUE(PressArrow(IDC_ARROW_LEFT));
    ReleaseArrow(IDC_ARROW_LEFT);
    EXPECT_TRUE(ShowsPositions({"-0.5000"}));
    EXPECT_EQ(MotionLines(), std::vector<std::string>{"!mor -0.5 0 0 0"});
}

TEST_F(ManualMoveE2e, AnAxisOnItsEndSwitchShowsItsMarker) {
    Start();
    EXPECT_FALSE(Page().isItemShown(IDC_MARK_X_RIGHT));
    Type(IDC_JOY_SPEED_X, "80");
    ASSERT_TRUE(PressArrow(IDC_ARROW_RIGHT));
    // The end switch lies 80 revolutions above the start and stops the jog.
    EXPECT_TRUE(pumpUntil([] { return Page().isItemShown(IDC_MARK_X_RIGHT); }, waits::Motion()));
    EXPECT_FALSE(Page().isItemShown(IDC_MARK_X_LEFT));
    ReleaseArrow(IDC_ARROW_RIGHT);
    EXPECT_TRUE(XMovesAndStops());
    const double stoppedAt = std::stod(Position(0));
    EXPECT_NEAR(stoppedAt, 80.0, 1.0);
}

// A target that is no number moves nothing, in any language, and the user learns which
// field it is; the same field holding a number moves the axis.
TEST_F(ManualMoveE2e, ATargetThatIsNoNumberMovesNothingAndNamesItsField) {
    Start();
    CheckAxes({0});
    Type(IDC_MM_TARGET_X, "30.12");
    Click(IDC_MOVE_ABSOLUTE);
    ASSERT_TRUE(ShowsPositions({"30.1200"}, waits::Motion()));
    Sim().clearJournal();
    QApplication::setActiveWindow(dlg_.get());
    const char* expected[] = {
        "Active / Position, X: \"abc\" is not a number.\n\nNothing was done. Please enter a number.",
        "Aktiv / Position, X: „abc“ ist keine Zahl.\n\nEs wurde nichts ausgeführt. Bitte geben Sie eine Zahl ein.",
        "Actif / Position, X : « abc » n'est pas un nombre.\n\nRien n'a été exécuté. Veuillez saisir un nombre.",
    };
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        g_Dialog1.RefreshPage();
        for (int button : {IDC_MOVE_ABSOLUTE, IDC_MOVE_RELATIVE, IDC_SET_POS}) {
            Type(IDC_MM_TARGET_X, "abc");
            Page().setItemFocus(IDC_ARROW_UP);
            ui::prompter().scriptAnswer(ui::Answer::Ok);
            Click(button);
            ASSERT_FALSE(ui::prompter().messages().empty());
            EXPECT_EQ(ui::prompter().messages().back().text, expected[language]) << button;
            EXPECT_EQ(ui::prompter().messages().back().icon, ui::Icon::Warning);
            EXPECT_EQ(Page().focusedItem(), IDC_MM_TARGET_X) << button;
        }
    }
    g_Language = 0;
    // Lines reach the controller in order: a move sent for "abc" would come first.
    Type(IDC_MM_TARGET_X, "3");
    Click(IDC_MOVE_ABSOLUTE);
    EXPECT_TRUE(ShowsPositions({"3.0000"}, waits::Motion()));
    EXPECT_EQ(MotionLines(), std::vector<std::string>{"!moa x 3"});
}

// A target no command line could carry, or beyond any position, moves nothing: the field is
// named with its range, in every language. A tiny one is a move to 0, never a line of
// hundreds of digits.
TEST_F(ManualMoveE2e, ATargetOutOfItsRangeMovesNothingAndNamesTheRange) {
    Start();
    CheckAxes({0, 1});
    QApplication::setActiveWindow(dlg_.get());
    struct Case {
        const char* text;
        int language;
        const char* box;
    };
    const Case cases[] = {
        {"1e999", 0,
         "Active / Position, X: \"1e999\" is outside the range -1000000000 to 1000000000.\n\nNothing was "
         "done. "
         "Please enter a number in this range."},
        {"99999999999999999999", 1,
         "Aktiv / Position, X: „99999999999999999999“ liegt außerhalb des Bereichs -1000000000 bis "
         "1000000000."
         "\n\nEs wurde nichts ausgeführt. Bitte geben Sie eine Zahl in diesem Bereich ein."},
        {"-1000000000.5", 2,
         "Actif / Position, X : « -1000000000.5 » est hors de la plage -1000000000 à 1000000000.\n\nRien n'a "
         "été "
         "exécuté. Veuillez saisir un nombre dans cette plage."},
    };
    for (const Case& c : cases) {
        g_Language = c.language;
        g_Dialog1.RefreshPage();
        for (int button : {IDC_MOVE_ABSOLUTE, IDC_MOVE_RELATIVE, IDC_SET_POS}) {
            Type(IDC_MM_TARGET_X, c.text);
            Page().setItemFocus(IDC_ARROW_UP);
            ui::prompter().scriptAnswer(ui::Answer::Ok);
            Click(button);
            ASSERT_FALSE(ui::prompter().messages().empty());
            EXPECT_EQ(ui::prompter().messages().back().text, c.box) << button;
            EXPECT_EQ(Page().focusedItem(), IDC_MM_TARGET_X) << button;
        }
    }
    g_Language = 0;
    Type(IDC_MM_TARGET_X, "1e-300");
    Type(IDC_MM_TARGET_X + 1, "0.3333333333333333");
    Click(IDC_MOVE_ABSOLUTE);
    EXPECT_TRUE(ShowsPositions({"0.0000", "0.3333"}, waits::Motion()));
    EXPECT_EQ(MotionLines(), std::vector<std::string>{"!moa 0 0.333333333333"});
}

// A unit chosen on the axis page stays in the program until it is written: meanwhile no
// position, distance or speed of that axis goes out, each action saying which axis and
// which button writes the unit, and the side panel shows the positions in the unit the
// controller reports them in. Once written, a target is taken in the unit it is labelled
// with.
TEST_F(ManualMoveE2e, AUnitNotYetWrittenMovesNothingAndNamesTheAxis) {
    Start();
    ASSERT_TRUE(ShowsPositions({"0.0000"}));
    dlg_->SelectNode(kNodeFirstAxis);
    auto* unit = g_DialogAxisSetup.Window()->itemAs<QComboBox>(IDC_AXIS_UNIT);
    unit->setCurrentIndex(1);  // µm
    Q_EMIT unit->activated(1);
    ASSERT_EQ(g_AxisParams[0].Dimension, 1);
    dlg_->SelectNode(kNodeManualMove);
    EXPECT_EQ(Page().itemText(IDC_MM_UNIT_X), "µm");
    CheckAxes({0});
    Type(IDC_MM_TARGET_X, "1000");
    Sim().clearJournal();
    const std::string refusal =
        "X axis: the measuring unit \"µm\" chosen on its axis page has not been written to the controller, "
        "which still uses \"mm\".\n\nNothing was done. Please write the unit to the controller first "
        "(\"Write to Controller\").";
    std::size_t boxes = 0;
    const auto refused = [&](const std::string& what) {
        ASSERT_EQ(ui::prompter().messages().size(), ++boxes) << what;
        EXPECT_EQ(ui::prompter().messages().back().text, refusal) << what;
    };
    for (int button : {IDC_MOVE_ABSOLUTE, IDC_MOVE_RELATIVE, IDC_MOVE_HOME, IDC_SET_POS}) {
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(button);
        refused("button " + std::to_string(button));
    }
    g_ManualMoveSettings.HomePos[0] = 7.0;
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_POS_TO_HOME);
    refused("Pos -> Home");
    EXPECT_FALSE(Page().isChecked(IDC_POS_TO_HOME));
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.HomePos[0], 7.0);
    // A step of the cursor joystick too; a press within 50 ms of the last start is ignored.
    Click(IDC_JOY_STEPS);
    Type(IDC_JOY_SPEED_X, "500");
    ui::setCursorPos(Page().itemScreenRect(IDC_ARROW_RIGHT).center());
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ASSERT_TRUE(pumpUntil([&] {
        Mouse(IDC_ARROW_RIGHT, QEvent::MouseButtonPress);
        return ui::prompter().messages().size() > boxes;
    }));
    ReleaseArrow(IDC_ARROW_RIGHT);
    refused("arrow");
    EXPECT_EQ(g_Dialog1.PressedArrow(), 0);
    EXPECT_TRUE(MotionLines().empty());
    // The read-out is the controller's millimetres.
    Send("!pos x 20.9\r");
    EXPECT_TRUE(ShowsPositions({"20.9000"}));

    dlg_->SelectNode(kNodeFirstAxis);
    dlg_->itemAs<QAbstractButton>(IDC_SEND)->click();
    ASSERT_TRUE(pumpUntilWorkerDone());
    dlg_->SelectNode(kNodeManualMove);
    EXPECT_EQ(Page().itemText(IDC_MM_UNIT_X), "µm");
    Sim().clearJournal();
    Click(IDC_MOVE_ABSOLUTE);
    EXPECT_TRUE(ShowsPositions({"1000.0"}, waits::Motion()));
    EXPECT_EQ(MotionLines(), std::vector<std::string>{"!moa x 1000"});
    EXPECT_EQ(ui::prompter().messages().size(), boxes);
}

// A Z-only controller counts three axes and drives Z: its Z axis has its tree node and
// moves, whatever boxes of the axes it does not drive are left checked.
TEST_F(ManualMoveE2e, AZOnlyControllerMovesItsZAxis) {
    Start("workbay-piezo");
    ASSERT_EQ(g_ZAxisOnly, 1);
    EXPECT_EQ(g_AxisCount, 3);
    ASSERT_NE(dlg_->NodeItem(kNodeFirstAxis + 2), nullptr);
    EXPECT_EQ(dlg_->NodeItem(kNodeFirstAxis + 2)->text(0).toStdString(), "[3] Z-Axis");
    EXPECT_EQ(dlg_->NodeItem(kNodeFirstAxis + 3), nullptr);
    EXPECT_EQ(Page().itemText(IDC_MM_CHECK_X + 2), "Z");
    CheckAxes({0, 1, 2});
    EXPECT_TRUE(Page().isItemEnabled(IDC_MM_TARGET_X + 2));
    EXPECT_FALSE(Page().isItemEnabled(IDC_MM_TARGET_X));
    EXPECT_TRUE(g_Dialog1.AxisUsable(2));
    Type(IDC_MM_TARGET_X + 2, "2");
    Click(IDC_MOVE_ABSOLUTE);
    EXPECT_TRUE(pumpUntil([this] { return Position(2) == "2.0000"; }, waits::Motion()));
    EXPECT_EQ(MotionLines(), std::vector<std::string>{"!moa z 2"});

    dlg_->SelectNode(kNodeClosedLoop);
    EXPECT_NE(g_DialogClosedLoopSetup.Window()->itemText(kClosedLoopColumns[2].modeLine), "Axis not available.");
}

TEST_F(ManualMoveE2e, WithoutTheShortCommandAnAxisWithoutJoystickDirectionIsHeldStill) {
    Start("qrn-160");  // two axes, firmware 1.61
    ASSERT_EQ(g_FeatSpeedCommand, 0);
    g_AxisParams[1].JoystickDir = 0;
    g_Dialog1.RefreshPage();
    EXPECT_EQ(Page().itemText(IDC_JOY_INFO),
              "Cursor-Joystick Y is disabled because the HDI joydir is set to 0.");
    EXPECT_FALSE(g_Dialog1.AxisUsable(1));
    ASSERT_TRUE(PressArrow(IDC_ARROW_RIGHT));
    EXPECT_TRUE(pumpUntil([this] { return std::stod(Position(0)) > 0.05; }));
    ReleaseArrow(IDC_ARROW_RIGHT);
    EXPECT_TRUE(XMovesAndStops());
    EXPECT_EQ(MotionLines(), (std::vector<std::string>{"!speed 10 0", "!speed 0 0 0 0"}));
}

// ---- Ending the program during a jog ----------------------------------------------------

enum class CloseWay { CloseButton, CloseBox };

class ManualMoveClosed : public ManualMoveE2e, public testing::WithParamInterface<CloseWay> {};

// Closing the program while the stage jogs stops the axes before the link goes: the stop
// command reaches the controller, which stands still afterwards.
TEST_P(ManualMoveClosed, ClosingDuringAJogStopsTheAxesFirst) {
    Start();
    ASSERT_TRUE(PressArrow(IDC_ARROW_RIGHT));
    ASSERT_TRUE(pumpUntil([this] { return std::stod(Position(0)) > 0.05; }));
    if (GetParam() == CloseWay::CloseButton) {
        ClickAsUser(dlg_->item(IDC_CLOSE));
    } else {
        dlg_->windowHandle()->close();
    }
    EXPECT_EQ(g_Connected, 0);
    const std::vector<std::string> lines = Journal();
    const auto jog = std::find(lines.begin(), lines.end(), "sp 10 0 0 0");
    ASSERT_NE(jog, lines.end());
    EXPECT_NE(std::find(jog, lines.end(), "!a"), lines.end());
    // A second client sees the stage come to rest near where it was, far from the end
    // switch a jog left running would reach.
    CMorvaDriver reader;
    ASSERT_EQ(sim_->ConnectDriver(reader), 0);
    const auto ask = [&reader](const char* query) {
        char reply[32] = {};
        EXPECT_EQ(reader.TVQ_SendString(query, reply, sizeof reply - 1, 1, 500), 0) << query;
        return std::string(reply);
    };
    EXPECT_TRUE(
        pumpUntil([&] { return ask("?statusaxis\r").find('M') == std::string::npos; }, waits::Motion()));
    EXPECT_LT(std::stod(ask("?pos x\r")), 40.0);
    reader.TVQ_Disconnect();
}

INSTANTIATE_TEST_SUITE_P(Ways, ManualMoveClosed, testing::Values(CloseWay::CloseButton, CloseWay::CloseBox),
                         [](const testing::TestParamInfo<CloseWay>& info) {
                             return std::string(info.param == CloseWay::CloseButton ? "CloseButton"
                                                                                    : "CloseBox");
                         });

}  // namespace
