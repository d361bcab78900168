// The ETS descriptor, device-function and piezo pages without a controller behind them:
// what they show of the current slot, what their controls store, the enable rules, the
// mode switch, the Ref. Mode list by firmware, and screenshots in three languages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "core/ets_image.h"
#include "core/language.h"
#include "core/settings.h"
#include "main_window_fixture.h"
#include "pages/ets/ets2_page.h"
#include "pages/ets/ets3_page.h"
#include "pages/ets/ets4_page.h"
#include "pages/ets/ets_slot_actions.h"

namespace {

// Runs each page against the global ETS image, with the real main window around it. A test fills
// g_EtsImage and then calls ShowNode, because the pages read the image when they are shown or
// refreshed. Values typed into a control travel back through the store calls, or when another node
// is selected and the page is left. Most checks therefore compare one image field with one control
// text, before and after such a step.
class EtsSlotPages : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
    }
    // These globals outlive the test object. Without the reset a later test could start in the
    // language, service mode or descriptor mode that this one left, such as French after the
    // screenshots.
    void TearDown() override {
        MainWindowTest::TearDown();
        g_ServiceFile = 0;
        g_Language = 0;
        g_DescriptorMode = 0;
    }

    // A connected controller with every ETS capability, the node's page shown.
    void ShowNode(int node, int service = 1) {
        // The capabilities, the connection and the service marker are set before the tree is
        // rebuilt, as the tree is built from them: without the marker it has no ETS nodes to
        // select.
        FullyEquipped();
        g_Connected = 1;
        g_ServiceFile = service;
        // The piezo pages need stage memories that know piezo values.
        for (EtsSlotHeader& header : g_EtsImage.Header) header.EtsFirmware = 6;
        EnableTreeAndRebuild();
        dlg_->SelectNode(node);
        // A failed ASSERT leaves just this helper. The failure is recorded, but the calling test
        // goes on, which is why several tests assert g_CurrentPage themselves.
        ASSERT_NE(dlg_->NodeItem(node), nullptr);
    }

    // click() toggles a checkable button and emits its signals, so the page's handler runs as for
    // a user. Qt ignores it on a disabled button, so a click here also needs the control to be
    // enabled.
    static void Click(ui::Page& page, int id) { page.itemAs<QAbstractButton>(id)->click(); }
    // Writes the picture next to the test executable and replaces one of the same name. The image
    // format comes from the suffix in the name. The test checks that a picture was taken and
    // saved, not what it shows.
    static void Save(QWidget& widget, const std::string& name) {
        const QImage shot = widget.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(
            shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromStdString(name))));
    }
};

// Dereferences the window pointer, so the window has to exist. The tests call this and the two
// accessors below after ShowNode.
ui::Page& Page2() {
    return *g_DialogEts2.Window();
}
ui::Page& Page3() {
    return *g_DialogEts3.Window();
}
ui::Page& Page4() {
    return *g_DialogEts4.Window();
}

// ---- Descriptor page ---------------------------------------------------------------------

TEST_F(EtsSlotPages, TheDescriptorPageShowsTheModeFieldsUntrimmedAndEnablesByUse) {
    // The first index is the slot and the second the axis, so this is Y of the second slot. It is
    // a reference into the image: the checks further down see what the page stores.
    EtsDescriptorAxis& y = g_EtsImage.Descriptor[1][1];
    y.Vel0 = 12.5;
    y.Twi0 = 0.00125;
    y.CtrD0 = 150;
    y.KeySpeed1 = 2;
    // The flags stand in the order X, Y, Z: X and Y are used, Z is not. The enable checks below
    // rest on this.
    g_EtsImage.OptionUse[1] = {1, 1, 0, 0};
    ShowNode(kNodeFirstEtsDescriptor + 1);
    ASSERT_EQ(g_CurrentPage, &g_DialogEts2);
    EXPECT_TRUE(Page2().isChecked(IDC_ETS2_VARIABLE));
    EXPECT_FALSE(Page2().isChecked(IDC_ETS2_FAST));
    // Trailing zeros stay on this page: three decimals turn 12.5 into 12.500. The next field has
    // four, so 0.00125 appears rounded as 0.0013.
    EXPECT_EQ(Page2().itemText(1476), "12.500");
    EXPECT_EQ(Page2().itemText(1485), "0.0013");
    EXPECT_EQ(Page2().itemText(1588), "150");
    EXPECT_EQ(Page2().itemText(1536), "2.000");
    EXPECT_TRUE(Page2().isChecked(1589));
    EXPECT_TRUE(Page2().isChecked(IDC_ETS2_USE_Y));
    EXPECT_FALSE(Page2().isChecked(IDC_ETS2_USE_Z));
    // The ids of a row are ordered by axis: 0 is X, 1 is Y, 2 is Z. Every row has to follow the
    // use flag of its column.
    for (const Ets2Row& row : kEts2Rows) {
        EXPECT_TRUE(Page2().isItemEnabled(row.ids[0])) << row.label;
        EXPECT_FALSE(Page2().isItemEnabled(row.ids[2])) << row.label;
    }

    // Clearing Y disables its column at once; its typed values are stored when the page is left.
    Page2().setItemText(1584, "0.75");
    Click(Page2(), IDC_ETS2_USE_Y);
    EXPECT_EQ(g_EtsImage.OptionUse[1].UseY, 0);
    for (const Ets2Row& row : kEts2Rows) EXPECT_FALSE(Page2().isItemEnabled(row.ids[1])) << row.label;
    // 0.5 is the value from before the typing. The click stored the use flag alone, and 0.75 is
    // still just text in the control.
    EXPECT_EQ(y.Accel0, 0.5);
    // Leaving the page stores the disabled Y column as well: the typed 0.75 arrives, and the
    // untouched 12.500 is read back as 12.5.
    dlg_->SelectNode(kNodeManualMove);
    EXPECT_EQ(y.Accel0, 0.75);
    EXPECT_EQ(y.Vel0, 12.5);
}

TEST_F(EtsSlotPages, TheModeSwitchStoresIntoTheOldModeThenShowsTheNew) {
    g_EtsImage.OptionUse[0].UseX = 1;
    ShowNode(kNodeFirstEtsDescriptor);
    // A comma counts as a decimal point, so this has to arrive as 12.5. The other three texts try
    // an integer field, a text that is no number, and a negative fraction.
    Page2().setItemText(1582, "12,5");
    Page2().setItemText(1487, "150.9");
    Page2().setItemText(1583, "abc");
    Page2().setItemText(1539, "-150.9");
    Click(Page2(), IDC_ETS2_FAST);
    const EtsDescriptorAxis& x = g_EtsImage.Descriptor[0][0];
    // The order matters here: the controls are stored while mode 0 is still set, and then the mode
    // becomes 2. The other way round, the typed 12.5 would end up in Vel2.
    EXPECT_EQ(g_DescriptorMode, 2);
    EXPECT_EQ(x.Vel0, 12.5);
    // The integer field cuts the fraction instead of rounding: 150.9 becomes 150.
    EXPECT_EQ(x.CtrD0, 150);
    EXPECT_EQ(x.Accel0, 0.5);  // no number: the value stays
    EXPECT_EQ(x.JoyVel, -150.9);
    EXPECT_TRUE(Page2().isChecked(IDC_ETS2_FAST));
    EXPECT_FALSE(Page2().isChecked(IDC_ETS2_VARIABLE));
    // The same two controls now show the values of mode 2, 25.000 and 50, in place of the 12.5 and
    // 150 that went to mode 0.
    EXPECT_EQ(Page2().itemText(1582), "25.000");
    EXPECT_EQ(Page2().itemText(1487), "50");
    EXPECT_EQ(x.Vel2, 25.0);

    // The mode stays for another slot and a mode outside 0 to 2 is put back to 0.
    dlg_->SelectNode(kNodeFirstEtsDescriptor + 2);
    EXPECT_TRUE(Page2().isChecked(IDC_ETS2_FAST));
    g_DescriptorMode = 7;
    // The refresh itself puts the mode right: 7 becomes 0 in the global, and the button follows.
    g_DialogEts2.RefreshPage(0);
    EXPECT_EQ(g_DescriptorMode, 0);
    EXPECT_TRUE(Page2().isChecked(IDC_ETS2_VARIABLE));
}

TEST_F(EtsSlotPages, ResetToDefaultsResetsOnlyTheShownSlot) {
    for (int slot = 0; slot < 4; ++slot) {
        // All four slots start with the same values, none of them the default, so a reset that
        // reaches too far shows up in the loop below.
        g_EtsImage.OptionUse[slot] = {1, 1, 1, 0};
        for (int axis = 0; axis < 4; ++axis) g_EtsImage.Descriptor[slot][axis].Vel1 = 3.5;
    }
    ShowNode(kNodeFirstEtsDescriptor + 2);
    // The reset takes effect in the image at once. The loop reads slot 2 with its defaults before
    // the page is left.
    Click(Page2(), IDC_ETS2_RESET);
    for (int slot = 0; slot < 4; ++slot) {
        const bool reset = slot == 2;
        EXPECT_EQ(g_EtsImage.OptionUse[slot].UseX, reset ? 0 : 1) << slot;
        EXPECT_EQ(g_EtsImage.Descriptor[slot][1].Vel1, reset ? 10.0 : 3.5) << slot;
    }
    EXPECT_EQ(Page2().itemText(1476), "25.000");
    EXPECT_FALSE(Page2().isChecked(IDC_ETS2_USE_X));
    // Leaving the page stores the defaults it shows, not the old values.
    dlg_->SelectNode(kNodeManualMove);
    EXPECT_EQ(g_EtsImage.Descriptor[2][0].Vel0, 25.0);
    EXPECT_EQ(g_EtsImage.Descriptor[2][0].Vel1, 10.0);
}

// The refresh pass ends with the slot of the page shown: -1 for a page outside the ETS
// group, which none of the three pages may take for a slot.
TEST_F(EtsSlotPages, ARefreshWithoutASlotTouchesNoSlot) {
    // Slot 3 is shown first and then left, so the piezo page still holds its texts. A page that
    // remembered the old slot would give itself away below.
    ShowNode(kNodeFirstEtsPiezo + 3);
    dlg_->SelectNode(kNodeManualMove);
    ASSERT_EQ(CurrentEtsSlot, -1);
    const std::string shown = Page4().itemText(kEts4PiezoXIds[0]);
    // The image changes behind the hidden page. A refresh that still used slot 3 would replace the
    // old text with 00001234.
    g_EtsImage.Piezo[3].PiezoDataX[0] = 0x1234;
    g_DialogEts2.RefreshPage(0);
    g_DialogEts3.RefreshPage(0);
    g_DialogEts4.RefreshPage(0);
    EXPECT_EQ(Page4().itemText(kEts4PiezoXIds[0]), shown);
    dlg_->RefreshAll(1, 0);
    EXPECT_EQ(CurrentEtsSlot, -1);
    EXPECT_EQ(g_EtsImage.Piezo[3].PiezoDataX[0], 0x1234u);
    // Hidden pages store nothing.
    Page4().setItemText(kEts4PiezoXIds[0], "1");
    g_DialogEts2.StoreControls();
    g_DialogEts3.StorePage();
    g_DialogEts4.StorePage();
    EXPECT_EQ(g_EtsImage.Piezo[3].PiezoDataX[0], 0x1234u);
}

TEST_F(EtsSlotPages, SidePanelCaptionsAndEnablesFollowServiceMode) {
    ShowNode(kNodeFirstEtsDescriptor);
    EXPECT_EQ(dlg_->itemText(IDC_READ), "Scan and\nRead ETS");
    EXPECT_EQ(dlg_->itemText(IDC_STORE), "Program\nETS");
    EXPECT_EQ(dlg_->itemText(IDC_DEFAULTS), "Clear\nETS");
    EXPECT_TRUE(dlg_->isItemShown(IDC_DEFAULTS));
    EXPECT_FALSE(dlg_->isItemShown(IDC_SEND));
    for (int id : {IDC_READ, IDC_STORE, IDC_DEFAULTS}) EXPECT_TRUE(dlg_->isItemEnabled(id)) << id;

    dlg_->SelectNode(kNodeFirstEtsAdditional);
    ASSERT_EQ(g_CurrentPage, &g_DialogEts3);
    EXPECT_FALSE(dlg_->isItemShown(IDC_DEFAULTS));
    EXPECT_TRUE(dlg_->isItemShown(IDC_STORE));
    dlg_->SelectNode(kNodeFirstEtsPiezo);
    ASSERT_EQ(g_CurrentPage, &g_DialogEts4);
    EXPECT_FALSE(dlg_->isItemShown(IDC_DEFAULTS));

    // Shown through the page tree without the service marker (the tree has no such node then).
    g_ServiceFile = 0;
    // ShowPage is called directly because no node leads to the page now. The page appears, but the
    // three buttons stay disabled without service mode.
    dlg_->ShowPage(&g_DialogEts2, 0);
    for (int id : {IDC_READ, IDC_STORE, IDC_DEFAULTS}) EXPECT_FALSE(dlg_->isItemEnabled(id)) << id;

    // Language and service mode are set before the page is shown, since showing it sets the
    // captions. The device-function page was already shown in English above, so its own texts have
    // to change too.
    g_Language = 1;
    g_ServiceFile = 1;
    dlg_->ShowPage(&g_DialogEts3, 0);
    EXPECT_EQ(dlg_->itemText(IDC_READ), "ETS scannen\nund lesen");
    EXPECT_EQ(dlg_->itemText(IDC_STORE), "ETS\nprogrammieren");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_ASSIGN_BRAKE), "Brems-Funktion zuweisen");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_BRAKE_GROUP), "Motor-Bremse");
}

TEST(EtsClearMask, FollowsTheFirmware) {
    // The pairs stand on both sides of each step: 1.463 still gives 15, the lowest four bits, and
    // 1.464 gives 31, the lowest five. From 1.56 the mask is -1, which has every bit set.
    const std::pair<double, int> cases[] = {{1.4, 15},   {1.463, 15}, {1.464, 31}, {1.5, 31},
                                            {1.559, 31}, {1.56, -1},  {1.85, -1}};
    for (const auto& [fw, mask] : cases) EXPECT_EQ(EtsClearMask(fw), mask) << fw;
}

// ---- Device-function page ----------------------------------------------------------------

TEST(EtsDeviceFormats, DecimalsTrimmedDownToTheMinimum) {
    struct Case {
        double value;
        int d, m;
        const char* text;
    };
    // d is the number of decimals the value is rounded to, m the number that trimming must leave.
    // With d 3 and m 2, 0.1 becomes "0.100" and then "0.10". With m 0 the point goes too, so 2.0
    // ends as "2". With d equal to m nothing is trimmed.
    const Case cases[] = {
        {3.0, 3, 1, "3.0"},
        {0.2, 3, 1, "0.2"},
        {0.125, 3, 1, "0.125"},
        {0.05, 3, 2, "0.05"},
        {0.1, 3, 2, "0.10"},
        {1.0, 2, 2, "1.00"},
        {0.001, 6, 6, "0.001000"},
        {5.0, 3, 3, "5.000"},
        {0.0, 2, 1, "0.0"},
        {-1.5, 2, 1, "-1.5"},
        {2.0, 2, 0, "2"},
        {1.25, 2, 0, "1.25"},
        {0.0001234567, 6, 6, "0.000123"},
    };
    for (const Case& c : cases) EXPECT_EQ(EtsDeviceDoubleText(c.value, c.d, c.m), c.text) << c.value;
}

TEST(EtsDeviceFormats, RefModeIndexAndFlagBits) {
    // Bits outside the reference mode are ignored: 0x0D has none of the four mode bits and gives
    // 0, while in 0x8F just 0x02 counts and gives 1.
    const std::pair<std::uint8_t, int> indices[] = {{0x00, 0}, {0x02, 1}, {0x10, 2}, {0x20, 3},
                                                    {0x40, 4}, {0x0D, 0}, {0x8F, 1}};
    for (const auto& [flags, index] : indices) EXPECT_EQ(EtsWheelRefIndex(flags), index) << int{flags};
    // Starting from 0xFF, the four mode bits 0x72 are cleared, which leaves 0x8D, and the bit of
    // the chosen index is added: index 3 gives 0x8D | 0x20 = 0xAD. No selection, -1, is stored
    // like index 0.
    const std::pair<int, std::uint8_t> stores[] = {{0, 0x8D}, {1, 0x8F}, {2, 0x9D},
                                                   {3, 0xAD}, {4, 0xCD}, {-1, 0x8D}};
    for (const auto& [index, flags] : stores) EXPECT_EQ(EtsWheelRefFlags(0xFF, index), flags) << index;
}

TEST_F(EtsSlotPages, BrakeFieldsShowAndStoreWithTheirWidths) {
    EtsBrakeData& b = g_EtsImage.Brake[0];
    b.AssignBrake = 1;
    b.BrakeY = 3;
    b.Vbrake1 = 24;
    b.Vbrake2 = 12.25;
    b.BrakeDelay = 250;
    ShowNode(kNodeFirstEtsAdditional);
    ASSERT_EQ(g_CurrentPage, &g_DialogEts3);
    EXPECT_TRUE(Page3().isChecked(IDC_ETS3_ASSIGN_BRAKE));
    EXPECT_EQ(Page3().itemText(IDC_ETS3_BRAKE_Y), "3");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_VBRAKE1), "24.0");
    // 12.25 lies exactly between 12.2 and 12.3 in binary too, and the formatting rounds such a tie
    // to the even digit.
    EXPECT_EQ(Page3().itemText(IDC_ETS3_VBRAKE2), "12.2");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_BRAKE_DELAY), "250");
    EXPECT_TRUE(Page3().isItemEnabled(IDC_ETS3_BRAKE_X));
    EXPECT_TRUE(Page3().isItemEnabled(IDC_ETS3_BRAKE_LABEL));

    // The delay keeps 16 bits: 70000 - 65536 = 4464, and -1 wraps to 65535. Blanks around the
    // number are dropped. A text that is no whole number gives 0, unlike the descriptor page,
    // where "abc" leaves the old value.
    const std::pair<const char*, std::uint16_t> delays[] = {{"70000", 4464}, {"-1", 65535}, {"x", 0},
                                                            {"", 0},         {" 42 ", 42},  {"12.5", 0}};
    for (const auto& [text, delay] : delays) {
        Page3().setItemText(IDC_ETS3_BRAKE_DELAY, text);
        // This integer field takes a comma and cuts the fraction, so 7,9 is stored as 7, whereas
        // the delay field turns 12.5 into 0.
        Page3().setItemText(IDC_ETS3_BRAKE_Z, "7,9");
        Page3().setItemText(IDC_ETS3_VBRAKE1, "5,5");
        g_DialogEts3.StorePage();
        EXPECT_EQ(b.BrakeDelay, delay) << text;
        EXPECT_EQ(b.BrakeZ, 7);
        EXPECT_EQ(b.Vbrake1, 5.5);
    }

    // The assign box stores at once and switches the brake fields.
    Click(Page3(), IDC_ETS3_ASSIGN_BRAKE);
    EXPECT_EQ(b.AssignBrake, 0);
    EXPECT_FALSE(Page3().isItemEnabled(IDC_ETS3_BRAKE_X));
    EXPECT_FALSE(Page3().isItemEnabled(IDC_ETS3_BRAKE_DELAY));
    EXPECT_FALSE(Page3().isItemEnabled(1260));
    // The box itself stays enabled, or the brake could not be assigned again.
    EXPECT_TRUE(Page3().isItemEnabled(IDC_ETS3_ASSIGN_BRAKE));
}

TEST_F(EtsSlotPages, WheelFieldsShowInTheirFormatsAndByteFieldsKeepEightBits) {
    EtsWheelData& w = g_EtsImage.Wheel[1];
    w.AssignWheel = 1;
    w.WheelType = 1;
    w.WheelAxis = 3;
    w.WheelNumPos = 6;
    // Entry 0 of the Ref. Mode list stands for no reference bit, so kWheelRefBits[2] belongs to
    // entry 3, as checked below. The store further down shows the same shift: entry 4 sets
    // kWheelRefBits[3].
    w.WheelFlags = kWheelDir | kWheelRefBits[2] | kWheelInstantCL;
    w.WheelCalVel1 = 3;
    w.WheelAccel = 0.05;
    w.WheelPosCorr[7] = -0.0125;
    w.WheelEncType = 1;
    ShowNode(kNodeFirstEtsAdditional + 1);
    EXPECT_EQ(Page3().curSel(IDC_ETS3_WHEEL_TYPE), 1);
    EXPECT_EQ(Page3().curSel(IDC_ETS3_WHEEL_AXIS), 3);
    EXPECT_EQ(Page3().curSel(IDC_ETS3_REF_MODE), 3);
    EXPECT_EQ(Page3().curSel(IDC_ETS3_ENC_TYPE), 1);
    EXPECT_TRUE(Page3().isChecked(IDC_ETS3_REVERSED));
    EXPECT_FALSE(Page3().isChecked(IDC_ETS3_SCURVE));
    EXPECT_TRUE(Page3().isChecked(IDC_ETS3_INSTANT_CL));
    EXPECT_EQ(Page3().itemText(IDC_ETS3_NUM_POS), "6");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_MOT_CUR), "1.00");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_CAL_VEL1), "3.0");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_CAL_VEL2), "0.2");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_ACCEL), "0.05");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_STOP_ACCEL), "0.10");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_CTR_S), "0.001000");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_CTR_F1), "0.2");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_VEL), "5.000");
    EXPECT_EQ(Page3().itemText(IDC_ETS3_JERK), "0.0");
    EXPECT_EQ(Page3().itemText(kEts3PosCorrIds[7]), "-0.012500");

    Page3().setItemText(IDC_ETS3_NUM_POS, "300");
    Page3().setItemText(IDC_ETS3_TEETH_WHEEL, "-1");
    Page3().setItemText(IDC_ETS3_MOT_STEPS, "400");
    Page3().setItemText(IDC_ETS3_VEL, "7,25");
    Page3().setCurSel(IDC_ETS3_REF_MODE, 4);
    Page3().check(IDC_ETS3_SCURVE, true);
    Page3().check(IDC_ETS3_REVERSED, false);
    g_DialogEts3.StorePage();
    // Byte fields keep the lowest eight bits: 300 - 256 = 44, and -1 becomes 255. The motor steps
    // have a wider field, so 400 survives.
    EXPECT_EQ(w.WheelNumPos, 44);
    EXPECT_EQ(w.WheelTeethWheel, 255);
    EXPECT_EQ(w.WheelMotSteps, 400);
    EXPECT_EQ(w.WheelVel, 7.25);
    // The flags are changed bit by bit: the direction goes, the S-curve bit comes, one reference
    // bit replaces the other, and the instant bit that nobody touched stays.
    EXPECT_EQ(w.WheelFlags, kWheelRefBits[3] | kWheelAccelFunc | kWheelInstantCL);
}

TEST_F(EtsSlotPages, TheRefModeListFollowsTheFirmwareAndKeepsTheUnsupportedChoices) {
    struct Case {
        double fw;
        int capWheel;
        const char* second;
        const char* fourth;
    };
    // Entry 2 becomes available at 1.788 and entry 4 at 1.794. The last case has newer firmware
    // but no wheel capability, and gets both unsupported texts again, so each entry needs both
    // conditions.
    const Case cases[] = {
        {1.787, 1, "2 - (Center Ref low  not supported)", "4 - (CAL to E0 + Encoder Ref not supported)"},
        {1.788, 1, "2 - CAL to Center Ref + move to pos 0 (switch active at lower position)",
         "4 - (CAL to E0 + Encoder Ref not supported)"},
        {1.794, 1, "2 - CAL to Center Ref + move to pos 0 (switch active at lower position)",
         "4 - CAL to E0 + Encoder Reference Mark"},
        {1.85, 0, "2 - (Center Ref low  not supported)", "4 - (CAL to E0 + Encoder Ref not supported)"},
    };
    g_EtsImage.Wheel[0].WheelFlags = kWheelRefBits[1];
    ShowNode(kNodeFirstEtsAdditional);
    for (const Case& c : cases) {
        g_FirmwareVersion = c.fw;
        g_CapEtsWheel = c.capWheel;
        g_DialogEts3.RefreshPage(0);
        // The count stays at five after each refresh: the list is filled anew rather than
        // extended.
        ASSERT_EQ(Page3().count(IDC_ETS3_REF_MODE), 5) << c.fw;
        EXPECT_EQ(Page3().textAt(IDC_ETS3_REF_MODE, 0), "0 - Limit Switch");
        EXPECT_EQ(Page3().textAt(IDC_ETS3_REF_MODE, 1), "1 - Encoder Reference Mark");
        EXPECT_EQ(Page3().textAt(IDC_ETS3_REF_MODE, 2), c.second) << c.fw;
        EXPECT_EQ(Page3().textAt(IDC_ETS3_REF_MODE, 4), c.fourth) << c.fw;
        // The stored choice stays selected even when its entry reads as not supported, so a later
        // store does not lose the flag.
        EXPECT_EQ(Page3().curSel(IDC_ETS3_REF_MODE), 2) << c.fw;
    }
    EXPECT_EQ(Page3().textAt(IDC_ETS3_REF_MODE, 3), "3 - (Center Ref high not supported)");
}

TEST_F(EtsSlotPages, AnUnassignedWheelIsDisabledAndAHideStoresItsValuesBackUnchanged) {
    EtsWheelData& w = g_EtsImage.Wheel[0];
    w.AssignWheel = 0;
    w.WheelNumPos = 8;
    w.WheelFlags = kWheelRefBits[0] | kWheelAccelFunc;
    // This has one digit more than the six decimals of the field. The store on leaving reads the
    // text back, so 0.000123 is expected below, while values such as 0.25 and 1.5 return exactly.
    w.WheelTwi = 0.0001234;
    w.WheelCalVel2 = 0.25;
    w.WheelPosCorr[2] = 1.5;
    w.WheelEncLines = 2048;
    ShowNode(kNodeFirstEtsAdditional);
    for (int id : std::initializer_list<int>{
             IDC_ETS3_WHEEL_TYPE, IDC_ETS3_WHEEL_AXIS, IDC_ETS3_NUM_POS, IDC_ETS3_REVERSED, IDC_ETS3_REF_MODE,
             IDC_ETS3_SCURVE, IDC_ETS3_INSTANT_CL, IDC_ETS3_MOT_CUR, IDC_ETS3_ENC_LINES, IDC_ETS3_CTR_SM,
             IDC_ETS3_CAL_VEL2, IDC_ETS3_JERK, kEts3PosCorrIds[0], kEts3PosCorrIds[7]})
        EXPECT_FALSE(Page3().isItemEnabled(id)) << id;
    EXPECT_TRUE(Page3().isItemEnabled(IDC_ETS3_ASSIGN_WHEEL));
    EXPECT_EQ(Page3().itemText(IDC_ETS3_NUM_POS), "8");
    // A copy is needed, as w refers to the image that the next step writes to.
    const EtsWheelData before = w;
    dlg_->SelectNode(kNodeManualMove);
    EXPECT_EQ(w.WheelNumPos, before.WheelNumPos);
    EXPECT_EQ(w.WheelFlags, before.WheelFlags);
    EXPECT_EQ(w.WheelTwi, 0.000123);
    EXPECT_EQ(w.WheelCalVel2, before.WheelCalVel2);
    EXPECT_EQ(w.WheelPosCorr[2], before.WheelPosCorr[2]);
    EXPECT_EQ(w.WheelEncLines, before.WheelEncLines);
    EXPECT_EQ(w.WheelEncMount, before.WheelEncMount);
    EXPECT_EQ(w.AssignWheel, 0);

    // Assigned, the wheel is editable; the jerk limit only on a Workbay from 1.808.
    dlg_->SelectNode(kNodeFirstEtsAdditional);
    Click(Page3(), IDC_ETS3_ASSIGN_WHEEL);
    EXPECT_EQ(w.AssignWheel, 1);
    EXPECT_TRUE(Page3().isItemEnabled(IDC_ETS3_REF_MODE));
    EXPECT_TRUE(Page3().isItemEnabled(IDC_ETS3_JERK));
    // 1.807 is just below the limit. Only the jerk limit may go grey, and the velocity shows that
    // the rest of the wheel stays editable.
    g_FirmwareVersion = 1.807;
    g_DialogEts3.RefreshPage(0);
    EXPECT_FALSE(Page3().isItemEnabled(IDC_ETS3_JERK));
    EXPECT_TRUE(Page3().isItemEnabled(IDC_ETS3_VEL));
    // The firmware now meets the limit, so the controller type alone has to keep the field
    // disabled.
    g_FirmwareVersion = 1.808;
    g_ControllerType = 0x24;
    g_DialogEts3.RefreshPage(0);
    EXPECT_FALSE(Page3().isItemEnabled(IDC_ETS3_JERK));
}

// ---- Piezo page --------------------------------------------------------------------------

TEST(EtsPiezoValue, OneToEightHexDigits) {
    // Upper and lower case both count, and blanks around the digits are dropped. A ninth digit is
    // refused rather than cut off, and so are a sign, a 0x prefix and a blank between digits.
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"FFFFFFFF", 0xFFFFFFFFu},   {"0", 0u},
        {" 1a2B ", 0x1A2Bu},         {"12345678", 0x12345678u},
        {"G12", std::nullopt},       {"", std::nullopt},
        {"123456789", std::nullopt}, {"12 34", std::nullopt},
        {"-1", std::nullopt},        {"0x12", std::nullopt}};
    for (const auto& [text, value] : cases) EXPECT_EQ(ParsePiezoValue(text), value) << text;
}

TEST_F(EtsSlotPages, PiezoValuesShowInHexAndClearAllGivesEightFs) {
    EtsPiezoData& p = g_EtsImage.Piezo[0];
    p.PiezoDataX[0] = 0x1a2b;
    p.PiezoDataY[15] = 0xdeadbeef;
    // This flag is the assignment of the piezo page. At 0 the value fields are disabled, yet Clear
    // All can still be used.
    g_EtsImage.Header[0].ExtParStructFlags[0] = 0;
    ShowNode(kNodeFirstEtsPiezo);
    ASSERT_EQ(g_CurrentPage, &g_DialogEts4);
    EXPECT_EQ(Page4().itemText(kEts4PiezoXIds[0]), "00001A2B");
    EXPECT_EQ(Page4().itemText(kEts4PiezoYIds[15]), "DEADBEEF");
    EXPECT_EQ(Page4().itemText(kEts4PiezoYIds[3]), "FFFFFFFF");
    EXPECT_FALSE(Page4().isChecked(IDC_ETS4_ASSIGN_PIEZO));
    EXPECT_FALSE(Page4().isItemEnabled(kEts4PiezoXIds[5]));
    EXPECT_TRUE(Page4().isItemEnabled(IDC_ETS4_CLEAR_ALL));

    Click(Page4(), IDC_ETS4_ASSIGN_PIEZO);
    EXPECT_EQ(g_EtsImage.Header[0].ExtParStructFlags[0], 1);
    EXPECT_TRUE(Page4().isItemEnabled(kEts4PiezoXIds[5]));
    EXPECT_TRUE(Page4().isItemEnabled(kEts4PiezoYIds[15]));

    // A text that is no hex value leaves the stored 0x1A2B alone, while the valid neighbour is
    // stored in the same pass.
    Page4().setItemText(kEts4PiezoXIds[0], "G12");
    Page4().setItemText(kEts4PiezoXIds[1], "abc");
    g_DialogEts4.StorePage();
    EXPECT_EQ(p.PiezoDataX[0], 0x1a2bu);
    EXPECT_EQ(p.PiezoDataX[1], 0xabcu);

    // Clear All writes the image and the fields at once, with no store call in between. The
    // refused "G12" is replaced along with the rest.
    Click(Page4(), IDC_ETS4_CLEAR_ALL);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(p.PiezoDataX[static_cast<std::size_t>(i)], 0xFFFFFFFFu);
        EXPECT_EQ(p.PiezoDataY[static_cast<std::size_t>(i)], 0xFFFFFFFFu);
        EXPECT_EQ(Page4().itemText(kEts4PiezoYIds[i]), "FFFFFFFF");
    }
}

TEST_F(EtsSlotPages, ScreenshotsInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    // Everything is assigned so that the pictures show enabled fields.
    g_EtsImage.OptionUse[0] = {1, 1, 0, 0};
    g_EtsImage.Brake[0].AssignBrake = 1;
    g_EtsImage.Wheel[0].AssignWheel = 1;
    g_EtsImage.Wheel[0].WheelFlags = kWheelRefBits[1];
    g_EtsImage.Header[0].ExtParStructFlags[0] = 1;
    for (int language = 0; language < 3; ++language) {
        // The language is set before ShowNode, because the page takes its texts when it is shown.
        g_Language = language;
        const std::string suffix = std::string("_") + languages[language] + ".png";
        ShowNode(kNodeFirstEtsDescriptor);
        Save(*dlg_, "ets_descriptor" + suffix);
        ShowNode(kNodeFirstEtsAdditional);
        Save(*dlg_, "ets_device_functions" + suffix);
        ShowNode(kNodeFirstEtsPiezo);
        Save(*dlg_, "ets_piezo" + suffix);
    }
}

}  // namespace
