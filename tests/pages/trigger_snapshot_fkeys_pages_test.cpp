// The trigger, snapshot and function-key pages offscreen: the trigger mode composed from its
// buttons and spread over them, its pictograms, labels, output options, number formats and
// store; the snapshot mode list, its enables and the store rules; the function-key editor's
// record, values, command list, command file, page-jump list and key name; screenshots of
// the three pages in three languages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <string>
#include <utility>
#include <vector>

#include "app/page_tree_plan.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "main_window_fixture.h"
#include "pages/io/fkeys_setup_page.h"
#include "pages/io/snapshot_setup_page.h"
#include "pages/io/trigger_setup_page.h"
#include "platform/ui/prompter.h"
#include "sync/load_save_page.h"
#include "sync/position_units.h"
#include "texts/text_tables.h"

namespace {

// Checks the trigger, snapshot and function-key pages against the parameter records that they show
// and store. StartOn opens the main window on one page; a test then changes the globals and calls
// RefreshAll to see them shown, or works the controls and reads the globals to see them stored.
// Selecting another node hides the current page, which is a second way to set off a store.
// Controller type, firmware version and axis settings are plain globals too, and they decide which
// fields are open, so they have to be set before the refresh that uses them.
class TriggerSnapshotFKeysTest : public MainWindowTest {
  protected:
    // The connected state goes back before the base class takes the window down, the unit decimals
    // after it. Several tests write g_UnitDecimals, which would change the number texts in later
    // tests.
    void TearDown() override {
        g_Connected = 0;
        MainWindowTest::TearDown();
        ResetUnitDecimals();
    }

    // Stops the timers first, so nothing refreshes the page behind the test's back. The controller
    // type is set before the tree is rebuilt and the node is selected last, so that tree and page
    // are made for type 0x100.
    CKelvaneDlg& StartOn(int node) {
        CKelvaneDlg& dlg = Start();
        dlg.KillAllTimers();
        FullyEquipped();
        g_ControllerType = 0x100;
        EnableTreeAndRebuild();
        dlg.SelectNode(node);
        return dlg;
    }

    // These three dereference the page windows of global dialogs, so they may be called only after
    // StartOn has built the main window.
    static ui::Page& Trigger() { return *g_DialogTriggerSetup.Window(); }
    static ui::Page& Snapshot() { return *g_DialogSnapshotSetup.Window(); }
    static ui::Page& FKeys() { return *g_DialogFKeysSetup.Window(); }
    // Uses the button's own click, which toggles it and runs its handlers as a mouse click would.
    // Qt ignores the call on a disabled button, so a click on a greyed one changes nothing.
    static void Click(ui::Dialog& wnd, int id) { wnd.itemAs<QAbstractButton>(id)->click(); }

    // Types text at the caret of the command list, as the keyboard does.
    static void TypeCommands(const std::string& text) {
        auto* edit = FKeys().itemAs<QPlainTextEdit>(IDC_FKEY_COMMANDS);
        // One character at a time, because the page corrects the text after each change and moves
        // the caret. Inserting the whole string at once would run the rules only once.
        for (const QChar c : QString::fromStdString(text)) edit->insertPlainText(QString(c));
    }

    // Writes the number into the mode edit, and the page's change handling then spreads it over
    // the buttons. No separate refresh is needed.
    static void SetMode(int mode) { Trigger().setItemText(IDC_TRIG_MODE, std::to_string(mode)); }
};

// ---- Trigger mode --------------------------------------------------------------------------

struct ComposeCase {
    // Typed into the edit first, so the clicks start from the buttons that this number sets.
    int start;
    // Pressed in this order. The two direction buttons toggle, so a click on a checked one
    // switches it off.
    std::vector<int> clicks;
    int mode;
};

TEST_F(TriggerSnapshotFKeysTest, ClicksComposeTheModeNumberIntoItsEdit) {
    StartOn(kNodeTrigger);
    // The low numbers are sums: half distance adds 6, active low adds 3, and the direction adds 0
    // for positive, 1 for both and 2 for negative. In the first row negative joins positive and
    // positive is then switched off, giving 6 + 3 + 2 = 11. The other functions start at 100, 102
    // and 104, with 1 added for active low.
    const ComposeCase cases[] = {
        {0, {IDC_TRIG_HALF_DISTANCE, IDC_TRIG_ACTIVE_LOW, IDC_TRIG_NEGATIVE, IDC_TRIG_POSITIVE}, 11},
        {0, {IDC_TRIG_HALF_DISTANCE, IDC_TRIG_NEGATIVE}, 7},
        {0, {IDC_TRIG_ACTIVE_LOW, IDC_TRIG_NEGATIVE}, 4},
        {7, {IDC_TRIG_START_POSITION, IDC_TRIG_POSITIVE}, 2},
        {0, {IDC_TRIG_PERIODIC}, 100},
        {3, {IDC_TRIG_FORCED}, 103},
        {0, {IDC_TRIG_POSITION_REACHED, IDC_TRIG_ACTIVE_LOW}, 105},
        // Neither polarity checked counts as active low.
        {20, {IDC_TRIG_PERIODIC}, 101},
    };
    for (const ComposeCase& c : cases) {
        // Each case starts from its own number, so nothing is carried over from the buttons of the
        // case before.
        SetMode(c.start);
        for (int id : c.clicks) Click(Trigger(), id);
        EXPECT_EQ(g_CtrlParams.TriggerMode, c.mode) << c.start;
        EXPECT_EQ(Trigger().itemText(IDC_TRIG_MODE), std::to_string(c.mode)) << c.start;
        EXPECT_FALSE(Trigger().isItemShown(IDC_TRIG_MODE_INFO)) << c.start;
    }
}

TEST_F(TriggerSnapshotFKeysTest, AnIncompleteSelectionKeepsTheModeAndShowsTheWarning) {
    StartOn(kNodeTrigger);
    // Mode 4 is active low with both directions. Switching positive off leaves negative, which is
    // mode 5; switching negative off as well leaves no direction, and no number stands for that.
    SetMode(4);
    Click(Trigger(), IDC_TRIG_POSITIVE);
    EXPECT_EQ(g_CtrlParams.TriggerMode, 5);
    Click(Trigger(), IDC_TRIG_NEGATIVE);
    // The last complete mode stays both in the parameters and in the edit, so a store at this
    // moment writes a usable number.
    EXPECT_EQ(g_CtrlParams.TriggerMode, 5);
    EXPECT_EQ(Trigger().itemText(IDC_TRIG_MODE), "5");
    EXPECT_TRUE(Trigger().isItemShown(IDC_TRIG_MODE_INFO));
    EXPECT_EQ(Trigger().itemText(IDC_TRIG_MODE_INFO), g_TextTrigger[35]);
    EXPECT_FALSE(Trigger().isItemShown(IDC_TRIG_MODE_PICTURE));
    EXPECT_FALSE(Trigger().isItemShown(IDC_TRIG_POLARITY_PICTURE));
    // Both direction buttons must stay open, since a click on either one is the way out of the
    // incomplete state.
    EXPECT_TRUE(Trigger().isItemEnabled(IDC_TRIG_POSITIVE));
    EXPECT_TRUE(Trigger().isItemEnabled(IDC_TRIG_NEGATIVE));
}

struct SpreadCase {
    // Typed into the mode edit.
    int mode;
    // The complete set of checked buttons; each button not listed must be unchecked.
    std::vector<int> checked;
    // Number of the pictogram shown, with 0 for none. Zero also means that the warning is expected
    // in its place.
    int modePicture;
    int polarityPicture;
    bool force;
};

TEST_F(TriggerSnapshotFKeysTest, ATypedNumberSetsTheButtonsPictogramsAndForceButton) {
    StartOn(kNodeTrigger);
    // The lowest version that opens the force button, so the table tests the exact limit.
    g_FirmwareVersion = 1.263;
    const int all[] = {IDC_TRIG_START_POSITION, IDC_TRIG_HALF_DISTANCE,    IDC_TRIG_PERIODIC,
                       IDC_TRIG_FORCED,         IDC_TRIG_POSITION_REACHED, IDC_TRIG_ACTIVE_HIGH,
                       IDC_TRIG_ACTIVE_LOW,     IDC_TRIG_POSITIVE,         IDC_TRIG_NEGATIVE};
    // The table covers the edges of the known ranges: 0 and 11 for the first two functions, 100 to
    // 105 for the others, and 12 as the first number past 11. For an unknown number no button is
    // checked. The polarity picture is 320 for active high and 319 for active low; modes 104 and
    // 105 share one mode picture.
    const SpreadCase cases[] = {
        {0, {IDC_TRIG_START_POSITION, IDC_TRIG_ACTIVE_HIGH, IDC_TRIG_POSITIVE}, 257, 320, false},
        {4,
         {IDC_TRIG_START_POSITION, IDC_TRIG_ACTIVE_LOW, IDC_TRIG_POSITIVE, IDC_TRIG_NEGATIVE},
         258,
         319,
         false},
        {5, {IDC_TRIG_START_POSITION, IDC_TRIG_ACTIVE_LOW, IDC_TRIG_NEGATIVE}, 259, 319, false},
        {6, {IDC_TRIG_HALF_DISTANCE, IDC_TRIG_ACTIVE_HIGH, IDC_TRIG_POSITIVE}, 260, 320, false},
        {7,
         {IDC_TRIG_HALF_DISTANCE, IDC_TRIG_ACTIVE_HIGH, IDC_TRIG_POSITIVE, IDC_TRIG_NEGATIVE},
         261,
         320,
         false},
        {11, {IDC_TRIG_HALF_DISTANCE, IDC_TRIG_ACTIVE_LOW, IDC_TRIG_NEGATIVE}, 262, 319, false},
        {100, {IDC_TRIG_PERIODIC, IDC_TRIG_ACTIVE_HIGH}, 263, 320, false},
        {101, {IDC_TRIG_PERIODIC, IDC_TRIG_ACTIVE_LOW}, 264, 319, false},
        {102, {IDC_TRIG_FORCED, IDC_TRIG_ACTIVE_HIGH}, 256, 320, true},
        {103, {IDC_TRIG_FORCED, IDC_TRIG_ACTIVE_LOW}, 265, 319, true},
        {104, {IDC_TRIG_POSITION_REACHED, IDC_TRIG_ACTIVE_HIGH}, 284, 320, false},
        {105, {IDC_TRIG_POSITION_REACHED, IDC_TRIG_ACTIVE_LOW}, 284, 319, false},
        {20, {}, 0, 0, false},
        {12, {}, 0, 0, false},
    };
    for (const SpreadCase& c : cases) {
        SetMode(c.mode);
        for (int id : all) {
            const bool expected = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
            EXPECT_EQ(Trigger().isChecked(id), expected) << c.mode << " " << id;
        }
        EXPECT_EQ(g_DialogTriggerSetup.ModePicture(), c.modePicture) << c.mode;
        EXPECT_EQ(g_DialogTriggerSetup.PolarityPicture(), c.polarityPicture) << c.mode;
        EXPECT_EQ(Trigger().isItemShown(IDC_TRIG_MODE_PICTURE), c.modePicture != 0) << c.mode;
        // The warning takes the place of the mode pictogram, so exactly one of the two is shown.
        EXPECT_EQ(Trigger().isItemShown(IDC_TRIG_MODE_INFO), c.modePicture == 0) << c.mode;
        EXPECT_EQ(Trigger().isItemEnabled(IDC_TRIG_FORCE), c.force) << c.mode;
    }
    // The force button needs firmware 1.263 and a controller of the newer family.
    g_FirmwareVersion = 1.262;
    SetMode(102);
    EXPECT_FALSE(Trigger().isItemEnabled(IDC_TRIG_FORCE));
    g_FirmwareVersion = 9.99;
    // The version is now more than high enough, so only the controller type can keep the button
    // closed.
    g_ControllerType = 1;
    SetMode(103);
    EXPECT_FALSE(Trigger().isItemEnabled(IDC_TRIG_FORCE));
}

// The parameters stay editable whatever the function; a caption or unit greys with its
// field, and only then.
TEST_F(TriggerSnapshotFKeysTest, ACaptionGreysWithItsFieldAndOnlyThen) {
    // Distance, frequency and compensation appear twice because they have a unit label besides the
    // caption.
    const std::pair<int, int> captions[] = {
        {IDC_TRIG_AXIS_CAPTION, IDC_TRIG_AXIS},
        {IDC_TRIG_ENCODER_CAPTION, IDC_TRIG_ENCODER},
        {IDC_TRIG_DISTANCE_CAPTION, IDC_TRIG_DISTANCE},
        {IDC_TRIG_DISTANCE_UNIT, IDC_TRIG_DISTANCE},
        {IDC_TRIG_WIDTH_CAPTION, IDC_TRIG_WIDTH},
        {IDC_TRIG_FREQ_CAPTION, IDC_TRIG_FREQ},
        {IDC_TRIG_FREQ_UNIT, IDC_TRIG_FREQ},
        {IDC_TRIG_COMP_CAPTION, IDC_TRIG_COMP},
        {IDC_TRIG_COMP_UNIT, IDC_TRIG_COMP},
        {IDC_TRIG_B_WIDTH_CAPTION, IDC_TRIG_B_WIDTH},
        {IDC_TRIG_B_DELAY_CAPTION, IDC_TRIG_B_DELAY},
        {IDC_TRIG_B_FREQ_CAPTION, IDC_TRIG_B_FREQ},
    };
    // Compares each caption with its field instead of with a fixed state, so the same check serves
    // whether the field is open or greyed.
    const auto expectCaptionsFollow = [&](const std::string& when) {
        for (const auto& [caption, field] : captions)
            EXPECT_EQ(Trigger().isItemEnabled(caption), Trigger().isItemEnabled(field))
                << when << " " << caption;
    };
    CKelvaneDlg& dlg = StartOn(kNodeTrigger);
    for (int function : {IDC_TRIG_START_POSITION, IDC_TRIG_HALF_DISTANCE, IDC_TRIG_PERIODIC, IDC_TRIG_FORCED,
                         IDC_TRIG_POSITION_REACHED}) {
        // Goes through all five functions, because a page that greyed parameters by function would
        // fail in at least one of them.
        Click(Trigger(), function);
        for (int id : {IDC_TRIG_DISTANCE, IDC_TRIG_WIDTH, IDC_TRIG_FREQ, IDC_TRIG_AXIS, IDC_TRIG_B_WIDTH,
                       IDC_TRIG_B_DELAY, IDC_TRIG_B_FREQ})
            EXPECT_TRUE(Trigger().isItemEnabled(id)) << function << " " << id;
        expectCaptionsFollow("function " + std::to_string(function));
    }
    for (int option : {IDC_TRIG_PRECISE_WIDTH, IDC_TRIG_PRECISE_DELAY, IDC_TRIG_PRECISE_FREQ}) {
        Click(Trigger(), option);
        expectCaptionsFollow("option " + std::to_string(option));
    }
    // Firmware without compensation greys the field, and its caption and unit with it.
    g_FirmwareVersion = 1.567;
    dlg.RefreshAll(0, 0);
    EXPECT_FALSE(Trigger().isItemEnabled(IDC_TRIG_COMP));
    expectCaptionsFollow("firmware 1.567");
}

TEST_F(TriggerSnapshotFKeysTest, ACheckedEncoderBoxStaysClearableUntilTheNextLabelUpdate) {
    CKelvaneDlg& dlg = StartOn(kNodeTrigger);
    g_CtrlParams.TriggerMode = 0;
    // With axis 4 an unchecked encoder box would be closed. It is open here because it is checked,
    // so that the user can still clear it.
    g_CtrlParams.TriggerAxis = 4;
    g_CtrlParams.TriggerEncoder = 1;
    dlg.RefreshAll(0, 0);
    EXPECT_TRUE(Trigger().isItemEnabled(IDC_TRIG_ENCODER));
    EXPECT_TRUE(Trigger().isItemEnabled(IDC_TRIG_ENCODER_CAPTION));
    Click(Trigger(), IDC_TRIG_ENCODER);
    EXPECT_TRUE(Trigger().isItemEnabled(IDC_TRIG_ENCODER));
    // Typing a mode number updates the labels. The box is unchecked by now and axis 4 gives no
    // reason to keep it open, so it closes together with its caption.
    SetMode(1);
    EXPECT_FALSE(Trigger().isItemEnabled(IDC_TRIG_ENCODER));
    EXPECT_FALSE(Trigger().isItemEnabled(IDC_TRIG_ENCODER_CAPTION));
    Trigger().setCurSel(IDC_TRIG_AXIS, 0);
    // The test runs the selection handler itself after setting the row. Row 0 is the first axis,
    // for which the encoder box opens.
    g_DialogTriggerSetup.OnAxisSelected();
    EXPECT_TRUE(Trigger().isItemEnabled(IDC_TRIG_ENCODER));
    EXPECT_TRUE(Trigger().isItemEnabled(IDC_TRIG_ENCODER_CAPTION));
}

TEST_F(TriggerSnapshotFKeysTest, OutputOptionsFollowThePinControllerAndFirmware) {
    CKelvaneDlg& dlg = StartOn(kNodeTrigger);
    struct Case {
        int type;
        double firmware;
        int output;
        bool second1to1, secondOwn, precise;
    };
    // The first row opens everything and the others each take something away. Output 0x1, type 0x8
    // and firmware 1.533 close all the options; firmware 1.5779 and type 0x2 close just the second
    // trigger's own timing, and so does a precise option already chosen, bit 0x4.
    const Case cases[] = {
        {0x100, 9.99, 0x3, true, true, true},        {0x100, 9.99, 0x1, false, false, false},
        {0x8, 9.99, 0x3, false, false, false},       {0x100, 1.533, 0x3, false, false, false},
        {0x100, 1.5779, 0x3, true, false, true},     {0x2, 9.99, 0x3, true, false, true},
        {0x100, 9.99, 0x3 | 0x4, true, false, true},
    };
    for (const Case& c : cases) {
        g_ControllerType = c.type;
        g_FirmwareVersion = c.firmware;
        g_CtrlParams.TriggerOutput = c.output;
        dlg.RefreshAll(0, 0);
        EXPECT_EQ(Trigger().isItemEnabled(IDC_TRIG_SECOND_1_1), c.second1to1) << c.type << " " << c.firmware;
        EXPECT_EQ(Trigger().isItemEnabled(IDC_TRIG_SECOND_OWN), c.secondOwn) << c.type << " " << c.firmware;
        for (int id : {IDC_TRIG_PRECISE_WIDTH, IDC_TRIG_PRECISE_DELAY, IDC_TRIG_PRECISE_FREQ})
            EXPECT_EQ(Trigger().isItemEnabled(id), c.precise) << c.type << " " << c.firmware << " " << id;
    }
    // The own delay and width of the second trigger open with their box, and the choice of a
    // precise option lands in bits 0xC.
    g_ControllerType = 0x100;
    g_FirmwareVersion = 9.99;
    g_CtrlParams.TriggerOutput = 0x3;
    // Starts with the own timing switched off, so the delay field is closed although the firmware
    // and the output would allow it.
    g_CtrlParams.UseTriggerSecondWidthDelay = 0;
    dlg.RefreshAll(0, 0);
    EXPECT_FALSE(Trigger().isItemEnabled(IDC_TRIG_SECOND_DELAY));
    Click(Trigger(), IDC_TRIG_SECOND_OWN);
    EXPECT_TRUE(Trigger().isItemEnabled(IDC_TRIG_SECOND_DELAY));
    EXPECT_TRUE(Trigger().isItemEnabled(IDC_TRIG_SECOND_WIDTH_UNIT));
    Click(Trigger(), IDC_TRIG_PRECISE_DELAY);
    // The precise delay adds bit 0x8 and leaves the two pin bits 0x3 as they were.
    EXPECT_EQ(g_CtrlParams.TriggerOutput, 0x3 | 0x8);
    EXPECT_FALSE(Trigger().isChecked(IDC_TRIG_SECOND_1_1));
    // A precise option and the second trigger's own timing exclude each other, as in the last row
    // of the table, so the fields just opened close again.
    EXPECT_FALSE(Trigger().isItemEnabled(IDC_TRIG_SECOND_DELAY));
    Click(Trigger(), IDC_TRIG_PIN_SECOND);
    EXPECT_FALSE(Trigger().isItemEnabled(IDC_TRIG_PRECISE_WIDTH));
}

TEST_F(TriggerSnapshotFKeysTest, DistanceAndFrequenciesShowTheirDecimals) {
    CKelvaneDlg& dlg = StartOn(kNodeTrigger);
    g_AxisParams[0].Dimension = 2;
    // The trigger axis counts from 1, so axis 1 takes its unit from g_AxisParams[0]. That unit's
    // number, 2, is in turn the index into g_UnitDecimals below.
    g_CtrlParams.TriggerAxis = 1;
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // The unit's decimals are a minimum, not a limit: with 3 decimals 2.0 becomes "2.000", but
    // 2.1234 keeps its fourth digit. With 0 decimals 0.5 is still shown as "0.5".
    const Case distances[] = {{0.5, 0, "0.5"}, {2.0, 0, "2"}, {2.0, 3, "2.000"}, {2.1234, 3, "2.1234"}};
    for (const Case& c : distances) {
        g_UnitDecimals[2] = c.decimals;
        g_CtrlParams.TriggerDistance = c.value;
        dlg.RefreshAll(0, 0);
        EXPECT_EQ(Trigger().itemText(IDC_TRIG_DISTANCE), c.text) << c.value << " " << c.decimals;
        // The page must show just what the formatting function returns, so both are held to the
        // same text.
        EXPECT_EQ(TriggerDistanceText(c.value, c.decimals), c.text);
    }
    // Frequencies show up to three decimals without trailing zeros, and 1.0005 is expected to
    // round up to "1.001".
    const std::pair<double, const char*> frequencies[] = {
        {2500.0, "2500"}, {0.25, "0.25"}, {1.0005, "1.001"}};
    for (const auto& [value, text] : frequencies) {
        g_CtrlParams.TriggerFreq = value;
        g_CtrlParams.TriggerBFrequ = value;
        dlg.RefreshAll(0, 0);
        EXPECT_EQ(Trigger().itemText(IDC_TRIG_FREQ), text);
        EXPECT_EQ(Trigger().itemText(IDC_TRIG_B_FREQ), text);
    }
}

TEST_F(TriggerSnapshotFKeysTest, StoringReadsDecimalCommasEmptyFieldsAndTheAxis) {
    CKelvaneDlg& dlg = StartOn(kNodeTrigger);
    // The list has no row for axis 5, so nothing is selected and the distance unit falls back to
    // that of the first axis.
    g_CtrlParams.TriggerAxis = 5;
    dlg.RefreshAll(0, 0);
    EXPECT_EQ(Trigger().curSel(IDC_TRIG_AXIS), -1);
    EXPECT_EQ(Trigger().itemText(IDC_TRIG_DISTANCE_UNIT), g_TextUnits[g_AxisParams[0].Dimension]);
    Trigger().setItemText(IDC_TRIG_FREQ, "1,5");
    Trigger().setItemText(IDC_TRIG_SECOND_DELAY, "");
    // The pulse width is a whole number: the part after the comma is cut off, so "12,7" is stored
    // as 12 and not rounded to 13.
    Trigger().setItemText(IDC_TRIG_WIDTH, "12,7");
    Trigger().setItemText(IDC_TRIG_DISTANCE, "0,25");
    g_DialogTriggerSetup.StorePage();
    EXPECT_DOUBLE_EQ(g_CtrlParams.TriggerFreq, 1.5);
    EXPECT_EQ(g_CtrlParams.TriggerSecondDelay, 0);
    EXPECT_EQ(g_CtrlParams.TriggerSignal, 12);
    EXPECT_DOUBLE_EQ(g_CtrlParams.TriggerDistance, 0.25);
    // With no row selected the store writes axis 1, which matches the unit that the page was
    // showing.
    EXPECT_EQ(g_CtrlParams.TriggerAxis, 1);

    // Without a trigger output nothing is taken from the page, not even when it is hidden.
    g_CapTriggerOutput = 0;
    Trigger().setItemText(IDC_TRIG_FREQ, "77");
    // Leaving the page would normally store it. The 77 in the field must be ignored, so the 1.5
    // stored earlier stays.
    dlg.SelectNode(kNodeSnapshot);
    EXPECT_DOUBLE_EQ(g_CtrlParams.TriggerFreq, 1.5);
}

// ---- Snapshot ------------------------------------------------------------------------------

TEST_F(TriggerSnapshotFKeysTest, TheModeListHasARowPerModeOfTheController) {
    CKelvaneDlg& dlg = StartOn(kNodeSnapshot);
    struct Case {
        int type;
        double firmware;
        int mode;
        int rows;
        int firstReserved;
    };
    // The rows come from the controller's own modes, extended with "Reserved" rows up to the
    // stored mode. Type 0x4 with firmware 1.70 has 12 modes, so mode 14 needs 15 rows, of which 12
    // to 14 are reserved. The list ends at 20 rows: mode 25 fills it up from row 15 and still gets
    // no row of its own.
    const Case cases[] = {{0x4, 1.70, 14, 15, 12}, {0x4, 1.72994, 0, 13, -1}, {0x100, 1.85, 14, 15, -1},
                          {0x10, 9.99, 0, 11, -1}, {0x10, 9.99, 19, 20, 11},  {0x100, 1.85, 25, 20, 15}};
    for (const Case& c : cases) {
        g_ControllerType = c.type;
        g_FirmwareVersion = c.firmware;
        g_CtrlParams.SnapshotMode = c.mode;
        dlg.RefreshAll(0, 0);
        ASSERT_EQ(Snapshot().count(IDC_SNS_MODE), c.rows) << c.type << " " << c.firmware;
        // In each case the list has at least 11 rows, and the differences begin at row 11. Three
        // of the common rows are checked by their full text at the end.
        for (int row = 11; row < c.rows; ++row) {
            const bool reserved = c.firstReserved >= 0 && row >= c.firstReserved;
            const std::string name = reserved ? "Reserved" : g_TextSnapshot[4 + row];
            EXPECT_EQ(Snapshot().textAt(IDC_SNS_MODE, row), std::to_string(row) + ": " + name) << row;
        }
        EXPECT_EQ(Snapshot().curSel(IDC_SNS_MODE), c.mode < c.rows ? c.mode : -1);
        // Rebuilding the list and its selection must not write a row number back into the
        // parameters, above all not the -1 of an empty selection.
        EXPECT_EQ(g_CtrlParams.SnapshotMode, c.mode);
    }
    EXPECT_EQ(Snapshot().textAt(IDC_SNS_MODE, 0), "  0:  Capture Positions with F2 HDI Key (default)");
    EXPECT_EQ(Snapshot().textAt(IDC_SNS_MODE, 3), "  3:  Dissection/Continuous Path");
    EXPECT_EQ(Snapshot().textAt(IDC_SNS_MODE, 10), "10:  Move Relative Jump Positions with Snapshot input");
}

TEST_F(TriggerSnapshotFKeysTest, AModeWithoutARowSurvivesHidingThePage) {
    CKelvaneDlg& dlg = StartOn(kNodeSnapshot);
    g_CtrlParams.SnapshotMode = 25;
    dlg.RefreshAll(0, 0);
    // Selecting another page hides this one and stores it. No row is selected for mode 25, so the
    // store has to leave the mode as it is instead of writing -1.
    dlg.SelectNode(kNodeTrigger);
    EXPECT_EQ(g_CtrlParams.SnapshotMode, 25);
    g_CtrlParams.SnapshotMode = -3;
    // Shows the page and hides it again with a negative mode, which has no row either.
    dlg.SelectNode(kNodeSnapshot);
    dlg.SelectNode(kNodeTrigger);
    EXPECT_EQ(g_CtrlParams.SnapshotMode, -3);
}

TEST_F(TriggerSnapshotFKeysTest, PositionsOpenByModeAxesAndFirmware) {
    CKelvaneDlg& dlg = StartOn(kNodeSnapshot);
    // Two axes and mode 2 open the pre-home and home fields for X and Y only. Jump positions and
    // axis boxes stay closed because this mode does not use them.
    g_AxisCount = 2;
    g_CtrlParams.SnapshotMode = 2;
    dlg.RefreshAll(0, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Snapshot().isItemEnabled(kSnsPrehome[k]), k < 2) << k;
        EXPECT_EQ(Snapshot().isItemEnabled(kSnsHome[k]), k < 2) << k;
        EXPECT_FALSE(Snapshot().isItemEnabled(kSnsJump[k])) << k;
        EXPECT_FALSE(Snapshot().isItemEnabled(kSnsAxisBoxes[k])) << k;
    }
    EXPECT_EQ(Snapshot().itemText(kSnsHeaders[1]),
              std::string("Y [") + g_TextUnits[g_AxisParams[1].Dimension] + "]");
    // An axis that is not there shows its bare letter, while a present one has its unit in
    // brackets.
    EXPECT_EQ(Snapshot().itemText(kSnsHeaders[2]), "Z");
    EXPECT_EQ(Snapshot().itemText(kSnsHeaders[3]), "A");

    g_AxisCount = 4;
    g_ControllerType = 0x2;
    g_FirmwareVersion = 1.60;
    g_CtrlParams.SnapshotAxis[2] = 1;
    // At version 1.60 the number alone does not settle whether mode 9 opens the jump positions;
    // g_LateFw160 decides it. The late state is tried first, so the second pass also shows that
    // the fields close again.
    for (const int late : {1, 0}) {
        g_LateFw160 = late;
        g_CtrlParams.SnapshotMode = 9;
        dlg.RefreshAll(0, 0);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Snapshot().isItemEnabled(kSnsJump[k]), late == 1) << k;
    }
    // Mode 6 opens the axis boxes and mode 5 closes them. The check set for the third axis has to
    // outlast the closing, because a closed box still shows its stored value.
    Snapshot().setCurSel(IDC_SNS_MODE, 6);
    g_DialogSnapshotSetup.OnModeSelected();
    for (int id : kSnsAxisBoxes) EXPECT_TRUE(Snapshot().isItemEnabled(id));
    Snapshot().setCurSel(IDC_SNS_MODE, 5);
    g_DialogSnapshotSetup.OnModeSelected();
    for (int id : kSnsAxisBoxes) EXPECT_FALSE(Snapshot().isItemEnabled(id));
    EXPECT_TRUE(Snapshot().isChecked(kSnsAxisBoxes[2]));
}

TEST_F(TriggerSnapshotFKeysTest, PositionsShowTheUnitsDecimalsAndStoreDecimalCommas) {
    CKelvaneDlg& dlg = StartOn(kNodeSnapshot);
    g_AxisParams[0].Dimension = 2;
    g_UnitDecimals[2] = 3;
    g_CtrlParams.Prehome[0] = 1.5;
    g_CtrlParams.Home[0] = 1.2345678;
    dlg.RefreshAll(0, 0);
    // The unit's three decimals are a minimum that pads 1.5 to "1.500". More digits are shown up
    // to six places, where 1.2345678 is rounded to "1.234568".
    EXPECT_EQ(Snapshot().itemText(kSnsPrehome[0]), "1.500");
    EXPECT_EQ(Snapshot().itemText(kSnsHome[0]), "1.234568");
    Snapshot().setItemText(kSnsJump[3], "0,75");
    Snapshot().setItemText(IDC_SNS_FILTER, "abc");
    g_DialogSnapshotSetup.StorePage();
    EXPECT_DOUBLE_EQ(g_CtrlParams.SnapshotJump[3], 0.75);
    // The 10 is the value that the filter has after the start, which this test does not set
    // itself.
    EXPECT_EQ(g_CtrlParams.SnapshotFilter, 10);  // no number: the value stays
}

TEST_F(TriggerSnapshotFKeysTest, BelowTheirFirmwareTheWrapAndPresetBoxesCloseOnStore) {
    CKelvaneDlg& dlg = StartOn(kNodeSnapshot);
    g_FirmwareVersion = 1.72;
    g_CtrlParams.SnapshotPreset = 1;
    g_CtrlParams.SnapshotWrapMode = 2;
    dlg.RefreshAll(0, 0);
    EXPECT_TRUE(Snapshot().isItemEnabled(IDC_SNS_PRESET));
    // Unchecks a box that is still open. The store on leaving the page then closes the boxes for
    // firmware 1.72 and does not take over their state, so the preset stays 1 and the wrap mode 2.
    Snapshot().check(IDC_SNS_PRESET, false);
    dlg.SelectNode(kNodeTrigger);
    EXPECT_FALSE(Snapshot().isItemEnabled(IDC_SNS_PRESET));
    EXPECT_FALSE(Snapshot().isItemEnabled(IDC_SNS_WRAP_CAPTURE));
    EXPECT_FALSE(Snapshot().isItemEnabled(IDC_SNS_WRAP_POSITIONING));
    EXPECT_EQ(g_CtrlParams.SnapshotPreset, 1);
    EXPECT_EQ(g_CtrlParams.SnapshotWrapMode, 2);
}

// ---- Function keys -------------------------------------------------------------------------

TEST_F(TriggerSnapshotFKeysTest, AKeyNodeShowsItsRecordAndShowingNeverChangesIt) {
    // The key nodes start at F-2, so the first node plus 3 is F-5. The records are indexed by the
    // key's number, hence g_FKeys[5] throughout.
    CKelvaneDlg& dlg = StartOn(kNodeFirstFKey + 3);
    EXPECT_EQ(FKeys().itemText(IDC_FKEY_HEADER), "Setup for key F-5");
    g_FKeys[5].FKeyType = 1;
    g_FKeys[5].Vel[0] = 10.0;
    // Has more digits than the page shows. The edit reads "10.0" after the refresh, and a page
    // that wrote its own text back would turn the record into 10.0.
    g_FKeys[5].Vel[1] = 10.04;
    dlg.RefreshAll(0, 0);
    EXPECT_TRUE(FKeys().isChecked(kFKeyTypeRadios[1]));
    EXPECT_EQ(FKeys().itemText(kFKeyValueEdits[1]), "10.0");
    EXPECT_EQ(FKeys().itemText(kFKeyUnitLabels[0]), "mm/s");
    EXPECT_DOUBLE_EQ(g_FKeys[5].Vel[1], 10.04);
    // Emptying an edit, which happens in the middle of retyping a number, leaves the stored value
    // alone. The next text replaces it at once, with the comma read as a decimal point.
    FKeys().setItemText(kFKeyValueEdits[0], "");
    EXPECT_DOUBLE_EQ(g_FKeys[5].Vel[0], 10.0);
    FKeys().setItemText(kFKeyValueEdits[0], "12,5");
    EXPECT_DOUBLE_EQ(g_FKeys[5].Vel[0], 12.5);
    // The neighbouring key must keep its speed, since the page may write only to the record of the
    // selected node.
    EXPECT_DOUBLE_EQ(g_FKeys[4].Vel[0], 10.0);

    // For type 3 the same edits show KeyJSVec, with the unit and decimals of each axis. Four
    // decimals for unit 1 turn 1.0 into "1.0000".
    g_FKeys[5].FKeyType = 3;
    g_FKeys[5].KeyJSVec[2] = 1.0;
    g_AxisParams[2].Dimension = 1;
    g_UnitDecimals[1] = 4;
    dlg.RefreshAll(0, 0);
    EXPECT_EQ(FKeys().itemText(kFKeyValueEdits[2]), "1.0000");
    EXPECT_EQ(FKeys().itemText(kFKeyUnitLabels[2]), g_TextUnits[1]);

    // A type the page does not know shows as none and becomes none.
    g_FKeys[5].FKeyType = 9;
    dlg.RefreshAll(0, 0);
    EXPECT_TRUE(FKeys().isChecked(kFKeyTypeRadios[0]));
    EXPECT_EQ(g_FKeys[5].FKeyType, 0);
    Click(FKeys(), kFKeyTypeRadios[4]);
    EXPECT_EQ(g_FKeys[5].FKeyType, 4);
    EXPECT_TRUE(FKeys().isItemEnabled(IDC_FKEY_COMMANDS));
    // The command list and the number fields belong to different key types, so choosing type 4
    // opens the one and closes the other.
    EXPECT_FALSE(FKeys().isItemEnabled(kFKeyValueEdits[0]));
}

TEST_F(TriggerSnapshotFKeysTest, CommandListTypingRules) {
    struct Case {
        const char* typed;
        // Caret position passed in, counted in characters from the start, with CR and LF as one
        // each.
        int caret;
        const char* text;
        // Caret position expected afterwards. It moves back by one for each character removed
        // before it.
        int end;
        bool changed;
    };
    // One character more than the 62 that a command list can hold.
    const std::string full(63, 'a');
    const std::string cut(62, 'a');
    // The rules change one comma per call, which is enough when each typed character is checked:
    // the second row turns the first comma into a point and leaves the other. Question marks go
    // all at once, so "?po?s" loses two characters and the caret moves from 5 to 3. Text within
    // the rules comes back with changed set to false.
    const Case cases[] = {
        {"!vel 0,5", 7, "!vel 0.5", 7, true},
        {"!vel 0,5 0,5", 12, "!vel 0.5 0,5", 12, true},
        {"?pos", 1, "pos", 0, true},
        {"!vel 1?", 7, "!vel 1", 6, true},
        {"?po?s", 5, "pos", 3, true},
        {full.c_str(), 63, cut.c_str(), 62, true},
        {"!accel 0.2\r\n!vel 3", 18, "!accel 0.2\r\n!vel 3", 18, false},
    };
    for (const Case& c : cases) {
        // Passes the caret as both start and end, that is without a selection, so both ends must
        // come back equal.
        const FKeyCommandEdit edit = EditFKeyCommands(QString::fromLatin1(c.typed), c.caret, c.caret);
        EXPECT_EQ(edit.text.toStdString(), c.text) << c.typed;
        EXPECT_EQ(edit.end, c.end) << c.typed;
        EXPECT_EQ(edit.start, c.end) << c.typed;
        EXPECT_EQ(edit.changed, c.changed) << c.typed;
    }
}

TEST_F(TriggerSnapshotFKeysTest, TypingIntoTheCommandListWritesThroughByItsRules) {
    StartOn(kNodeFirstFKey + 3);
    Click(FKeys(), kFKeyTypeRadios[4]);
    FKeys().setItemText(IDC_FKEY_COMMANDS, "");
    // After each character the page may rewrite the list, so the final text also shows that the
    // caret stays in place behind a correction.
    TypeCommands("!vel 0,5?");
    EXPECT_EQ(g_FKeys[5].FKeyCommands.str(), "!vel 0.5");
    EXPECT_EQ(FKeys().itemText(IDC_FKEY_COMMANDS), "!vel 0.5");
    auto* edit = FKeys().itemAs<QPlainTextEdit>(IDC_FKEY_COMMANDS);
    edit->moveCursor(QTextCursor::End);
    edit->insertPlainText("\n!accel 1");
    // The edit holds a bare line feed, while the record and the item text use CR LF. That makes 8
    // + 2 + 8 = 18 characters here; with the 60 typed next it would be 78, and 62 remain.
    EXPECT_EQ(g_FKeys[5].FKeyCommands.str(), "!vel 0.5\r\n!accel 1");
    TypeCommands(std::string(60, 'x'));
    EXPECT_EQ(g_FKeys[5].FKeyCommands.str().size(), 62u);
    EXPECT_EQ(FKeys().itemText(IDC_FKEY_COMMANDS), g_FKeys[5].FKeyCommands.str());
    // The cut must leave the caret at the new end with nothing selected, or further typing would
    // land inside the list.
    EXPECT_EQ(FKeys().editSel(IDC_FKEY_COMMANDS), std::make_pair(62, 62));
}

TEST_F(TriggerSnapshotFKeysTest, TheCommandFileIsChosenTestOpenedAndKeptWhole) {
    StartOn(kNodeFirstFKey + 3);
    Click(FKeys(), kFKeyTypeRadios[5]);
    const std::string dir = settingsDir_.path().toStdString();
    WriteFile(dir + "/moves.qcl", "!vel 1\r\n");
    // Chosen without an extension, so the page has to add ".qcl" to find the file written above.
    ui::prompter().scriptFile(dir + "/moves");
    Click(FKeys(), IDC_FKEY_OPEN);
    ASSERT_EQ(ui::prompter().fileDialogs().size(), 1u);
    EXPECT_EQ(ui::prompter().fileDialogs()[0].title, "Open Command List: ");
    EXPECT_EQ(ui::prompter().fileDialogs()[0].filter, "Command files (*.qcl) |*.qcl|All files (*.*) |*.*||");
    EXPECT_EQ(g_FKeys[5].FKeyFileName.str(), dir + "/moves.qcl");
    EXPECT_EQ(FKeys().itemText(IDC_FKEY_FILE), dir + "/moves.qcl");

    // Too long a path is refused and the chosen file kept.
    ui::prompter().scriptFile("/" + std::string(299, 'p'));
    Click(FKeys(), IDC_FKEY_OPEN);
    EXPECT_EQ(g_FKeys[5].FKeyFileName.str(), dir + "/moves.qcl");

    // No file name stands for a cancelled dialog, which must leave the record untouched, unlike
    // the file below that cannot be opened.
    ui::prompter().scriptFile(std::nullopt);
    Click(FKeys(), IDC_FKEY_OPEN);
    EXPECT_EQ(g_FKeys[5].FKeyFileName.str(), dir + "/moves.qcl");

    // A file that cannot be opened empties the name, and the page shows it empty.
    ui::prompter().scriptFile(dir + "/missing.qcl");
    Click(FKeys(), IDC_FKEY_OPEN);
    EXPECT_EQ(g_FKeys[5].FKeyFileName.str(), "");
    EXPECT_EQ(FKeys().itemText(IDC_FKEY_FILE), "");
}

TEST_F(TriggerSnapshotFKeysTest, ThePageJumpListFollowsTheTreeWhileConnected) {
    CKelvaneDlg& dlg = StartOn(kNodeFirstFKey + 3);
    // The nodes run from 0 to 77, so 78 is the first number out of range. Offline the refresh
    // leaves it alone, because there is no list to check it against; once connected it falls back
    // to 0.
    g_FKeys[5].DialogCall = 78;
    dlg.RefreshAll(0, 0);
    EXPECT_EQ(g_FKeys[5].DialogCall, 78);
    EXPECT_EQ(FKeys().count(IDC_FKEY_JUMP), 0);
    g_Connected = 1;
    dlg.RefreshAll(0, 0);
    EXPECT_EQ(g_FKeys[5].DialogCall, 0);
    ASSERT_EQ(FKeys().count(IDC_FKEY_JUMP), 78);
    EXPECT_EQ(FKeys().textAt(IDC_FKEY_JUMP, kNodeTrigger), dlg.NodeItem(kNodeTrigger)->text(0).toStdString());
    for (int node = 0; node < 78; ++node) {
        if (dlg.NodeItem(node) == nullptr) {
            // A node missing from the tree keeps a row with a dash, so the row number stays equal
            // to the node number. Leaving such rows out would send the key to the wrong page.
            EXPECT_EQ(FKeys().textAt(IDC_FKEY_JUMP, node), "-") << node;
        }
    }
    Click(FKeys(), kFKeyTypeRadios[6]);
    FKeys().setCurSel(IDC_FKEY_JUMP, kNodeSnapshot);
    g_DialogFKeysSetup.OnPageJumpSelected();
    EXPECT_EQ(g_FKeys[5].DialogCall, kNodeSnapshot);
    // Offline the list keeps what it had.
    g_Connected = 0;
    // Offline neither side is adjusted to the other: the record keeps -1 and the list keeps the
    // row chosen while connected.
    g_FKeys[5].DialogCall = -1;
    dlg.RefreshAll(0, 0);
    EXPECT_EQ(g_FKeys[5].DialogCall, -1);
    EXPECT_EQ(FKeys().curSel(IDC_FKEY_JUMP), kNodeSnapshot);
}

TEST_F(TriggerSnapshotFKeysTest, AKeyNameShowsInTheTreeWhileChosen) {
    CKelvaneDlg& dlg = StartOn(kNodeFirstFKey + 3);
    EXPECT_FALSE(FKeys().isItemEnabled(IDC_FKEY_NAME));
    Click(FKeys(), IDC_FKEY_USE_NAME);
    EXPECT_TRUE(FKeys().isItemEnabled(IDC_FKEY_NAME));
    FKeys().setItemText(IDC_FKEY_NAME, "Focus up and down again twice");
    // The first 23 characters end with "again", so the blank and the last word are dropped. The
    // tree entry changes while typing, without a store or a refresh.
    EXPECT_EQ(g_FKeys[5].FKeyName.str(), "Focus up and down again");
    EXPECT_EQ(dlg.NodeItem(kNodeFirstFKey + 3)->text(0).toStdString(), "Focus up and down again");
    Click(FKeys(), IDC_FKEY_USE_NAME);
    // Switching the name off changes the tree back to the key's number and clears just the flag.
    EXPECT_EQ(g_FKeys[5].ShowFKeyName, 0);
    EXPECT_EQ(dlg.NodeItem(kNodeFirstFKey + 3)->text(0).toStdString(), "F-5");
}

// A name is cut after its 23rd letter, never inside one, and comes back whole after a restart.
TEST_F(TriggerSnapshotFKeysTest, AKeyNameKeepsItsLettersThroughARestart) {
    // Four of the 23 letters take two bytes in UTF-8, so the text has 27 bytes. A limit counted in
    // bytes would cut it too early.
    const std::string name = "Tasten für schöne Größe";  // 23 letters
    CKelvaneDlg& dlg = StartOn(kNodeFirstFKey + 3);
    Click(FKeys(), IDC_FKEY_USE_NAME);
    FKeys().setItemText(IDC_FKEY_NAME, name + " und mehr");
    EXPECT_EQ(FKeys().itemText(IDC_FKEY_NAME), name);
    EXPECT_EQ(g_FKeys[5].FKeyName.str(), name);
    EXPECT_EQ(dlg.NodeItem(kNodeFirstFKey + 3)->text(0).toStdString(), name);
    Close();
    // Wipes the record in memory after the window is closed, so that the name found after the
    // second start can only come from the saved settings.
    g_FKeys[5] = FKeyRecord{};
    CKelvaneDlg& again = StartOn(kNodeFirstFKey + 3);
    EXPECT_EQ(g_FKeys[5].FKeyName.str(), name);
    EXPECT_EQ(again.NodeItem(kNodeFirstFKey + 3)->text(0).toStdString(), name);
}

// ---- Screenshots ---------------------------------------------------------------------------

TEST_F(TriggerSnapshotFKeysTest, ScreenshotsOfThePagesInThreeLanguages) {
    CKelvaneDlg& dlg = StartOn(kNodeTrigger);
    // Opens the second trigger's options and fills the F-5 record, so that the pictures show more
    // than empty fields.
    g_CtrlParams.TriggerOutput = 0x3;
    g_FKeys[5].FKeyType = 3;
    g_FKeys[5].FKeyCommands = "!accel 0.2 0.2\r\n!vel 5 5";
    const char* languages[] = {"en", "de", "fr"};
    const QDir out(QCoreApplication::applicationDirPath());
    const std::pair<int, const char*> pages[] = {{kNodeTrigger, "trigger_setup"},
                                                 {kNodeSnapshot, "snapshot_setup"},
                                                 {kNodeFirstFKey + 3, "fkeys_setup"}};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        for (const auto& [node, name] : pages) {
            dlg.SelectNode(node);
            // Selecting the node shows the page, and the refresh then fills it with the values and
            // texts for the language just set.
            dlg.RefreshAll(0, 0);
            const std::string file = std::string(name) + "_" + languages[language] + ".png";
            EXPECT_TRUE(dlg.grab().toImage().save(out.filePath(QString::fromStdString(file))));
        }
    }
    g_Language = 0;
    // Number 21 is no known mode, so the last picture shows the trigger page with its warning
    // instead of the pictograms.
    g_CtrlParams.TriggerMode = 21;
    dlg.SelectNode(kNodeTrigger);
    dlg.RefreshAll(0, 0);
    EXPECT_TRUE(dlg.grab().toImage().save(out.filePath("trigger_setup_unknown_en.png")));
}

}  // namespace
