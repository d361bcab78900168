// Every page of the tree and every window of the program, in English, German and French at
// the main window's size: each visible control's text fits it (every caption of the page
// tree too, with every node open and the tree scrolling), each control lies inside what
// the user sees, no two controls lie over each other unless the table below says they do
// so on purpose, and a caption greys with its field and only then. A failure lists what
// does not fit by page, control and language.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QRect>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/about_dlg.h"
#include "app/kelvane_dlg.h"
#include "app/main_window_ids.h"
#include "app/page_base.h"
#include "app/page_list.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "layout_fit.h"
#include "link/controller_identity.h"
#include "link/firmware_download.h"
#include "link/firmware_update_page.h"
#include "link/protocol_window.h"
#include "pages/axis/axis_setup2_page.h"
#include "pages/axis/encoder_amp.h"
#include "pages/axis/soft_limits_dialog.h"
#include "pages/ets/cal_learn_dialog.h"
#include "pages/ets/corr_page_tc_calc.h"
#include "pages/ets/pitch_comp_page.h"
#include "pages/io/io_labels_dialog.h"
#include "pages/main_window_fixture.h"
#include "pages/tools/cal_rm_dialog.h"
#include "pages/tools/home_pos_dialog.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/meander_page.h"
#include "pages/tools/run_io_options_dialog.h"
#include "pages/tools/terminal_find_box.h"
#include "pages/tools/terminal_page.h"
#include "sync/error_protocol.h"

namespace {

// What a window does on purpose, in one place: a control whose text is cut and can be read
// another way, and two controls laid over each other. window names the page or window.
struct OnPurpose {
    const char* window;
    int id;
    int other;  // 0: the control's text is cut on purpose
    const char* why;
};

// Nothing yet: every text of every window shows whole, and no control lies over another.
const std::vector<OnPurpose> kOnPurpose = {};

FitAllowances AllowancesOf(const std::string& window) {
    FitAllowances allowances;
    allowances.elides = [window](int id) {
        for (const OnPurpose& p : kOnPurpose) {
            if (window == p.window && p.id == id && p.other == 0) return true;
        }
        return false;
    };
    allowances.overlays = [window](int first, int second) {
        for (const OnPurpose& p : kOnPurpose) {
            if (window == p.window && p.id == first && p.other == second) return true;
        }
        return false;
    };
    return allowances;
}

const char* const kLanguages[] = {"English", "German", "French"};

class PageFit : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        FullyEquipped();
        g_ServiceFile = 1;
        g_ServiceRestricted = 0;
        g_ShowCorrectionPage = g_ShowFirmwarePage = g_ShowScopePage = 1;
        EnableTreeAndRebuild();
    }

    void Check(const std::string& window, const ui::Dialog& dialog, const QRect& visible) {
        for (const FitFinding& f : CheckFit(dialog, visible, AllowancesOf(window)))
            report_ << kLanguages[g_Language] << ", " << state_ << ", " << window << ", control " << f.id
                    << ": " << f.what << "\n";
    }

    // A page as the main window shows it: between the tree and the side panel, whose
    // position marks and buttons stand beside the page's right edge.
    void CheckPage(int node) {
        const PageBase& page = *NodePage(node);
        const QWidget* wnd = page.Window();
        QRect shown = dlg_->rect();
        const QRect tree = dlg_->item(IDC_TREE)->geometry();
        for (const auto& [id, control] : dlg_->controls()) {
            const QRect r = control->geometry();
            if (r.left() > tree.right() && r.top() < tree.bottom())
                shown.setRight(std::min(shown.right(), r.left() - 1));
        }
        Check("node " + std::to_string(node) + " " + ClassOf(page), *page.Window(),
              shown.translated(-wnd->pos()) & wnd->rect());
    }

    static std::string ClassOf(const PageBase& page) {
        for (const PageEntry& entry : PageList()) {
            if (entry.page == &page) return entry.className;
        }
        return {};
    }

    void CheckEveryPage() {
        for (const int node : TreeNodes()) {
            if (NodePage(node) == nullptr) continue;
            dlg_->SelectNode(node);
            CheckPage(node);
        }
        // The two pages the tree never shows.
        for (const int node : {kNodeProgrammedMove, kNodeEmi}) {
            dlg_->ShowPage(NodePage(node), -1);
            CheckPage(node);
        }
        // Every caption of the tree, also where the user has to open its heading first.
        dlg_->SelectNode(kNodeConnect);
        dlg_->itemAs<QTreeWidget>(IDC_TREE)->expandAll();
        Check("main window", *dlg_, dlg_->rect());
    }

    // A dialog checked while it runs modally, as the user sees it.
    template <class Dialog>
    void CheckModal(const std::string& window, Dialog& dialog) {
        QTimer::singleShot(0, [&] {
            Check(window, dialog, dialog.rect());
            dialog.endDialog(0);
        });
        dialog.DoModal();
    }

    template <class Window>
    void CheckShown(const std::string& window, Window& shown) {
        shown.show();
        Check(window, shown, shown.rect());
        shown.hide();
    }

    void CheckEveryWindow() {
        QWidget* manualMove = g_Dialog1.Window();
        CAboutDlg about(dlg_.get());
        CheckModal("About box", about);
        dlg_->SelectNode(kNodeFirstLimits);
        CDialogSwLimits softLimits(g_DialogAxisSetup2.Window());
        CheckModal("soft limits", softLimits);
        dlg_->SelectNode(kNodeManualMove);
        CDialogCalRm calRm(manualMove);
        CheckModal("CAL/RM sequence", calRm);
        CDialogHomePos homePos(manualMove);
        CheckModal("home positions", homePos);
        CDialogPitchComp pitchComp(manualMove);
        CheckModal("pitch compensation", pitchComp);
        CDialogCalLrn calLearn(manualMove);
        CheckModal("Cal Learn", calLearn);
        dlg_->SelectNode(kNodeMeander);
        CMeanderIoOptions runOptions(g_MeanderPage.Window());
        CheckModal("run I/O options", runOptions);
        dlg_->SelectNode(kNodeFirstEtsCorrData);
        CDialogTcCalc tcCalc(NodePage(kNodeFirstEtsCorrData)->Window());
        CheckModal("temperature coefficients", tcCalc);
        dlg_->SelectNode(kNodeMultiIoPortSetup);
        CEditLabelsDialog labels;
        CheckModal("label editor", labels);
        CDlg3Find find(
            g_Dialog3.Window(), [] {}, [] {});
        find.SetCaptions();
        CheckShown("terminal find box", find);
        CEncoderAmp amplitude(0, dlg_.get());
        CheckShown("encoder amplitude", amplitude);
        ErrorProtocolWindow errors(dlg_.get());
        CheckShown("error protocol", errors);
        CProtocolWindow protocol(dlg_.get());
        CheckShown("driver protocol", protocol);
    }

    // What every language is checked in: the offline mode's controller, then one that has
    // every feature the setup pages show controls for.
    void CheckInEveryLanguage() {
        for (int language = 0; language < 3; ++language) {
            g_Language = language;
            dlg_->RefreshAll(1, 0);
            CheckEveryPage();
            CheckEveryWindow();
        }
    }

    std::string state_;
    std::ostringstream report_;
};

TEST_F(PageFit, EveryPageAndWindowReadsWellInThreeLanguages) {
    state_ = "offline";
    CheckInEveryLanguage();
    state_ = "every feature";
    g_FeatJerk = g_FeatJerkControl = g_FeatCurrentLoop = g_FeatBacklashSmooth = 1;
    g_PiezoStage = 1;
    // Velocities as fast as the fields take them.
    for (AxisParams& axis : g_AxisParams) axis.Vel = axis.SecVel = 1e9;
    CheckInEveryLanguage();
    // The tree with every node open, as the user sees it.
    const char* languageFiles[] = {"en", "de", "fr"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg_->RefreshAll(1, 0);
        dlg_->SelectNode(kNodeSync);
        auto* tree = dlg_->itemAs<QTreeWidget>(IDC_TREE);
        tree->expandAll();
        tree->scrollToItem(dlg_->NodeItem(kNodeSync));
        const QString file = QString("page_tree_%1.png").arg(languageFiles[language]);
        EXPECT_TRUE(dlg_->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(file)));
    }
    // Outside the service mode the pages grey what only service may change (the loader's
    // parameters, the ETS mode); a caption greys with its field there too. Which fields are
    // grey does not depend on the language.
    state_ = "user mode";
    g_ServiceFile = 0;
    g_Language = 0;
    dlg_->RefreshAll(1, 0);
    CheckEveryPage();
    // How the greyed fields look with their captions: a piezo X axis, its limit switches,
    // the encoders, the I/O settings and the loader.
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg_->RefreshAll(0, 0);
        for (const int node : {int{kNodeFirstAxis}, int{kNodeFirstLimits}, int{kNodeEncoder},
                               int{kNodeIoSettings}, int{kNodeLoader}}) {
            dlg_->SelectNode(node);
            const QString file =
                QString("greyed_captions_node%1_%2.png").arg(node).arg(languageFiles[language]);
            EXPECT_TRUE(dlg_->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(file)));
        }
    }
    // A controller with two axes and three configured encoder inputs: what it does not have
    // is greyed, and the captions with it.
    state_ = "two axes";
    g_Language = 0;
    g_ServiceFile = 1;
    g_AxisCount = 2;
    g_EncoderInputCount = 3;
    g_EncoderConfig = 1;
    dlg_->RefreshAll(1, 0);
    CheckEveryPage();
    EXPECT_TRUE(report_.str().empty()) << "what does not read well:\n" << report_.str();
}

// A port whose firmware was written and whose update did not reach its end: with an INI file
// not programmed, its restart not heard or its wait aborted, or an abort after it; an abort
// that cut its INI file's store short, and one after its INI file, each leaving its virtual
// ETS file unwritten.
std::vector<DownloadState> UnfinishedUpdates() {
    std::vector<DownloadState> states(5);
    for (std::size_t how = 0; how < states.size(); ++how) {
        states[how].written = true;
        states[how].waitAborted = how == 1;
        states[how].answered = how >= 2;
        states[how].iniStore = how == 3 ? kIniCutShort : how == 4 ? kIniProgrammed : kIniNotRun;
        states[how].etsLeft = how >= 3;
    }
    // An update that reached its end, its virtual ETS file not taken by the stage memory.
    DownloadState etsRefused;
    etsRefused.written = etsRefused.answered = etsRefused.finished = true;
    etsRefused.iniStore = kIniProgrammed;
    etsRefused.etsNotWritten = true;
    states.push_back(etsRefused);
    return states;
}

// The result lines of the Firmware Update page hold the longest line a multi-controller
// update writes (the longest port, result word and model name of the language, a version
// of three decimals), and each line of a port whose update did not reach its end, in each
// language.
TEST_F(PageFit, TheFirmwareUpdatePagesResultLinesReadWhole) {
    const int lineIds[] = {1656, 1660, 1661, 1662, 1663, 1664, 1665,
                           1666, 1667, 1668, 1669, 1670, 1671, 1672};
    const unsigned types[] = {0x2,   0x4,   0x8,   0x10,   0x20,     0x40,     0x80,      0x100,
                              0x200, 0x400, 0x800, 0x1000, 0x100008, 0x400004, 0x1000100, 0x1000004};
    state_ = "result lines";
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg_->RefreshAll(1, 0);
        dlg_->SelectNode(kNodeFirmwareUpdate);
        std::string longest;
        for (const unsigned type : types) {
            for (const int result : {1, 2}) {
                const std::string line = MultiUpdateLine("COM255", result, type, 1.845);
                if (line.size() > longest.size()) longest = line;
            }
        }
        for (const int id : lineIds) g_FirmwareUpdate.Window()->setItemText(id, longest);
        // The first lines: each way a port falls short of its end.
        const std::vector<DownloadState> unfinished = UnfinishedUpdates();
        for (std::size_t i = 0; i < unfinished.size(); ++i)
            g_FirmwareUpdate.Window()->setItemText(lineIds[i],
                                                   "COM255: " + UnfinishedUpdateText(unfinished[i]));
        CheckPage(kNodeFirmwareUpdate);
        const QString file = QString("firmware_result_lines_%1.png")
                                 .arg(language == 0   ? "en"
                                      : language == 1 ? "de"
                                                      : "fr");
        EXPECT_TRUE(g_FirmwareUpdate.Window()->grab().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(file)));
    }
    EXPECT_TRUE(report_.str().empty()) << "what does not read well:\n" << report_.str();
}

}  // namespace
