// The main window's keys against a recording driver: Esc in its three modes, STOP and
// what it stops, the Alt shortcuts, the function keys and their tree menu, and the keys
// pages pass to the main window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/page_list.h"
#include "app/page_tree_plan.h"
#include "app/tool_page_hooks.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "common/worker_wait.h"
#include "core/controller_units.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_serial.h"
#include "link/firmware_update_page.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "main_window_fixture.h"
#include "pages/axis/encoder_info_page.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/ovra_page.h"
#include "pages/tools/position_list_page.h"
#include "pages/tools/terminal_page.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/prompter.h"
#include "platform/ui/termination.h"
#include "recording_driver.h"
#include "texts/text_tables.h"

namespace {

using Calls = std::vector<std::string>;

// The record of a full stop. The lists are compared as ordered vectors, so an equal result also
// proves that the abort flag came before the axes were stopped and that no other call but the
// filtered position read was made.
const Calls kStop = {"SetAbortFlag", "StopAxes"};

// Each test gets its window from StartOn, which also installs the recorder; UiCalls and AfterKey
// dereference that recorder, so they may be used only after it. A test then sends keys or calls
// the window directly and compares the recorded driver calls, the current node or the flash count
// with what the key should cause.
class MainWindowKeysTest : public MainWindowTest {
  protected:
    // The order matters: the connection flag and the hooks are cleared before the base class tears
    // the window down, and the recorder is released after it, so that it outlives any driver call
    // made on the way.
    void TearDown() override {
        g_Connected = 0;
        // Tests put lambdas here that hold references to their own local counters. Those locals
        // are gone by now, so the hooks must go before the base teardown could call one.
        g_ToolPageHooks = ToolPageHooks{};
        MainWindowTest::TearDown();
        driver_.reset();
    }

    // Connected on a page, with the polling timer stopped so that only the test posts
    // requests to the worker, and STOP enabled as the operating pages enable it.
    CKelvaneDlg& StartOn(int node) {
        CKelvaneDlg& dlg = Start();
        dlg.KillAllTimers();
        // Built on the driver that exists once the window has started, so this cannot move above
        // Start().
        driver_ = std::make_unique<RecordingDriver>(*g_Driver);
        // The identity has to be in place before the tree is rebuilt below, for tests to find
        // nodes such as Trigger and Snapshot in it.
        FullyEquipped();
        EnableTreeAndRebuild();
        g_Connected = 1;
        dlg.SelectNode(node);
        dlg.enableItem(IDC_STOP, true);
        // Drops the calls made by the rebuild and the page change, so that each test begins with
        // an empty record.
        driver_->Clear();
        return dlg;
    }

    // Keys sent here go to the main window's own control; keys sent to a page's Window() test what
    // that page passes on.
    QWidget* Tree() const { return dlg_->item(IDC_TREE); }

    // The calls without the position reads. STOP posts such a read to the worker, which makes it
    // at a moment the test does not control, so leaving it in would make exact comparisons depend
    // on timing. Tests that care about the read ask the recorder for its count.
    Calls UiCalls() const {
        Calls calls = driver_->Calls();
        std::erase(calls, "GetPosEx");
        return calls;
    }

    // After a key that stops: until its stop has come; after one that does nothing, a
    // while in which it would have come.
    void AfterKey(bool stops) const {
        if (stops) {
            // Waits for the whole list to equal kStop, so a leftover call from an earlier key
            // would make this time out; clear the record before each key.
            EXPECT_TRUE(pumpUntil([this] { return UiCalls() == kStop; }));
        } else {
            pumpFor(20);
        }
    }

    // Empty until StartOn, and replaced each time StartOn runs again.
    std::unique_ptr<RecordingDriver> driver_;
};

// For each mode the same key goes to the tree, to a page and to a foreign window. Mode 0 stops
// nowhere, mode 1 in the main window and its pages, mode 2 in the foreign window as well.
TEST_F(MainWindowKeysTest, EscStopsInTheModeThatUsesItAndNeverClosesTheWindow) {
    struct Case {
        int mode;
        bool stopsInWindow;
        bool stopsElsewhere;
    };
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
        SCOPED_TRACE(c.mode);
        CKelvaneDlg& dlg = StartOn(kNodeManualMove);
        g_Settings.ESCkeyMode = c.mode;
        // The mode was changed after the window had started, so the window is refreshed before the
        // hot key's registration is checked.
        dlg.RefreshAll(0, 0);
        // Mode 2 needs a hot key registered with the system, because an ordinary key press in
        // another window does not come to this one. In modes 0 and 1 the key must stay free for
        // other windows.
        EXPECT_EQ(ui::hotKeyRegistered(&dlg, 1), c.mode == 2);
        driver_->Clear();

        PressKey(Tree(), Qt::Key_Escape);
        AfterKey(c.stopsInWindow);
        EXPECT_EQ(UiCalls(), c.stopsInWindow ? kStop : Calls{});
        driver_->Clear();
        // Pages pass Esc on to the main window.
        PressKey(g_Dialog1.Window(), Qt::Key_Escape);
        AfterKey(c.stopsInWindow);
        EXPECT_EQ(UiCalls(), c.stopsInWindow ? kStop : Calls{});
        driver_->Clear();
        // A top-level window without a parent, so Esc pressed in it has no route to the main
        // window through the widget tree.
        QWidget otherWindow;
        otherWindow.show();
        PressKey(&otherWindow, Qt::Key_Escape);
        AfterKey(c.stopsElsewhere);
        EXPECT_EQ(UiCalls(), c.stopsElsewhere ? kStop : Calls{});
        EXPECT_TRUE(dlg.isVisible());
        // Each pass starts its own window, so this one is closed first; closing must also give the
        // hot key back.
        Close();
        EXPECT_FALSE(ui::hotKeyRegistered(&dlg, 1));
    }
}

// Takes away one condition at a time: first connected with STOP disabled, then STOP enabled
// without a connection. One wait at the end serves both keys, since a stop from either would spoil
// the empty record.
TEST_F(MainWindowKeysTest, EscStopsOnlyWhileConnectedAndWhileStopIsEnabled) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    g_Settings.ESCkeyMode = 1;
    dlg.enableItem(IDC_STOP, false);
    PressKey(Tree(), Qt::Key_Escape);
    dlg.enableItem(IDC_STOP, true);
    g_Connected = 0;
    PressKey(Tree(), Qt::Key_Escape);
    pumpFor(20);
    EXPECT_EQ(UiCalls(), Calls{});
}

TEST_F(MainWindowKeysTest, StopAbortsTheDriverCallBeforeItStopsTheAxesAndReadsThePositionsAgain) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    dlg.itemAs<QAbstractButton>(IDC_STOP)->click();
    // Checked without pumping events: both calls are made before click() returns. Only the
    // position read goes through the worker and has to be waited for.
    EXPECT_EQ(UiCalls(), kStop);
    // STOP must stay available for another press, and polling must not be left suspended once the
    // stop is over.
    EXPECT_TRUE(dlg.isItemEnabled(IDC_STOP));
    EXPECT_EQ(g_PollingSuspended.load(), 0);
    EXPECT_TRUE(pumpUntil([this] { return driver_->Count("GetPosEx") == 1; }, 5000));
}

// On this page the stop is followed by a string sent to the module, and no position read is
// posted. The absence of the read is shown indirectly, by counting after a second STOP on another
// page.
TEST_F(MainWindowKeysTest, StopOnTheModulePageStopsItsAxesInsteadOfReadingPositions) {
    CKelvaneDlg& dlg = StartOn(kNodeOvra);
    dlg.OnStop();
    EXPECT_EQ(UiCalls(), (Calls{"SetAbortFlag", "StopAxes", "SendString \\rxa\\r 0 0 200"}));
    // The read the next STOP posts is the only one: the first posted none.
    dlg.SelectNode(kNodeManualMove);
    dlg.enableItem(IDC_STOP, true);
    dlg.OnStop();
    ASSERT_TRUE(pumpUntil([this] { return driver_->Count("GetPosEx") == 1; }, 5000));
    // The count above may reach 1 while another request is still queued. Letting the worker finish
    // first means a second read would be counted by the check below.
    ASSERT_TRUE(pumpUntilWorkerDone());
    EXPECT_EQ(driver_->Count("GetPosEx"), 1);
}

// Two pages that differ from the plain stop: on Encoder Info the abort flag is left out, so the
// running driver call is not broken off; on the terminal the stop is complete and the hook runs
// once.
TEST_F(MainWindowKeysTest, StopLeavesTheMonitorsDriverCallAndHoldsTheTerminalsReplyRead) {
    CKelvaneDlg& dlg = StartOn(kNodeEncoderInfo);
    // Set after start-up, which gives the terminal page's own hook.
    int held = 0;
    g_ToolPageHooks.holdTerminalReplyRead = [&held] { ++held; };
    dlg.OnStop();
    EXPECT_EQ(UiCalls(), Calls{"StopAxes"});
    EXPECT_EQ(held, 0);
    dlg.SelectNode(kNodeTerminal);
    dlg.enableItem(IDC_STOP, true);
    driver_->Clear();
    dlg.OnStop();
    EXPECT_EQ(UiCalls(), kStop);
    EXPECT_EQ(held, 1);
}

// The driver pointer is taken away just for the call, then put back because the teardown still
// runs with it. The main point is that StopAll returns without using the null pointer.
TEST_F(MainWindowKeysTest, StopWithoutADriverDoesNothing) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    CMorvaDriver* driver = g_Driver;
    g_Driver = nullptr;
    dlg.StopAll();
    g_Driver = driver;
    EXPECT_EQ(UiCalls(), Calls{});
}

TEST_F(MainWindowKeysTest, AHeldAltShortcutActsOnceAndFullServiceModeIsNotEnteredTwice) {
    StartOn(kNodeManualMove);
    g_ServiceFile = 0;
    int refreshes = 0;
    // Counts the refreshes of the Manual Move page, the visible effect of entering service mode.
    // The observer is static and refers to a local, so it is cleared at the end of the test.
    CKelvaneDlg::s_hookObserver = [&refreshes](const char* hook) {
        if (std::string(hook) == "CDialog1::RefreshPage") ++refreshes;
    };
    // The repeat count of 5 imitates a key held down: one refresh must result, not five. The
    // single press further down finds service mode already on and must add none.
    PressKey(Tree(), Qt::Key_S, Qt::AltModifier, 5);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(g_ServiceFile, 1);
    EXPECT_EQ(g_ServiceRestricted, 0);
    PressKey(Tree(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(refreshes, 1);
    // Alt+U and Alt+O do nothing in service mode: their nodes are there anyway.
    PressKey(Tree(), Qt::Key_U, Qt::AltModifier);
    PressKey(Tree(), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(g_ShowFirmwarePage, 0);
    EXPECT_EQ(g_ShowScopePage, 0);
    CKelvaneDlg::s_hookObserver = nullptr;
}

// Four presses starting from language 0 give 1, 2, 0, 1, so the third wraps round. The last value
// is 1, which is why the Close button is compared with the text of language 1.
TEST_F(MainWindowKeysTest, AltLCyclesTheLanguagesAndUnlockKeysAddTheirNodes) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    g_Language = 0;
    std::vector<int> languages;
    for (int i = 0; i < 4; ++i) {
        PressKey(Tree(), Qt::Key_L, Qt::AltModifier);
        languages.push_back(g_Language);
    }
    EXPECT_EQ(languages, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(dlg.itemText(IDC_CLOSE), g_TextMain.at(1, 0));
    // In service mode the extra nodes are there anyway, so it is switched off and the missing node
    // is asserted first; otherwise finding the node later would prove nothing about the key.
    g_ServiceFile = 0;
    ASSERT_EQ(dlg.NodeItem(kNodeCorrection), nullptr);
    PressKey(g_Dialog1.Window(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(g_ShowCorrectionPage, 1);
    EXPECT_NE(dlg.NodeItem(kNodeCorrection), nullptr);
    PressKey(Tree(), Qt::Key_U, Qt::AltModifier);
    EXPECT_NE(dlg.NodeItem(kNodeFirmwareUpdate), nullptr);
}

// One recorded request. The two globals are copied while the handler runs, because the shortcuts
// set them for the request and a look afterwards may find another value.
struct ConnectRequest {
    ui::WParam wParam;
    ui::LParam lParam;
    int sendSetup;     // g_SendSetupOnConnect while the request runs
    int terminalMode;  // g_TerminalMode while the request runs
};

// The Connect page's answer to a connect request, recorded instead of carried out.
std::vector<ConnectRequest>& RecordConnectRequests() {
    // Static, so the handler reaches it without a capture and it stays valid after the test body
    // has ended. Tests share it, hence the clearing.
    static std::vector<ConnectRequest> requests;
    requests.clear();
    g_DialogConnect.Window()->onMessage(WM_CONNECT_REQUEST, [](ui::WParam w, ui::LParam l) {
        requests.push_back({w, l, g_SendSetupOnConnect, g_TerminalMode});
        return ui::MsgResult{0};
    });
    return requests;
}

// The shortcut switches sending off for the length of the request: the handler sees 0, while the
// user's 1 and the checked box are there again afterwards. Leaving the 0 behind would silently
// change the next ordinary connect.
TEST_F(MainWindowKeysTest, AltRReadsTheSetupAndKeepsTheUsersChoiceToSendIt) {
    StartOn(kNodeManualMove);
    g_Connected = 0;
    g_SendSetupOnConnect = 1;
    const auto& requests = RecordConnectRequests();
    PressKey(Tree(), Qt::Key_R, Qt::AltModifier);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].wParam, 2u);
    EXPECT_EQ(requests[0].lParam, 0);
    EXPECT_EQ(requests[0].sendSetup, 0);
    EXPECT_EQ(g_SendSetupOnConnect, 1);
    EXPECT_TRUE(g_DialogConnect.Window()->isChecked(IDC_CONNECT_SEND_SETUP));
    EXPECT_TRUE(g_DialogConnect.Window()->isChecked(IDC_CONNECT_BUTTON));
}

TEST_F(MainWindowKeysTest, AltTConnectsInTerminalModeAndAltDDisconnectsOnlyWhenItCan) {
    StartOn(kNodeManualMove);
    g_Connected = 0;
    g_SendSetupOnConnect = 0;
    const auto& requests = RecordConnectRequests();
    PressKey(Tree(), Qt::Key_D, Qt::AltModifier);
    // Without a connection Alt+D must not even press the Disconnect button.
    EXPECT_FALSE(g_DialogConnect.Window()->isChecked(IDC_CONNECT_DISCONNECT));
    PressKey(Tree(), Qt::Key_T, Qt::AltModifier);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].wParam, 1u);
    EXPECT_EQ(requests[0].terminalMode, 1);
    EXPECT_EQ(g_SendSetupOnConnect, 0);
    // Put back to 0 so that the second Alt+T, pressed while connected, would show if it set the
    // mode again.
    g_TerminalMode = 0;
    g_Connected = 1;
    PressKey(Tree(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(g_TerminalMode, 0);
}

// A disconnect greys the page tree; the Connect page is shown then, as after the
// disconnect on it, whichever page Alt+D was pressed on, and the page the user was on
// stays the one the next connection returns to.
TEST_F(MainWindowKeysTest, AltDOnAnyPageDisconnectsAndShowsTheConnectPage) {
    // The int{} around the names gives the three elements one type, which a braced list in a
    // range-for needs.
    for (const int node : {int{kNodeManualMove}, kNodeFirstAxis + 1, int{kNodeConnect}}) {
        // The window is started in the first pass and reused after that. Each disconnect leaves
        // the connection flag cleared and the tree disabled, so the next lines restore both before
        // the node is selected.
        CKelvaneDlg& dlg = dlg_ ? *dlg_ : StartOn(node);
        g_Connected = 1;
        dlg.EnableTree(true);
        dlg.SelectNode(node);
        ASSERT_EQ(g_CurrentPage, NodePage(node));
        PressKey(NodePage(node)->Window(), Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(g_Connected, 0) << node;
        EXPECT_EQ(g_CurrentPage, &g_DialogConnect) << node;
        EXPECT_TRUE(g_DialogConnect.Window()->isVisible()) << node;
        EXPECT_EQ(dlg.itemAs<QTreeWidget>(IDC_TREE)->selectedItems(),
                  QList<QTreeWidgetItem*>{dlg.NodeItem(kNodeConnect)})
            << node;
        EXPECT_FALSE(dlg.isItemEnabled(IDC_TREE)) << node;
        // The jump to the Connect page must not overwrite the remembered node. With Manual Move as
        // the start, LastDialog is still Manual Move although Connect is shown.
        EXPECT_EQ(g_Settings.LastDialog, node) << node;
        // The Connect page is ready for the next connection.
        EXPECT_TRUE(g_DialogConnect.Window()->isItemEnabled(IDC_CONNECT_BUTTON)) << node;
        EXPECT_FALSE(g_DialogConnect.Window()->isItemEnabled(IDC_CONNECT_DISCONNECT)) << node;
    }
}

TEST_F(MainWindowKeysTest, PagesChooseWhichAltKeysTheyPassOn) {
    CKelvaneDlg& dlg = StartOn(kNodeConnect);
    g_Connected = 0;
    const auto& requests = RecordConnectRequests();
    // The Connect page connects to the boot loader itself and passes Alt+T on.
    PressKey(g_DialogConnect.Window(), Qt::Key_B, Qt::AltModifier);
    // The page posts this request instead of making it at once, so events must run before it is
    // recorded. Waiting here also keeps it ahead of the Alt+T request in the list.
    ASSERT_TRUE(pumpUntil([&requests] { return !requests.empty(); }));
    PressKey(g_DialogConnect.Window(), Qt::Key_T, Qt::AltModifier);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].wParam, 1u);
    EXPECT_EQ(requests[0].lParam, 1);
    EXPECT_EQ(requests[1].lParam, 0);
    EXPECT_EQ(requests[1].terminalMode, 1);
    // Other pages pass on the main window's letters but not Alt+T; the Firmware Update
    // page only the disconnect, the language and the protocol window.
    g_TerminalMode = 0;
    dlg.SelectNode(kNodeManualMove);
    PressKey(g_Dialog1.Window(), Qt::Key_T, Qt::AltModifier);
    g_ServiceFile = 0;
    g_ShowFirmwarePage = 1;
    // The page flag takes effect when the tree is built, so the node can be selected only after
    // this.
    dlg.BuildPageTree(1);
    dlg.SelectNode(kNodeFirmwareUpdate);
    PressKey(g_FirmwareUpdate.Window(), Qt::Key_S, Qt::AltModifier);
    const int language = g_Language;
    PressKey(g_FirmwareUpdate.Window(), Qt::Key_L, Qt::AltModifier);
    // Alt+L is passed on by a posted message. Waiting for its effect also gives the earlier Alt+T
    // and Alt+S time to arrive, so the checks that they did nothing are made late enough to mean
    // something.
    EXPECT_TRUE(pumpUntil([language] { return g_Language != language; }));
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(g_ServiceFile, 0);
    EXPECT_NE(g_Language, language);
    g_BootLoaderMode = 0;
}

// Switching on sends the level from ProtMode, here 2, and then the language, here 2 for French.
// Switching off sends level 0 alone. The focus must end on the tree, or the next key would go
// elsewhere.
TEST_F(MainWindowKeysTest, AltPSwitchesTheProtocolWindowWithTheThemesLevel) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    g_ShowProtocolWindow = 0;
    g_Settings.ProtMode = 2;
    g_Language = 2;
    PressKey(Tree(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(g_ShowProtocolWindow, 1);
    EXPECT_TRUE(g_DialogConnect.Window()->isChecked(IDC_CONNECT_SHOW_PROT));
    EXPECT_EQ(UiCalls(), (Calls{"SetShowProt 2", "SetLanguage French"}));
    EXPECT_EQ(dlg.focusWidget(), Tree());
    driver_->Clear();
    PressKey(Tree(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(g_ShowProtocolWindow, 0);
    EXPECT_EQ(UiCalls(), Calls{"SetShowProt 0"});
}

TEST_F(MainWindowKeysTest, AltF4ClosesTheWindowAndF4RunsItsKey) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    // In g_FKeys the index is the number of the key, so entry 4 is F4. Type 6 jumps to the node in
    // DialogCall.
    g_FKeys[4].FKeyType = 6;
    g_FKeys[4].DialogCall = kNodeTerminal;
    PressKey(Tree(), Qt::Key_F4);
    EXPECT_EQ(CurrentNode(), kNodeTerminal);
    EXPECT_TRUE(dlg.isVisible());
    g_Connected = 0;
    // On a page it reaches the main window as a posted Alt+F4.
    PressKey(g_Dialog3.Window(), Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(pumpUntil([&dlg] { return !dlg.isVisible(); }));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(CurrentNode(), kNodeTerminal);
}

// Three targets: a node in the tree, a known node that the tree lacks, and 99, which lies beyond
// the node numbers. The last two both fall back to Manual Move, and each of the three jumps
// flashes once.
TEST_F(MainWindowKeysTest, AJumpKeyOpensItsPageOrManualMoveWhenItsNodeIsMissing) {
    CKelvaneDlg& dlg = StartOn(kNodeConnect);
    // The count is shared by all dialogs and keeps running, so tests compare it with its value at
    // the start.
    const int flashes = ui::Dialog::flashCount();
    g_FKeys[7].FKeyType = 6;
    g_FKeys[7].DialogCall = kNodeSnapshot;
    g_FKeys[8].FKeyType = 6;
    g_FKeys[8].DialogCall = kNodeProgrammedMove;  // never in the tree
    g_FKeys[9].FKeyType = 6;
    g_FKeys[9].DialogCall = 99;
    // The Connect page passes the function keys on.
    PressKey(g_DialogConnect.Window(), Qt::Key_F7);
    EXPECT_EQ(CurrentNode(), kNodeSnapshot);
    PressKey(Tree(), Qt::Key_F8);
    EXPECT_EQ(CurrentNode(), kNodeManualMove);
    // Leaves Manual Move first; otherwise the fallback of F9 would not show as a change.
    dlg.SelectNode(kNodeConnect);
    PressKey(Tree(), Qt::Key_F9);
    EXPECT_EQ(CurrentNode(), kNodeManualMove);
    EXPECT_EQ(ui::Dialog::flashCount(), flashes + 3);
    // The application reports a focus widget only while one of its windows is active, which is not
    // certain offscreen, so the window's own focus widget counts as well.
    EXPECT_EQ(QApplication::focusWidget() == Tree() || dlg.focusWidget() == Tree(), true);
    // A key without a function does nothing.
    g_FKeys[10].FKeyType = 0;
    PressKey(Tree(), Qt::Key_F10);
    EXPECT_EQ(ui::Dialog::flashCount(), flashes + 3);
}

// Axis 0 is scaled by gear over pitch: 5 * 4 / 2 = 10. Axis 1 has pitch 0, so the division is left
// out and 5 * 3 = 15 remains instead of infinity. Axes 2 and 3 use dimensions 9 and 10, which are
// not lengths, and keep 5 in spite of their gear or pitch.
TEST_F(MainWindowKeysTest, AVelocityKeyScalesLengthUnitsAndNeverSendsAnInfiniteVelocity) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    FKeyRecord& key = g_FKeys[2];
    key.FKeyType = 1;
    key.Vel[0] = key.Vel[1] = key.Vel[2] = key.Vel[3] = 5.0;
    g_AxisParams[0].Dimension = 2;
    g_AxisParams[0].Gear = 4.0;
    g_AxisParams[0].Pitch = 2.0;
    g_AxisParams[1].Dimension = 2;
    g_AxisParams[1].Gear = 3.0;
    g_AxisParams[1].Pitch = 0.0;
    g_AxisParams[2].Dimension = 9;
    g_AxisParams[2].Gear = 3.0;
    g_AxisParams[3].Dimension = 10;
    g_AxisParams[3].Pitch = 0.5;
    // The units the controller uses, as the read at connect gave them.
    for (int axis = 0; axis < 4; ++axis)
        NoteControllerUnit(axis, g_AxisParams[axis].Dimension, ControllerUnitMarks());
    const int flashes = ui::Dialog::flashCount();
    // ExecuteFKey takes the Windows virtual key code, where F1 is 0x70; 0x71 is therefore F2 and
    // uses g_FKeys[2].
    dlg.ExecuteFKey(0x71);
    EXPECT_EQ(UiCalls(), Calls{"SetVel 10 15 5 5"});
    EXPECT_EQ(ui::Dialog::flashCount(), flashes + 1);
    // A driver result other than success must hold back the flash, which serves as the
    // confirmation to the user.
    driver_->setVelResult = 4003;
    dlg.ExecuteFKey(0x71);
    EXPECT_EQ(ui::Dialog::flashCount(), flashes + 1);
    // Only on Manual Move.
    dlg.SelectNode(kNodeTerminal);
    driver_->Clear();
    dlg.ExecuteFKey(0x71);
    EXPECT_EQ(UiCalls(), Calls{});
}

// Type 2 copies the key's speeds and type 3 its steps into the settings of Manual Move, and each
// asks the page once to show them.
TEST_F(MainWindowKeysTest, CursorJoystickKeysSetTheSpeedsOrStepsOfManualMove) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    int shown = 0;
    g_ToolPageHooks.showCursorJoystickValues = [&shown] { ++shown; };
    g_FKeys[3].FKeyType = 2;
    g_FKeys[3].KeyJSVel[1] = 42.0;
    g_FKeys[5].FKeyType = 3;
    g_FKeys[5].KeyJSVec[3] = 0.25;
    dlg.ExecuteFKey(0x72);
    dlg.ExecuteFKey(0x74);
    EXPECT_EQ(g_ManualMoveSettings.CurJoySpeed[1], 42.0);
    EXPECT_EQ(g_ManualMoveSettings.CurJoyStep[3], 0.25);
    EXPECT_EQ(shown, 2);
    dlg.SelectNode(kNodeTerminal);
    // A different value, so that a copy made from the wrong page would be noticed: the speed must
    // stay 42.
    g_FKeys[3].KeyJSVel[1] = 1.0;
    dlg.ExecuteFKey(0x72);
    EXPECT_EQ(g_ManualMoveSettings.CurJoySpeed[1], 42.0);
}

TEST_F(MainWindowKeysTest, ACommandListKeyEnablesStopAndSendsItsCommandsOnTheOperatingPagesOnly) {
    CKelvaneDlg& dlg = StartOn(kNodeInfo);
    g_FKeys[11].FKeyType = 4;
    g_FKeys[11].FKeyCommands = "!accel 0.2 0.2";
    const int flashes = ui::Dialog::flashCount();
    dlg.ExecuteFKey(0x7A);
    EXPECT_EQ(UiCalls(), Calls{});
    dlg.SelectNode(kNodePositionList);
    // Disabled on purpose: the key itself must enable STOP, so that the user can break off the
    // commands it sends.
    dlg.enableItem(IDC_STOP, false);
    dlg.ExecuteFKey(0x7A);
    EXPECT_EQ(UiCalls(), Calls{"SendString !accel 0.2 0.2\\r 0 0 0"});
    EXPECT_TRUE(dlg.isItemEnabled(IDC_STOP));
    EXPECT_EQ(ui::Dialog::flashCount(), flashes + 1);
}

// Each line that is not blank goes out with a carriage return and is followed by GetError. A file
// of blank lines sends nothing yet is confirmed, an empty file is neither confirmed nor refused,
// and a faulty file is refused whole with a message.
TEST_F(MainWindowKeysTest, ACommandFileSendsItsLinesEachWithAnErrorQueryAndRefusesOverlongLines) {
    CKelvaneDlg& dlg = StartOn(kNodeTerminal);
    const std::string path = SettingsPath("moves.txt");
    const std::string longLine(200, 'x');
    // What the file holds, the calls expected from it and whether the confirming flash follows.
    struct Case {
        std::string content;
        Calls calls;
        bool flash;
    };
    const Case cases[] = {
        {"!vel 10\r\n\r\n?pos\n",
         {"SendString !vel 10\\r 0 0 0", "GetError", "SendString ?pos\\r 0 0 0", "GetError"},
         true},
        {"\r\n\n", {}, true},
        {"", {}, false},
        // Read whole before the first line goes out: a line too long for the driver's buffer,
        // a last line cut inside, a NUL or a stray carriage return send nothing (and say why).
        {"!vel 1\n" + longLine + "\n?pos\n", {}, false},
        {"!vel 1\r\n!moa 10 2", {}, false},
        {std::string("!vel 1\r\n!moa 1\0"
                     "0 20\r\n",
                     19),
         {},
         false},
        {"?pos\r!moa 1 2 0 0\r\n", {}, false},
        {std::string(126, 'y') + "\n",
         {"SendString " + std::string(126, 'y') + "\\r 0 0 0", "GetError"},
         true},
    };
    g_FKeys[6].FKeyType = 5;
    g_FKeys[6].FKeyFileName = path;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 20));
        WriteFile(path, c.content);
        driver_->Clear();
        const int flashes = ui::Dialog::flashCount();
        // Derived from the table: a file with content but neither calls nor flash must have been
        // refused. The blank-line file has its flash and the empty file has no content, so neither
        // counts. Only a refusal gets a scripted answer for its message box.
        const bool refused = !c.content.empty() && c.calls.empty() && !c.flash;
        if (refused) ui::prompter().scriptAnswer(ui::Answer::Ok);
        dlg.ExecuteFKey(0x75);
        EXPECT_EQ(UiCalls(), c.calls);
        if (refused) {
            ASSERT_FALSE(ui::prompter().messages().empty());
            EXPECT_NE(
                ui::prompter().messages().back().text.find(" was refused; nothing of it was loaded or sent."),
                std::string::npos);
        }
        EXPECT_EQ(ui::Dialog::flashCount(), flashes + (c.flash ? 1 : 0));
    }
    // An error of the controller, and a file that cannot be opened, give no confirmation; the
    // file says why.
    WriteFile(path, "!bad\n");
    // The line itself is sent, but GetError now reports an error, and that alone must suppress the
    // flash.
    driver_->errorNumber = 5;
    int flashes = ui::Dialog::flashCount();
    dlg.ExecuteFKey(0x75);
    EXPECT_EQ(ui::Dialog::flashCount(), flashes);
    g_FKeys[6].FKeyFileName = SettingsPath("missing.txt");
    driver_->Clear();
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    dlg.ExecuteFKey(0x75);
    EXPECT_EQ(UiCalls(), Calls{});
    EXPECT_EQ(ui::prompter().messages().back().text,
              SettingsPath("missing.txt") +
                  " was refused; nothing of it was loaded or sent.\n\nIt does not exist.");
    EXPECT_EQ(ui::Dialog::flashCount(), flashes);
}

// Pressed once connected and once not, so a count of 1 shows that the second press was ignored.
// The main window does not flash for this key itself.
TEST_F(MainWindowKeysTest, TheAddPositionKeyAsksThePositionListWhileConnected) {
    CKelvaneDlg& dlg = StartOn(kNodePositionList);
    int inserts = 0;
    g_PositionListPage.Window()->onMessage(WM_POSLIST_INSERT_POS, [&inserts](ui::WParam, ui::LParam) {
        ++inserts;
        return ui::MsgResult{0};
    });
    g_FKeys[12].FKeyType = 7;
    const int flashes = ui::Dialog::flashCount();
    dlg.ExecuteFKey(0x7B);
    g_Connected = 0;
    dlg.ExecuteFKey(0x7B);
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(ui::Dialog::flashCount(), flashes);
}

// The menu holds a title, a separator and the keys F2 to F12, 13 items in all, so from index 2 on
// an item's index is its key number. A key that already jumps may be bound again, while one with
// another function, here F4 with a command list, is greyed.
TEST_F(MainWindowKeysTest, TheTreeMenuBindsAFreeKeyToTheNodeUnderTheCursor) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    ui::prompter().scriptPopup(5);
    g_FKeys[3].FKeyType = 6;
    g_FKeys[3].DialogCall = kNodeTerminal;
    g_FKeys[4].FKeyType = 4;
    auto* tree = dlg.itemAs<QTreeWidget>(IDC_TREE);
    QTreeWidgetItem* item = dlg.NodeItem(kNodeTrigger);
    // The menu takes its node from the cursor position, not from the selection, which is still on
    // Manual Move. The cursor therefore has to be over the Trigger item before the call.
    QCursor::setPos(tree->viewport()->mapToGlobal(tree->visualItemRect(item).center()));
    dlg.OnTreeRightClick();
    ASSERT_EQ(ui::prompter().popups().size(), 1u);
    const auto& items = ui::prompter().popups()[0].items;
    ASSERT_EQ(items.size(), 13u);
    EXPECT_EQ(items[0].text, "Assign to F-key: Trigger");
    EXPECT_FALSE(items[0].enabled);
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[2].text, "F2\t(free)");
    EXPECT_EQ(items[3].text, "F3\t> Command Terminal");
    EXPECT_TRUE(items[3].enabled);
    EXPECT_EQ(items[4].text, "F4\tExecute command list");
    EXPECT_FALSE(items[4].enabled);
    EXPECT_EQ(g_FKeys[5].FKeyType, 6);
    EXPECT_EQ(g_FKeys[5].DialogCall, kNodeTrigger);
    EXPECT_EQ(g_StatusWordCtrl->text().toStdString(), "F5 -> Trigger");
}

// A termination request while the tree's menu is open: the menu closes as if dismissed
// (nothing is assigned), the axes are stopped and the program closes, without waiting for
// the user to dismiss the menu.
TEST_F(MainWindowKeysTest, ATerminationRequestClosesAnOpenMenuAndThenTheProgram) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    const FKeyRecord before = g_FKeys[2];
    // A real menu is needed here; a scripted answer would return at once and leave nothing open
    // for the request to close.
    ui::prompter().setMode(ui::Prompter::Mode::Interactive);
    // Must exist before the signal is raised below, since the default action of SIGTERM would end
    // the test process.
    ui::TerminationRequests termination([&dlg] { dlg.CloseWhenFree(); });
    auto* tree = dlg.itemAs<QTreeWidget>(IDC_TREE);
    const QPoint node = tree->visualItemRect(dlg.NodeItem(kNodeTrigger)).center();
    bool menuShown = false;
    bool menuLeftOpen = false;
    QTimer watch;
    watch.setInterval(5);
    // Opening the menu blocks its caller, so the test watches from a timer, which still fires in
    // the menu's own event loop. The flag makes sure that the signal is sent once.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (menuShown || QApplication::activePopupWidget() == nullptr) return;
        menuShown = true;
        ::kill(::getpid(), SIGTERM);
        // Closed by the test only when the request left it open.
        QTimer::singleShot(waits::Ui(), &watch, [&] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                menuLeftOpen = true;
                menu->close();
            }
        });
    });
    watch.start();
    // Queued so that it runs inside runModal's event loop, with the menu open on top of it.
    QTimer::singleShot(0, [&] {
        QCursor::setPos(tree->viewport()->mapToGlobal(node));
        dlg.OnTreeRightClick();
    });
    EXPECT_EQ(dlg.runModal(), 2);
    EXPECT_TRUE(menuShown);
    EXPECT_FALSE(menuLeftOpen);
    EXPECT_EQ(g_FKeys[2].FKeyType, before.FKeyType);
    EXPECT_EQ(g_FKeys[2].DialogCall, before.DialogCall);
    // Searched instead of compared as a whole, because closing the program may add calls of its
    // own around the stop.
    const Calls calls = UiCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "StopAxes"), calls.end());
}

TEST_F(MainWindowKeysTest, AKeyPressedInTheTreeAlsoReachesTheCurrentPageWhichTakesTheFocus) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    std::vector<ui::WParam> pageKeys;
    // Replaces the page's key handling with a recorder. The key comes by a posted message, so the
    // test pumps until it arrives.
    g_Dialog1.Window()->onMessage(ui::WM_KEYDOWN, [&pageKeys](ui::WParam key, ui::LParam) {
        pageKeys.push_back(key);
        return ui::MsgResult{0};
    });
    PressKey(Tree(), Qt::Key_A);
    ASSERT_TRUE(pumpUntil([&] { return !pageKeys.empty(); }));
    EXPECT_EQ(pageKeys, std::vector<ui::WParam>{'A'});
    // The page may give the focus to one of its controls instead of its own window; both count.
    EXPECT_TRUE(dlg.focusWidget() == g_Dialog1.Window() ||
                g_Dialog1.Window()->isAncestorOf(dlg.focusWidget()));
}

}  // namespace
