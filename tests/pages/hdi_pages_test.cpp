// The input-device pages offscreen: the setup page's lists, gates, mode bits, mirrored
// travels and the lamp and wheel warning; the key-function page's lists, store rules,
// clearing and lock button; screenshots of both in three languages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <memory>
#include <string>

#include "app/page_helpers.h"
#include "app/page_tree_plan.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "common/result_words.h"
#include "main_window_fixture.h"
#include "pages/io/hdi_info_page.h"
#include "pages/io/hdi_setup2_page.h"
#include "pages/io/hdi_setup_page.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "recording_driver.h"

namespace {

// Exercises the input-device setup, key-function and diagnosis pages inside a running main window.
// A test starts on a tree node with a chosen controller type and firmware version, changes the
// global parameter image, and calls RefreshAll to bring the image onto the page. It then operates
// the controls and calls StorePage, or selects another node, to bring the page back into the
// image. The diagnosis page is fed by window messages instead, as the worker would send them.
// Where an exchange with the controller matters, a recording driver is set up and g_Connected is
// raised by hand.
class HdiPagesTest : public MainWindowTest {
  protected:
    void TearDown() override {
        // The connection flag drops before the window is taken down, and the recording driver is
        // released last, so it still exists while the base class cleans up.
        g_Connected = 0;
        MainWindowTest::TearDown();
        driver_.reset();
    }

    CKelvaneDlg& StartOn(int node, unsigned type = 0x4, double fw = 1.7) {
        CKelvaneDlg& dlg = Start();
        // Stops the timers so that no timed action changes the pages in the middle of a test.
        dlg.KillAllTimers();
        FullyEquipped();
        // Type and version are set after FullyEquipped, so the arguments have the last word, and
        // before the tree is rebuilt and the node selected, so both see them.
        g_ControllerType = type;
        g_FirmwareVersion = fw;
        EnableTreeAndRebuild();
        dlg.SelectNode(node);
        return dlg;
    }

    static ui::Page& SetupPage() { return *g_HdiSetup.Window(); }
    static ui::Page& Keys() { return *g_HdiSetup2.Window(); }
    static void Click(ui::Dialog& wnd, int id) { wnd.itemAs<QAbstractButton>(id)->click(); }
    static void Choose(ui::Dialog& wnd, int id, int index) {
        auto* combo = wnd.itemAs<QComboBox>(id);
        combo->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to reach the handlers of the page.
        Q_EMIT combo->activated(index);
    }
    static void Type(ui::Dialog& wnd, int id, const std::string& text) {
        auto* edit = wnd.itemAs<QLineEdit>(id);
        edit->setFocus();
        // Selecting the old text first makes insert replace it instead of adding to it. Tests that
        // depend on the reaction to typing use this helper; setItemText serves where the text is
        // merely put in place.
        edit->selectAll();
        edit->insert(QString::fromStdString(text));
    }
    static QColor TextColour(ui::Dialog& wnd, int id) {
        return wnd.item(id)->palette().color(QPalette::WindowText);
    }

    // A coaxial drive with a wheel on the analog interface, as the read-outs would report it.
    static void ShowDigitalDevice() {
        ui::Page& page = *g_HdiInfo.Window();
        // Stops the page's timer so that it cannot disturb the sample values before the picture is
        // taken.
        page.killTimer(1);
        ui::sendMessage(&page, WM_HDI_DEVICE, 3, 3);
        page.setItemText(IDC_HDIINFO_DEVICE_TEXT, "VELOMAR, Multi-Function Wheel [ID: 3 100%]");
        // What the worker's read-outs write into the value fields.
        for (int k = 0; k < 10; ++k) page.setItemText(kHdiChannelFields[k], std::to_string(500 + 3 * k));
        for (int k = 0; k < 4; ++k) {
            page.setItemText(kHdiVelocities[k], k == 0 ? "1.250" : "0.000");
            page.setItemText(kHdiSpeedIndices[k], std::to_string(k + 1));
        }
        page.setItemText(IDC_HDIINFO_WHEEL_INDEX, "2");
        page.setItemText(IDC_HDIINFO_WHEEL_POS, "-120");
        // The cast widens the negative offset with its sign, so it arrives as -40.
        ui::sendMessage(&page, WM_HDI_JOY1_OFFSET, 12, static_cast<ui::LParam>(-40));
        ui::sendMessage(&page, WM_HDI_JOY1, 300, 300);
        ui::sendMessage(&page, WM_HDI_JOY2, 120, 90);
        ui::sendMessage(&page, WM_HDI_KEYS, 0x11, 0);
    }

    std::unique_ptr<RecordingDriver> driver_;
};

// ---- Setup page --------------------------------------------------------------------------

TEST_F(HdiPagesTest, SetupShowsTheImageAndStoresDirectionsAndWheelAxisByTheirMappings) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiDevices);
    EXPECT_EQ(dlg.itemText(IDC_READ), "Read from Controller");
    EXPECT_EQ(dlg.itemText(IDC_SEND), "Write to Controller");
    EXPECT_EQ(dlg.itemText(IDC_STORE), "Store in Controller");
    EXPECT_EQ(dlg.itemText(IDC_DEFAULTS), "---");
    EXPECT_FALSE(dlg.isItemEnabled(IDC_STOP));
    // The four directions cover the mapping between value and list row: 0 is row 0, -1 is row 3
    // and -2 is row 4. The 5 has no row of its own and is shown as 2.
    g_AxisParams[0].JoystickDir = 5;
    g_AxisParams[1].JoystickDir = -2;
    g_AxisParams[2].JoystickDir = -1;
    g_AxisParams[3].JoystickDir = 0;
    g_AxisParams[0].JoyVel = 12.5;
    // A letter that names no axis is shown as Z.
    g_HdiSettings.ZwAxis = 'Q';
    dlg.RefreshAll(0, 0);
    ui::Page& page = SetupPage();
    EXPECT_EQ(page.itemText(kHdiJoyDir[0]), "2 (On, with current reduction)*");
    EXPECT_EQ(page.curSel(kHdiJoyDir[1]), 4);
    EXPECT_EQ(page.curSel(kHdiJoyDir[2]), 3);
    EXPECT_EQ(page.curSel(kHdiJoyDir[3]), 0);
    EXPECT_EQ(page.itemText(kHdiJoyVel[0]), "12.500");
    EXPECT_EQ(page.itemText(IDC_HDI_ZW_AXIS), "Z");
    g_HdiSetup.StorePage();
    // Storing writes what the list shows, so the 5 becomes 2 in the image and the unknown wheel
    // axis becomes a lower-case z. The values that have their own row come back unchanged.
    EXPECT_EQ(g_AxisParams[0].JoystickDir, 2);
    EXPECT_EQ(g_AxisParams[1].JoystickDir, -2);
    EXPECT_EQ(g_AxisParams[2].JoystickDir, -1);
    EXPECT_EQ(g_AxisParams[3].JoystickDir, 0);
    EXPECT_EQ(g_HdiSettings.ZwAxis, 'z');
}

TEST_F(HdiPagesTest, AVisitKeepsListValuesTheListsCannotShow) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiDevices, 0x100, 1.8);
    for (AxisParams& p : g_AxisParams) {
        // None of these values has a row in its list. Unlike the direction above, they must not be
        // forced to a neighbouring row.
        p.JoystickMode = 9;
        p.JoyCurve = 7;
        p.JoyToAxis = -5;
    }
    g_HdiSettings.KeyMode = 4;
    dlg.RefreshAll(0, 0);
    EXPECT_EQ(SetupPage().curSel(IDC_HDI_JOY_MODE), -1);
    EXPECT_EQ(SetupPage().curSel(IDC_HDI_KEY_MODE), -1);
    // Changing the node stores the page being left. A list without a selection has to leave its
    // value alone, otherwise merely looking at the page would alter the parameters.
    dlg.SelectNode(kNodeHdiKeys);
    for (const AxisParams& p : g_AxisParams) {
        EXPECT_EQ(p.JoystickMode, 9);
        EXPECT_EQ(p.JoyCurve, 7);
        EXPECT_EQ(p.JoyToAxis, -5);
    }
    EXPECT_EQ(g_HdiSettings.KeyMode, 4);
}

TEST_F(HdiPagesTest, OlderFamilyWritesBackOnlyItsFields) {
    // The version is set very high on purpose: with type 0x1 these fields must stay out of the
    // image because of the family, however new the firmware is.
    CKelvaneDlg& dlg = StartOn(kNodeHdiDevices, 0x1, 9.99);
    dlg.RefreshAll(0, 0);
    ui::Page& page = SetupPage();
    for (int id : {kHdiJoyVel[0], kHdiKeySpeed1[0], kHdiKeySpeed2[1], kHdiHwFactor[0], kHdiHwFactorB[1],
                   kHdiTbFactor[2], int(IDC_HDI_ZW_TRAVEL1)})
        Type(page, id, "7.5");
    Type(page, IDC_HDI_JOY_WINDOW, "33");
    page.check(IDC_HDI_HW_FILTER, false);
    Choose(page, IDC_HDI_JOY_MODE, 4);
    g_HdiSetup.StorePage();
    // The comparison works because the test has not touched these parameters before, so an
    // unchanged value equals that of a fresh object.
    const AxisParams defaults;
    EXPECT_EQ(g_AxisParams[0].JoyVel, defaults.JoyVel);
    EXPECT_EQ(g_AxisParams[0].KeySpeed1, defaults.KeySpeed1);
    EXPECT_EQ(g_AxisParams[1].KeySpeed2, defaults.KeySpeed2);
    EXPECT_EQ(g_AxisParams[0].HwFactor, defaults.HwFactor);
    EXPECT_EQ(g_AxisParams[1].HwFactorB, defaults.HwFactorB);
    EXPECT_EQ(g_AxisParams[2].TbFactor, defaults.TbFactor);
    EXPECT_EQ(g_AxisParams[3].HwFilter, defaults.HwFilter);
    EXPECT_EQ(g_HdiSettings.ZwTravel1, HdiSettings{}.ZwTravel1);
    // The window and the mode have one control each on the page, but storing copies them to each
    // axis.
    for (const AxisParams& p : g_AxisParams) {
        EXPECT_EQ(p.JoyWindow, 33);
        EXPECT_EQ(p.JoystickMode, 4);
    }
}

TEST_F(HdiPagesTest, KeySettingsAreStoredBeforeTheyAreShownEnabled) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiDevices, 0x4, 1.35);
    dlg.RefreshAll(0, 0);
    ui::Page& page = SetupPage();
    EXPECT_FALSE(page.isItemEnabled(kHdiKeySpeed1[0]));
    EXPECT_FALSE(page.isItemEnabled(kHdiHwFactorB[0]));
    // setItemText also fills disabled fields. With type 0x4 and version 1.35 the fields are
    // disabled, yet StorePage still writes them, so the store rule is separate from the enable
    // rule.
    page.setItemText(kHdiKeySpeed1[0], "3.25");
    page.setItemText(kHdiHwFactorB[0], "2.5");
    page.setItemText(IDC_HDI_JOY_WINDOW, "");
    g_HdiSetup.StorePage();
    EXPECT_EQ(g_AxisParams[0].KeySpeed1, 3.25);
    EXPECT_EQ(g_AxisParams[0].HwFactorB, 2.5);
    EXPECT_EQ(g_AxisParams[2].JoyWindow, AxisParams{}.JoyWindow);
}

TEST_F(HdiPagesTest, ModeBoxesWriteTheirBitAtOnceButSwapYzOnlyOnStore) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiDevices, 0x100, 1.8);
    // Two bits that the clicks below do not operate are set beforehand to show that they survive.
    // The value runs from 0x8020 to 0x8820 with the quick bit, back to 0x8020, and ends as 0x8220
    // once the swap is stored.
    g_AxisParams[0].HdiMode = 0x20 | 0x8000;
    dlg.RefreshAll(0, 0);
    ui::Page& page = SetupPage();
    Click(page, IDC_HDI_QUICK);
    EXPECT_EQ(g_AxisParams[0].HdiMode, 0x20 | 0x8000 | 0x800);
    Click(page, IDC_HDI_SWAP_YZ);
    // The swap box is ticked on the page, but its bit 0x200 must wait for the store. The second
    // quick click below must not carry it along either.
    EXPECT_EQ(g_AxisParams[0].HdiMode & 0x200, 0);
    Click(page, IDC_HDI_QUICK);
    EXPECT_EQ(g_AxisParams[0].HdiMode, 0x20 | 0x8000);
    // Leaving the page stores it, and only now does the swap bit arrive.
    dlg.SelectNode(kNodeHdiKeys);
    EXPECT_EQ(g_AxisParams[0].HdiMode, 0x20 | 0x8000 | 0x200);
}

TEST_F(HdiPagesTest, WheelTravelsMirrorTypingButNotARefresh) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiDevices);
    g_HdiSettings.ZwTravel1 = 0.25;
    dlg.RefreshAll(0, 0);
    ui::Page& page = SetupPage();
    EXPECT_EQ(page.itemText(IDC_HDI_ZW_MIRROR1), "0.250");
    // Leaves a stale value in the mirror field. The refresh that follows must still show the
    // travel from the image, not the 9.
    page.setItemText(IDC_HDI_ZW_MIRROR1, "9");
    g_HdiSettings.ZwTravel1 = 0.5;
    g_HdiSetup.RefreshPage();
    EXPECT_EQ(page.itemText(IDC_HDI_ZW_TRAVEL1), "0.500");
    Type(page, IDC_HDI_ZW_TRAVEL1, "1.75");
    // The mirror takes the typed text as it is, without the three decimals that a refresh would
    // give it.
    EXPECT_EQ(page.itemText(IDC_HDI_ZW_MIRROR1), "1.75");
    // Mirroring works in the other direction too, from the mirror field to the travel, and the
    // store then picks up the result.
    Type(page, IDC_HDI_ZW_MIRROR3, "4.5");
    EXPECT_EQ(page.itemText(IDC_HDI_ZW_TRAVEL3), "4.5");
    g_HdiSetup.StorePage();
    EXPECT_EQ(g_HdiSettings.ZwTravel1, 1.75);
    EXPECT_EQ(g_HdiSettings.ZwTravel3, 4.5);
}

TEST_F(HdiPagesTest, LampOnWithTheWheelOnASwitchedOffAxisWarnsInRed) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiDevices, 0x4, 1.7);
    // The warning needs three things together: the lamp bit 0x4 in the mode of the first axis, the
    // wheel assigned to an axis, and that axis switched off. Here it is z, the third axis, with
    // direction 0.
    g_AxisParams[0].HdiMode |= 0x4;
    g_AxisParams[2].JoystickDir = 0;
    g_HdiSettings.ZwAxis = 'z';
    dlg.RefreshAll(0, 0);
    ui::Page& page = SetupPage();
    EXPECT_TRUE(g_HdiSetup.Conflict());
    EXPECT_TRUE(page.isItemShown(IDC_HDI_CONFLICT));
    EXPECT_EQ(page.itemText(IDC_HDI_CONFLICT), "Not possible! F1 = Help.");
    EXPECT_FALSE(page.isItemEnabled(IDC_HDI_LAMP_GROUP));
    EXPECT_EQ(TextColour(page, IDC_HDI_LAMP_ON), QColor(160, 16, 16));
    EXPECT_EQ(TextColour(page, IDC_HDI_CONFLICT), QColor(160, 16, 16));
    // Switching the third axis on removes the warning at once, without a store or a refresh.
    Choose(page, kHdiJoyDir[2], 1);
    EXPECT_FALSE(page.isItemShown(IDC_HDI_CONFLICT));
    EXPECT_TRUE(page.isItemEnabled(IDC_HDI_LAMP_GROUP));
    EXPECT_NE(TextColour(page, IDC_HDI_LAMP_ON), QColor(160, 16, 16));
    Choose(page, kHdiJoyDir[3], 1);
    Choose(page, IDC_HDI_ZW_AXIS, 3);
    EXPECT_FALSE(g_HdiSetup.Conflict());
    // With only three axes the fourth one is not available, so the same wheel choice becomes a
    // conflict although its direction is on. Choosing it again makes the page evaluate the
    // condition anew.
    g_AxisCount = 3;
    Choose(page, IDC_HDI_ZW_AXIS, 3);
    EXPECT_TRUE(g_HdiSetup.Conflict());
    // Clearing the lamp removes one of the conditions and also clears its bit in the image
    // immediately.
    Click(page, IDC_HDI_LAMP_ON);
    EXPECT_FALSE(g_HdiSetup.Conflict());
    EXPECT_EQ(g_AxisParams[0].HdiMode & 0x4, 0);
}

TEST_F(HdiPagesTest, NoLampWarningOnTheNewerFamilyFrom1751) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiDevices, 0x100, 1.751);
    // Sets up the lamp and the switched-off third axis as in the test before; type 0x100 from
    // version 1.751 on must accept it.
    g_AxisParams[0].HdiMode |= 0x4;
    g_AxisParams[2].JoystickDir = 0;
    dlg.RefreshAll(0, 0);
    EXPECT_FALSE(SetupPage().isItemShown(IDC_HDI_CONFLICT));
    EXPECT_TRUE(SetupPage().isItemEnabled(IDC_HDI_LAMP_GROUP));
}

TEST_F(HdiPagesTest, StoreShowsDashesWhenDeclinedAndRightClickOffersThePopup) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiDevices);
    g_Settings.ShowErrorProtocol = 1;
    driver_ = std::make_unique<RecordingDriver>(*g_Driver);
    g_Connected = 1;
    ui::prompter().scriptAnswer(ui::Answer::Cancel);
    dlg.check(IDC_STORE, true);
    // Created before the message is sent, because the word on the button is replaced again
    // afterwards and could not be read later.
    const ResultWords words;
    ui::sendMessage(g_HdiSetup.Window(), WM_PAGE_STORE);
    EXPECT_EQ(words.Last(IDC_STORE), "---");
    EXPECT_FALSE(dlg.isChecked(IDC_STORE));
    EXPECT_TRUE(dlg.isItemEnabled(IDC_STORE));
    // rfind with position 0 matches only at the beginning, so this requires that no recorded call
    // starts with SendString: after the declined question nothing may go out.
    for (const std::string& call : driver_->Calls()) EXPECT_NE(call.rfind("SendString", 0), 0u) << call;

    SetupPage().check(IDC_HDI_SWAP_XY, true);
    ui::prompter().scriptPopup(kPageMenuCancel);
    // The right click stores the page before the popup opens. The box ticked above reaches the
    // image although the popup is cancelled.
    ui::sendMessage(g_HdiSetup.Window(), ui::kMsgRButtonDown);
    EXPECT_EQ(g_AxisParams[3].JoyChangeAxis, 1);
    ASSERT_EQ(ui::prompter().popups().size(), 1u);
    EXPECT_EQ(ui::prompter().popups()[0].items.size(), 4u);
}

// ---- Key-function page -------------------------------------------------------------------

TEST_F(HdiPagesTest, KeyListsFollowTheFirmwareAndSelectTheCodePlusOne) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiKeys, 0x100, 1.7829);
    // A list row is the function code plus one, because row 0 stands for -1. The 129 rows
    // therefore reach up to code 127, and 128 finds no row.
    g_HdiSettings.KeyFunc[0] = -1;
    g_HdiSettings.KeyFunc[1] = 70;
    g_HdiSettings.KeyFunc[2] = 128;
    g_HdiSettings.KeyFunc[3] = 127;
    g_HdiSettings.KeyFuncParam[1] = -3;
    dlg.RefreshAll(0, 0);
    ui::Page& page = Keys();
    EXPECT_EQ(page.count(kHdiKeyFunction[0]), 129);
    EXPECT_EQ(page.textAt(kHdiKeyFunction[0], 22), "21 : --");
    EXPECT_EQ(page.textAt(kHdiKeyFunction[0], 65), "64 : Delete the entire snapshot array");
    EXPECT_EQ(page.curSel(kHdiKeyFunction[0]), 0);
    EXPECT_EQ(page.itemText(kHdiKeyFunction[1]),
              "70 : Execute MORVA ASCII command(s) defined by !keyfunctext");
    EXPECT_EQ(page.curSel(kHdiKeyFunction[2]), -1);
    EXPECT_EQ(page.itemText(kHdiKeyParam[1]), "-3");
    EXPECT_EQ(dlg.itemText(IDC_READ), "Read from Controller");
    g_FirmwareVersion = 1.78;
    // With version 1.78 code 127 still has a row, but only dashes as its description, so an older
    // firmware does not shorten the list at this point.
    dlg.RefreshAll(0, 0);
    EXPECT_EQ(page.itemText(kHdiKeyFunction[3]), "127 : --");
    g_HdiSetup2.StorePage();
    // The code without a row is kept on store, and row 0 turns back into -1.
    EXPECT_EQ(g_HdiSettings.KeyFunc[2], 128);
    EXPECT_EQ(g_HdiSettings.KeyFunc[0], -1);
}

TEST_F(HdiPagesTest, KeyStoreReadsParametersUnsignedAndCutsTheText) {
    StartOn(kNodeHdiKeys, 0x100, 1.826);
    ui::Page& page = Keys();
    // Row 71 stands for code 70.
    Choose(page, kHdiKeyFunction[0], 71);
    // The largest unsigned 32-bit number becomes -1 in the signed field. Text that is no number
    // gives 0.
    page.setItemText(kHdiKeyParam[0], "4294967295");
    page.setItemText(kHdiKeyParam[1], "abc");
    page.setItemText(kHdiKeyParam[2], "12");
    const std::string seventy(70, 'k');
    page.setItemText(IDC_HDIKEY_TEXT, seventy);
    g_HdiSetup2.StorePage();
    EXPECT_EQ(g_HdiSettings.KeyFunc[0], 70);
    EXPECT_EQ(g_HdiSettings.KeyFuncParam[0], -1);
    EXPECT_EQ(g_HdiSettings.KeyFuncParam[1], 0);
    EXPECT_EQ(g_HdiSettings.KeyFuncParam[2], 12);
    EXPECT_EQ(g_HdiSettings.KeyFuncText.str(), seventy.substr(0, 62));
}

// The key text is cut after its 62nd letter, never inside one.
TEST_F(HdiPagesTest, TheKeyTextKeepsItsLetters) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiKeys, 0x100, 1.826);
    const std::string part = "Schöne Größe für Tasten! ";  // 25 letters
    // The three parts make 75 letters, and the cut leaves 25 + 25 + 12. In UTF-8 a part takes 29
    // bytes, so counting 62 bytes instead would stop after 58 + 4, in the middle of the first ö of
    // the third part.
    Keys().setItemText(IDC_HDIKEY_TEXT, part + part + part);
    dlg.SelectNode(kNodeHdiDevices);
    EXPECT_EQ(g_HdiSettings.KeyFuncText.str(), part + part + "Schöne Größe");
}

TEST_F(HdiPagesTest, ClearKeysKeepsTextAndLockClearAllResetsThem) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiKeys, 0x100, 1.826);
    g_FeatKeyFunctions = 1;
    g_HdiSettings.KeyFunc[1] = 30;
    g_HdiSettings.KeyFuncParam[1] = 5;
    g_HdiSettings.KeyFuncText = "?pos";
    g_HdiSettings.KeyFuncLock = 1;
    dlg.RefreshAll(0, 0);
    ui::Page& page = Keys();
    // Clearing the keys resets functions and parameters in the image at once, while text and lock
    // remain. The second button resets those two as well and leaves a dash as the text.
    Click(page, IDC_HDIKEY_CLEAR_KEYS);
    EXPECT_TRUE(page.isChecked(IDC_HDIKEY_LOCK));
    EXPECT_EQ(page.itemText(IDC_HDIKEY_TEXT), "?pos");
    EXPECT_EQ(page.itemText(kHdiKeyFunction[1]), "  0 : Default key function of the MORVA");
    EXPECT_EQ(g_HdiSettings.KeyFuncParam[1], 0);
    Click(page, IDC_HDIKEY_CLEAR_ALL);
    EXPECT_FALSE(page.isChecked(IDC_HDIKEY_LOCK));
    EXPECT_EQ(page.itemText(IDC_HDIKEY_TEXT), "-");
    EXPECT_EQ(g_HdiSettings.KeyFuncLock, 0);
}

TEST_F(HdiPagesTest, LockButtonNeedsTheCapabilityAndAFailedExchangeFlashesError) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiKeys, 0x100, 1.826);
    g_FeatKeyFunctions = 0;
    dlg.RefreshAll(0, 0);
    ui::Page& page = Keys();
    EXPECT_FALSE(page.isItemEnabled(IDC_HDIKEY_SET_LOCK));
    EXPECT_FALSE(page.isItemEnabled(IDC_HDIKEY_LOCK));
    driver_ = std::make_unique<RecordingDriver>(*g_Driver);
    g_Connected = 1;
    // The button is disabled, so the handler is called directly. It has to check the capability
    // itself and send nothing.
    g_HdiSetup2.OnSetKeyFunctionLock();
    EXPECT_TRUE(driver_->Calls().empty());

    g_FeatKeyFunctions = 1;
    // The refresh comes before the box is ticked, since it would set the box from the image again.
    dlg.RefreshAll(0, 0);
    page.check(IDC_HDIKEY_LOCK, true);
    // Makes the recording driver report a failed exchange.
    driver_->sendResult = -1;
    const ResultWords words;
    g_HdiSetup2.OnSetKeyFunctionLock();
    EXPECT_EQ(words.Last(IDC_HDIKEY_SET_LOCK), "ERROR!");
    // The error word is shown only for a moment; by the time the handler returns, the button has
    // its own text back.
    EXPECT_EQ(page.itemText(IDC_HDIKEY_SET_LOCK), ">> SET Lock State");
    EXPECT_EQ(driver_->Count("SendString !keyfunclock 1\\r?err\\r 31 1 250"), 1);
    // The lock state is taken into the image even though the exchange failed.
    EXPECT_EQ(g_HdiSettings.KeyFuncLock, 1);
}

// ---- Diagnosis page ----------------------------------------------------------------------

TEST_F(HdiPagesTest, DigitalDeviceWithWheelShowsBarsKeysAndNoGrid) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiInfo, 0x100, 1.7);
    g_FeatDigitalHdi = 1;
    dlg.RefreshAll(0, 0);
    ui::Page& page = *g_HdiInfo.Window();
    EXPECT_EQ(page.itemText(IDC_HDIINFO_DEVICE_GROUP), "Digital Input Device");
    g_Connected = 1;
    ui::sendMessage(&page, WM_HDI_DEVICE, 3, 3);
    EXPECT_EQ(g_HdiInfo.DeviceId(), 3);
    EXPECT_TRUE(page.isItemShown(IDC_HDIINFO_BAR_X));
    EXPECT_TRUE(page.isItemShown(IDC_HDIINFO_KEY_TEXT));
    EXPECT_FALSE(page.isItemShown(kHdiGridSignals[0]));
    EXPECT_TRUE(page.isItemShown(IDC_HDIINFO_WHEEL_POS));
    // Bits 0 and 4 are set and give the two names. Pictures 0 and 1 turn to pressed, so the number
    // of a picture is not the number of its bit. Key 2 exists but is released, and the fourth key
    // is missing on this device.
    ui::sendMessage(&page, WM_HDI_KEYS, 0x11, 0);
    EXPECT_EQ(page.itemText(IDC_HDIINFO_KEY_TEXT), "F1 Z ");
    EXPECT_EQ(g_HdiInfo.KeyPicture(0), kPicHdiKeyPressed[0]);
    EXPECT_EQ(g_HdiInfo.KeyPicture(1), kPicHdiKeyPressed[1]);
    EXPECT_EQ(g_HdiInfo.KeyPicture(2), kPicHdiKeyReleased[2]);
    EXPECT_EQ(g_HdiInfo.KeyPicture(3), kPicHdiKeyMissing);
    // The amplitudes arrive as percentages here and are shown unchanged; the higher one changes
    // the colour of its bar.
    ui::sendMessage(&page, WM_HDI_AMPLITUDE, 62, 91);
    EXPECT_EQ(page.itemText(IDC_HDIINFO_AMP_X), "62 %");
    EXPECT_EQ(page.pos(IDC_HDIINFO_BAR_Y), 91);
    EXPECT_EQ(g_HdiInfo.BarColourOf(0), 0);
    EXPECT_EQ(g_HdiInfo.BarColourOf(1), 1);
    // Switching to a device without a wheel must undo what the former one showed: the wheel item
    // is hidden and the third channel is disabled.
    ui::sendMessage(&page, WM_HDI_DEVICE, 12, 0);
    EXPECT_EQ(page.itemText(kHdiChannelLabels[0]), "X [%]:");
    EXPECT_FALSE(page.isItemEnabled(kHdiChannelLabels[2]));
    EXPECT_FALSE(page.isItemShown(IDC_HDIINFO_WHEEL_INDEX));
}

TEST_F(HdiPagesTest, AnalogCoaxialDriveAmplitudeAgainstItsOffsets) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiInfo, 0x4, 1.7);
    g_FeatDigitalHdi = 0;
    dlg.RefreshAll(0, 0);
    ui::Page& page = *g_HdiInfo.Window();
    ui::sendMessage(&page, WM_HDI_DEVICE, 3, 1);
    EXPECT_TRUE(page.isItemShown(kHdiGridSignals[0]));
    EXPECT_EQ(page.itemText(IDC_HDIINFO_ADC_GROUP), "HDI 10 Bit ADC");
    // Offsets come before the positions, because the amplitude is worked out against them. The raw
    // pair 300, 300 gives 89 percent here with offsets 12 and -40, but 82 percent for the second
    // drive, which gets no offsets in this test.
    ui::sendMessage(&page, WM_HDI_JOY1_OFFSET, 12, static_cast<ui::LParam>(-40));
    ui::sendMessage(&page, WM_HDI_JOY1, 300, 300);
    EXPECT_EQ(page.itemText(IDC_HDIINFO_AMP_X), "89 %");
    EXPECT_EQ(page.itemText(kHdiGridOffsets[1]), "-40");
    EXPECT_EQ(g_HdiInfo.BarColourOf(0), 1);
    ui::sendMessage(&page, WM_HDI_JOY2, 300, 300);
    EXPECT_EQ(page.itemText(IDC_HDIINFO_AMP_Y), "82 %");
    // At 82 percent the bar keeps colour 0, at 89 it has colour 1, so the change lies between the
    // two.
    EXPECT_EQ(g_HdiInfo.BarColourOf(1), 0);
    ui::sendMessage(&page, WM_HDI_KEY_VOLTAGE, 800, 0);
    EXPECT_EQ(page.itemText(IDC_HDIINFO_KEY_TEXT), "XY");
}

// ---- Screenshots -------------------------------------------------------------------------

TEST_F(HdiPagesTest, ScreenshotsOfTheSetupPagesInThreeLanguages) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiDevices, 0x4, 1.7);
    // Lamp on and third axis off bring the red warning into the picture of the setup page.
    g_AxisParams[0].HdiMode |= 0x4;
    g_AxisParams[2].JoystickDir = 0;
    g_HdiSettings.KeyFunc[0] = 70;
    g_HdiSettings.KeyFuncText = "?pos";
    dlg.RefreshAll(0, 0);
    const char* languages[] = {"en", "de", "fr"};
    const QDir out(QCoreApplication::applicationDirPath());
    const std::pair<int, const char*> pages[] = {{kNodeHdiDevices, "hdi_devices"},
                                                 {kNodeHdiInfo, "hdi_info"}};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        for (const auto& [node, name] : pages) {
            dlg.SelectNode(node);
            dlg.RefreshAll(0, 0);
            // The sample values go in after the refresh, which could otherwise overwrite them.
            if (node == kNodeHdiInfo) ShowDigitalDevice();
            const std::string file = std::string(name) + "_" + languages[language] + ".png";
            EXPECT_TRUE(dlg.grab().toImage().save(out.filePath(QString::fromStdString(file))));
        }
    }
}

TEST_F(HdiPagesTest, ScreenshotsOfTheKeyFunctionPageInThreeLanguages) {
    CKelvaneDlg& dlg = StartOn(kNodeHdiKeys, 0x100, 1.826);
    g_FeatKeyFunctions = 1;
    g_HdiSettings.KeyFunc[0] = 70;
    g_HdiSettings.KeyFunc[1] = 53;
    g_HdiSettings.KeyFuncText = "?pos";
    const char* languages[] = {"en", "de", "fr"};
    const QDir out(QCoreApplication::applicationDirPath());
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg.RefreshAll(0, 0);
        // The refresh must leave the tree on this node, or the picture would show a different page
        // under this file name.
        ASSERT_EQ(CurrentNode(), kNodeHdiKeys);
        const std::string file = std::string("hdi_keys_") + languages[language] + ".png";
        EXPECT_TRUE(dlg.grab().toImage().save(out.filePath(QString::fromStdString(file))));
    }
}

}  // namespace
