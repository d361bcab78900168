// The correction page without a controller: the overview line, the temperature rows
// (captions, enable states, labels, number forms, what a store takes from them), the
// coefficient calculator's results and its apply menu, and screenshots of the page and
// the calculator in three languages.
#include "pages/ets/corr_page.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "core/ets_image.h"
#include "core/language.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "files/ini_format.h"
#include "main_window_fixture.h"
#include "pages/ets/corr_page_tc_calc.h"
#include "platform/ui/prompter.h"

namespace {

// Checks a page that shows one slot of g_EtsImage: selecting its node or calling RefreshPage
// brings the image into the controls, and StoreTempCompPage takes the temperature rows back. The
// fixture fills slot 0 before the page is shown, so a test that changes the image afterwards has
// to refresh the page to see it. The coefficient calculator is a dialog of its own. Its
// arithmetic, CalculateTempComp, is tested without a window, and its apply menu writes the results
// into the page's controls.
class CorrPage : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        FullyEquipped();
        g_CapEtsTempComp = 1;
        g_Connected = 1;
        g_ServiceFile = 1;
        g_ServiceRestricted = 0;
        EtsSlotHeader& h = g_EtsImage.Header[0];
        h.StageSN = "240312010";
        // Above the firmware 4 that the temperature rows need.
        h.EtsFirmware = 6;
        // Flags 0 and 2 stand for the X and Z tables and the structure flag below for the 2D
        // table, which gives the overview "| X | Z | 2D |".
        h.CorrFlags[0] = h.CorrFlags[2] = 1;
        h.ParStructFlags[1] = 1;
        EtsTempCompAxis& x = g_EtsImage.TempComp[0][0];
        // Mode 6 makes X an averaging sensor, hence its label "1 avg". Y gets mode 1 and the plain
        // label, while Z and A stay in mode 0 with their rows disabled.
        x.EtsTempMode = 6;
        x.EtsTempRef = 25.0;
        x.EtsTempCo = 1.5;
        x.EtsTempPos = 12.34;
        x.EtsTempAdr = 0x4A;
        g_EtsImage.TempComp[0][1].EtsTempMode = 1;
        EnableTreeAndRebuild();
        ShowSlot0();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        g_ServiceFile = 0;
        g_Language = 0;
    }

    void ShowSlot0() {
        // The assertion below ends only this helper, not its caller. When it fails during SetUp,
        // GoogleTest skips the test body; within a test, the test goes on.
        dlg_->SelectNode(kNodeFirstEtsCorrData);
        ASSERT_EQ(g_CurrentPage, &g_CorrDlg);
    }

    // Dereferences the window unchecked, so it relies on ShowSlot0 having opened the page.
    static ui::Page& Page() { return *g_CorrDlg.Window(); }
    static std::string Text(int id) { return Page().itemText(id); }
    static bool Enabled(int id) { return Page().isItemEnabled(id); }

    static void Save(QWidget& widget, const std::string& name) {
        const QImage shot = widget.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(
            shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromStdString(name))));
    }

    // The calculator filled with a measurement: positions in mm, 20 and 30 °C.
    static void Fill(CDialogTcCalc& calc, const std::vector<const char*>& values) {
        // The values come in this order: nominal ends, cold ends, warm ends, then both
        // temperatures. Exactly eight are read, so a shorter list would be read past its end.
        const int ids[8] = {IDC_TC_LOWER,      IDC_TC_UPPER,      IDC_TC_COLD_LOWER, IDC_TC_COLD_UPPER,
                            IDC_TC_WARM_LOWER, IDC_TC_WARM_UPPER, IDC_TC_COLD_TEMP,  IDC_TC_WARM_TEMP};
        for (int i = 0; i < 8; ++i) calc.setItemText(ids[i], values[static_cast<std::size_t>(i)]);
    }
};

TEST_F(CorrPage, TheOverviewNamesTheSlotsTablesOrTheirAbsence) {
    EXPECT_EQ(Text(IDC_CORR_TITLE), "ETS Axis Correction");
    EXPECT_EQ(Text(IDC_CORR_SN), "240312010");
    EXPECT_EQ(Text(IDC_CORR_OVERVIEW), "ETS Correction Data for: | X | Z | 2D |");
    EtsSlotHeader& h = g_EtsImage.Header[0];
    h.CorrFlags[0] = h.CorrFlags[2] = h.ParStructFlags[1] = 0;
    // The title line is built from the flags at refresh; clearing them alone leaves the old text
    // in place.
    g_CorrDlg.RefreshPage(0);
    EXPECT_EQ(Text(IDC_CORR_OVERVIEW), "ETS Correction Data for: [No correction data in ETS]");
}

// A row's fields need stage firmware 4 and a mode other than 0, whereas the mode boxes and the
// read and write buttons depend on the controller's capability alone.
TEST_F(CorrPage, AnOldStageMemoryKeepsTheRowsDisabledWhileReadWriteAndModesFollowTheCapability) {
    EXPECT_EQ(Text(IDC_CORR_TEMP_GROUP), "Temperature Compensation");
    EXPECT_TRUE(Enabled(IDC_CORR_REF));
    EXPECT_FALSE(Enabled(IDC_CORR_REF + 10));  // Z in mode 0

    g_EtsImage.Header[0].EtsFirmware = 3;
    g_CorrDlg.RefreshPage(0);
    EXPECT_EQ(Text(IDC_CORR_TEMP_GROUP), "Temperature Compensation not available (ETS Firmware 4 required)");
    for (int a = 0; a < 4; ++a) {
        // The number fields of neighbouring axes are 5 ids apart, while the fraction and mode
        // boxes are 1 apart. REF + 10 is therefore Z, and MODE + 2 is Z as well.
        EXPECT_FALSE(Enabled(IDC_CORR_REF + 5 * a)) << a;
        EXPECT_FALSE(Enabled(IDC_CORR_FRACT + a)) << a;
        EXPECT_TRUE(Enabled(IDC_CORR_MODE + a)) << a;
    }
    EXPECT_TRUE(Enabled(IDC_CORR_TEMP_READ));
    EXPECT_TRUE(Enabled(IDC_CORR_TEMP_WRITE));

    g_CapEtsTempComp = 0;
    g_CorrDlg.RefreshPage(0);
    EXPECT_FALSE(Enabled(IDC_CORR_TEMP_READ));
    EXPECT_FALSE(Enabled(IDC_CORR_TEMP_WRITE));
    EXPECT_FALSE(Enabled(IDC_CORR_MODE));
}

TEST_F(CorrPage, RowsShowTrimmedNumbersAndTheAveragingLabel) {
    EXPECT_EQ(Text(IDC_CORR_ROW_LABEL), "1 avg");
    EXPECT_EQ(Text(IDC_CORR_ROW_LABEL + 1), "2 (Y)");
    EXPECT_EQ(Text(IDC_CORR_REF), "25");
    EXPECT_EQ(Text(IDC_CORR_CO), "1.5");
    EXPECT_EQ(Text(IDC_CORR_POS), "12.34");
    EXPECT_EQ(Text(IDC_CORR_ADR), "4A");
    // SetUp sets no fraction, so this is the default, the same 7 that the export writes.
    EXPECT_EQ(Page().curSel(IDC_CORR_FRACT), 7);
    EXPECT_EQ(Page().count(IDC_CORR_MODE), 7);
    EXPECT_EQ(Page().textAt(IDC_CORR_MODE, 6), "6 Used as averaging sensor only");

    Page().setCurSel(IDC_CORR_MODE + 2, 4);
    // The handler puts the mode into the image at once, without a store, and enables the Z row
    // that mode 0 had kept disabled.
    g_CorrDlg.OnTempModeChanged(2);
    EXPECT_EQ(g_EtsImage.TempComp[0][2].EtsTempMode, 4);
    EXPECT_TRUE(Enabled(IDC_CORR_REF + 10));
}

TEST_F(CorrPage, AStoreReadsTheAddressAsHexadecimalAndLeavesModeZeroRowsAlone) {
    struct Case {
        const char* text;
        int stored;
    };
    // At most three hexadecimal digits count, so "1234" is stored as 0x123. A text that is not
    // hexadecimal leaves the old address in place.
    for (const Case& c : {Case{"4A", 0x4A}, Case{"1234", 0x123}, Case{"zz", 0x4A}, Case{"7", 7}}) {
        // Set again for each case: otherwise "zz" would find the 0x123 of the case before it, and
        // the kept value could not be told apart.
        g_EtsImage.TempComp[0][0].EtsTempAdr = 0x4A;
        Page().setItemText(IDC_CORR_ADR, c.text);
        g_CorrDlg.StoreTempCompPage();
        EXPECT_EQ(g_EtsImage.TempComp[0][0].EtsTempAdr, c.stored) << c.text;
    }
    Page().setItemText(IDC_CORR_CO, "2,75");
    Page().setCurSel(IDC_CORR_FRACT, 8);
    Page().setItemText(IDC_CORR_CO + 15, "9");  // A, mode 0
    g_CorrDlg.StoreTempCompPage();
    EXPECT_EQ(g_EtsImage.TempComp[0][0].EtsTempCo, 2.75);
    EXPECT_EQ(g_EtsImage.TempComp[0][0].EtsTempFract, 8);
    // The "9" typed into this row is not taken, because its mode is 0.
    EXPECT_EQ(g_EtsImage.TempComp[0][3].EtsTempCo, 0.0);
}

// The slot is an index into the image's arrays, so -1 must be caught before any access. The file
// functions then report 0, while the write to the stage memory answers true.
TEST_F(CorrPage, EntryPointsRefuseASlotOutsideTheFourSlots) {
    CurrentEtsSlot = -1;
    int result[4] = {-1, -1, -1, -1};
    EXPECT_EQ(g_CorrDlg.WriteCorFile("/nonexistent/x.cor"), 0);
    EXPECT_EQ(g_CorrDlg.ReadCorFile("/nonexistent/x.cor", result, 1), 0);
    EXPECT_TRUE(g_CorrDlg.WriteTempCompToEts());
    g_CorrDlg.StoreTempCompPage();
    // The slot is a global, so it is put back for the tests that follow.
    CurrentEtsSlot = 0;
}

// A controller without temperature compensation: nothing of it is asked, and the section
// holds the values of none. With it, values no controller gave (none is bound here) fail the
// export: no file.
TEST_F(CorrPage, AnExportWithoutTablesWritesTheTemperatureSectionAloneAndShowsNoBoxInBatchMode) {
    EtsSlotHeader& h = g_EtsImage.Header[0];
    h.CorrFlags[0] = h.CorrFlags[2] = h.ParStructFlags[1] = 0;
    const std::string path = (programDir_.path() + "/empty.cor").toStdString();
    g_BatchAction = 1;
    // The capability is still set here, so the export needs temperature values that no controller
    // has delivered. It stops with the read failure noted and leaves no file behind.
    EXPECT_EQ(g_CorrDlg.WriteCorFile(path), 0);
    EXPECT_TRUE(g_CorrDlg.LastExportReadFailed());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    g_CapEtsTempComp = 0;
    EXPECT_EQ(g_CorrDlg.WriteCorFile(path), 1);
    // Reset before the assertion further down, which could end the test early and leave batch mode
    // on.
    g_BatchAction = 0;
    // SetUp gave X mode 6 and a coefficient of 1.5, yet the section must hold neutral values: mode
    // 0, 25.00 as reference and 7 as fraction.
    std::string expected = "[TempCompHeader]\r\nEtsNumber=0\r\nEtsStageSN=240312010\r\n";
    for (char axis : std::string("XYZA")) {
        const std::string l(1, axis);
        expected += "\r\nEtsTempMode" + l + "=0\r\nEtsTempRef" + l + "=25.00\r\nEtsTempCo" + l +
                    "=0.00\r\nEtsTempPos" + l + "=0.0000\r\nEtsTempAdr" + l + "=00\r\nEtsTempFract" + l +
                    "=7\r\n";
    }
    std::string bytes;
    ASSERT_TRUE(ReadIniBytes(path, bytes));
    // Compared byte for byte, so line ends, blank lines and the number of decimals are part of the
    // format.
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(Text(IDC_CORR_STATUS), "[It was no correction data available]");
    EXPECT_EQ(Text(IDC_CORR_STATE_X), "X Axis:  No Data Points");
    EXPECT_EQ(Text(IDC_CORR_STATE_2D), "2D Area: No Data Points");
    EXPECT_TRUE(ui::prompter().messages().empty());
}

TEST_F(CorrPage, ADroppedFileIsIgnoredWhileTheImportIsDisabled) {
    // The enabled state of the import button also decides whether a dropped file is taken.
    Page().enableItem(IDC_CORR_FILE_TO_ETS, false);
    EXPECT_EQ(g_CorrDlg.LoadDroppedFile("/nonexistent/x.cor"), 0);
    Page().enableItem(IDC_CORR_FILE_TO_ETS, true);
}

TEST(TcCalc, ResultsRangesAndDashCases) {
    struct Case {
        // A result can be valid and still lie out of range: it is then shown but cannot be
        // applied.
        TcCalcInput in;
        bool valid;
        const char *co, *pos, *ref;
        bool calculated;
    };
    // First row: the warm length is 100.0025 - 0.001 = 100.0015, so 100 mm grow by 0.0015 mm over
    // 10 K, which is 1.5 µm/m/K. The lower end moved by 0.001 at 0.000015 per mm, so the point at
    // rest lies at -66.6667. The row in micrometres gives the same texts. In the third row the
    // nominal length would be reached near 11.3 °C, which is outside the range. The last three
    // rows have no result: equal temperatures, no nominal length, and a shift without growth.
    const Case cases[] = {
        {{0, 100, 0, 100, 0.001, 100.0025, 20, 30, false}, true, "1.50", "-66.6667", "20.00", true},
        {{0, 100000, 0, 100000, 1, 100002.5, 20, 30, true}, true, "1.50", "-66.6667", "20.00", true},
        // The reference temperature outside 18-40: the cold temperature, else 25.00.
        {{0, 100, 0, 100.01, 0.001, 100.0225, 20, 30, false}, true, "11.50", "-8.6957", "20.00", true},
        {{0, 100, 0, 100.01, 0.001, 100.0225, 10, 20, false}, true, "11.50", "-8.6957", "25.00", true},
        // A coefficient beyond 100 µm/m/K cannot be applied.
        {{0, 100, 0, 100, 0.001, 110, 20, 30, false}, true, "9999.00", "-0.0100", "20.00", false},
        {{0, 100, 0, 100, 0.001, 100.0025, 20, 20, false}, false, "", "", "", false},
        {{50, 50, 0, 100, 0.001, 100.0025, 20, 30, false}, false, "", "", "", false},
        {{0, 100, 0, 100, 0.5, 100.5, 20, 30, false}, false, "", "", "", false},
    };
    for (const Case& c : cases) {
        const TcCalcResult r = CalculateTempComp(c.in);
        EXPECT_EQ(r.valid, c.valid) << c.co;
        if (!c.valid) continue;
        EXPECT_EQ(r.coefficientText, c.co);
        EXPECT_EQ(r.zeroPosText, c.pos);
        EXPECT_EQ(r.refTempText, c.ref) << c.co;
        EXPECT_EQ(r.coefficientInRange && r.zeroPosInRange, c.calculated) << c.co;
    }
}

TEST_F(CorrPage, TheCalculatorShowsDashesAndAppliesItsResultToTheAxesThereAre) {
    CDialogTcCalc calc(Page().window());
    // Equal temperatures give no coefficient, so the calculator shows dashes and its menu offers
    // only a way out.
    Fill(calc, {"0", "100", "0", "100", "0.001", "100.0025", "20", "20"});
    calc.OnCalculate();
    EXPECT_EQ(calc.itemText(IDC_TC_COEFFICIENT), "---");
    EXPECT_EQ(calc.itemText(IDC_TC_RESULT_GROUP), "Result");
    // The choice is scripted before the menu opens, as nobody is there to pick an entry.
    ui::prompter().scriptPopup(ID_TC_CANCEL);
    calc.ShowApplyMenu();
    ASSERT_EQ(ui::prompter().popups().back().items.size(), 1U);
    EXPECT_EQ(ui::prompter().popups().back().items[0].text, "No values calculated yet - Cancel");

    // With two axes the menu has three entries: X, Y and Cancel.
    g_AxisCount = 2;
    calc.setItemText(IDC_TC_WARM_TEMP, "30");
    calc.OnCalculate();
    EXPECT_EQ(calc.itemText(IDC_TC_COEFFICIENT), "1.50 \u00b5m/m/K");
    EXPECT_EQ(calc.itemText(IDC_TC_ZERO_POS), "-66.6667 mm");
    EXPECT_EQ(calc.itemText(IDC_TC_REF_TEMP), "20.00 \u00b0C");
    EXPECT_EQ(calc.itemText(IDC_TC_RESULT_GROUP), "Result calculated, right-click in here for options:");
    // Picks Y, whose fields are 5 ids after those of X.
    ui::prompter().scriptPopup(ID_TC_APPLY_X + 1);
    calc.ShowApplyMenu();
    const std::vector<ui::MenuItem>& items = ui::prompter().popups().back().items;
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[0].text, "> Apply to X axis");
    EXPECT_EQ(items[1].text, "> Apply to Y axis");
    EXPECT_EQ(items[2].text, "Cancel");
    // The calculator's own texts are copied over, so the zeros stay here, whereas a refreshed row
    // shows a trimmed "25".
    EXPECT_EQ(Text(IDC_CORR_REF + 5), "20.00");
    EXPECT_EQ(Text(IDC_CORR_CO + 5), "1.50");
    EXPECT_EQ(Text(IDC_CORR_POS + 5), "-66.6667");

    calc.check(IDC_TC_USE_UM, true);
    calc.OnUseMicrometers();
    EXPECT_EQ(calc.itemText(IDC_TC_UNIT_COLD), "\u00b5m");
}

TEST_F(CorrPage, ScreenshotsOfThePageAndTheCalculator) {
    const char* names[] = {"en", "de", "fr"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        // Texts already on screen do not follow g_Language by themselves; the window is refreshed
        // before the page is shown again.
        dlg_->RefreshAll(1, 0);
        ShowSlot0();
        // Without a controller no tables are read, so the state lines are filled by hand for the
        // picture.
        Page().setItemText(IDC_CORR_STATE_X, "X Axis:    4 Points programmed");
        Page().setItemText(IDC_CORR_STATE_2D, "2D Area: 2 x 2 Data Points, including Z Data");
        Save(*dlg_, std::string("corr_page_") + names[language] + ".png");
        CDialogTcCalc calc(Page().window());
        Fill(calc, {"0", "100", "0", "100", "0.001", "100.0025", "20", "30"});
        calc.OnUseMicrometers();
        calc.OnCalculate();
        Save(calc, std::string("tc_calc_") + names[language] + ".png");
    }
}

}  // namespace
