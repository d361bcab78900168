/*
 * Drives the main dialog through the fixture and compares the page shown, the side panel, the tree
 * and the window title with literal tables. PagesTest opens the window with a fully equipped
 * controller and a filled tree, and ActionButtons adds recorders for the messages that one page
 * receives. A test usually sets globals, calls SelectNode or RefreshAll to make the window follow
 * them, then reads widgets and globals back. Those globals outlive the dialog, so several tests
 * put language, colours or settings back at their end. Hook names arrive through one static
 * observer, which must not outlive the locals it captures.
 */
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QtTest/QTest>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/page_list.h"
#include "app/page_tree_plan.h"
#include "common/key_press.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/morva_thread.h"
#include "main_window_fixture.h"
#include "pages/axis/axis_setup2_page.h"
#include "pages/axis/axis_setup_page.h"
#include "pages/axis/encoder_setup_page.h"
#include "pages/ets/ets_page.h"
#include "pages/io/fkeys_setup_page.h"
#include "res/pictures.h"

namespace {

class PagesTest : public MainWindowTest {
  protected:
    void SetUp() override {
        // The order matters: Start creates the dialog that the later calls work on, and the
        // equipment must be known before the rebuild, because the tree takes its nodes from it.
        MainWindowTest::SetUp();
        Start();
        FullyEquipped();
        EnableTreeAndRebuild();
    }
    void TearDown() override {
        // The observer holds references to locals of the test body, which are gone by now.
        // Clearing it before the base tear-down keeps a late hook from writing to them.
        CKelvaneDlg::s_hookObserver = nullptr;
        g_EtsPresentMask = 0;
        // Taken by reference, since a copy would leave the firmware numbers and hours that the
        // title test writes in the global image.
        for (auto& h : g_EtsImage.Header) {
            h.EtsFirmware = 0;
            h.OpHours = 0.0;
        }
        MainWindowTest::TearDown();
    }

    // Looks at visibility only, not at whether a button is enabled. The order is fixed as read,
    // send, store, defaults, so the result can be compared directly with a literal vector.
    std::vector<int> ShownActionButtons() const {
        std::vector<int> shown;
        for (int id : {IDC_READ, IDC_SEND, IDC_STORE, IDC_DEFAULTS}) {
            if (dlg_->isItemShown(id)) shown.push_back(id);
        }
        return shown;
    }
};

// Finds the class by the identity of the page object. A page that is not in the list gives an
// empty string, so a node without a page fails as a readable mismatch of names.
std::string ClassOf(const PageBase* page) {
    for (const PageEntry& entry : PageList()) {
        if (entry.page == page) return entry.className;
    }
    return {};
}

// Holds three sequences against each other: the page list, the literal table and the child windows
// of the dialog. QObject appends a new child at the end of children(), so the position there tells
// when a page was created.
TEST_F(PagesTest, PagesAreCreatedInTheOrderOfThePageTable) {
    struct Page {
        const char* className;
        int templateId;
    };
    const Page table[] = {
        {"CDialog1", 150},
        {"CDialog2", 151},
        {"CDialog3", 152},
        {"CDialog4", 153},
        {"CDialog5", 198},
        {"CDialog6", 203},
        {"CDialogInfo", 169},
        {"CDialogConnect", 170},
        {"CDialogAxisSetup", 199},
        {"CDialogAxisSetup2", 296},
        {"CEncoderSetup", 202},
        {"CDialogAbsEncoder", 448},
        {"CDialogClosedLoopSetup", 399},
        {"CDialogIoSetup", 287},
        {"CDialogIoCardSetup", 290},
        {"CDialogIo2CardSetup", 307},
        {"CHdiInfo", 270},
        {"CHdiSetup", 239},
        {"CHdiSetup2", 437},
        {"CDialogMiscSetup", 213},
        {"CDialogFKeysSetup", 223},
        {"CDialogLoadSave", 205},
        {"CEncoderInfo", 231},
        {"CDialogEts", 237},
        {"CDialogEts2", 271},
        {"CDialogEts3", 425},
        {"CDialogEts4", 439},
        {"CDialogTriggerSetup", 250},
        {"CDialogSnapshotSetup", 312},
        {"CFirmwareUpdate", 268},
        {"CDialogScope", 280},
        {"CCorrDlg", 282},
        {"CDialogPallora", 289},
        {"CDialogEMV", 336},
        {"CDialogOvra", 347},
        {"CDialogOvraSetup", 348},
        {"CDialogOvraIoSetup", 362},
        {"CDialogCorrection", 398},
    };
    const auto list = PageList();
    // Both size checks are fatal because the loop below uses one index for all three sequences;
    // with a shorter one it would read past the end.
    ASSERT_EQ(list.size(), std::size(table));
    std::vector<const QObject*> created;
    for (const QObject* child : dlg_->children()) {
        // The dialog has its controls as children too; the object name prefix picks out the page
        // windows.
        if (child->objectName().startsWith("page")) created.push_back(child);
    }
    ASSERT_EQ(created.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_STREQ(list[i].className, table[i].className) << i;
        EXPECT_EQ(list[i].page->TemplateId(), table[i].templateId) << table[i].className;
        EXPECT_EQ(created[i], list[i].page->Window()) << table[i].className;
    }
}

// Ranges include both ends: {14, 17} stands for the nodes 14, 15, 16 and 17, which share one page
// object, one node per axis. The rows need not be in the order of the numbers.
TEST_F(PagesTest, EveryNodeShowsItsPage) {
    struct Case {
        int first;
        int last;
        const char* className;
    };
    const Case cases[] = {
        {1, 1, "CDialog1"},
        {2, 2, "CDialog3"},
        {3, 3, "CDialog4"},
        {4, 4, "CDialog5"},
        {5, 5, "CDialog6"},
        {6, 8, "CDialog2"},
        {9, 9, "CDialogOvra"},
        {10, 10, "CDialogTriggerSetup"},
        {11, 11, "CDialogSnapshotSetup"},
        {14, 17, "CDialogAxisSetup"},
        {18, 21, "CDialogAxisSetup2"},
        {22, 22, "CHdiSetup"},
        {23, 23, "CHdiSetup2"},
        {24, 24, "CEncoderSetup"},
        {77, 77, "CDialogAbsEncoder"},
        {25, 25, "CDialogClosedLoopSetup"},
        {26, 26, "CDialogIoSetup"},
        {27, 27, "CDialogIoCardSetup"},
        {28, 28, "CDialogIo2CardSetup"},
        {29, 29, "CDialogOvraSetup"},
        {30, 30, "CDialogOvraIoSetup"},
        {31, 31, "CDialogPallora"},
        {33, 36, "CDialogEts"},
        {37, 40, "CDialogEts2"},
        {41, 44, "CDialogEts3"},
        {49, 52, "CDialogEts4"},
        {45, 48, "CCorrDlg"},
        {54, 54, "CDialogMiscSetup"},
        {56, 66, "CDialogFKeysSetup"},
        {67, 67, "CDialogLoadSave"},
        {69, 69, "CDialogCorrection"},
        {68, 68, "CFirmwareUpdate"},
        {71, 71, "CHdiInfo"},
        {72, 72, "CEncoderInfo"},
        {73, 73, "CDialogScope"},
        {74, 74, "CDialogEMV"},
        {75, 75, "CDialogConnect"},
        {76, 76, "CDialogInfo"},
    };
    for (const Case& c : cases) {
        for (int node = c.first; node <= c.last; ++node)
            EXPECT_EQ(ClassOf(NodePage(node)), c.className) << node;
    }
    // These numbers and the ranges above together cover 0 to 77 without a gap, so a new node must
    // be entered in one of them. -1 and 78 lie just outside and must give null as well.
    for (int node : {0, 12, 13, 32, 53, 55, 70, -1, 78}) EXPECT_EQ(NodePage(node), nullptr) << node;
}

// At the close only the page shown stores itself; every other page stored itself when it
// was left, and what it still shows may have fallen behind the image since.
TEST_F(PagesTest, TheCloseStoresOnlyThePageShown) {
    // The hooks expected at the close for each node. The empty list says that the manual move page
    // has nothing to store.
    const std::pair<int, std::vector<std::string>> cases[] = {
        {16, {"CDialogAxisSetup::StorePage"}},  // Z axis page
        {kNodeEncoder, {"CEncoderSetup::StorePage"}},
        {kNodeManualMove, {}},
    };
    for (const auto& [node, expected] : cases) {
        // Close leaves dlg_ null, so from the second round on the window is built again with the
        // same steps as in SetUp. The first round uses the window that SetUp made.
        if (!dlg_) {
            Start();
            FullyEquipped();
            EnableTreeAndRebuild();
        }
        dlg_->SelectNode(node);
        std::vector<std::string> called;
        // Installed only after SelectNode, because leaving the previous page may store it too and
        // that call would be counted as part of the close.
        CKelvaneDlg::s_hookObserver = [&](const char* hook) {
            if (std::string(hook).find("Store") != std::string::npos) called.emplace_back(hook);
        };
        Close();
        // Has to happen in each round: the lambda refers to this round's vector, which ends with
        // the loop body.
        CKelvaneDlg::s_hookObserver = nullptr;
        EXPECT_EQ(called, expected) << node;
        EXPECT_EQ(dlg_, nullptr);
    }
}

// The expected sequence has 66 calls: 9 for the head, 5 pairs for the axis pages, 22 for the
// middle and 5 passes over the 5 ETS hooks. A hook added to RefreshAll shifts the fixed offsets
// used below.
TEST_F(PagesTest, RefreshAllCallsThePageHooksInOrderAndRestoresAxisAndSlot) {
    dlg_->SelectNode(16);  // Z axis page
    // Axis and slot are both 2, neither the first nor the last index, so a value left over from a
    // loop over 0 to 3 would be noticed at the end.
    CurrentEtsSlot = 2;
    std::vector<std::string> calls;
    std::vector<int> axes;
    CKelvaneDlg::s_hookObserver = [&](const char* hook) {
        calls.emplace_back(hook);
        // The axis is read while the hook runs. One page object serves all four axes, so after
        // RefreshAll only the last value would be left.
        if (std::string(hook) == "CDialogAxisSetup::RefreshPage") axes.push_back(g_DialogAxisSetup.m_nAxis);
    };
    dlg_->RefreshAll(0, 0);

    const std::vector<std::string> head = {
        "CDialog1::RefreshPage",    "CDialog2::RefreshPage",    "CDialog3::RefreshPage",
        "CDialog4::RefreshPage",    "CDialog5::RefreshPage",    "CDialog6::RefreshPage",
        "CDialogOvra::RefreshPage", "CDialogInfo::RefreshInfo", "CDialogConnect::SetCaptions",
    };
    // Fatal, because the comparisons below read up to index 40 before the exact size is checked.
    ASSERT_GE(calls.size(), 60u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), calls.begin()));
    for (int i = 0; i < 5; ++i) {
        // The pairs follow the 9 head calls: i = 0 gives the indices 9 and 10, i = 4 gives 17 and
        // 18.
        EXPECT_EQ(calls[9 + 2 * i], "CDialogAxisSetup::RefreshPage");
        EXPECT_EQ(calls[10 + 2 * i], "CDialogAxisSetup2::RefreshPage");
    }
    // Four passes visit the axes in turn; the fifth goes back to the selected axis, so the page
    // ends with the values of the axis on screen.
    EXPECT_EQ(axes, (std::vector<int>{0, 1, 2, 3, 2}));
    const std::vector<std::string> middle = {
        "CHdiInfo::ResetHdiInfoPage",        "CHdiSetup::RefreshPage",
        "CHdiSetup2::RefreshPage",           "CEncoderSetup::RefreshPage",
        "CDialogAbsEncoder::RefreshPage",    "CDialogClosedLoopSetup::RefreshPage",
        "CDialogIoSetup::RefreshPage",       "CDialogIoCardSetup::RefreshPage",
        "CDialogIo2CardSetup::RefreshPage",  "CDialogMiscSetup::ShowSettings",
        "CDialogFKeysSetup::RefreshPage",    "CDialogLoadSave::SetCaptions",
        "CEncoderInfo::RefreshPage",         "CDialogTriggerSetup::RefreshPage",
        "CDialogSnapshotSetup::RefreshPage", "CFirmwareUpdate::SetCaptions",
        "CDialogScope::RefreshPage",         "CDialogPallora::RefreshPage",
        "CDialogEMV::RefreshPage",           "CDialogOvraSetup::RefreshPage",
        "CDialogOvraIoSetup::RefreshPage",   "CDialogCorrection::RefreshPage",
    };
    // 19 is 9 head calls plus 5 pairs; the 22 middle calls fill the indices 19 to 40.
    EXPECT_TRUE(std::equal(middle.begin(), middle.end(), calls.begin() + 19));
    const std::vector<std::string> ets = {"CDialogEts::RefreshPage", "CDialogEts2::RefreshPage",
                                          "CDialogEts3::RefreshPage", "CDialogEts4::RefreshPage",
                                          "CCorrDlg::RefreshPage"};
    // 19 + 22 + 25 = 66. Fatal, since the last pass below reads up to index 65.
    ASSERT_EQ(calls.size(), 19 + middle.size() + 5 * ets.size());
    for (int pass = 0; pass < 5; ++pass) {
        // The passes begin at 41, 46, 51, 56 and 61.
        EXPECT_TRUE(std::equal(ets.begin(), ets.end(), calls.begin() + 41 + 5 * pass)) << pass;
    }
    EXPECT_EQ(g_CurrentAxis, 2);
    EXPECT_EQ(g_DialogAxisSetup.m_nAxis, 2);
    EXPECT_EQ(g_DialogAxisSetup2.m_nAxis, 2);
    EXPECT_EQ(CurrentEtsSlot, 2);
}

// The tree holds every caption whole in each language, also beside the scroll bar of a
// tree with every node: none needs a tooltip. On a font too wide for it (here a tree made
// narrower), a caption that does not fit is cut and shows its whole text as its tooltip.
TEST_F(PagesTest, ACaptionThatDoesNotFitShowsItsWholeTextAsTooltip) {
    // Collects the tooltips in use over the nodes 0 to 77. Nodes that are not in the tree are
    // skipped, and each tooltip found must equal the full caption, not the shortened one.
    const auto tooltips = [this] {
        std::vector<std::string> shown;
        for (int node = 0; node < 78; ++node) {
            const QTreeWidgetItem* item = dlg_->NodeItem(node);
            if (item == nullptr || item->toolTip(0).isEmpty()) continue;
            EXPECT_EQ(item->toolTip(0), item->text(0)) << node;
            shown.push_back(item->toolTip(0).toStdString());
        }
        return shown;
    };
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg_->RefreshAll(1, 0);
        EXPECT_EQ(tooltips(), std::vector<std::string>{}) << language;
    }
    QWidget* tree = dlg_->item(IDC_TREE);
    // The size is kept so that the tree can be given back its width after the check.
    const QSize size = tree->size();
    tree->resize(size.width() - 30, size.height());
    // The captions are set again so that the fit is judged by the new width.
    dlg_->SetTreeCaptions();
    const std::vector<std::string> cut = tooltips();
    // g_Language is still 2 from the loop above, so the caption looked for is the French one. The
    // short caption of node 76 shows that a tooltip is set only where text is cut.
    EXPECT_NE(std::find(cut.begin(), cut.end(), "Synchronisation des donn\u00E9es"), cut.end());
    EXPECT_TRUE(dlg_->NodeItem(76)->toolTip(0).isEmpty()) << "Info fits";
    tree->resize(size);
    g_Language = 0;
    dlg_->RefreshAll(0, 0);
}

TEST_F(PagesTest, SidePanelButtonsPerPage) {
    struct Case {
        int node;
        std::vector<int> buttons;
        // With 0 the position fields are hidden; other values show them, and 2 also turns the axis
        // states on.
        int displayType;
    };
    const Case cases[] = {
        {75, {}, 0},                                             // Connect
        {76, {}, 2},                                             // Info
        {14, {IDC_READ, IDC_SEND, IDC_STORE, IDC_DEFAULTS}, 0},  // axis setup
        {24, {IDC_READ, IDC_SEND, IDC_STORE}, 0},                // encoder setup
        {33, {IDC_READ, IDC_STORE, IDC_DEFAULTS}, 0},            // ETS editor
        {54, {}, 0},                                             // Program Settings
    };
    // Checked before the loop visits other pages, as some of them put their own texts on these
    // shared buttons.
    EXPECT_EQ(dlg_->itemText(IDC_READ), "Read from\nController");
    EXPECT_EQ(dlg_->itemText(IDC_SEND), "Send to\nController");
    EXPECT_EQ(dlg_->itemText(IDC_STORE), "Store in\nController");
    EXPECT_EQ(dlg_->itemText(IDC_DEFAULTS), "Set Defaults\nor Erase");
    for (const Case& c : cases) {
        dlg_->SelectNode(c.node);
        EXPECT_EQ(ShownActionButtons(), c.buttons) << c.node;
        EXPECT_EQ(g_DisplayType, c.displayType) << c.node;
        // The first position field stands for the group here; its visibility must follow from the
        // display type alone.
        EXPECT_EQ(dlg_->isItemShown(kPositionIds[0]), c.displayType != 0) << c.node;
        EXPECT_EQ(g_AxisStateShown, c.displayType == 2 ? 1 : 0) << c.node;
        // Without a connection the buttons are shown but cannot be used, so visible and enabled
        // are separate conditions.
        for (int id : c.buttons) EXPECT_FALSE(dlg_->isItemEnabled(id)) << "offline: " << id;
    }
    // The axis and encoder pages name the buttons themselves.
    dlg_->SelectNode(14);
    EXPECT_EQ(dlg_->itemText(IDC_READ), "Read Axis");
    EXPECT_EQ(dlg_->itemText(IDC_SEND), "Write to Controller");
    EXPECT_EQ(dlg_->itemText(IDC_STORE), "Store in Controller");
    EXPECT_EQ(dlg_->itemText(IDC_DEFAULTS), "Defaults");
    dlg_->SelectNode(24);
    EXPECT_EQ(dlg_->itemText(IDC_READ), "Read from Controller");
    // The encoder page does not show this button, as the table above says; its text is replaced
    // all the same, so no caption of the axis page is left behind.
    EXPECT_EQ(dlg_->itemText(IDC_DEFAULTS), "---");

    // Setting the flag alone does not touch the buttons; the selection that follows brings them up
    // to date. Node 15 is the second axis, as 15 - 14 = 1.
    g_Connected = 1;
    dlg_->SelectNode(15);
    for (int id : {IDC_READ, IDC_SEND, IDC_STORE, IDC_DEFAULTS}) EXPECT_TRUE(dlg_->isItemEnabled(id)) << id;
    EXPECT_EQ(g_CurrentAxis, 1);
}

TEST_F(PagesTest, GreyedDisplayShowsNeutralPictures) {
    dlg_->SelectNode(76);  // live display
    // A picture other than the neutral one is put in first, so that the 311 expected below must
    // come from SetSidePanel.
    dlg_->SetItemPicture(kAxisStateIds[0], 245);
    // The page is set directly instead of through SelectNode, so no show handler comes in between
    // and the call below alone decides the panel.
    g_CurrentPage = &g_DialogConnect;
    dlg_->SetSidePanel(0x100, 1);
    // Greyed means visible but disabled, in contrast to the pages of display type 0, where the
    // fields are hidden.
    EXPECT_TRUE(dlg_->isItemShown(kPositionIds[0]));
    EXPECT_FALSE(dlg_->isItemEnabled(kPositionIds[0]));
    EXPECT_EQ(dlg_->ItemPicture(kAxisStateIds[0]), 311);
    EXPECT_EQ(dlg_->ItemPicture(kLimitBarIds[0]), 300);
    EXPECT_EQ(dlg_->ItemPicture(kPosMarkIds[0]), 304);
    EXPECT_EQ(g_LastStatusWord, kReportSentinel);
}

class ActionButtons : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        // Must come before the selection, which enables the buttons according to the connection.
        g_Connected = 1;
        dlg_->SelectNode(14);
        for (unsigned msg : {WM_PAGE_READ, WM_PAGE_SEND, WM_PAGE_STORE, WM_PAGE_DEFAULTS}) {
            // The message is captured by value, since the loop variable changes with each round.
            // The recorder answers without releasing the button, so the tests see the state that
            // OnActionButton itself leaves.
            g_DialogAxisSetup.Window()->onMessage(msg, [this, msg](ui::WParam, ui::LParam) {
                received.push_back(msg);
                return ui::MsgResult{0};
            });
        }
    }
    // Does by hand what a click on a check button does: the state flips first, then the handler
    // runs and finds the new state. Called on a button that is already down, it would release it.
    void Press(int id) {
        dlg_->check(id, !dlg_->isChecked(id));
        dlg_->OnActionButton(id);
    }
    // Message numbers in the order of arrival; empty means that the press was turned down before
    // it reached the page.
    std::vector<unsigned> received;
};

// A button that is down marks a command under way. It is disabled meanwhile, so the same command
// cannot be started twice.
TEST_F(ActionButtons, PressedButtonIsSentAndStaysDownDisabled) {
    Press(IDC_READ);
    EXPECT_EQ(received, std::vector<unsigned>{WM_PAGE_READ});
    EXPECT_TRUE(dlg_->isChecked(IDC_READ));
    EXPECT_FALSE(dlg_->isItemEnabled(IDC_READ));
}

// One command at a time: while Store is down, the press on Read is undone. Read stays enabled, so
// it can be pressed again later.
TEST_F(ActionButtons, ReadWhileStoreIsDownIsReleased) {
    dlg_->check(IDC_STORE, true);
    Press(IDC_READ);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(dlg_->isChecked(IDC_READ));
    EXPECT_TRUE(dlg_->isItemEnabled(IDC_READ));
}

TEST_F(ActionButtons, NothingIsSentWhileNotConnected) {
    // The page was selected while connected and its buttons were enabled then, so the press itself
    // has to look at the connection.
    g_Connected = 0;
    Press(IDC_DEFAULTS);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(dlg_->isChecked(IDC_DEFAULTS));
}

// Opening the ETS needs no connection and is not held up by Send, but Store still blocks it. The
// counter goes to 1 with the first press and must stay there after the second.
TEST_F(ActionButtons, EtsButtonsIgnoreSendAndConnection) {
    int opened = 0;
    g_DialogAxisSetup.Window()->onMessage(WM_PAGE_OPEN_ETS, [&](ui::WParam, ui::LParam) {
        ++opened;
        return ui::MsgResult{0};
    });
    g_Connected = 0;
    dlg_->check(IDC_SEND, true);
    Press(IDC_OPEN_ETS);
    EXPECT_EQ(opened, 1);
    // The handler here does not release the button, so it is still down. Without this line Press
    // would flip it up instead of down.
    dlg_->check(IDC_OPEN_ETS, false);
    dlg_->check(IDC_STORE, true);
    Press(IDC_OPEN_ETS);
    EXPECT_EQ(opened, 1);
}

// Uses the plain fixture, so the page's own handler answers instead of a recorder. It must give
// the button back, released and enabled, or the button would stay down and block further commands.
TEST_F(PagesTest, StubPageReleasesAButtonItCannotServe) {
    g_Connected = 1;
    dlg_->SelectNode(14);
    dlg_->check(IDC_SEND, true);
    dlg_->OnActionButton(IDC_SEND);
    EXPECT_FALSE(dlg_->isChecked(IDC_SEND));
    EXPECT_TRUE(dlg_->isItemEnabled(IDC_SEND));
}

// The slot is the node less 33: node 34 shows slot 1, node 35 slot 2. Only firmware is named for
// slot 1; slot 2 also has hours, written with two decimals, so 1234.5 becomes 1234.50.
TEST_F(PagesTest, TitleNamesEtsFirmwareAndHours) {
    g_EtsImage.Header[1].EtsFirmware = 1;
    dlg_->SelectNode(34);
    EXPECT_EQ(dlg_->windowTitle().toStdString(), "Kelvane 2.24 [Offline] - ETS[1]  (ETS Firmware 1)");
    g_EtsImage.Header[2].EtsFirmware = 7;
    g_EtsImage.Header[2].OpHours = 1234.5;
    dlg_->SelectNode(35);
    EXPECT_EQ(dlg_->windowTitle().toStdString(),
              "Kelvane 2.24 [Offline] - ETS[2]  (ETS Firmware 7, 1234.50 operating hours)");
    EXPECT_EQ(CurrentEtsSlot, 2);
    g_Connected = 1;
    dlg_->SelectNode(54);
    EXPECT_EQ(dlg_->windowTitle().toStdString(), "Kelvane 2.24 - Program Settings");
    // Leaving the ETS pages sets the slot to -1, so it does not go on pointing to the last one
    // shown.
    EXPECT_EQ(CurrentEtsSlot, -1);
}

TEST_F(PagesTest, TreeNodesPerControllerAndCaptions) {
    // Takes back the full equipment of SetUp, so the tree depends only on the values set next.
    ResetControllerIdentity();
    g_EtsPresentMask = 0;
    g_ControllerType = 0x8;
    g_FirmwareVersion = 1.8;
    g_AxisCount = 2;
    dlg_->RefreshAll(1, 1);
    auto nodes = TreeNodes();
    // The two pages of an axis have the nodes 14 + axis and 18 + axis. With two axes 14, 15, 18
    // and 19 exist, while 16, 17, 20 and 21 must be absent.
    EXPECT_TRUE(nodes.count(14) && nodes.count(15) && nodes.count(18) && nodes.count(19));
    EXPECT_FALSE(nodes.count(16) || nodes.count(17) || nodes.count(20) || nodes.count(21));

    g_FKeys[5].ShowFKeyName = 1;
    g_FKeys[5].FKeyName = "Focus";
    g_Settings.HideSetup = 1;
    g_Language = 1;
    dlg_->RefreshAll(1, 1);
    nodes = TreeNodes();
    EXPECT_FALSE(nodes.count(12));
    // With the setup heading hidden, nodes 53 and 67 stay in the tree but move to the top level,
    // where they have no parent item.
    EXPECT_EQ(dlg_->NodeItem(53)->parent(), nullptr);
    EXPECT_EQ(dlg_->NodeItem(67)->parent(), nullptr);
    EXPECT_FALSE(dlg_->NodeItem(53)->font(0).bold());
    // The node of a function key is 54 plus its index: index 5 is node 59 and shows its own name,
    // index 4 is node 58 and falls back to its number.
    EXPECT_EQ(dlg_->NodeItem(59)->text(0).toStdString(), "Focus");
    EXPECT_EQ(dlg_->NodeItem(58)->text(0).toStdString(), "F-4");
    EXPECT_EQ(dlg_->NodeItem(67)->text(0).toStdString(), "Daten synchronisieren");
    EXPECT_TRUE(dlg_->NodeItem(75)->font(0).bold());
    g_Language = 0;
    g_Settings.HideSetup = 0;
    g_FKeys[5].ShowFKeyName = 0;
}

TEST_F(PagesTest, LoaderNodeNamesTheAccessory) {
    g_ControllerType = 0x5000004;
    g_LoaderSubType = 0x7000;
    dlg_->RefreshAll(1, 1);
    EXPECT_EQ(dlg_->NodeItem(31)->text(0).toStdString(), "KRD");
    // The name kept here comes from the refresh before, so this step depends on the one above.
    // RefreshAll(0, 0) renames the node without building the tree anew.
    g_LoaderSubType = 0x9000;
    dlg_->RefreshAll(0, 0);
    EXPECT_EQ(dlg_->NodeItem(31)->text(0).toStdString(), "KRD") << "an unknown sub-type keeps the name";
    g_ControllerType = 0x1000100;
    dlg_->RefreshAll(0, 0);
    EXPECT_EQ(dlg_->NodeItem(31)->text(0).toStdString(), "Pallora");
}

// A heading shows no page: a click on it opens it, and the page on screen stays with the
// highlight on its item; the offline tree has every heading.
TEST_F(PagesTest, AClickOnAHeadingOpensItAndKeepsTheHighlightOnThePageShown) {
    auto* tree = dlg_->itemAs<QTreeWidget>(IDC_TREE);
    // Scrolling comes first because visualItemRect gives viewport coordinates, and the centre of
    // an item out of view is no place to click. The event goes to the viewport, which receives the
    // mouse in an item view.
    const auto click = [tree](QTreeWidgetItem* item) {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    };
    const std::string title = "Kelvane 2.24 [Offline] - Ovra I/O";
    for (int heading :
         {kNodeCommands, kNodeSetup, kNodeAxes, kNodeEts, kNodeKelvane, kNodeFKeys, kNodeDiagnosis}) {
        // Each round starts again from the same page, so a heading that fails does not disturb the
        // next one.
        click(dlg_->NodeItem(kNodeOvraIo));
        ASSERT_EQ(g_CurrentPage, NodePage(kNodeOvraIo));
        ASSERT_EQ(dlg_->windowTitle().toStdString(), title);
        // Closed beforehand, so that an open heading afterwards is the work of the click.
        dlg_->NodeItem(heading)->setExpanded(false);
        click(dlg_->NodeItem(heading));
        const QList<QTreeWidgetItem*> shown = {dlg_->NodeItem(kNodeOvraIo)};
        EXPECT_EQ(tree->selectedItems(), shown) << heading;
        // kNodeKelvane is the exception: it stays closed when clicked.
        EXPECT_EQ(dlg_->NodeItem(heading)->isExpanded(), heading != kNodeKelvane) << heading;
        EXPECT_EQ(g_CurrentPage, NodePage(kNodeOvraIo)) << heading;
        // The remembered page must not change either, or the next rebuild would try to select a
        // heading.
        EXPECT_EQ(g_Settings.LastDialog, kNodeOvraIo) << heading;
        EXPECT_EQ(dlg_->windowTitle().toStdString(), title) << heading;
        // A second click must leave the highlight alone as well; whether the heading is open after
        // it is not checked.
        click(dlg_->NodeItem(heading));
        EXPECT_EQ(tree->selectedItems(), shown) << heading << " clicked again";
    }
    // Another page is still a click away.
    click(dlg_->NodeItem(kNodeSnapshot));
    EXPECT_EQ(g_CurrentPage, NodePage(kNodeSnapshot));
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{dlg_->NodeItem(kNodeSnapshot)});
    const char* files[] = {"tree_heading_clicked_en.png", "tree_heading_clicked_de.png",
                           "tree_heading_clicked_fr.png"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg_->RefreshAll(0, 0);
        // Closed again for each language, so the click opens it and the picture shows the open
        // heading with the highlight still on the snapshot page.
        dlg_->NodeItem(kNodeDiagnosis)->setExpanded(false);
        click(dlg_->NodeItem(kNodeDiagnosis));
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{dlg_->NodeItem(kNodeSnapshot)});
        EXPECT_TRUE(
            dlg_->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(files[language])));
    }
    g_Language = 0;
}

TEST_F(PagesTest, ArrowKeysPassOverAHeadingToThePagesBelowIt) {
    dlg_->SelectNode(kNodeSnapshot);
    QWidget* tree = dlg_->item(IDC_TREE);
    PressKey(tree, Qt::Key_Down);
    // The current item and the selected item part here. The keyboard position moves on to the
    // heading, so the next Down continues from there, while highlight and page stay where they
    // were.
    EXPECT_EQ(CurrentNode(), kNodeSetup);
    EXPECT_EQ(dlg_->itemAs<QTreeWidget>(IDC_TREE)->selectedItems(),
              QList<QTreeWidgetItem*>{dlg_->NodeItem(kNodeSnapshot)});
    EXPECT_EQ(g_CurrentPage, NodePage(kNodeSnapshot));
    PressKey(tree, Qt::Key_Down);
    PressKey(tree, Qt::Key_Down);
    EXPECT_EQ(CurrentNode(), kNodeFirstAxis);
    EXPECT_EQ(g_CurrentPage, NodePage(kNodeFirstAxis));
    // At the first item with a page, selection, current item and page come together again.
    EXPECT_TRUE(dlg_->NodeItem(kNodeFirstAxis)->isSelected());
}

// Alt+K, Alt+U and Alt+O add their nodes by a rebuild of the tree, which leaves open what
// the user opened and opens what the rules open.
TEST_F(PagesTest, ARebuildKeepsTheNodesTheUserOpened) {
    // Without service mode the nodes that the shortcuts add are not in the tree at the start.
    g_ServiceFile = 0;
    dlg_->RefreshAll(1, 0);
    dlg_->SelectNode(kNodeFirstAxis + 1);
    QWidget* tree = dlg_->item(IDC_TREE);
    // The right arrow opens the current item the way a user would; the ETS slot is opened by a
    // direct call, so an item that is not current is covered too.
    PressKey(tree, Qt::Key_Right);
    ASSERT_TRUE(dlg_->NodeItem(kNodeFirstAxis + 1)->isExpanded());
    dlg_->NodeItem(kNodeFirstEtsSlot)->setExpanded(true);
    for (Qt::Key key : {Qt::Key_K, Qt::Key_U, Qt::Key_O}) {
        PressKey(tree, key, Qt::AltModifier);
        // The items are looked up by node number each time. A rebuild replaces them, so a pointer
        // taken before the key press must not be used after it.
        EXPECT_TRUE(dlg_->NodeItem(kNodeFirstAxis + 1)->isExpanded()) << key;
        EXPECT_TRUE(dlg_->NodeItem(kNodeFirstEtsSlot)->isExpanded()) << key;
        for (int node : {kNodeCommands, kNodeSetup, kNodeAxes, kNodeDiagnosis})
            EXPECT_TRUE(dlg_->NodeItem(node)->isExpanded()) << key << " " << node;
        // The neighbouring axis was not opened by the user and must stay closed; otherwise opening
        // all nodes would pass this test.
        EXPECT_FALSE(dlg_->NodeItem(kNodeFirstAxis + 2)->isExpanded()) << key;
        EXPECT_EQ(CurrentNode(), kNodeFirstAxis + 1) << key;
    }
    EXPECT_NE(dlg_->NodeItem(kNodeCorrection), nullptr);
    EXPECT_NE(dlg_->NodeItem(kNodeFirmwareUpdate), nullptr);
    EXPECT_NE(dlg_->NodeItem(kNodeScope), nullptr);
}

// A rebuild selects LastDialog when that node exists. If it does not, nothing is current and the
// remembered number stays, so the choice is not lost while the node is missing.
TEST_F(PagesTest, RebuildSelectsTheRememberedNode) {
    dlg_->SelectNode(22);
    EXPECT_EQ(g_Settings.LastDialog, 22);
    dlg_->RefreshAll(1, 0);
    EXPECT_EQ(CurrentNode(), 22);
    g_Settings.LastDialog = 74;  // never inserted
    dlg_->RefreshAll(1, 0);
    EXPECT_EQ(dlg_->itemAs<QTreeWidget>(IDC_TREE)->currentItem(), nullptr);
    EXPECT_EQ(g_Settings.LastDialog, 74);
}

// The switch follows the parameter of axis 0 at a refresh, in both directions: 1 gives the checked
// state with picture 230, 0 the released state with 229.
TEST_F(PagesTest, JoystickSwitchFollowsTheXAxisSetting) {
    g_AxisParams[0].JoystickMode = 1;
    dlg_->RefreshAll(0, 0);
    EXPECT_TRUE(dlg_->isChecked(IDC_JOYSTICK));
    EXPECT_EQ(dlg_->ItemPicture(IDC_JOYSTICK), 230);
    g_AxisParams[0].JoystickMode = 0;
    dlg_->RefreshAll(0, 0);
    EXPECT_FALSE(dlg_->isChecked(IDC_JOYSTICK));
    EXPECT_EQ(dlg_->ItemPicture(IDC_JOYSTICK), 229);
}

TEST(LowerCase, OnlyAsciiLettersWithinTheFirst1024) {
    // 0xC4 lies outside ASCII and must stay as it is. The hex escape ends at the Z, which is no
    // hex digit.
    char text[] = "AbC.1\xC4Z";
    CKelvaneDlg::LowerCase(text);
    EXPECT_STREQ(text, "abc.1\xC4z");
    // Of 1030 letters the first 1024 change and the last 6 stay, so longer text is converted only
    // in part.
    std::string longText(1030, 'Q');
    CKelvaneDlg::LowerCase(longText.data());
    EXPECT_EQ(longText, std::string(1024, 'q') + std::string(6, 'Q'));
}

// Pictures in one group replace each other in the same control, so they need one size. The ids in
// the last loop only have to exist.
TEST(Pictures, EveryIndicatorIsDrawnAtItsSize) {
    struct Case {
        std::vector<int> ids;
        QSize size;
    };
    const Case cases[] = {
        {{245, 246, 247, 269, 308, 310, 311, 366, 372, 373, 374, 375}, {17, 16}},
        {{300, 301, 302, 303, 330, 331, 396, 397, 400}, {17, 3}},
        {{304, 305, 306, 333, 334}, {6, 17}},
        {{419, 420}, {17, 7}},
    };
    for (const Case& c : cases) {
        for (int id : c.ids) EXPECT_EQ(Picture(id).size(), c.size) << id;
    }
    for (int id : {128, 168, 195, 196, 197, 234, 229, 230, 249}) EXPECT_FALSE(Picture(id).isNull()) << id;
}

}  // namespace

namespace {

TEST_F(PagesTest, ClickingTheCurrentNodeShowsItsPageAgain) {
    dlg_->SelectNode(14);
    // A value that the page does not set, so finding 0x10F afterwards proves that its show handler
    // has run again.
    g_SidePanelMask = 999;
    auto* tree = dlg_->itemAs<QTreeWidget>(IDC_TREE);
    g_SelChangeNotified = 0;
    // The signal is sent directly. Node 14 is already current, so no selection change comes with
    // it and only the click handler can show the page again.
    Q_EMIT tree->itemClicked(dlg_->NodeItem(14), 0);
    EXPECT_EQ(g_SidePanelMask, 0x10F) << "the page's show handler ran again";
    EXPECT_EQ(g_CurrentPage, &g_DialogAxisSetup);
}

TEST_F(PagesTest, CloseButtonAndCloseBoxEndInTheCloseSequence) {
    for (int way = 0; way < 2; ++way) {
        if (!dlg_) Start();
        // Fatal, since finding the timer stopped later means nothing if it never ran.
        ASSERT_TRUE(dlg_->timerRunning(1));
        if (way == 0) {
            dlg_->itemAs<QAbstractButton>(IDC_CLOSE)->click();
        } else {
            dlg_->close();
        }
        // These checks stand between the request to close and Close, while the dialog and the
        // worker thread can still be read. Polling has to be stopped and the thread told to abort
        // by then.
        EXPECT_FALSE(dlg_->timerRunning(1)) << way;
        EXPECT_EQ(g_PollingSuspended, 1) << way;
        EXPECT_EQ(g_WorkerThread->m_bAbort, 1) << way;
        Close();
    }
}

}  // namespace

namespace {

TEST_F(PagesTest, LanguageAndColourSchemeFollowTheRefresh) {
    g_Language = 2;
    g_Settings.UseColor = 2;
    // A refresh without a rebuild is enough for both colours and texts; the items of the tree stay
    // and get new captions.
    dlg_->RefreshAll(0, 0);
    auto* tree = dlg_->itemAs<QTreeWidget>(IDC_TREE);
    EXPECT_EQ(tree->palette().color(QPalette::Active, QPalette::Base), QColor(22, 32, 43));
    EXPECT_EQ(tree->palette().color(QPalette::Disabled, QPalette::Base), QColor(43, 46, 50));
    EXPECT_EQ(dlg_->itemText(IDC_CLOSE), "Quitter");
    EXPECT_EQ(dlg_->itemText(IDC_AXIS_STATE_LABEL), "État des Axes");
    EXPECT_EQ(dlg_->NodeItem(3)->text(0).toStdString(), "Méandre ");

    g_Settings.UseColor = 0;
    g_Language = 0;
    dlg_->RefreshAll(0, 0);
    EXPECT_NE(tree->palette().color(QPalette::Active, QPalette::Base), QColor(22, 32, 43));
    EXPECT_TRUE(dlg_->autoFillBackground());
    EXPECT_EQ(dlg_->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(dlg_->itemText(IDC_CLOSE), "Close");
    // Puts back the colour setting, which is global and would otherwise reach later tests.
    g_Settings.UseColor = 1;
}

}  // namespace

namespace {

TEST_F(PagesTest, BusyWindowShowsItsText) {
    // Fatal, because the next lines use the pointer. The window exists from the start and stays
    // hidden until a text is shown.
    ASSERT_NE(g_BusyWindow, nullptr);
    EXPECT_FALSE(g_BusyWindow->isVisible());
    dlg_->ShowBusyWindow("Reading ETS...");
    EXPECT_TRUE(g_BusyWindow->isVisible());
    EXPECT_EQ(g_BusyWindow->itemText(ui::BusyWindow::kTextId), "Reading ETS...");
    // The cast brings both sides to QWidget*, so the addresses can be compared.
    EXPECT_EQ(static_cast<QWidget*>(g_StatusWordCtrl), dlg_->item(IDC_STATUS_WORD));
    Close();
    // Both globals are reset with the dialog, so code that tests them for null does not reach
    // destroyed widgets.
    EXPECT_EQ(g_BusyWindow, nullptr);
    EXPECT_EQ(g_StatusWordCtrl, nullptr);
}

}  // namespace
