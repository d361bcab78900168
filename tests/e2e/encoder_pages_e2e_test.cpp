// The encoder, absolute-encoder, closed-loop and module setup pages against the simulated
// controller through the real driver library: values edited on a page are sent, read
// back and stored through the side panel and the right-click menu.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <set>
#include <string>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "pages/axis/abs_encoder_page.h"
#include "pages/axis/closed_loop_page.h"
#include "pages/axis/encoder_setup_page.h"
#include "pages/tools/ovra_pictures.h"
#include "pages/tools/ovra_setup_page.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "res/pictures.h"
#include "sim/server.h"

namespace {

// Each test connects the program to a simulated controller of a chosen profile, opens pages
// through the node tree and works on their fields. The round-trip tests follow one path: a value
// typed into a page is sent, the global parameter behind it is overwritten with another number,
// and a read has to bring the typed value back. Start has to come before Show, and parameters that
// decide which fields are enabled are set before the page is shown.
class EncoderPagesE2e : public ProgramOnSim {
  protected:
    // A failed ASSERT in here leaves only this helper, so the calling test still runs on to its
    // next line.
    void Start(const std::string& profile) {
        StartSim(SimSetup::Tcp(profile));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
    }

    void Show(int node, PageBase* page) {
        dlg_->SelectNode(node);
        ASSERT_EQ(g_CurrentPage, page);
    }

    // Presses a side-panel button; the words its caption showed meanwhile.
    std::set<std::string> Press(int button) {
        // The result word may stand in the caption only briefly, so it is sampled every 10 ms
        // while the handler runs. The timer fires only when the handler lets events through; a
        // handler that never does so gives an empty set.
        std::set<std::string> seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { seen.insert(dlg_->itemText(button)); });
        watch.start(10);
        // The handler is called directly, without a click that would check the button, so the
        // checked state is set by hand. The handler has to release it again before it returns.
        dlg_->check(button, true);
        dlg_->OnActionButton(button);
        watch.stop();
        EXPECT_FALSE(dlg_->isChecked(button));
        EXPECT_TRUE(dlg_->isItemEnabled(button));
        return seen;
    }
};

TEST_F(EncoderPagesE2e, EncoderAndClosedLoopValuesGoToTheControllerAndComeBack) {
    Start("workbay");
    Show(kNodeEncoder, &g_EncoderSetup);
    ui::Page& enc = *g_EncoderSetup.Window();
    enc.setItemText(IDC_ENC_PERIOD_X, "0.04");
    // The encoder page is left with its edit unsent. The 0.04 expected after the read therefore
    // also depends on the page change keeping that edit and on Send covering more than the page
    // shown.
    dlg_->SelectNode(kNodeClosedLoop);
    ui::Page& cl = *g_DialogClosedLoopSetup.Window();
    cl.setItemText(kClosedLoopColumns[1].factor, "3.5");
    cl.setItemText(kClosedLoopColumns[0].steps, "0.25");
    EXPECT_TRUE(Press(IDC_SEND).count("OK.") == 1);
    // 1 differs from all three typed values (0.04, 3.5 and 0.25), so a read that delivers nothing
    // fails the checks below.
    g_AxisParams[0].EncoderPeriod = 1;
    g_AxisParams[1].ControllerFactor = 1;
    g_AxisParams[0].ControllerSteps = 1;
    EXPECT_TRUE(Press(IDC_READ).count("OK.") == 1);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].EncoderPeriod, 0.04);
    EXPECT_DOUBLE_EQ(g_AxisParams[1].ControllerFactor, 3.5);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].ControllerSteps, 0.25);
    EXPECT_EQ(cl.itemText(kClosedLoopColumns[1].factor), "3.5");

    Sim().clearJournal();
    // Scripted ahead, because Press returns only once the handler is through.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    EXPECT_TRUE(Press(IDC_STORE).count("OK.") == 1);
    const std::vector<std::string> lines = Journal();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "!save"), lines.end());
}

TEST_F(EncoderPagesE2e, ThePiezoControllerKeepsItsFirstAxesOutOfTheEncoderColumns) {
    Start("workbay-piezo");
    ASSERT_NE(g_PiezoStage, 0);
    Show(kNodeEncoder, &g_EncoderSetup);
    EXPECT_FALSE(g_EncoderSetup.Window()->isItemEnabled(IDC_ENC_TYPE_X));
    EXPECT_FALSE(g_EncoderSetup.Window()->isItemEnabled(IDC_ENC_DIR_X));
    Show(kNodeClosedLoop, &g_DialogClosedLoopSetup);
    EXPECT_EQ(g_DialogClosedLoopSetup.Window()->itemText(kClosedLoopColumns[0].modeLine),
              "Piezo uses Mode 1");
    EXPECT_FALSE(g_DialogClosedLoopSetup.Window()->isItemEnabled(kClosedLoopColumns[0].mode));
}

TEST_F(EncoderPagesE2e, ATwoAxisControllerOfFirmware179) {
    Start("3ruba");
    ASSERT_EQ(g_AxisCount, 2);
    ASSERT_DOUBLE_EQ(g_FirmwareVersion, 1.79);
    // With an encoder set on every axis, a greyed Z column can only come from the axis count: with
    // 2 axes, columns 0 and 1 exist and index 2 is the first one beyond.
    for (AxisParams& p : g_AxisParams) p.Encoder = 1;
    Show(kNodeEncoder, &g_EncoderSetup);
    ui::Page& enc = *g_EncoderSetup.Window();
    // Search Reversed needs firmware 1.8, or 1.79 on a model with bit 0x4.
    EXPECT_EQ(enc.isItemEnabled(IDC_ENC_SEARCH_DIR_X), (g_ControllerType & 0x4) != 0);
    // Z is an axis the controller does not have: its column is greyed whole, referencing
    // and ACTIVE too, as the closed-loop page says it is not available.
    EXPECT_TRUE(enc.isItemEnabled(kEncoderColumns[1].ref));
    EXPECT_FALSE(enc.isItemEnabled(kEncoderColumns[2].ref));
    EXPECT_FALSE(enc.isItemEnabled(kEncoderColumns[2].active));
    Show(kNodeClosedLoop, &g_DialogClosedLoopSetup);
    ui::Page& cl = *g_DialogClosedLoopSetup.Window();
    EXPECT_EQ(cl.itemText(kClosedLoopColumns[2].modeLine), "Axis not available.");
    EXPECT_EQ(cl.itemText(kClosedLoopColumns[0].modeLine), "Mode");
    EXPECT_TRUE(cl.isItemEnabled(kClosedLoopColumns[0].lockIn));
}

TEST_F(EncoderPagesE2e, AbsoluteEncoderValuesRoundTripThroughTheMenu) {
    Start("u2");
    for (AxisParams& p : g_AxisParams) {
        p.Encoder = 1;
        p.EncType = 5;
    }
    Show(kNodeAbsEncoder, &g_DialogAbsEncoder);
    ui::Page& abs = *g_DialogAbsEncoder.Window();
    abs.setItemText(kAbsEncoderColumns[0].resolution, "50");
    abs.setItemText(kAbsEncoderColumns[0].dataBits, "26");
    // The popup choice is scripted before the menu opens. 32810 has to send the values, since they
    // are overwritten right after it, and 32809 has to read them back.
    ui::prompter().scriptPopup(32810);
    g_DialogAbsEncoder.OnRightButtonDown();
    g_AxisParams[0].AbsEncoderResolution = 1;
    g_AxisParams[0].AbsEncoderFormat = 1;
    ui::prompter().scriptPopup(32809);
    g_DialogAbsEncoder.OnRightButtonDown();
    EXPECT_DOUBLE_EQ(g_AxisParams[0].AbsEncoderResolution, 50.0);
    EXPECT_EQ(g_AxisParams[0].AbsEncoderFormat, 26);
    // "50" was typed, so the three decimals show that the field was rewritten from the value read.
    EXPECT_EQ(abs.itemText(kAbsEncoderColumns[0].resolution), "50.000");
}

TEST_F(EncoderPagesE2e, TheModuleAxisPageSendsReadsAndStoresWithTheGreenPicture) {
    Start("workbay-ovra");
    Show(kNodeOvraSetup, &g_DialogOvraSetup);
    ui::Page& page = *g_DialogOvraSetup.Window();
    QImage shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Empty pixmaps are skipped, so the last picture shown stays in the variable after the
        // label is cleared.
        if (auto* label = page.itemAs<QLabel>(IDC_OVRA_RESULT_PICTURE); label && !label->pixmap().isNull())
            shown = label->pixmap().toImage();
    });
    watch.start(20);
    // The decimal comma is deliberate: the field has to be taken as 1.5, not cut to 1.
    page.setItemText(kOvraAxisColumns[1].vel, "1,5");
    Press(IDC_SEND);
    EXPECT_EQ(shown, Picture(kPicOvraResultOk).toImage());
    g_OvraAxisParams[1].Vel = 9;
    // Emptied so that the picture left by the send cannot pass for the result of the read.
    shown = QImage();
    Press(IDC_READ);
    EXPECT_EQ(shown, Picture(kPicOvraResultOk).toImage());
    EXPECT_DOUBLE_EQ(g_OvraAxisParams[1].Vel, 1.5);
    EXPECT_EQ(page.itemText(kOvraAxisColumns[1].vel), "1.500");
    Sim().clearJournal();
    shown = QImage();
    Press(IDC_STORE);
    EXPECT_EQ(shown, Picture(kPicOvraResultOk).toImage());
    const std::vector<std::string> lines = Journal();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "xsave"), lines.end());
}

}  // namespace
