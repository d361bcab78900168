// The ETS editor page offscreen: its grid built from the row table, the gates of service
// mode, the column headers and the row rules, linked apply boxes, lists, the stores into
// the ETS image (and the assignment bits a store must keep), the overview and its
// pictures, the service menus' items, and screenshots of the five tabs in three languages.
#include "pages/ets/ets_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "core/controller_units.h"
#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/ets_file.h"
#include "link/controller_identity.h"
#include "main_window_fixture.h"
#include "pages/ets/ets_grid.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "res/pictures.h"

namespace {

// Puts a started main window on one ETS slot and drives its page as a user would, through clicks,
// typed texts and right-clicks. The tests write the global ETS image directly, so each such write
// needs a refresh before the page shows it. In the other direction, edits reach the image when
// StoreToImage runs or when a tab change or a hide stores them.
class EtsPageTest : public MainWindowTest {
  protected:
    // The page belongs to the global g_DialogEts, so the reference is usable once StartOn has
    // selected an ETS node.
    ui::Page& Page() { return *g_DialogEts.Window(); }

    // Brings up the dialog with a known controller and selects the node of the given slot. Tests
    // that need another controller type or firmware set the globals afterwards and refresh,
    // because this function overwrites them.
    CKelvaneDlg& StartOn(int slot, bool service) {
        CKelvaneDlg& dlg = Start();
        // With the timers stopped, nothing but the test's own calls changes the page between two
        // checks.
        dlg.KillAllTimers();
        FullyEquipped();
        // Set after FullyEquipped so that these values hold whatever that call put there.
        g_ControllerType = 0x100;
        g_FirmwareVersion = 1.85;
        g_ServiceFile = service ? 1 : 0;
        g_ServiceRestricted = 0;
        EnableTreeAndRebuild();
        // Ticks the four column headers in the image before the page is shown. With a header
        // cleared, the whole column would be disabled and the tests of single cells would fail.
        for (int a = 0; a < 4; ++a) g_EtsImage.Axis[slot][a].Apply = 1;
        dlg.SelectNode(kNodeFirstEtsSlot + slot);
        return dlg;
    }

    void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }

    // A right-click with the mouse pointer at the centre of a control.
    void RightClickAt(int id) {
        // The message below carries zero coordinates, so the page has to find the control from the
        // pointer. The pointer must therefore be placed first.
        ui::setCursorPos(Page().itemScreenRect(id).center());
        Page().dispatchMessage(ui::kMsgRButtonDown, 0, 0);
    }

    // Reads the popup recorded last, so a menu must have been opened before the call; with no
    // popup recorded there is no last element to read.
    std::vector<std::string> MenuTexts() const {
        std::vector<std::string> texts;
        for (const ui::MenuItem& item : ui::prompter().popups().back().items) texts.push_back(item.text);
        return texts;
    }
};

TEST_F(EtsPageTest, TheGridIsBuiltOnceFromTheRowTable) {
    StartOn(0, true);
    EXPECT_EQ(g_DialogEts.RegisteredCount(), 445);
    // A second build must register nothing more, or the same control ids would be present twice.
    g_DialogEts.BuildParameterGrid();
    EXPECT_EQ(g_DialogEts.RegisteredCount(), 445);
    for (int a = 0; a < 4; ++a)
        EXPECT_EQ(Page().itemText(EtsColumnCheckId(a)), std::string("--- ") + "XYZA"[a] + " ---");
    EXPECT_EQ(Page().itemText(EtsCellId(10, 0)), "Swap");
    EXPECT_EQ(Page().itemText(EtsCellId(11, 0)), "Rev.");
    // Rows on one tab stand 15 units apart, on CAL / RM 17.
    const int drive = Page().itemRect(EtsCellId(1, 0)).top() - Page().itemRect(EtsCellId(0, 0)).top();
    // Both distances are measured between the top edges of neighbouring rows and compared with the
    // dialog units converted to pixels. The tolerance of one pixel absorbs the rounding of each
    // position.
    const int cal = Page().itemRect(EtsCellId(23, 0)).top() - Page().itemRect(EtsCellId(22, 0)).top();
    EXPECT_NEAR(drive, Page().toPixels({0, 0, 0, 15}).height(), 1);
    EXPECT_NEAR(cal, Page().toPixels({0, 0, 0, 17}).height(), 1);
}

TEST_F(EtsPageTest, TabsShowTheirRowsAndTheHeadersOutsideTheOverview) {
    StartOn(0, true);
    EXPECT_EQ(g_DialogEts.CurrentTab(), 0);
    EXPECT_TRUE(Page().isItemShown(IDC_ETS_FACTORY_X));
    EXPECT_FALSE(Page().isItemShown(EtsColumnCheckId(0)));
    // Tab ids are consecutive from the overview, so adding 2 selects tab 2.
    Click(IDC_ETS_TAB_OVERVIEW + 2);
    EXPECT_EQ(g_DialogEts.CurrentTab(), 2);
    EXPECT_FALSE(Page().isItemShown(IDC_ETS_FACTORY_X));
    EXPECT_FALSE(Page().isItemShown(IDC_ETS_WRITE_USER_DATA));
    EXPECT_TRUE(Page().isItemShown(EtsColumnCheckId(0)));
    EXPECT_TRUE(Page().isItemShown(EtsListId(12, 0)));
    EXPECT_TRUE(Page().isItemShown(EtsCellId(30, 3)));
    EXPECT_FALSE(Page().isItemShown(EtsCellId(0, 0)));
    // The serial number stays visible on a grid tab, unlike the overview's pictures and its write
    // button.
    EXPECT_TRUE(Page().isItemShown(IDC_ETS_SERIAL));
}

TEST_F(EtsPageTest, WithoutServiceModeValuesShowButNothingCanBeEdited) {
    StartOn(0, false);
    g_EtsImage.Axis[0][1].PitchDefault = 2.5;
    // Bit 0 of the assignment word belongs to parameter 0, whose apply box is checked below.
    g_EtsImage.Axis[0][1].SetAssignWord(0x1);
    g_DialogEts.RefreshPage(0);
    // The value 2.5 is shown with four decimals, as "2.5000", even though the cell cannot be
    // edited.
    EXPECT_EQ(Page().itemText(EtsCellId(0, 1)), "2.5000");
    EXPECT_TRUE(Page().isChecked(EtsApplyCheckId(0, 1)));
    // Walks the row table itself, so a row added there is covered without a change here.
    for (const EtsGridRow& row : kEtsGridRows) {
        for (int a = 0; a < 4; ++a)
            EXPECT_FALSE(Page().isItemEnabled(EtsApplyCheckId(row.Parameter, a))) << row.Parameter;
    }
    EXPECT_FALSE(Page().isItemEnabled(EtsCellId(0, 1)));
    EXPECT_FALSE(Page().isItemEnabled(EtsColumnCheckId(0)));
    EXPECT_FALSE(Page().isItemEnabled(IDC_ETS_SERIAL));
    EXPECT_FALSE(dlg_->isItemEnabled(IDC_OPEN_ETS));
    // No menu opens.
    RightClickAt(IDC_ETS_FACTORY_X);
    // No answer is scripted for a popup, and the empty list shows that the right-click did not get
    // as far as asking for one.
    EXPECT_TRUE(ui::prompter().popups().empty());
}

TEST_F(EtsPageTest, ColumnHeaderAndRowRulesGateTheCells) {
    StartOn(0, true);
    EXPECT_TRUE(Page().isItemEnabled(EtsApplyCheckId(0, 1)));
    // A cell opens for editing when its column header, its row rule and its apply box all allow
    // it. This ticks the apply box of parameter 0 for Y and leaves X without it.
    g_EtsImage.Axis[0][1].SetAssignWord(0x1);
    g_DialogEts.RefreshPage(0);
    EXPECT_TRUE(Page().isItemEnabled(EtsCellId(0, 1)));
    EXPECT_FALSE(Page().isItemEnabled(EtsCellId(0, 0)));  // apply box not ticked
    // "Anglecorr Y:" only in the Y column.
    EXPECT_FALSE(Page().isItemEnabled(EtsApplyCheckId(17, 0)));
    EXPECT_TRUE(Page().isItemEnabled(EtsApplyCheckId(17, 1)));
    // The header of Y cleared: its whole column is disabled, and Apply follows at once.
    Click(EtsColumnCheckId(1));
    // The click writes Apply straight into the image; there is no StoreToImage call before this
    // check.
    EXPECT_EQ(g_EtsImage.Axis[0][1].Apply, 0u);
    EXPECT_FALSE(Page().isItemEnabled(EtsApplyCheckId(0, 1)));
    EXPECT_FALSE(Page().isItemEnabled(EtsCellId(0, 1)));
    // A compact controller offers only backlash, angle correction, length and lock.
    g_ControllerType = 0x8;
    // The gates are worked out again at a refresh; changing the controller type alone leaves the
    // enabled states as they were.
    g_DialogEts.RefreshOverview();
    EXPECT_FALSE(Page().isItemEnabled(EtsApplyCheckId(0, 0)));
    EXPECT_TRUE(Page().isItemEnabled(EtsApplyCheckId(16, 0)));
    EXPECT_TRUE(Page().isItemEnabled(EtsApplyCheckId(19, 0)));
}

TEST_F(EtsPageTest, LinkedApplyBoxesAndTheBitsTheyStore) {
    g_CapEtsExtended = 1;
    StartOn(0, true);
    // Click sends a real button click, so the page's own handler runs and ticks the partner boxes.
    // Setting the box directly would not test the link.
    Click(EtsApplyCheckId(8, 2));
    EXPECT_TRUE(Page().isChecked(EtsApplyCheckId(9, 2)));
    Click(EtsApplyCheckId(30, 3));
    for (int p : {31, 36, 37, 38, 39}) EXPECT_TRUE(Page().isChecked(EtsApplyCheckId(p, 3))) << p;
    Click(EtsApplyCheckId(33, 0));
    EXPECT_TRUE(Page().isChecked(EtsApplyCheckId(32, 0)));
    EXPECT_EQ(Page().itemText(-1302), "---");  // the Encoder tab is marked
    g_DialogEts.StoreToImage();
    // Boxes 8 and 9 give bits 8 and 9: 0x100 + 0x200 = 0x300.
    EXPECT_EQ(g_EtsImage.Axis[0][2].AssignWord(), 0x300u);
    // The group of box 30 ends up as bit 31 alone. Boxes 30 and 36 to 39 are ticked too, but add
    // no bit of their own to the word.
    EXPECT_EQ(g_EtsImage.Axis[0][3].AssignWord(), 0x80000000u);
    // Boxes 32 and 33 share bit 0 of the auxiliary bits, the bit that CopyAxisParamsToEts also
    // sets for the position shift.
    EXPECT_EQ(g_EtsImage.Axis[0][0].AssignBitsAux, 0x1);
}

TEST_F(EtsPageTest, StoresKeepBitsWithoutARowAndBitsOfRowsGatedOff) {
    // Aux bit 1 (the reference direction) has no row; CAL Offset is not supported on a
    // 0x1000004 below 1.67 and Stop Dist. needs the stop-distance check.
    StartOn(0, true);
    EtsAxisData& x = g_EtsImage.Axis[0][0];
    x.AssignBitsAux = 0x2 | 0x8;
    // Bit 24 is the gated CAL Offset and bit 0 is "Pitch:", so the word starts as 0x01000001 and
    // has to end as 0x01000000.
    x.SetAssignWord((1u << 24) | 0x1);
    g_ControllerType = 0x1000004;
    g_FirmwareVersion = 1.66;
    // Brings the row gates in line with the new type and firmware. The store that follows must
    // leave the bits of gated rows as they are in the image instead of taking them from their
    // boxes.
    g_DialogEts.RefreshOverview();
    Click(EtsApplyCheckId(0, 0));  // the user clears "Pitch:"
    g_DialogEts.StoreToImage();
    EXPECT_EQ(x.AssignWord(), 1u << 24);
    EXPECT_EQ(x.AssignBitsAux, 0x2 | 0x8);

    // Outside service mode a hide stores nothing of the bits.
    g_ServiceFile = 0;
    // With every bit set, any single bit rebuilt from a box or dropped would change the word.
    x.SetAssignWord(0xFFFFFFFF);
    g_DialogEts.RefreshOverview();
    // Selecting another node hides the page, and that hide is the store path under test.
    dlg_->SelectNode(kNodeManualMove);
    EXPECT_EQ(x.AssignWord(), 0xFFFFFFFFu);
}

TEST_F(EtsPageTest, AnEtsFileSavedAfterALoadKeepsTheBits) {
    QTemporaryDir dir;
    // The first file is written before the dialog starts, from an image holding one auxiliary bit
    // and one word bit.
    g_EtsImage.Axis[0][1].AssignBitsAux = 0x2;
    g_EtsImage.Axis[0][1].SetAssignWord(1u << 25);
    const std::string first = dir.filePath("first.ets").toStdString();
    ASSERT_TRUE(WriteEtsFile(first, 0));
    // Resets the image so that the bits found at the end can have come from the file and not from
    // the assignments above.
    InitEtsImageDefaults();
    StartOn(0, true);
    g_ControllerType = 0x2;  // no CAL Offset here
    ASSERT_EQ(g_DialogEts.ReadEtsFile(first, 0), 1);
    // Stores from the page between load and save, the step at which bits of unavailable rows could
    // be lost.
    g_DialogEts.StoreToImage();
    const std::string second = dir.filePath("second.ets").toStdString();
    ASSERT_TRUE(WriteEtsFile(second, 0));
    // Masked, because the test is about these two bits and leaves the others open.
    EXPECT_EQ(g_EtsImage.Axis[0][1].AssignBitsAux & 0x2, 0x2);
    EXPECT_EQ(g_EtsImage.Axis[0][1].AssignWord() & (1u << 25), 1u << 25);
}

// A stage-memory file whose name or part number holds a control character (a tab), which the
// write does not send, is refused when "Open ETS File" loads it: the box names the value, its
// control characters shown as "\x09", and the slot keeps its name and values. Such a file was loaded, and its
// store then ended as a success while the memory kept its old name.
TEST_F(EtsPageTest, AFileWhoseNameHoldsAControlCharacterIsRefusedWhenLoaded) {
    QTemporaryDir dir;
    g_EtsImage.Header[0].PartName = "SCAN 130x85";
    g_EtsImage.Header[0].PartNo = "00-24-579";
    g_EtsImage.Axis[0][0].VelMax = 40;
    const std::string path = dir.filePath("named.ets").toStdString();
    ASSERT_TRUE(WriteEtsFile(path, 0));
    std::string whole;
    {
        // Binary mode keeps the "\r\n" line ends, which the replacement below searches for. The
        // block closes the stream before the file is written again.
        std::ifstream in(path, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    CKelvaneDlg& dlg = StartOn(0, true);
    // Set again after the start, so the slot is known to hold these names when each refusal is
    // checked.
    g_EtsImage.Header[0].PartName = "SCAN 130x85";
    g_EtsImage.Header[0].PartNo = "00-24-579";
    const struct {
        const char* key;
        std::string value;
        const char* shown;
    } cases[] = {
        {"PartName", "AB\tCD",
         "The value of [ETS] PartName, \"AB\\x09CD\", holds the control character 0x09, "
         "which the program does not send to the controller."},
        {"PartNo", std::string("00-\x01-7"),
         "The value of [ETS] PartNo, \"00-\\x01-7\", holds the control "
         "character 0x01, which the program does not send to the controller."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The "=" belongs to the search, so the key is matched together with its value and not as
        // part of a longer name.
        const std::size_t at = whole.find(std::string(c.key) + "=");
        ASSERT_NE(at, std::string::npos);
        // Each case starts from the unchanged file text, so the bad value of one case does not
        // carry over to the next.
        std::string text = whole;
        // Replaces the line up to but not including its "\r", which leaves the line end and all
        // other lines intact.
        text.replace(at, text.find('\r', at) - at, std::string(c.key) + "=" + c.value);
        // The temporary stream is destroyed at the end of this statement, so the file is complete
        // before the dialog opens it.
        std::ofstream(path, std::ios::binary) << text;
        g_EtsImage.Axis[0][0].VelMax = 40;
        // The file choice and the OK for the message box are queued beforehand, since the handler
        // asks for both while it runs.
        ui::prompter().scriptFile(path);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        // The handler is called directly, without a click, so the button's checked state has to be
        // set by hand.
        dlg.check(IDC_OPEN_ETS, true);
        dlg.OnActionButton(IDC_OPEN_ETS);
        ASSERT_FALSE(ui::prompter().messages().empty());
        EXPECT_EQ(ui::prompter().messages().back().text,
                  path + " was refused; nothing of it was loaded or sent.\n\n" + c.shown);
        EXPECT_EQ(g_EtsImage.Header[0].PartName.str(), "SCAN 130x85");
        EXPECT_EQ(g_EtsImage.Header[0].PartNo.str(), "00-24-579");
        EXPECT_EQ(g_EtsImage.Axis[0][0].VelMax, 40);
    }
}

TEST_F(EtsPageTest, CellsStoreTruncatedClampedAndWithACommaAndPosShiftFollowsTheTab) {
    StartOn(0, true);
    // X alone gets an assignment bit here, yet the texts typed for Y and Z below are stored too:
    // storing a value does not depend on its apply box.
    g_EtsImage.Axis[0][0].SetAssignWord(1u << 26);
    g_DialogEts.RefreshPage(0);
    Page().setItemText(EtsSubEditId(24, 0, 4), "2");
    Page().setItemText(EtsSubEditId(24, 1, 4), "0,95");
    Page().setItemText(EtsCellId(3, 2), "400.9");
    g_DialogEts.StoreToImage();
    // The typed 2 lies above the upper limit and is stored as 1.1. For Y the comma counts as a
    // decimal point, and for Z the whole-number field cuts 400.9 down to 400 without rounding up.
    EXPECT_DOUBLE_EQ(g_EtsImage.Axis[0][0].MotCR, 1.1);
    EXPECT_DOUBLE_EQ(g_EtsImage.Axis[0][1].MotCR, 0.95);
    EXPECT_EQ(g_EtsImage.Axis[0][2].MotorSteps, 400u);
    EXPECT_EQ(Page().itemText(EtsSubEditId(24, 0, 4)), "2");  // shown again only at a refresh

    Click(IDC_ETS_TAB_OVERVIEW + 2);
    Page().setItemText(EtsCellId(32, 1), "1.5");
    // Rows 32 and 33 show the same position shift on two tabs. Leaving tab 2 must carry the typed
    // 1.5 into the image and into the other cell, without a StoreToImage call.
    Click(IDC_ETS_TAB_OVERVIEW + 3);
    EXPECT_EQ(Page().itemText(EtsCellId(33, 1)), "1.5000");
    EXPECT_DOUBLE_EQ(g_EtsImage.Axis[0][1].PosShift, 1.5);
}

TEST_F(EtsPageTest, ListsAndTheirSelections) {
    StartOn(0, true);
    EtsAxisData& x = g_EtsImage.Axis[0][0];
    x.CalDir = 12;
    x.Sw0Active = 1;
    x.Sw0Type = 0;
    x.Sw0Polarity = 1;
    x.EncType = 6;
    g_FirmwareVersion = 1.7;
    g_CapEtsCorrData = 0;
    g_DialogEts.RefreshOverview();
    const int calDir = EtsListId(29, 0);
    // Thirteen entries run from 0 to 12, so the stored direction 12 is also its list index.
    // Numbers without a description appear as the bare number.
    ASSERT_EQ(Page().count(calDir), 13);
    EXPECT_EQ(Page().textAt(calDir, 0), "0 - CAL to E0 (default)");
    EXPECT_EQ(Page().textAt(calDir, 1), "1 - CAL to EE (NOT AVAILABLE)");
    EXPECT_EQ(Page().textAt(calDir, 2), "2");
    EXPECT_EQ(Page().textAt(calDir, 12), "12");
    EXPECT_EQ(Page().curSel(calDir), 12);
    // One entry stands for three fields: active 1, type 0 and polarity 1 select entry 4.
    EXPECT_EQ(Page().curSel(EtsListId(8, 0)), 4);
    EXPECT_EQ(Page().textAt(EtsListId(8, 0), 1), "PU,NO active low*");
    EXPECT_EQ(Page().textAt(EtsListId(12, 0), 6), "6 - Abs. SSI    + 1Vpp");
    EXPECT_EQ(Page().textAt(EtsListId(28, 0), 3), "3. -");
    EXPECT_EQ(Page().textAt(EtsListId(28, 0), 2), "2: Teached-In Encoder Incremental Signal");

    // Bits 8 and 9 tick the linked pair of apply boxes before a selection is made in list 8.
    g_EtsImage.Axis[0][0].SetAssignWord(0x300);
    g_DialogEts.RefreshOverview();
    Page().setCurSel(EtsListId(8, 0), 2);
    g_DialogEts.StoreToImage();
    EXPECT_EQ(x.Sw0Active, 1);
    // Entry 2 is taken apart into active 1, type 1 and polarity 1, so compared with entry 4 the
    // type alone changes.
    EXPECT_EQ(x.Sw0Type, 1);
    EXPECT_EQ(x.Sw0Polarity, 1);
}

TEST_F(EtsPageTest, OverviewPicturesHeaderWheelAndLabels) {
    // Uses slot 1, so a page that read slot 0 by mistake would show the wrong serial number and
    // group title.
    StartOn(1, true);
    EtsSlotHeader& h = g_EtsImage.Header[1];
    h.StageSN = "240312011";
    h.FixFlags[0] = 1;
    h.ParStructFlags[1] = 1;
    g_EtsImage.Wheel[1].AssignWheel = 1;
    g_EtsImage.Wheel[1].WheelType = 0;
    g_EtsImage.Wheel[1].WheelAxis = 0;
    g_DialogEts.RefreshPage(0);
    EXPECT_EQ(Page().itemText(IDC_ETS_SERIAL), "240312011");
    EXPECT_EQ(Page().itemText(IDC_ETS_CONTENT_GROUP), "ETS[1] Data Content");
    // Compares pictures by their pixels: equal images mean the same state is shown, whichever
    // resource they came from.
    const auto image = [this](int id) { return Page().itemAs<QLabel>(id)->pixmap().toImage(); };
    // The factory data of X and the 2D correction of Y are both flagged, so they show the same
    // picture. Y has no factory flag and has to look different from X.
    EXPECT_EQ(image(IDC_ETS_FACTORY_X), image(IDC_ETS_CORR2D_X + 1));
    EXPECT_NE(image(IDC_ETS_FACTORY_X), image(IDC_ETS_FACTORY_X + 1));
    EXPECT_NE(image(IDC_ETS_CORR2D_X + 1), image(IDC_ETS_CORR2D_X + 2));  // Z needs AcSaved
    EXPECT_EQ(Page().itemText(IDC_ETS_WHEEL_TEXT), "Filter wheel, axis set by user");
    // The wheel's axis counts from 1 for X, while 0 means that the user sets it. Type 0 is the
    // filter wheel and type 1 the revolver.
    g_EtsImage.Wheel[1].WheelAxis = 1;
    g_EtsImage.Wheel[1].WheelType = 1;
    g_DialogEts.RefreshOverview();
    EXPECT_EQ(Page().itemText(IDC_ETS_WHEEL_TEXT), "Objective revolver, assigned to X-Axis");
    EXPECT_EQ(Page().itemText(IDC_ETS_DESCRIPTOR_LABEL), "CAN Descriptor:");
    // Restricted service mode and this controller type change several labels of the page and the
    // caption of the main window's read button.
    g_ServiceRestricted = 1;
    g_ControllerType = 0x5000004;
    g_DialogEts.RefreshPage(0);
    EXPECT_EQ(Page().itemText(IDC_ETS_CORR_LABEL), "Stage Data 1D/2D:");
    EXPECT_EQ(Page().itemText(IDC_ETS_LOADER_LABEL), "Korvinel Data:");
    EXPECT_EQ(dlg_->itemText(IDC_READ), "Scan and\nRead ETS");
}

TEST_F(EtsPageTest, SerialNumberStoredByFirmware) {
    StartOn(0, true);
    Page().setItemText(IDC_ETS_SERIAL, "123456789");
    g_FirmwareVersion = 1.402;
    g_DialogEts.StoreToImage();
    // Firmware 1.402 gets eight characters: the seventh digit, 7, is left out. From 1.403 on all
    // nine are stored.
    EXPECT_EQ(g_EtsImage.Header[0].StageSN.str(), "12345689");
    // Typed again so that the second store also starts from the full nine digits.
    Page().setItemText(IDC_ETS_SERIAL, "123456789");
    g_FirmwareVersion = 1.403;
    g_DialogEts.StoreToImage();
    EXPECT_EQ(g_EtsImage.Header[0].StageSN.str(), "123456789");
}

TEST_F(EtsPageTest, OverviewMenusNameTheirPartsAndAxes) {
    StartOn(0, true);
    EtsSlotHeader& h = g_EtsImage.Header[0];
    // These flags decide which axes the 1D entry lists: X and Z are set, hence "(X+Z)".
    h.CorrFlags[0] = h.CorrFlags[2] = 1;
    g_DialogEts.RefreshPage(0);
    // An answer of 0 picks no item, so the menu's texts can be read while the data stays as it is.
    ui::prompter().scriptPopup(0);
    RightClickAt(IDC_ETS_CORR1D_X + 2);
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{
                               "Erase All ETS Data", "Erase 1D Position Correction for all axes (X+Z)",
                               "Erase 1D Position Correction for Z", "Cancel, Do Nothing"}));
    ui::prompter().scriptPopup(0);
    RightClickAt(IDC_ETS_CORR2D_X + 1);
    // Entry 0 is the erase-all item, so the entries for the clicked part start at index 1.
    EXPECT_EQ(MenuTexts()[1], "Erase 2D Position Correction (entire table, X+Y)");
    // With this flag the 2D table covers Z as well, and the entry's axis list grows from X+Y to
    // X+Y+Z.
    h.AcSaved = 1;
    g_Language = 1;
    ui::prompter().scriptPopup(0);
    RightClickAt(IDC_ETS_CORR2D_X);
    EXPECT_EQ(MenuTexts()[1], "2D Positionskorrektur löschen (gesamte Tabelle, X+Y+Z)");
    ui::prompter().scriptPopup(0);
    RightClickAt(IDC_ETS_FACTORY_X + 3);
    EXPECT_EQ(MenuTexts()[1], "Vorgabewerte löschen für alle Achsen");
    EXPECT_EQ(MenuTexts()[2], "Vorgabewerte löschen für A");
    // The language is a global; the texts compared further down are English again.
    g_Language = 0;
    // The hidden Cal Learn pictures open no menu, not even the column menu.
    const std::size_t menus = ui::prompter().popups().size();
    RightClickAt(IDC_ETS_CALLRN_X + 1);
    EXPECT_EQ(ui::prompter().popups().size(), menus);
    // On a grid tab the pictures' places still open their menus.
    Click(IDC_ETS_TAB_OVERVIEW + 1);
    ui::prompter().scriptPopup(0);
    RightClickAt(IDC_ETS_SERIAL);
    EXPECT_EQ(MenuTexts()[1], "Erase Stage S/N");
}

TEST_F(EtsPageTest, ColumnMenuItemsCopyAndClear) {
    StartOn(0, true);
    g_EtsImage.Axis[0][1].PitchDefault = 3.0;
    g_EtsImage.Axis[0][1].SetAssignWord(0x1);
    g_DialogEts.RefreshPage(0);
    Click(IDC_ETS_TAB_OVERVIEW + 1);
    // The copy entries are consecutive by target axis, so + 3 copies the clicked column to A.
    ui::prompter().scriptPopup(ID_ETS_COPY_X + 3);
    // Takes the horizontal position from the Y header and the vertical one from the first row, a
    // point inside the Y column.
    ui::setCursorPos(QPoint(Page().itemScreenRect(EtsColumnCheckId(1)).center().x(),
                            Page().itemScreenRect(EtsCellId(0, 1)).center().y()));
    Page().dispatchMessage(ui::kMsgRButtonDown, 0, 0);
    EXPECT_EQ(g_DialogEts.SelectedColumn(), 1);
    const std::vector<ui::MenuItem>& items = ui::prompter().popups().back().items;
    std::vector<int> ids;
    for (const ui::MenuItem& item : items) {
        ids.push_back(item.id);
        // Copying Y onto itself is pointless, so that one entry is greyed while the others stay
        // available.
        EXPECT_EQ(item.enabled, item.id != ID_ETS_COPY_X + 1) << item.id;
    }
    // Spelled out as numbers to fix both the order and the ids; a renumbered or reordered menu
    // fails here.
    EXPECT_EQ(ids, (std::vector<int>{32803, 32804, 32805, 32806, 32807, 32808, 32812, 32813, 32814, 32815,
                                     32816, 32817}));
    EXPECT_EQ(items[7].text, "Current Y Axis Settings --> ETS");
    // The copy carries both the value and its assignment bit to A.
    EXPECT_DOUBLE_EQ(g_EtsImage.Axis[0][3].PitchDefault, 3.0);
    EXPECT_EQ(g_EtsImage.Axis[0][3].AssignWord(), 0x1u);

    // Greyed below 1.604 and Pos. Shift left out without its type bits.
    g_FirmwareVersion = 1.60;
    g_ControllerType = 0x2;
    ui::prompter().scriptPopup(0);
    // The pointer has not moved since the first menu, so this opens the same column's menu under
    // the new type and firmware.
    Page().dispatchMessage(ui::kMsgRButtonDown, 0, 0);
    std::vector<std::pair<int, bool>> states;
    for (const ui::MenuItem& item : ui::prompter().popups().back().items)
        if (item.id >= ID_ETS_POS_TO_LOCKPOS) states.push_back({item.id, item.enabled});
    // Id 32816, present in the full list above, is missing here: it is the Pos. Shift entry. The
    // entry 32815 stays enabled at this firmware.
    EXPECT_EQ(states, (std::vector<std::pair<int, bool>>{{32814, false}, {32815, true}, {32817, false}}));
    g_FirmwareVersion = 1.85;
    g_ControllerType = 0x100;
    ui::prompter().scriptPopup(ID_ETS_CLEAR_AXIS);
    Page().dispatchMessage(ui::kMsgRButtonDown, 0, 0);
    // Clearing empties the assignment word but leaves Apply at 1 in the image. The header box
    // reads unticked until RefreshOverview loads it from the image again.
    EXPECT_EQ(g_EtsImage.Axis[0][1].AssignWord(), 0u);
    EXPECT_EQ(g_EtsImage.Axis[0][1].Apply, 1u);
    EXPECT_FALSE(Page().isChecked(EtsColumnCheckId(1)));
    g_DialogEts.RefreshOverview();
    EXPECT_TRUE(Page().isChecked(EtsColumnCheckId(1)));
    EXPECT_FALSE(Page().isChecked(EtsApplyCheckId(0, 1)));
}

TEST_F(EtsPageTest, CopyAxisParamsToEtsTakesTheTableFields) {
    StartOn(0, true);
    // The controller uses millimetres, as the read before the copy found.
    for (int axis = 0; axis < 4; ++axis) NoteControllerUnit(axis, 2, ControllerUnitMarks());
    g_CapEtsExtended = 1;
    g_ControllerType = 0x100;
    // Fills the source for Y. Names differ on the two sides: StopAccel goes to AccelMax,
    // EncoderRefSignal to EncRef and MotCP1 to MotCPA.
    AxisParams& p = g_AxisParams[1];
    p.Pitch = 2.0;
    p.MotorSteps = 400;
    p.StopAccel = 3.5;
    p.LimitSwEndActive = 0;
    p.EncoderRefSignal = 2;
    p.BackLash = 1.5;
    p.AngleCorr = 0.0;
    p.CalDirection = 3;
    p.MotorTable = 0;
    p.MotCP1 = 5;
    p.MotCP5 = 1.0;
    p.PosShift = -0.5;
    p.AbsEncoderResolution = 50.0;
    // Presets a bit that the copy has to keep, and below it a value that it has to overwrite.
    g_EtsImage.Axis[0][1].AssignBitsAux = 0x2;
    g_EtsImage.Axis[0][1].MotCPS = 77;
    EXPECT_EQ(g_DialogEts.CopyAxisParamsToEts(0, 1, 1), 1);
    const EtsAxisData& r = g_EtsImage.Axis[0][1];
    // The base mask already holds bits 24, 25, 27 and 30 in its top byte. With bits 16, 26 and 31
    // added, the whole word is 0xCF293F9D.
    EXPECT_EQ(r.AssignWord(), 0x4B283F9Du | (1u << 16) | (1u << 26) | (1u << 31));
    // The preset 0x2 stays and the position shift adds 0x1, which makes 0x3.
    EXPECT_EQ(r.AssignBitsAux, 0x3);
    EXPECT_DOUBLE_EQ(r.PitchDefault, 2.0);
    EXPECT_EQ(r.MotorSteps, 400u);
    EXPECT_DOUBLE_EQ(r.AccelMax, 3.5);
    EXPECT_EQ(r.SwEndActive, 0);
    EXPECT_EQ(r.EncRef, 2);
    EXPECT_EQ(r.CalDir, 3);
    EXPECT_EQ(r.MotCPA, 5);
    EXPECT_EQ(r.MotCPS, 0);
    EXPECT_DOUBLE_EQ(r.PosShift, -0.5);
    EXPECT_DOUBLE_EQ(r.EncRes, 50.0);

    // A motor table sets bit 14 instead and keeps the five values.
    p.MotorTable = 3;
    g_EtsImage.Axis[0][2] = EtsAxisData{};
    g_AxisParams[2] = p;
    // The source holds 5 in MotCP1, so a 9 left here after the copy proves that the field was
    // skipped.
    g_EtsImage.Axis[0][2].MotCPA = 9;
    EXPECT_EQ(g_DialogEts.CopyAxisParamsToEts(0, 2, 2), 1);
    // Masking both bits and expecting bit 14 alone checks that bit 26 is clear as well.
    EXPECT_EQ(g_EtsImage.Axis[0][2].AssignWord() & ((1u << 14) | (1u << 26)), 1u << 14);
    EXPECT_EQ(g_EtsImage.Axis[0][2].MotCPA, 9);

    // An axis beyond the controller's changes nothing.
    g_AxisCount = 2;
    g_EtsImage.Axis[0][2] = EtsAxisData{};
    EXPECT_EQ(g_DialogEts.CopyAxisParamsToEts(0, 2, 2), 0);
    EXPECT_EQ(g_EtsImage.Axis[0][2].Apply, 0u);
    EXPECT_EQ(g_DialogEts.CopyAxisParamsToEts(4, 0, 3), 0);
}

TEST_F(EtsPageTest, ScreenshotsOfTheOverviewAndTheFourTabsInThreeLanguages) {
    StartOn(0, true);
    // Fills the header, some flags, the wheel and two columns so that the pictures show set and
    // unset states side by side.
    EtsSlotHeader& h = g_EtsImage.Header[0];
    h.StageSN = "240312010";
    h.PartName = "SCAN 130x85";
    h.PartNo = "00-24-579-0000";
    h.FixFlags[0] = h.FixFlags[1] = 1;
    h.OptFlags[0] = 1;
    h.CorrFlags[0] = 1;
    g_EtsImage.Wheel[0].AssignWheel = 1;
    g_EtsImage.Wheel[0].WheelAxis = 3;
    g_EtsImage.Axis[0][0].SetAssignWord(0x4B283F9D);
    g_EtsImage.Axis[0][1].SetAssignWord(0x300);
    g_CapEtsCorrData = g_CapEtsExtended = 1;
    const char* languages[] = {"en", "de", "fr"};
    // The pictures go next to the test program. They are not compared with anything; the test
    // fails if one cannot be saved.
    const QDir out(QCoreApplication::applicationDirPath());
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        // Texts follow the language at a refresh, so this has to come before the tabs are grabbed.
        dlg_->RefreshAll(0, 0);
        for (int tab = 0; tab < 5; ++tab) {
            // Three languages with five tabs each give 15 files, from ets_editor_tab0_en.png to
            // ets_editor_tab4_fr.png.
            Click(IDC_ETS_TAB_OVERVIEW + tab);
            const std::string file =
                "ets_editor_tab" + std::to_string(tab) + "_" + languages[language] + ".png";
            EXPECT_TRUE(dlg_->grab().toImage().save(out.filePath(QString::fromStdString(file))));
        }
    }
    g_Language = 0;
}

}  // namespace
