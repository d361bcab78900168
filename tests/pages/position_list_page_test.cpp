// The Position List page offscreen without a controller: the list and its cell editor,
// inserting, deleting and renumbering rows, the run buttons' refusals and enable states,
// the options and their edits, the popup, list files with their dialogs and messages,
// the list file across a restart, and screenshots in three languages.
#include "pages/tools/position_list_page.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/result_words.h"
#include "core/controller_units.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/morva_thread.h"
#include "main_window_fixture.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "position_list_input.h"
#include "res/pictures.h"
#include "sync/position_units.h"
#include "texts/text_tables.h"

namespace {

using namespace poslist_input;
using Rows = std::vector<std::vector<std::string>>;

// Binary mode keeps the carriage returns, which the byte-for-byte comparisons depend on. A fixture
// that cannot be opened gives an empty string and no error, so a caller has to check for that
// itself, as the round-trip test does.
std::string FixtureBytes(const std::string& name) {
    std::ifstream in(std::filesystem::path(KELVANE_FIXTURES_DIR) / "position_list" / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// These globals outlive a single test, so the fixture calls this both before and after each one.
// The assignment through the base class replaces only the PositionListOptions part of the
// settings. CsvFormat 1 is the form with semicolons and decimal commas, and a save type of -1
// means that none has been remembered yet.
void ResetListSettings() {
    static_cast<PositionListOptions&>(g_PositionListSettings) = PositionListOptions{};
    g_PositionListSettings.StepRequest = 0;
    g_Settings.TimeStamp = 0;
    g_Settings.CsvFormat = 1;
    g_PositionListSaveType = -1;
    ResetParameterImage(-1);
    g_Language = 0;
}

ui::Page& Page() {
    return *g_PositionListPage.Window();
}
std::string Text(int id) {
    return Page().itemText(id);
}
void Click(int id) {
    // QAbstractButton::click does nothing on a disabled button and toggles a checkable one, just
    // as a user's click would. A test that clicks a disabled button therefore sees no effect
    // rather than an error.
    Page().itemAs<QAbstractButton>(id)->click();
}
bool Enabled(int id) {
    return Page().isItemEnabled(id);
}
// Load clicked for path, the program's box about it answered OK.
void LoadAnsweringOk(const std::string& path) {
    // The reset drops messages and answers left from earlier steps, so callers can expect exactly
    // one message. File and answer must be queued before the click, because the dialog and the box
    // are both over when it returns.
    ui::prompter().reset();
    ui::prompter().scriptFile(path);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_POSLIST_LOAD);
}
std::string Cell(int row, int column) {
    return Ctrl().GetItemText(row, column);
}
// The Nr cells, blank-separated.
std::string Numbers() {
    std::string out;
    // Every number is followed by a blank, the last one too, so three rows give "1 2 3 " and an
    // empty list gives an empty string.
    for (int row = 0; row < Ctrl().GetItemCount(); ++row) out += Cell(row, kListNrColumn) + " ";
    return out;
}

class PositionListPage : public MainWindowTest {
  protected:
    // The list settings are reset before Start so that the window comes up with the defaults. The
    // units are noted before the tree is rebuilt and the page shown, so the page finds them when
    // it appears.
    void SetUp() override {
        MainWindowTest::SetUp();
        ResetListSettings();
        Start();
        FullyEquipped();
        // The units the controller gave at connect: the image's.
        for (int axis = 0; axis < 4; ++axis)
            NoteControllerUnit(axis, g_AxisParams[axis].Dimension, ControllerUnitMarks());
        EnableTreeAndRebuild();
        ShowPage();
    }

    void TearDown() override {
        // The base goes first and the globals are reset after it, so nothing its teardown does to
        // the list settings can reach the next test.
        MainWindowTest::TearDown();
        ResetListSettings();
        g_PollState = 0;
    }

    void ShowPage() {
        // The assertion ends only this helper, not the test that called it. The window is made
        // active because Qt gives keyboard focus only within the active window, and the editor
        // tests depend on focus moving.
        dlg_->SelectNode(kNodePositionList);
        ASSERT_EQ(g_CurrentPage, &g_PositionListPage);
        QApplication::setActiveWindow(dlg_.get());
    }

    std::string TempPath(const std::string& name) const { return SettingsPath(name.c_str()); }

    // Three axes as the fixture files were written: X and Z in mm, Y in µm.
    static void ThreeAxesMmUmMm() {
        // The unit sets the number of decimals written: with Dimension 1 the Y values have one
        // decimal, as in "2,0", while X and Z have four, as in "1,5000". With other units the
        // saved bytes would not match the fixtures.
        g_AxisCount = 3;
        g_AxisParams[1].Dimension = 1;
    }

    // Saves through the Save button, the scripted dialog (filter 0: the one it shows
    // first) and the answers to the questions that follow; the file's bytes.
    std::string SaveAs(const std::string& path, int filter = 0, std::vector<ui::Answer> answers = {}) {
        // Everything is queued before the click, the answers in the order in which the questions
        // come. The file is read back under the name given here; where the program appends or
        // changes the extension, the result is of no use and the caller has to read the real name.
        ui::prompter().scriptFile(path);
        if (filter != 0) ui::prompter().scriptFileFilter(filter);
        for (ui::Answer answer : answers) ui::prompter().scriptAnswer(answer);
        Click(IDC_POSLIST_SAVE);
        return ReadFile(path);
    }
};

// ---- The list and its editor -------------------------------------------------------------

TEST_F(PositionListPage, ListHasSixColumnsOfOneAndTwoNinths) {
    QTreeWidget& list = List();
    ASSERT_EQ(list.columnCount(), 6);
    const char* headings[] = {"Nr", "X", "Y", "Z", "A", "Time"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(list.headerItem()->text(c).toStdString(), headings[c]);
        // The first column takes one ninth and the other five two ninths each, together eleven
        // ninths, so the columns are wider than the list. The product is formed before the
        // division: for a width of 404 the wide columns get 808 / 9 = 89 and not 2 * 44 = 88.
        EXPECT_EQ(list.header()->sectionSize(c), c == 0 ? list.width() / 9 : 2 * list.width() / 9) << c;
    }
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(list.font().fixedPitch());
}

TEST_F(PositionListPage, InsertRowAddsZerosOfThePresentAxesAfterTheSelection) {
    g_AxisCount = 2;
    Click(IDC_POSLIST_INSERT_ROW);
    Click(IDC_POSLIST_INSERT_ROW);
    Click(IDC_POSLIST_INSERT_ROW);
    // Only the axes present get "0"; the cells of the others stay empty, which is how a row shows
    // how many values it has. Each new row is selected, so repeated clicks append one below the
    // other.
    EXPECT_EQ(Values(), (Rows{{"0", "0", "", ""}, {"0", "0", "", ""}, {"0", "0", "", ""}}));
    EXPECT_EQ(Numbers(), "1 2 3 ");
    EXPECT_EQ(Ctrl().GetSelectedRow(), 2);
    EXPECT_EQ(Cell(0, kListTimeColumn), "");
    // With row 2 selected the new row becomes row 3 and the rows below move on.
    Ctrl().SetItemText(2, 1, "7");
    // The 7 marks the row at index 2. With index 1 selected the new row takes index 2 and the
    // marked one moves to 3, which tells an insert after the selection from one before it or at
    // the end. Time stamps are turned on only now, so the earlier rows have none.
    Ctrl().SelectRow(1);
    g_Settings.TimeStamp = 1;
    Click(IDC_POSLIST_INSERT_ROW);
    EXPECT_EQ(Numbers(), "1 2 3 4 ");
    EXPECT_EQ(Ctrl().GetSelectedRow(), 2);
    EXPECT_EQ(Cell(3, 1), "7");
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    EXPECT_TRUE(stamp.match(QString::fromStdString(Cell(2, kListTimeColumn))).hasMatch()) << Cell(2, 5);
}

TEST_F(PositionListPage, RowValuesHaveTheUnitsDecimalsPlusTwoWithoutTrailingZeros) {
    g_AxisParams[0].Dimension = 2;   // mm: 4 + 2 decimals
    g_AxisParams[1].Dimension = 1;   // µm: 1 + 2
    g_AxisParams[2].Dimension = 0;   // µsteps: 0 + 2
    g_AxisParams[3].Dimension = 12;  // unknown: as mm
    // The row index -1 appends. 0.1234 with three decimals becomes 0.123, 7/3 with two becomes
    // 2.33, and 1.0000004 with six becomes 1.000000, which loses its zeros and its point.
    g_PositionListPage.SetPositionRow(1, -1, 4, 12.5, 0.1234, 7.0 / 3.0, 1.0000004);
    // The third argument is the number of values used, so both 5.0 are ignored and their cells
    // stay empty. -0.0000001 rounds to zero and must come out as "0" without a minus sign; in 100
    // the zeros before the point have to survive the trimming.
    g_PositionListPage.SetPositionRow(1, -1, 2, -0.0000001, 100.0, 5.0, 5.0);
    EXPECT_EQ(Values(), (Rows{{"12.5", "0.123", "2.33", "1"}, {"0", "100", "", ""}}));
}

TEST_F(PositionListPage, TypedCommaBecomesPointAndOtherCharactersAreDropped) {
    g_AxisCount = 2;
    Click(IDC_POSLIST_INSERT_ROW);
    ClickCell(0, 1);
    CInPlaceEdit* editor = Ctrl().Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->objectName().toStdString(), "inPlaceEdit4321");
    EXPECT_EQ(editor->selectedText().toStdString(), "0");
    // The cell's old text is selected when the editor opens, so the first key replaces it. Of
    // these seven characters the comma turns into a point and the a, the blank and the x are
    // dropped, which leaves 1.25.
    Type(editor, "1,2a5 x");
    EXPECT_EQ(editor->text().toStdString(), "1.25");
    Key(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Cell(0, 1), "1.25");
    EXPECT_EQ(Ctrl().Rows().Cell(0, 1), "1.25");
    EXPECT_EQ(Ctrl().Editor(), nullptr);
    // Minus, point and Backspace pass; the text is stored as typed, unchecked.
    EditCell(0, 2, "-.-5\b3");
    EXPECT_EQ(Cell(0, 2), "-.-3");
}

TEST_F(PositionListPage, EscapeCancelsAndLosingTheFocusStores) {
    g_AxisCount = 4;
    Click(IDC_POSLIST_INSERT_ROW);
    // Two different cells are used, so the 0 that Escape must leave and the 9 that losing the
    // focus must store cannot be mixed up. The focus goes to an item outside the list, as when the
    // user clicks into another field.
    ClickCell(0, 3);
    Type(Ctrl().Editor(), "42");
    Key(Ctrl().Editor(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Cell(0, 3), "0");
    ClickCell(0, 4);
    Type(Ctrl().Editor(), "9");
    Page().setItemFocus(IDC_POSLIST_PAUSE);
    QApplication::processEvents();
    EXPECT_EQ(Cell(0, 4), "9");
    EXPECT_EQ(Ctrl().Editor(), nullptr);
}

TEST_F(PositionListPage, EditorGrowsWithItsTextUpToTheListsEdge) {
    g_AxisCount = 1;
    Click(IDC_POSLIST_INSERT_ROW);
    ClickCell(0, 1);
    CInPlaceEdit* editor = Ctrl().Editor();
    const int before = editor->width();
    EXPECT_EQ(before, List().header()->sectionSize(1));
    // Sixty digits are meant to need more room than the column has, so the editor must have
    // widened. Its right edge still has to stay inside the viewport, or the text being typed would
    // run out of sight.
    Type(editor, std::string(60, '8'));
    EXPECT_GT(editor->width(), before);
    EXPECT_LE(editor->x() + editor->width(), List().viewport()->width());
    Key(editor, Qt::Key_Return);
}

TEST_F(PositionListPage, NrColumnAndNarrowColumnsAreNeverEdited) {
    g_AxisCount = 4;
    Click(IDC_POSLIST_INSERT_ROW);
    Click(IDC_POSLIST_INSERT_ROW);
    // A click on the number selects the row without opening an editor, which is why the
    // double-click helper uses this column.
    ClickCell(0, kListNrColumn);
    EXPECT_EQ(Ctrl().Editor(), nullptr);
    EXPECT_EQ(Ctrl().GetSelectedRow(), 0);
    // The limit lies between 4 and 5 pixels: a column of 4 refuses the editor, one of 5 opens it.
    // Moving the focus afterwards ends that editor before the test is over.
    List().header()->resizeSection(2, 4);
    EXPECT_EQ(Ctrl().EditCell(1, 2), nullptr);
    List().header()->resizeSection(2, 5);
    EXPECT_NE(Ctrl().EditCell(1, 2), nullptr);
    Page().setItemFocus(IDC_POSLIST_PAUSE);
    QApplication::processEvents();
}

TEST_F(PositionListPage, DeleteRowTakesTheSelectedOrLastRowAndRenumbers) {
    g_AxisCount = 1;
    for (int i = 0; i < 4; ++i) Click(IDC_POSLIST_INSERT_ROW);
    for (int row = 0; row < 4; ++row) Ctrl().SetItemText(row, 1, std::to_string(row + 1));
    // The rows hold 1 to 4, so the values show which one went. Deleting index 1 takes the 2, and
    // the selection stays at index 1, which now holds the 3. With nothing selected the last row
    // goes, and the new last row is selected.
    Ctrl().SelectRow(1);
    Click(IDC_POSLIST_DELETE_ROW);
    EXPECT_EQ(Values(), (Rows{{"1", "", "", ""}, {"3", "", "", ""}, {"4", "", "", ""}}));
    EXPECT_EQ(Numbers(), "1 2 3 ");
    EXPECT_EQ(Ctrl().GetSelectedRow(), 1);
    Ctrl().SelectRow(-1);
    Click(IDC_POSLIST_DELETE_ROW);
    EXPECT_EQ(Values(), (Rows{{"1", "", "", ""}, {"3", "", "", ""}}));
    EXPECT_EQ(Ctrl().GetSelectedRow(), 1);
    // The Delete and Insert keys on the list.
    Key(&List(), Qt::Key_Delete);
    EXPECT_EQ(Values(), (Rows{{"1", "", "", ""}}));
    Key(&List(), Qt::Key_Insert);
    EXPECT_EQ(Values(), (Rows{{"1", "", "", ""}, {"0", "", "", ""}}));
    // Deleting all rows also forgets the file name, so an emptied list is no longer tied to the
    // file it came from. Deleting from the empty list afterwards must do nothing.
    g_QplFile = "/tmp/list.qpl";
    Click(IDC_POSLIST_DELETE_ALL);
    EXPECT_EQ(Ctrl().GetItemCount(), 0);
    EXPECT_EQ(Ctrl().Rows().Count(), 0);
    EXPECT_EQ(g_QplFile, "");
    Click(IDC_POSLIST_DELETE_ROW);
    EXPECT_EQ(Ctrl().GetItemCount(), 0);
}

// ---- Options ---------------------------------------------------------------------------------

TEST_F(PositionListPage, CheckBoxesStoreAndEnableTheirCompanions) {
    // A check box with the field it stores into and the item it governs. For From and To the item
    // is enabled while the box is checked; for Loop and Relative it is the other way round, since
    // endless looping needs no count.
    struct Box {
        int id;
        int companion;
        bool enabledWhenChecked;
        int PositionListOptions::*field;
    };
    const Box boxes[] = {
        {IDC_POSLIST_FROM_ITEM, IDC_POSLIST_FROM_VALUE, true, &PositionListOptions::FromItem},
        {IDC_POSLIST_TO_ITEM, IDC_POSLIST_TO_VALUE, true, &PositionListOptions::ToItem},
        {IDC_POSLIST_LOOP, IDC_POSLIST_LOOPS, false, &PositionListOptions::Loop},
        {IDC_POSLIST_RELATIVE, IDC_POSLIST_MOVE_ON_DBLCLK, false, &PositionListOptions::Relative},
    };
    for (const Box& b : boxes) {
        // Before the first click every box is unchecked, so the companion must be in the opposite
        // state. The second click brings box, field and companion back, so the order of the table
        // does not matter.
        EXPECT_EQ(Enabled(b.companion), !b.enabledWhenChecked) << b.id;
        Click(b.id);
        EXPECT_EQ(g_PositionListSettings.*b.field, 1) << b.id;
        EXPECT_EQ(Enabled(b.companion), b.enabledWhenChecked) << b.id;
        Click(b.id);
        EXPECT_EQ(g_PositionListSettings.*b.field, 0) << b.id;
    }
    Click(IDC_POSLIST_MOVE_ON_DBLCLK);
    // These three clicks show that the I/O options can be used only in the attached mode: they are
    // disabled at first, enabled by choosing Attach and disabled again by choosing Step.
    EXPECT_EQ(g_PositionListSettings.MoveOnDoubleClick, 1);
    EXPECT_FALSE(Enabled(IDC_POSLIST_IO_OPTIONS));
    Click(IDC_POSLIST_MODE_ATTACH);
    EXPECT_TRUE(Enabled(IDC_POSLIST_IO_OPTIONS));
    Click(IDC_POSLIST_MODE_STEP);
    EXPECT_FALSE(Enabled(IDC_POSLIST_IO_OPTIONS));
}

TEST_F(PositionListPage, EditsStoreWhileTyping) {
    // The text is set without leaving the field, so the values must be stored on each change. The
    // comma counts as a decimal point and row numbers are rounded, so 3,6 becomes 4. An emptied
    // pause field stores nothing and 2.5 stays.
    Page().setItemText(IDC_POSLIST_FROM_VALUE, "3,6");
    Page().setItemText(IDC_POSLIST_TO_VALUE, "12");
    Page().setItemText(IDC_POSLIST_PAUSE, "2,5");
    EXPECT_EQ(g_PositionListSettings.ValFromItem, 4);
    EXPECT_EQ(g_PositionListSettings.ValToItem, 12);
    EXPECT_DOUBLE_EQ(g_PositionListSettings.Pause, 2.5);
    Page().setItemText(IDC_POSLIST_PAUSE, "");
    EXPECT_DOUBLE_EQ(g_PositionListSettings.Pause, 2.5);
}

TEST_F(PositionListPage, LoopsKeepDigitsAndALeadingMinusAndNeverFallBelowMinusOne) {
    struct LoopCase {
        const char* typed;
        const char* shown;
        int loops;
    };
    // The filter works key by key. In "1a2" the letter is lost, in "5-" the minus because it does
    // not come first, and in "2,5" the comma, which leaves 25 and not 2.5. A lone "-" stays
    // visible but counts as 0, and "-7" is raised to -1 in the field and in the setting.
    const LoopCase cases[] = {
        {"12", "12", 12}, {"1a2", "12", 12}, {"-1", "-1", -1},  {"-", "-", 0},
        {"-7", "-1", -1}, {"5-", "5", 5},    {"2,5", "25", 25},
    };
    auto* edit = Page().itemAs<QLineEdit>(IDC_POSLIST_LOOPS);
    for (const LoopCase& c : cases) {
        edit->clear();
        // The field is emptied for each case, since the keys would otherwise be added to the text
        // of the case before.
        edit->setFocus();
        Type(edit, c.typed);
        EXPECT_EQ(Text(IDC_POSLIST_LOOPS), c.shown) << c.typed;
        EXPECT_EQ(g_PositionListSettings.Loops, c.loops) << c.typed;
    }
}

TEST_F(PositionListPage, SettingsAreShownAndStored) {
    PositionListSettings& s = g_PositionListSettings;
    s.FromItem = 1;
    s.ValFromItem = 2;
    s.ToItem = 0;
    s.ValToItem = 9;
    s.Loop = 1;
    // A value below the range can also come from the settings and not only from the keyboard.
    // Showing the page raises it to -1, and storing the page writes the -1 back.
    s.Loops = -5;
    s.Relative = 1;
    s.Pause = 1.25;
    s.AttachIO = 1;
    g_PositionListPage.RefreshPage();
    EXPECT_EQ(Text(IDC_POSLIST_FROM_VALUE), "2");
    EXPECT_TRUE(Enabled(IDC_POSLIST_FROM_VALUE));
    EXPECT_FALSE(Enabled(IDC_POSLIST_TO_VALUE));
    EXPECT_EQ(Text(IDC_POSLIST_LOOPS), "-1");
    EXPECT_FALSE(Enabled(IDC_POSLIST_LOOPS));
    EXPECT_FALSE(Enabled(IDC_POSLIST_MOVE_ON_DBLCLK));
    EXPECT_EQ(Text(IDC_POSLIST_PAUSE), "1.250");
    EXPECT_TRUE(Page().isChecked(IDC_POSLIST_MODE_ATTACH));
    EXPECT_TRUE(Enabled(IDC_POSLIST_IO_OPTIONS));
    // Now WaitForKey and AttachIO are both set. Showing the page gives step mode the preference,
    // and storing it clears AttachIO, so only one of the two is left. Storing also drops a pending
    // step request.
    s.WaitForKey = 1;
    g_PositionListPage.RefreshPage();
    EXPECT_TRUE(Page().isChecked(IDC_POSLIST_MODE_STEP));
    s.StepRequest = 1;
    g_PositionListPage.StorePage();
    EXPECT_EQ(s.WaitForKey, 1);
    EXPECT_EQ(s.AttachIO, 0);
    EXPECT_EQ(s.Loops, -1);
    EXPECT_EQ(s.StepRequest, 0);
    EXPECT_DOUBLE_EQ(s.Pause, 1.25);
}

// ---- The run buttons -------------------------------------------------------------------------

TEST_F(PositionListPage, StartIsRefusedWithoutRowsAndInAutoModeWithoutLoops) {
    // Without rows the button springs back without any message; the message about the loops comes
    // only once there is a row. Both 0 and -1 are refused, so -1 in the field does not mean
    // endless; that is the Loop box.
    Click(IDC_POSLIST_START);
    EXPECT_FALSE(Page().isChecked(IDC_POSLIST_START));
    EXPECT_TRUE(ui::prompter().messages().empty());
    Click(IDC_POSLIST_INSERT_ROW);
    for (const char* loops : {"0", "-1"}) {
        Page().setItemText(IDC_POSLIST_LOOPS, loops);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(IDC_POSLIST_START);
        EXPECT_FALSE(Page().isChecked(IDC_POSLIST_START));
        EXPECT_EQ(g_PositionListPage.m_bStartChecked, 0);
        ASSERT_FALSE(ui::prompter().messages().empty());
        const ui::MessageRequest& box = ui::prompter().messages().back();
        EXPECT_EQ(box.text, "For Auto Mode, the number of loops must be set at least to 1 or to Endless.");
        EXPECT_EQ(box.caption, "Position List");
        EXPECT_EQ(box.icon, ui::Icon::Warning);
    }
    EXPECT_FALSE(Enabled(IDC_POSLIST_HALT));
}

// Idle: editing on, Halt, Abort, "<", ">" off. Running: the reverse, radios off.
TEST_F(PositionListPage, RunButtonsEnableTheirPartners) {
    Click(IDC_POSLIST_INSERT_ROW);
    const int editing[] = {IDC_POSLIST_INSERT_ROW, IDC_POSLIST_INSERT_POS, IDC_POSLIST_DELETE_ROW,
                           IDC_POSLIST_DELETE_ALL, IDC_POSLIST_LOAD,       IDC_POSLIST_SAVE};
    const int modes[] = {IDC_POSLIST_MODE_AUTO, IDC_POSLIST_MODE_STEP, IDC_POSLIST_MODE_ATTACH};
    // Checks the complete idle state and is called after each way of ending a run, so a button or
    // member that one of them leaves behind is noticed. The three members are 0 or 1, so their sum
    // is 0 only if all are. The text names the step in a failure.
    const auto expectIdle = [&](const char* when) {
        for (int id : editing) EXPECT_TRUE(Enabled(id)) << when << " " << id;
        for (int id : modes) EXPECT_TRUE(Enabled(id)) << when << " " << id;
        for (int id : {IDC_POSLIST_HALT, IDC_POSLIST_ABORT, IDC_POSLIST_PREVIOUS, IDC_POSLIST_NEXT})
            EXPECT_FALSE(Enabled(id)) << when << " " << id;
        for (int id : {IDC_POSLIST_START, IDC_POSLIST_HALT, IDC_POSLIST_ABORT})
            EXPECT_FALSE(Page().isChecked(id)) << when << " " << id;
        EXPECT_EQ(g_PositionListPage.m_bStartChecked + g_PositionListPage.m_bHaltChecked +
                      g_PositionListPage.m_bAbortChecked,
                  0)
            << when;
    };
    expectIdle("at first");
    // Step-through starts without loops; "<" and ">" request steps.
    Page().setItemText(IDC_POSLIST_LOOPS, "0");
    // With 0 loops the automatic mode would refuse to start, so a start here proves that step mode
    // does not look at the number.
    Click(IDC_POSLIST_MODE_STEP);
    Click(IDC_POSLIST_START);
    ASSERT_TRUE(Page().isChecked(IDC_POSLIST_START));
    EXPECT_EQ(g_PositionListPage.m_bStartChecked, 1);
    for (int id : editing) EXPECT_FALSE(Enabled(id)) << id;
    for (int id : modes) EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {IDC_POSLIST_HALT, IDC_POSLIST_ABORT, IDC_POSLIST_PREVIOUS, IDC_POSLIST_NEXT})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(g_PositionListSettings.WaitForKey, 1);
    // The buttons set the request to 1 or -1 and do not add to it: Previous after Next gives -1
    // and not 0. Ending the run has to clear it, or the next run would begin with an old step.
    Click(IDC_POSLIST_NEXT);
    EXPECT_EQ(g_PositionListSettings.StepRequest, 1);
    Click(IDC_POSLIST_PREVIOUS);
    EXPECT_EQ(g_PositionListSettings.StepRequest, -1);
    Click(IDC_POSLIST_HALT);
    EXPECT_EQ(g_PositionListPage.m_bHaltChecked, 1);
    // Releasing Start ends the run.
    Click(IDC_POSLIST_START);
    expectIdle("after Start released");
    EXPECT_EQ(g_PositionListSettings.StepRequest, 0);
    // Auto mode with a loop does not offer "<" and ">"; Abort ends it.
    Page().setItemText(IDC_POSLIST_LOOPS, "2");
    Click(IDC_POSLIST_MODE_AUTO);
    Click(IDC_POSLIST_START);
    EXPECT_TRUE(Enabled(IDC_POSLIST_ABORT));
    EXPECT_FALSE(Enabled(IDC_POSLIST_NEXT));
    Click(IDC_POSLIST_ABORT);
    expectIdle("after Abort");
    // The run's end.
    Click(IDC_POSLIST_START);
    // Called directly, since no controller is there to finish a run. It has to leave the page in
    // the same state as releasing Start or pressing Abort.
    g_PositionListPage.StopPositionList();
    expectIdle("after the run's end");
}

TEST_F(PositionListPage, CounterShowsPassesUntilReset) {
    // The member is changed first and shown only by the call after it. The reset button has to
    // clear both, or the next update would bring the old count back.
    g_PositionListPage.m_nLoopCounter = 7;
    g_PositionListPage.UpdateLoopCounter();
    EXPECT_EQ(Text(IDC_POSLIST_COUNTER), "7");
    Click(IDC_POSLIST_COUNTER_RESET);
    EXPECT_EQ(Text(IDC_POSLIST_COUNTER), "0");
    EXPECT_EQ(g_PositionListPage.m_nLoopCounter, 0u);
}

// Pictures only for a run attached to HDI keys: moving, stopped, arrived.
TEST_F(PositionListPage, StatePictureShowsAnAttachedHdiRun) {
    // Sends the state as a window message and returns the picture the page then holds. The
    // settings made between the calls decide whether there is one: AttachIO must be set and
    // OptionInput must be 2, while with 3 the same state gives 0.
    const auto state = [](int s) {
        ui::sendMessage(g_PositionListPage.Window(), WM_POSLIST_STATE, static_cast<ui::WParam>(s));
        return g_PositionListPage.StatePicture();
    };
    EXPECT_EQ(state(kListStateMoving), 0);
    g_PositionListSettings.AttachIO = 1;
    g_PositionListSettings.Io.OptionInput = 3;
    EXPECT_EQ(state(kListStateMoving), 0);
    g_PositionListSettings.Io.OptionInput = 2;
    EXPECT_EQ(state(kListStateMoving), kPicListMoving);
    EXPECT_EQ(g_SidePanelType, kDisplayGreyed);
    EXPECT_EQ(state(kListStateStopped), kPicListStopped);
    EXPECT_EQ(state(kListStateArrived), kPicListArrived);
    EXPECT_EQ(state(kListStateEnded), 0);
    // The previous and next pictures are not among the results above, so they are loaded here as
    // well; a number without a picture would give a null one.
    for (int picture : {kPicListMoving, kPicListStopped, kPicListArrived, kPicListPrevious, kPicListNext})
        EXPECT_FALSE(Picture(picture).isNull()) << picture;
}

// ---- Double click and popup ------------------------------------------------------------------

TEST_F(PositionListPage, DoubleClickSetsTheJumpRowUnlessTheNumberWasEdited) {
    // Set by hand, as no controller is there, and put back to 0 at the end of the test.
    g_Connected = 1;
    g_AxisCount = 2;
    for (int i = 0; i < 3; ++i) Click(IDC_POSLIST_INSERT_ROW);
    DoubleClickRow(1);
    EXPECT_EQ(g_WorkerThread->m_nListJumpRow, 1);
    // The row at index 2 has the number 3. With "9" in its cell the number no longer fits the
    // position, so the double click is not taken and the jump row keeps the 1 from before.
    Ctrl().SetItemText(2, kListNrColumn, "9");
    DoubleClickRow(2);
    EXPECT_EQ(g_WorkerThread->m_nListJumpRow, 1);
    // A double click beside the list clears it and the selection.
    Mouse(&Page(), QEvent::MouseButtonDblClick, QPoint(2, Page().height() - 3), Qt::LeftButton);
    EXPECT_EQ(g_WorkerThread->m_nListJumpRow, -1);
    EXPECT_EQ(Ctrl().GetSelectedRow(), -1);
    g_Connected = 0;
}

TEST_F(PositionListPage, PopupOffersItsItemsByRowAndSnapshotInput) {
    const auto popup = [] {
        // The 0 is queued before the press because the popup is over when the press returns. Only
        // the items offered are of interest; no command is carried out.
        ui::prompter().scriptPopup(0);
        Mouse(&Page(), QEvent::MouseButtonPress, QPoint(2, Page().height() - 3), Qt::RightButton);
        return ui::prompter().popups().back().items;
    };
    std::vector<ui::MenuItem> items = popup();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, ID_POSLIST_WRITE_POSITION);
    EXPECT_EQ(items[0].text, "<-- Write actual Position");
    EXPECT_FALSE(items[0].enabled);
    EXPECT_EQ(items[1].text, "--> Read from MORVA SnapShot Array");
    EXPECT_TRUE(items[1].enabled);
    EXPECT_EQ(items[2].text, "<-- Write to  MORVA SnapShot Array");
    EXPECT_EQ(items[3].id, ID_PAGEMENU_CANCEL);
    EXPECT_EQ(items[3].text, "Cancel / do nothing");
    // The first popup came with an empty list, where there is no row to write a position into.
    // With a row that item is enabled, while both snapshot items depend on g_CapSnapshotInput and
    // are disabled once it is 0.
    Click(IDC_POSLIST_INSERT_ROW);
    g_CapSnapshotInput = 0;
    items = popup();
    EXPECT_TRUE(items[0].enabled);
    EXPECT_FALSE(items[1].enabled);
    EXPECT_FALSE(items[2].enabled);
    // The list itself opens nothing.
    const std::size_t before = ui::prompter().popups().size();
    Mouse(List().viewport(), QEvent::MouseButtonPress, CellCentre(0, 1), Qt::RightButton);
    EXPECT_EQ(ui::prompter().popups().size(), before);
}

TEST_F(PositionListPage, NotConnectedInsertAndSnapshotCommandsDoNothing) {
    // The same command comes once from the button and once as a message. None of the four calls
    // may add a row, show a box or leave the polling suspended, since all of them need a
    // connection.
    Click(IDC_POSLIST_INSERT_POS);
    ui::sendMessage(g_PositionListPage.Window(), WM_POSLIST_INSERT_POS);
    g_PositionListPage.ReadSnapshotArray();
    g_PositionListPage.TransmitSnapshotArray();
    EXPECT_EQ(Ctrl().GetItemCount(), 0);
    EXPECT_TRUE(ui::prompter().messages().empty());
    EXPECT_EQ(g_PollingSuspended, 0);
}

// ---- List files ------------------------------------------------------------------------------

struct RoundTrip {
    // A fixture with the CSV form it is written in: 0 for commas with decimal points, 1 for
    // semicolons with decimal commas. The name becomes part of the test's name.
    const char* name;
    const char* fixture;
    int csvFormat;
};

class PositionListRoundTrip : public PositionListPage, public testing::WithParamInterface<RoundTrip> {};

// Loaded through the Load button and saved again under the name it was loaded from.
TEST_P(PositionListRoundTrip, SaveWritesTheLoadedFileByteForByte) {
    // The axes and their units must be set before anything is loaded or saved: the rows hold plain
    // numbers, and the writer takes the decimals from the units.
    ThreeAxesMmUmMm();
    g_Settings.CsvFormat = GetParam().csvFormat;
    const std::string bytes = FixtureBytes(GetParam().fixture);
    ASSERT_FALSE(bytes.empty());
    const std::string in = TempPath(std::string("in_") + GetParam().fixture);
    WriteFile(in, bytes);
    ui::prompter().scriptFile(in);
    Click(IDC_POSLIST_LOAD);
    ASSERT_EQ(Ctrl().GetItemCount(), 3);
    EXPECT_EQ(g_QplFile, in);
    // The list is saved under a new name, so the bytes compared were written by this save and are
    // not left over from the file put there for loading. The remembered name has to move on to the
    // new file.
    const std::string out = TempPath(std::string("out_") + GetParam().fixture);
    EXPECT_EQ(SaveAs(out), bytes);
    EXPECT_EQ(g_QplFile, out);
}

INSTANTIATE_TEST_SUITE_P(Files, PositionListRoundTrip,
                         testing::Values(RoundTrip{"Qpl", "three_axes.qpl", 1},
                                         RoundTrip{"CsvComma", "three_axes_comma.csv", 0},
                                         RoundTrip{"CsvSemicolon", "three_axes_semicolon.csv", 1}),
                         [](const testing::TestParamInfo<RoundTrip>& info) {
                             return std::string(info.param.name);
                         });

// With time stamps on, every row loaded gets the time of loading and the file a time column.
TEST_F(PositionListPage, TimeColumnIsWrittenAfterFourValuesAndNotReadBack) {
    ThreeAxesMmUmMm();
    g_Settings.TimeStamp = 1;
    const std::string in = TempPath("in_time.csv");
    WriteFile(in, FixtureBytes("three_axes_time_semicolon.csv"));
    ASSERT_NE(g_PositionListPage.LoadPositionListFile(in), 0);
    // The rows have four values although only three axes are set: the file holds a fourth, the 0
    // in front of the time, and loading keeps it. The date and time are not taken as values.
    EXPECT_EQ(Values(),
              (Rows{{"1.5", "2", "-3.25", "0"}, {"12.3456", "-0.5", "0", "0"}, {"5", "0", "0", "0"}}));
    for (int row = 0; row < 3; ++row) {
        const std::string stamp = Cell(row, kListTimeColumn);
        ASSERT_EQ(stamp.size(), 19u);
        // The loaded rows carry the current time, which differs from run to run. Once its length
        // of 19 characters is checked, a fixed time replaces it so that the saved text can be
        // compared.
        Ctrl().SetItemText(row, kListTimeColumn, "2024-03-05 08:09:1" + std::to_string(row));
    }
    // With a time column each row is filled up to four values, so the 0 for the missing fourth
    // axis keeps the time in the same place. Y has one decimal because of its unit, and the blank
    // between date and time is written as a semicolon.
    const std::string saved = SaveAs(TempPath("out_time.csv"));
    EXPECT_EQ(saved,
              "    1,5000;    2,0;   -3,2500; 0; 2024-03-05;08:09:10\r\n"
              "   12,3456;   -0,5;    0,0000; 0; 2024-03-05;08:09:11\r\n"
              "    5,0000;    0,0;    0,0000; 0; 2024-03-05;08:09:12\r\n");
}

TEST_F(PositionListPage, LoadDialogTitlesFiltersAndTheRememberedFile) {
    g_Language = 1;
    // The filter follows the remembered name: the .csv file selects the second filter, while .QPL
    // in capitals, no name at all and an unknown extension select the first. An empty optional
    // stands for a cancelled dialog, so nothing is loaded.
    g_QplFile = "/data/list.csv";
    ui::prompter().scriptFile(std::nullopt);
    Click(IDC_POSLIST_LOAD);
    ui::FileRequest request = ui::prompter().fileDialogs().back();
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.title, "Positionsliste laden: ");
    EXPECT_EQ(request.filter, "List files (*.qpl) |*.qpl|All files (*.*) |*.*||");
    EXPECT_EQ(request.initialName, "/data/list.csv");
    EXPECT_EQ(request.filterIndex, 2);
    for (const char* name : {"/data/list.QPL", "", "a.b"}) {
        g_Language = 0;
        g_QplFile = name;
        ui::prompter().scriptFile(std::nullopt);
        Click(IDC_POSLIST_LOAD);
        request = ui::prompter().fileDialogs().back();
        EXPECT_EQ(request.title, "Load Position List: ");
        EXPECT_EQ(request.filterIndex, 1) << name;
    }
}

TEST_F(PositionListPage, SaveDialogProposesTheListFileAndRemembersTheType) {
    g_AxisCount = 1;
    Click(IDC_POSLIST_INSERT_ROW);
    ui::prompter().scriptFile(std::nullopt);
    Click(IDC_POSLIST_SAVE);
    ui::FileRequest request = ui::prompter().fileDialogs().back();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "Save Position List: ");
    EXPECT_EQ(request.filter, "MORVA Position List File (*.qpl) |*.qpl|Excel File (*.csv) |*.csv||");
    EXPECT_EQ(request.defaultExt, ".qpl");
    EXPECT_EQ(request.initialName, "MORVA Position List.qpl");
    EXPECT_TRUE(request.promptOverwrite);
    EXPECT_EQ(request.filterIndex, 1);
    // The cancelled dialog must not count as a choice, so no type is remembered yet.
    EXPECT_EQ(g_PositionListSaveType, -1);
    // A name without extension through the CSV filter is saved as .csv, and the type kept.
    const std::string base = TempPath("plain");
    SaveAs(base, 2);
    EXPECT_TRUE(std::filesystem::exists(base + ".csv"));
    EXPECT_EQ(g_QplFile, base + ".csv");
    EXPECT_EQ(g_PositionListSaveType, kSaveTypeCsv);
    // The remembered file now ends in .qpl, but the type last saved was CSV. The dialog has to
    // open with the CSV filter, which shows that the saved type goes before the file's extension.
    g_QplFile = TempPath("other.qpl");
    ui::prompter().scriptFile(std::nullopt);
    g_Language = 1;
    Click(IDC_POSLIST_SAVE);
    request = ui::prompter().fileDialogs().back();
    EXPECT_EQ(request.title, "Positionsliste speichern: ");
    EXPECT_EQ(request.filterIndex, kSaveTypeCsv);
    // Cancel: nothing happens.
    EXPECT_FALSE(std::filesystem::exists(TempPath("other.qpl")));
    EXPECT_TRUE(ui::prompter().messages().empty());
}

// An existing file named by the extension the dialog did not add asks before it is replaced.
TEST_F(PositionListPage, ExistingFileOfAnAppendedExtensionAsksFirst) {
    g_AxisCount = 1;
    Click(IDC_POSLIST_INSERT_ROW);
    const std::string base = TempPath("exists");
    WriteFile(base + ".qpl", "old\r\n");
    // The dialog was given the name without extension, which does not exist, so its own check for
    // an existing file has nothing to ask. Only after .qpl is appended does the name meet the old
    // file, and the program has to ask. No leaves the old bytes in place.
    SaveAs(base, 1, {ui::Answer::No});
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    const ui::MessageRequest& question = ui::prompter().messages().back();
    EXPECT_EQ(question.text, "File already exists. Overwrite?");
    EXPECT_EQ(question.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(question.icon, ui::Icon::Warning);
    EXPECT_EQ(question.defaultButton, 1);
    EXPECT_EQ(ReadFile(base + ".qpl"), "old\r\n");
    SaveAs(base, 1, {ui::Answer::Yes});
    EXPECT_EQ(ReadFile(base + ".qpl"), "    0.0000\r\n");
}

// ---- Edge cases of the list files, and the three mends -------------------------------------

class PositionListFileEdges;

// A named check with the code that runs it. The function gets the running fixture as its argument,
// because the table is built before any fixture exists and its entries are not members of one.
struct FileEdgeCase {
    const char* name;
    std::function<void(PositionListFileEdges&)> run;
};

// Opens the protected helpers of the page fixture to the functions in the table, which stand
// outside the class and could not call them otherwise.
class PositionListFileEdges : public PositionListPage, public testing::WithParamInterface<FileEdgeCase> {
  public:
    std::string Temp(const std::string& name) const { return TempPath(name); }
    std::string SaveTo(const std::string& path, int filter = 0, std::vector<ui::Answer> answers = {}) {
        return SaveAs(path, filter, std::move(answers));
    }
    std::string Read(const std::string& path) const { return ReadFile(path); }
    void Write(const std::string& path, const std::string& bytes) const { WriteFile(path, bytes); }
    // The name ends in .qpl whatever the text holds, so the separators are found from the line
    // itself. A refused file fails the test here, but the table entry goes on after the call.
    void Load(const std::string& text) {
        const std::string path = Temp("edge.qpl");
        Write(path, text);
        ASSERT_NE(g_PositionListPage.LoadPositionListFile(path), 0);
    }
    // The Save button's caption a while into its flash.
    std::string SaveCaptionDuringFlash(const std::string& path, std::vector<ui::Answer> answers = {}) {
        // Has to exist before the click: the flash is over and the caption is "Save" again when
        // SaveAs returns, so the word can only be recorded on the way.
        const ResultWords words;
        SaveAs(path, 0, std::move(answers));
        return words.Last(IDC_POSLIST_SAVE);
    }
};

TEST_P(PositionListFileEdges, Holds) {
    GetParam().run(*this);
}

const FileEdgeCase kFileEdgeCases[] = {
    {"semicolon line with decimal commas",
     [](PositionListFileEdges& t) {
         // The semicolon separates the values, so each comma is a decimal point. In the next case
         // there is only a comma, which then separates: "1,2" is two values and not 1.2.
         t.Load("1,5;2,5\r\n");
         EXPECT_EQ(Values(), (Rows{{"1.5", "2.5", "", ""}}));
     }},
    {"comma separated line",
     [](PositionListFileEdges& t) {
         t.Load("1,2\r\n");
         EXPECT_EQ(Values(), (Rows{{"1", "2", "", ""}}));
     }},
    {"five numbers load the first four",
     [](PositionListFileEdges& t) {
         t.Load("1 2 3 4 5\r\n");
         EXPECT_EQ(Values(), (Rows{{"1", "2", "3", "4"}}));
     }},
    {"header of letters is skipped",
     [](PositionListFileEdges& t) {
         // The heading and the blank line are both skipped and leave no empty rows, and the first
         // real row is selected.
         t.Load("X Y Z A\r\n\r\n3 4\r\n");
         EXPECT_EQ(Values(), (Rows{{"3", "4", "", ""}}));
         EXPECT_EQ(Ctrl().GetSelectedRow(), 0);
     }},
    {"a saved time column reloads without the date as a coordinate",
     [](PositionListFileEdges& t) {
         g_Settings.TimeStamp = 1;
         g_AxisCount = 2;
         // Only X has a value. With time stamps on, the row is written as 7 and three zeros before
         // the date, so reading it back gives four values; the date must not slip into one of the
         // empty places.
         g_PositionListPage.SetPositionRow(1, -1, 1, 7.0, 0, 0, 0);
         t.Load(t.SaveTo(t.Temp("stamped.qpl")));
         EXPECT_EQ(Values(), (Rows{{"7", "0", "0", "0"}}));
     }},
    {"X alone is written as one value",
     [](PositionListFileEdges& t) {
         g_AxisCount = 4;
         // Three of the four axes have empty cells. Empty cells at the end of a row are left out,
         // not written as zeros, so the line holds just the one value.
         g_PositionListPage.SetPositionRow(1, -1, 1, 5.0, 0, 0, 0);
         EXPECT_EQ(t.SaveTo(t.Temp("x.qpl")), "    5.0000\r\n");
     }},
    {"an empty X before Y is written as 0",
     [](PositionListFileEdges& t) {
         g_AxisCount = 4;
         g_PositionListPage.SetPositionRow(1, -1, 2, 0, 3.0, 0, 0);
         // Left out, the empty X would move the 3 into the first place, and reading the file would
         // give it to X. A 0 is written instead, since a value follows.
         Ctrl().SetItemText(0, 1, "");
         EXPECT_EQ(t.SaveTo(t.Temp("y.qpl")), "    0.0000     3.0000\r\n");
     }},
    {"a .txt name through the .qpl filter is a blank-separated file of that name",
     [](PositionListFileEdges& t) {
         g_AxisCount = 2;
         g_PositionListPage.SetPositionRow(1, -1, 2, 1.0, 2.0, 0, 0);
         EXPECT_EQ(t.SaveTo(t.Temp("list.txt"), 1), "    1.0000     2.0000\r\n");
         // A name with an extension of its own is kept under this filter and not remembered as a
         // type, so the next dialog is not influenced by it.
         EXPECT_EQ(g_PositionListSaveType, -1);
         EXPECT_TRUE(ui::prompter().messages().empty());
     }},
    {"a .txt name through the CSV filter is saved as .csv after the message",
     [](PositionListFileEdges& t) {
         g_AxisCount = 2;
         g_PositionListPage.SetPositionRow(1, -1, 2, 1.0, 2.0, 0, 0);
         // Here the filter wins over the extension typed: after the message the list goes to
         // list.csv, in the form with decimal commas, and no list.txt is made.
         t.SaveTo(t.Temp("list.txt"), 2, {ui::Answer::Ok});
         EXPECT_FALSE(std::filesystem::exists(t.Temp("list.txt")));
         EXPECT_EQ(t.Read(t.Temp("list.csv")), "    1,0000;    2,0000\r\n");
         ASSERT_EQ(ui::prompter().messages().size(), 1u);
         const ui::MessageRequest& box = ui::prompter().messages().front();
         EXPECT_EQ(
             box.text,
             "The file must be saved with the extension \".csv\".\n\nThe file will be saved with the .csv "
             "extension.");
         EXPECT_EQ(box.icon, ui::Icon::Warning);
         EXPECT_EQ(g_PositionListSaveType, kSaveTypeCsv);
     }},
    {"typing 1,25 stores 1.25",
     [](PositionListFileEdges&) {
         g_AxisCount = 1;
         Click(IDC_POSLIST_INSERT_ROW);
         EditCell(0, 1, "1,25");
         EXPECT_EQ(Values(), (Rows{{"1.25", "", "", ""}}));
     }},
    {"the loop counter shows 0 after the Load dialog, also when cancelled",
     [](PositionListFileEdges&) {
         // The counter starts at 3, so the 0 can only come from the click on Load. It is cleared
         // although the dialog is cancelled and no list is loaded.
         g_PositionListPage.m_nLoopCounter = 3;
         g_PositionListPage.UpdateLoopCounter();
         ui::prompter().scriptFile(std::nullopt);
         Click(IDC_POSLIST_LOAD);
         EXPECT_EQ(Page().itemText(IDC_POSLIST_COUNTER), "0");
     }},
    {"a file that cannot be opened leaves the rows",
     [](PositionListFileEdges& t) {
         g_AxisCount = 1;
         Click(IDC_POSLIST_INSERT_ROW);
         g_QplFile = "kept.qpl";
         // Three names that fail in different ways: a file that does not exist, the folder itself,
         // and a name without an extension. Each returns 0 and leaves both the rows and the
         // remembered file.
         EXPECT_EQ(g_PositionListPage.LoadPositionListFile(t.Temp("missing.qpl")), 0);
         EXPECT_EQ(g_PositionListPage.LoadPositionListFile(t.Temp("")), 0);
         EXPECT_EQ(g_PositionListPage.LoadPositionListFile("no_point"), 0);
         EXPECT_EQ(Values(), (Rows{{"0", "", "", ""}}));
         EXPECT_EQ(g_QplFile, "kept.qpl");
     }},
    {"mend: a file that cannot be written shows ERROR, not OK",
     [](PositionListFileEdges& t) {
         g_AxisCount = 1;
         Click(IDC_POSLIST_INSERT_ROW);
         const std::string folder = t.Temp("a_folder.qpl");
         // A folder of the chosen name makes writing fail for every user. Taking away write
         // permission would not do, since root may write all the same.
         std::filesystem::create_directory(folder);
         EXPECT_EQ(t.SaveCaptionDuringFlash(folder, {ui::Answer::Ok}), "ERROR");
         EXPECT_EQ(Page().itemText(IDC_POSLIST_SAVE), "Save");
         ASSERT_EQ(ui::prompter().messages().size(), 1u);
         const ui::MessageRequest& box = ui::prompter().messages().back();
         EXPECT_EQ(box.caption, "ERROR");
         EXPECT_EQ(box.text.rfind("Error: the file could not be saved!", 0), 0u) << box.text;
         EXPECT_EQ(box.icon, ui::Icon::Error);
         EXPECT_EQ(g_QplFile, "");
     }},
    {"a name that is no regular file is kept, and the box names it and why",
     [](PositionListFileEdges& t) {
         // A pipe, itself or through a link, and where the test may make one, a null device of
         // its own: renamed over, each would have become a file holding the list.
         g_AxisCount = 1;
         Click(IDC_POSLIST_INSERT_ROW);
         const std::string pipe = t.Temp("pipe.qpl");
         ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
         const std::string link = t.Temp("link.qpl");
         std::filesystem::create_symlink(pipe, link);
         std::vector<std::string> names{pipe, link};
         const std::string device = t.Temp("device.qpl");
         // Only root may create a device node. For other users the test goes on with the pipe and
         // the link alone, and the number of names tells the checks below whether there is a
         // device to look at.
         if (::geteuid() == 0) {
             ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
             names.push_back(device);
         }
         for (const std::string& name : names) {
             SCOPED_TRACE(name);
             ui::prompter().reset();
             // The Save button itself: the file is not read back, a pipe would wait for a writer.
             const ResultWords words;
             ui::prompter().scriptFile(name);
             ui::prompter().scriptAnswer(ui::Answer::Ok);
             Click(IDC_POSLIST_SAVE);
             EXPECT_EQ(words.Last(IDC_POSLIST_SAVE), "ERROR");
             ASSERT_EQ(ui::prompter().messages().size(), 1u);
             const ui::MessageRequest& box = ui::prompter().messages().back();
             EXPECT_EQ(box.caption, "ERROR");
             EXPECT_EQ(box.text, "Error: the file could not be saved!\n\n" + name +
                                     "\nIt is no regular file but a device, a pipe or a socket, which the "
                                     "program does not replace.");
             EXPECT_EQ(box.icon, ui::Icon::Error);
             EXPECT_EQ(g_QplFile, "");
         }
         // symlink_status looks at the name itself and does not follow it, so a link replaced by a
         // regular file would be noticed, as would a replaced pipe.
         EXPECT_EQ(std::filesystem::symlink_status(pipe).type(), std::filesystem::file_type::fifo);
         EXPECT_EQ(std::filesystem::symlink_status(link).type(), std::filesystem::file_type::symlink);
         if (names.size() == 3) {
             EXPECT_EQ(std::filesystem::symlink_status(device).type(), std::filesystem::file_type::character);
         }
         // A regular file beside them is saved.
         ui::prompter().reset();
         EXPECT_EQ(t.SaveCaptionDuringFlash(t.Temp("list.qpl")), "OK");
         EXPECT_EQ(t.Read(t.Temp("list.qpl")), "    0.0000\r\n");
     }},
    {"a saved file flashes OK",
     [](PositionListFileEdges& t) {
         g_AxisCount = 1;
         Click(IDC_POSLIST_INSERT_ROW);
         EXPECT_EQ(t.SaveCaptionDuringFlash(t.Temp("ok.qpl")), "OK");
         EXPECT_EQ(Page().itemText(IDC_POSLIST_SAVE), "Save");
     }},
    {"mend: a line longer than 127 characters is one row",
     [](PositionListFileEdges& t) {
         // The 130 blanks push the first value beyond the 127th character. Read in pieces of that
         // size, the line would fall apart; it has to be one row, with the next line after it.
         t.Load(std::string(130, ' ') + "1 2 3\r\n4 5 6\r\n");
         EXPECT_EQ(Values(), (Rows{{"1", "2", "3", ""}, {"4", "5", "6", ""}}));
     }},
    {"mend: a successful load names the file in the settings",
     [](PositionListFileEdges& t) {
         g_QplFile = "before.qpl";
         const std::string path = t.Temp("named.qpl");
         t.Write(path, "1\r\n");
         EXPECT_NE(g_PositionListPage.LoadPositionListFile(path), 0);
         EXPECT_EQ(g_QplFile, path);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, PositionListFileEdges, testing::ValuesIn(kFileEdgeCases),
                         [](const testing::TestParamInfo<FileEdgeCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so everything else becomes an underscore. The descriptions
                             // must still differ after that, as the names have to be unique. The
                             // cast is needed because isalnum is undefined for negative values.
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A file with a line that is no row of positions is refused by its line number; the list
// loaded before stays, and so does the file the settings name.
TEST_F(PositionListPage, AFileWithALineThatIsNoRowKeepsTheLoadedList) {
    g_AxisCount = 2;
    const std::string good = TempPath("good.qpl");
    WriteFile(good, "1.5 2.5\r\n3\r\n");
    ui::prompter().scriptFile(good);
    Click(IDC_POSLIST_LOAD);
    ASSERT_EQ(Values(), (Rows{{"1.5", "2.5", "", ""}, {"3", "", "", ""}}));

    std::string noise;
    // The bytes look random but are the same on every run. As 7919 is odd, any 256 steps in a row
    // give every byte value once. The first byte is 13, a carriage return, and the second (7919 +
    // 13) % 256 = 252, so the very first line already breaks the rule named in the message below.
    for (int i = 0; i < 600; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
    struct Case {
        const char* name;
        std::string bytes;
        int line;
    };
    // The line numbers count every line of the file, headings and blank ones included, so the bad
    // line of the first three files is the third. A line of words is a heading only above the
    // first row: "end" after a row is refused. "1.5-2" is neither one number nor two.
    const Case cases[] = {
        {"garbage.csv", "X;Y\r\n1,5;2,5\r\n4;abc\r\n6;7\r\n", 3},
        {"second_heading.csv", "X;Y\r\n1,5;2,5\r\nend\r\n", 3},
        {"huge.qpl", "1 2\r\n\r\n99999999999999999999 1\r\n", 3},
        {"glued.qpl", "1.5-2\r\n", 1},
        // An empty value before another: read one after the other, 3 would be Y's target.
        {"hole.csv", "1,5;;3\r\n", 1},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath(c.name);
        WriteFile(path, c.bytes);
        LoadAnsweringOk(path);
        ASSERT_EQ(ui::prompter().messages().size(), 1u) << c.name;
        EXPECT_EQ(ui::prompter().messages()[0].text, "The list was not loaded: line " +
                                                         std::to_string(c.line) +
                                                         " of the file is no row of positions.")
            << c.name;
        // Checked after each file, so a refusal that had already cleared the list or changed the
        // remembered name is found at the file that caused it.
        EXPECT_EQ(Values(), (Rows{{"1.5", "2.5", "", ""}, {"3", "", "", ""}})) << c.name;
        EXPECT_EQ(g_QplFile, good) << c.name;
    }
    // Noise breaks the rules of a text file before any line is looked at.
    const std::string noisy = TempPath("noise.qpl");
    WriteFile(noisy, noise);
    LoadAnsweringOk(noisy);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text,
              noisy +
                  " was refused; nothing of it was loaded or sent.\n\nLine 1 holds a carriage return "
                  "that ends no line, while the file's lines end in line feeds.");
    EXPECT_EQ(Values(), (Rows{{"1.5", "2.5", "", ""}, {"3", "", "", ""}}));
    EXPECT_EQ(g_QplFile, good);
    // A file of no bytes, such as one cut to nothing, is refused too.
    const std::string empty = TempPath("empty.qpl");
    WriteFile(empty, "");
    LoadAnsweringOk(empty);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text,
              empty + " was refused; nothing of it was loaded or sent.\n\nIt is empty.");
    EXPECT_EQ(Values(), (Rows{{"1.5", "2.5", "", ""}, {"3", "", "", ""}}));
    EXPECT_EQ(g_QplFile, good);
}

// A list is judged by its own rows, whatever the axes of the controller: one table of lists,
// each loaded by the Load button on a four-axis and on a two-axis controller, with the same
// outcome. Rows that all hold as many values are taken however they are spaced (columns
// aligned by blanks, tabs, blanks after the last value). Where the rows differ, as the writer
// writes a row whose last cells are empty, a value left out would hand the values after it to
// the axes before theirs: a row with a gap where a value stood is refused by its line, the
// widest too, as a .csv row with an empty value is; blanks after the last value never refuse
// a row. A heading a person wrote above the rows is taken, numbers among its words; a first
// line that goes on with nothing but numbers is a row whose first value was spoiled.
TEST_F(PositionListPage, AListIsJudgedByItsOwnRowsWhateverTheAxes) {
    // Eleven blanks are as wide as one value with the blank in front of it in the writer's layout,
    // so a value replaced by them leaves the columns after it in line. The text for 30 is ten
    // characters wide, the width of a first value.
    const std::string blank(11, ' ');
    const std::string x30 = "   30.0000";
    // In "Y blanked in a row of a list" the second row holds 30, a gap, 1.5 and 2.75; read one
    // after the other, 1.5 would go to Y. "Run 3" is taken as a heading because a word and one
    // number make no row, while "x 10.0 20.0 30.0" is refused because its three numbers point to a
    // lost first value.
    const struct {
        const char* name;
        std::string bytes;
        int line;  // the line refused; 0: taken
        Rows rows;
    } cases[] = {
        // Taken.
        {"X/Y columns aligned by blanks",
         "   10.000        20.000\r\n   30.500        40.250\r\n",
         0,
         {{"10", "20", "", ""}, {"30.5", "40.25", "", ""}}},
        {"blanks after the last value",
         "10 20 \r\n30 40   \r\n",
         0,
         {{"10", "20", "", ""}, {"30", "40", "", ""}}},
        {"the last value blanked among shorter rows",
         x30 + "     1.5000" + blank + "\r\n    1.0000     2.0000     3.0000\r\n",
         0,
         {{"30", "1.5", "", ""}, {"1", "2", "3", ""}}},
        {"tabs, two between values and after the last",
         "10\t\t20\t\r\n30\t40\r\n",
         0,
         {{"10", "20", "", ""}, {"30", "40", "", ""}}},
        {"whole rows spaced freely",
         "1   2\t3\r\n       4          5  6   \r\n",
         0,
         {{"1", "2", "3", ""}, {"4", "5", "6", ""}}},
        {"the writer's rows with their last cells empty",
         "    1.0000     2.0000     3.0000\r\n    5.0000\r\n   -6.0000     7.0\r\n",
         0,
         {{"1", "2", "3", ""}, {"5", "", "", ""}, {"-6", "7", "", ""}}},
        {"the writer's ';' form with a lone value",
         "    1,5000;    2,0000\r\n    3,0000;\r\n",
         0,
         {{"1.5", "2", "", ""}, {"3", "", "", ""}}},
        {"the writer's ',' form",
         "    1.5000,    2.0000\r\n    3.0000\r\n",
         0,
         {{"1.5", "2", "", ""}, {"3", "", "", ""}}},
        {"the writer's time column",
         "    1.5000     2.0000  0  0  2024-01-02 03:04:05\r\n    4.0000  0  0  0  \r\n",
         0,
         {{"1.5", "2", "0", "0"}, {"4", "0", "0", "0"}}},
        {"a heading of words", "X [mm];Y [mm]\r\n1,5;2\r\n", 0, {{"1.5", "2", "", ""}}},
        {"a heading with a number",
         "Stage 2 positions\r\n   10.000        20.000\r\n",
         0,
         {{"10", "20", "", ""}}},
        {"a heading ending in a number",
         "Run 3\r\n1 2\r\n3 4\r\n",
         0,
         {{"1", "2", "", ""}, {"3", "4", "", ""}}},
        {"a heading ending in a number above three values", "Run 3\r\n1 2 3\r\n", 0, {{"1", "2", "3", ""}}},
        {"a heading with a decimal comma", "Positionsliste; Stand 3,5\r\n1;2\r\n", 0, {{"1", "2", "", ""}}},
        // Refused.
        {"Y blanked in a row of a list",
         "    1.0000     2.0000     3.0000     4.0000\r\n" + x30 + blank + "     1.5000     2.7500\r\n",
         2,
         {}},
        {"X blanked", "    1.0000     2.0000     3.0000\r\n" + blank + "     1.5000     2.7500\r\n", 2, {}},
        {"Y blanked in the widest row",
         "   12.5000" + blank + "     0.0625\r\n   30.0000    40.1250\r\n   -7.0000\r\n",
         1,
         {}},
        {"two tabs where a value stood", "1\t2\t3\r\n4\t\t6\r\n", 2, {}},
        {"the same damage in a .csv", "   30,0000;          ;    1,5000\r\n", 1, {}},
        {"the last value emptied in a .csv", "1;2;3\r\n4;5;\r\n", 2, {}},
        {"a first row whose first value was spoiled", "x 10.0 20.0 30.0\r\n1 2 3 4\r\n", 1, {}},
        {"a first row with nan for a value", "1.5 nan 3\r\n1 2 3\r\n", 1, {}},
        {"a first row of nan and two values", "nan  10.0000  20.0000\r\n1 2\r\n3 4\r\n", 1, {}},
        {"a first row of a letter and two values", "x  10.0000  20.0000\r\n1 2\r\n3 4\r\n", 1, {}},
        {"a first row of a spreadsheet's error and a value", "#N/A;10,5\r\n1;2\r\n", 1, {}},
        {"a first row with a time column", "x  0  0  0  2024-03-05 08:09:10\r\n1 2\r\n", 1, {}},
        {"the same damage in the second row", "1 2\r\nx  10.0000  20.0000\r\n", 2, {}},
    };
    for (const auto& c : cases) {
        for (const int axes : {4, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(axes) + " axes");
            // Before every case a known list is loaded on two axes, and only then is the axis
            // count of the case set. The row "8 9" and its file name are what a refusal has to
            // leave, and a list that is taken cannot be one left from the case before.
            g_AxisCount = 2;
            const std::string before = TempPath("before.qpl");
            WriteFile(before, "8 9\r\n");
            ASSERT_NE(g_PositionListPage.LoadPositionListFile(before), 0);
            g_AxisCount = axes;
            const std::string path =
                TempPath(std::string("list") + (c.bytes.find(';') != std::string::npos ? ".csv" : ".qpl"));
            WriteFile(path, c.bytes);
            if (c.line == 0) {
                ui::prompter().reset();
                ui::prompter().scriptFile(path);
                Click(IDC_POSLIST_LOAD);
                EXPECT_TRUE(ui::prompter().messages().empty());
                EXPECT_EQ(Values(), c.rows);
                EXPECT_EQ(g_QplFile, path);
                continue;
            }
            LoadAnsweringOk(path);
            std::vector<std::string> texts;
            for (const ui::MessageRequest& m : ui::prompter().messages()) texts.push_back(m.text);
            // All the texts are compared at once, so a missing or second message shows up as a
            // difference with the texts printed, and nothing is read from an empty list.
            EXPECT_EQ(texts,
                      std::vector<std::string>{"The list was not loaded: line " + std::to_string(c.line) +
                                               " of the file is no row of positions."});
            EXPECT_EQ(Values(), (Rows{{"8", "9", "", ""}}));
            EXPECT_EQ(g_QplFile, before);
        }
    }
}

// A file the user chose, with Load or by a drop, that cannot be read says why in the box
// every reader's refusal has, whatever keeps it from being read: a pipe, a device, a folder,
// a name that does not exist, a link that leads in a circle, a file that opens but whose read
// fails. The list loaded before stays, and so does the file the settings name; a good file
// loads beside them.
TEST_F(PositionListPage, AChosenFileThatCannotBeReadSaysWhyAndKeepsTheList) {
    namespace fs = std::filesystem;
    g_AxisCount = 2;
    const std::string good = TempPath("good.qpl");
    WriteFile(good, "1.5 2.5\r\n3\r\n");
    ui::prompter().scriptFile(good);
    Click(IDC_POSLIST_LOAD);
    const Rows loaded{{"1.5", "2.5", "", ""}, {"3", "", "", ""}};
    ASSERT_EQ(Values(), loaded);
    // Kept in a variable that lives as long as the table, since the table stores only pointers to
    // its characters.
    const std::string noFile =
        "It is no regular file but a device, a pipe or a socket, which the program does not read.";
    // Each entry makes its own obstacle at the path it is given; for the missing file it makes
    // nothing. The folder and the missing file have reasons of their own, pipe and device share
    // one, and the two that merely fail get the general one.
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
    } cases[] = {
        {"pipe.qpl", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, noFile.c_str()},
        {"zero.qpl", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, noFile.c_str()},
        {"folder.qpl", [](const std::string& p) { fs::create_directory(p); }, "It is a folder, not a file."},
        {"missing.qpl", [](const std::string&) {}, "It does not exist."},
        {"loop.qpl",
         [this](const std::string& p) {
             // The two links point at each other, so following either never arrives at a file.
             fs::create_symlink(TempPath("loop2.qpl"), p);
             fs::create_symlink(p, TempPath("loop2.qpl"));
         },
         "It cannot be read."},
        // The process's own memory at address 0, which no process maps: the open succeeds, the
        // read fails.
        {"unreadable.qpl", [](const std::string& p) { fs::create_symlink("/proc/self/mem", p); },
         "It cannot be read."},
    };
    for (const bool dropped : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dropped ? " dropped" : " with Load"));
            const std::string path = TempPath(c.name);
            std::error_code gone;
            // Each name is used twice, once for Load and once for the drop, and a pipe, link or
            // folder cannot be made where one already stands. Removing a link takes the link and
            // not what it points to. The error code keeps a failed removal from throwing.
            fs::remove(path, gone);
            fs::remove(TempPath("loop2.qpl"), gone);
            c.make(path);
            if (dropped) {
                ui::prompter().reset();
                ui::prompter().scriptAnswer(ui::Answer::Ok);
                // A drop passes no file dialog, so only the answer to the box is queued. Apart
                // from that it must end just like Load, with the same text and icon.
                dlg_->OnDropFiles({path});
            } else {
                LoadAnsweringOk(path);
            }
            ASSERT_EQ(ui::prompter().messages().size(), 1u);
            const ui::MessageRequest& box = ui::prompter().messages()[0];
            EXPECT_EQ(box.text, path + " was refused; nothing of it was loaded or sent.\n\n" + c.reason);
            EXPECT_EQ(box.icon, ui::Icon::Error);
            EXPECT_EQ(Values(), loaded);
            EXPECT_EQ(g_QplFile, good);
        }
    }
    const std::string other = TempPath("other.qpl");
    WriteFile(other, "4\r\n");
    ui::prompter().reset();
    dlg_->OnDropFiles({other});
    EXPECT_TRUE(ui::prompter().messages().empty());
    EXPECT_EQ(Values(), (Rows{{"4", "", "", ""}}));
    EXPECT_EQ(g_QplFile, other);
}

// A file without rows (nothing but line ends, or a heading alone) would empty the list: it
// is refused and the list and the file the settings name stay. A byte-order mark in front of
// the first line is skipped, so that the first row is not taken for a heading.
TEST_F(PositionListPage, AFileWithoutRowsKeepsTheListAndAByteOrderMarkIsSkipped) {
    g_AxisCount = 2;
    const std::string good = TempPath("good.qpl");
    WriteFile(good, "1.5 2.5\r\n3\r\n");
    ui::prompter().scriptFile(good);
    Click(IDC_POSLIST_LOAD);
    const Rows loaded{{"1.5", "2.5", "", ""}, {"3", "", "", ""}};
    ASSERT_EQ(Values(), loaded);
    // Lines of blanks and tabs count as empty, and so does a file that holds only the byte-order
    // mark and a line end. A heading without rows is told apart by its own reason.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } refused[] = {
        {"blank.qpl", "\r\n\r\n  \r\n\t\n", "It is empty."},
        {"mark.qpl", "\xEF\xBB\xBF\r\n", "It is empty."},
        {"heading.csv", "X;Y;Z\r\n\r\n", "It holds no row of positions."},
    };
    for (const auto& c : refused) {
        const std::string path = TempPath(c.name);
        WriteFile(path, c.bytes);
        LoadAnsweringOk(path);
        ASSERT_EQ(ui::prompter().messages().size(), 1u) << c.name;
        EXPECT_EQ(ui::prompter().messages()[0].text,
                  path + " was refused; nothing of it was loaded or sent.\n\n" + c.reason);
        EXPECT_EQ(Values(), loaded) << c.name;
        EXPECT_EQ(g_QplFile, good) << c.name;
    }
    // The byte-order mark stands in a literal of its own: a hex escape takes in every hex digit
    // that follows, so the 4 of "4.5" would otherwise become part of it. The two files check a
    // first line that is a row and one that is a heading.
    const struct {
        const char* name;
        std::string bytes;
        Rows rows;
    } taken[] = {
        {"marked.qpl",
         "\xEF\xBB\xBF"
         "4.5 5.5\r\n6\r\n",
         {{"4.5", "5.5", "", ""}, {"6", "", "", ""}}},
        {"marked.csv",
         "\xEF\xBB\xBF"
         "X;Y\r\n7,5;8\r\n",
         {{"7.5", "8", "", ""}}},
    };
    for (const auto& c : taken) {
        const std::string path = TempPath(c.name);
        WriteFile(path, c.bytes);
        ui::prompter().reset();
        ui::prompter().scriptFile(path);
        Click(IDC_POSLIST_LOAD);
        EXPECT_TRUE(ui::prompter().messages().empty()) << c.name;
        EXPECT_EQ(Values(), c.rows) << c.name;
        EXPECT_EQ(g_QplFile, path) << c.name;
    }
}

// A list file has no mark of its end but its last line end: cut at a line end it is a shorter
// list, and loads the rows it still holds, each as written. Cut inside its last line, the last
// value would be shorter (30.0000 read as 30 after a cut of 30.00001): that file is refused
// and the list stays, as for a cut before the first row.
TEST_F(PositionListPage, AListFileCutAtALineEndLoadsItsRowsAndCutInsideALineIsRefused) {
    ThreeAxesMmUmMm();
    for (const char* name : {"three_axes.qpl", "three_axes_semicolon.csv"}) {
        SCOPED_TRACE(name);
        const std::string saved = FixtureBytes(name);
        const std::string wholePath = TempPath(name);
        WriteFile(wholePath, saved);
        ASSERT_NE(g_PositionListPage.LoadPositionListFile(wholePath), 0);
        const Rows whole = Values();
        ASSERT_GT(whole.size(), 1u);
        // Every line end, every byte of the last value, and the cut before the first row.
        std::vector<std::size_t> cuts;
        // Each position is the one just after a line feed. The last is the end of the file and
        // therefore no cut, so it is taken out again.
        for (std::size_t at = saved.find('\n'); at != std::string::npos; at = saved.find('\n', at + 1))
            cuts.push_back(at + 1);
        cuts.pop_back();
        // The last separator is followed by the last value, so + 2 keeps at least its first
        // character. The loop stops while the value still lacks its last character, since the
        // file's final two bytes are the line end.
        for (std::size_t at = saved.find_last_of(" ;") + 2; at + 2 < saved.size(); ++at) cuts.push_back(at);
        cuts.push_back(0);
        const std::string path = TempPath(std::string("cut_") + name);
        for (const std::size_t cut : cuts) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            WriteFile(path, saved.substr(0, cut));
            // The line feeds in the part that is kept. The fixtures have neither a heading nor
            // blank lines, so this is also the number of rows to expect.
            const std::size_t lines = std::count(saved.begin(), saved.begin() + static_cast<long>(cut), '\n');
            const bool atLineEnd = cut > 0 && saved[cut - 1] == '\n';
            // What a refused file has to leave is the list of the step before, which may itself be
            // a shortened one. That is why it is read anew for each cut and not compared with the
            // whole list.
            const Rows before = Values();
            ui::prompter().reset();
            if (!atLineEnd) ui::prompter().scriptAnswer(ui::Answer::Ok);
            // What the Load button, a drop and the start load a list file with.
            g_PositionListPage.LoadPositionListFile(path);
            const Rows rows = Values();
            if (!atLineEnd) {
                EXPECT_EQ(rows, before);
                ASSERT_EQ(ui::prompter().messages().size(), 1u);
                // A cut at 0 gives a file of no bytes, which is refused as well but not for a
                // missing line end, so only the other cuts are checked for that text.
                if (cut > 0) {
                    EXPECT_NE(ui::prompter().messages()[0].text.find("has no line end"), std::string::npos);
                }
                continue;
            }
            EXPECT_TRUE(ui::prompter().messages().empty());
            ASSERT_EQ(rows.size(), lines);
            for (std::size_t row = 0; row < lines; ++row) EXPECT_EQ(rows[row], whole[row]) << row;
        }
    }
}

// After a load and a restart the settings name the file and the list is loaded again; a
// file gone by then is forgotten.
TEST_F(PositionListPage, ListFileIsLoadedAgainAfterARestart) {
    const std::string path = TempPath("restart.qpl");
    WriteFile(path, "1.5 2.5\r\n3\r\n");
    ui::prompter().scriptFile(path);
    Click(IDC_POSLIST_LOAD);
    ASSERT_EQ(Ctrl().GetItemCount(), 2);
    Close();
    EXPECT_NE(ReadFile(SettingsPath("Kelvane.ini")).find("QplFile=" + path + "\r\n"), std::string::npos);
    // Cleared so that the name found after the next start can only have come from the settings
    // file that closing wrote.
    g_QplFile.clear();
    Start();
    EXPECT_EQ(g_QplFile, path);
    EXPECT_EQ(Values(), (Rows{{"1.5", "2.5", "", ""}, {"3", "", "", ""}}));
    Close();
    // Removed while the program is closed, so the name in the settings leads nowhere at the next
    // start. The name is then dropped and the list stays empty.
    std::filesystem::remove(path);
    Start();
    EXPECT_EQ(g_QplFile, "");
    EXPECT_EQ(Ctrl().GetItemCount(), 0);
    // An empty list is saved as an empty file; at the next start it is the list as saved,
    // without a word.
    WriteFile(path, "");
    g_QplFile = path;
    Close();
    g_QplFile.clear();
    ui::prompter().reset();
    Start();
    EXPECT_TRUE(ui::prompter().messages().empty());
    EXPECT_EQ(g_QplFile, path);
    EXPECT_EQ(Ctrl().GetItemCount(), 0);
}

// ---- Long lists ------------------------------------------------------------------------------

// What the list view is told while the list changes: rows inserted, cells changed, its current
// row moved. Each costs the view work in the length of the list; told once per row, a load
// or a renumbering grew with the square of the rows.
struct ListViewTold {
    // The receiver is given as the context of each connection, so Qt ends them when it is
    // destroyed together with this object. Without it the lambdas would go on counting into an
    // object that is gone.
    explicit ListViewTold(QTreeWidget& list) {
        QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, &receiver, [this] { ++inserts; });
        QObject::connect(list.model(), &QAbstractItemModel::dataChanged, &receiver, [this] { ++changes; });
        QObject::connect(list.selectionModel(), &QItemSelectionModel::currentChanged, &receiver,
                         [this] { ++currents; });
    }
    QObject receiver;
    int inserts = 0;
    int changes = 0;
    int currents = 0;
};

// A list loads, and takes a row inserted or deleted near its top, in steps that do not grow
// with its rows: the view takes the loaded rows at once, and the numbers below a new or
// deleted row are written without a word to it for each.
TEST_F(PositionListPage, ALongListIsTakenInOneStepAndRenumberedQuietly) {
    constexpr int kRows = 2000;
    std::vector<PositionListCells> cells;
    // The cells for number and time are left empty; the numbers checked below are therefore given
    // by loading. X holds the row index, which makes every row recognisable.
    for (int row = 0; row < kRows; ++row) cells.push_back({"", std::to_string(row), "1.5", "-2", "0.25", ""});
    ListFileFormat format;
    const std::string path = TempPath("long.qpl");
    WriteFile(path, FormatPositionListFile(cells, format));
    {
        // Each counter lives in a block of its own, so it starts at 0 and stops listening before
        // the next step. One signal for 2000 rows means that they were handed over as a whole.
        const ListViewTold told(List());
        ui::prompter().scriptFile(path);
        Click(IDC_POSLIST_LOAD);
        EXPECT_EQ(told.inserts, 1);
        EXPECT_LE(told.currents, 1);
    }
    ASSERT_EQ(Ctrl().GetItemCount(), kRows);
    EXPECT_EQ(Ctrl().GetSelectedRow(), 0);
    EXPECT_EQ(Values()[kRows - 1], (std::vector<std::string>{"1999", "1.5", "-2", "0.25"}));
    EXPECT_EQ(Cell(kRows - 1, kListNrColumn), "2000");
    {
        const ListViewTold told(List());
        // The insert after the first row moves 1999 rows down and changes their numbers, yet at
        // most one change may be reported. The selection is set inside the block, but only inserts
        // and cell changes are counted here.
        Ctrl().SelectRow(0);
        Click(IDC_POSLIST_INSERT_ROW);
        EXPECT_EQ(told.inserts, 1);
        EXPECT_LE(told.changes, 1);
    }
    EXPECT_EQ(Values()[1], (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(Cell(kRows, kListNrColumn), "2001");
    // The number is read a second time from the tree item itself. As the view is not told of each
    // change, this makes sure that the widget holds the same text as the control.
    EXPECT_EQ(List().topLevelItem(kRows)->text(kListNrColumn).toStdString(), "2001");
    {
        const ListViewTold told(List());
        Ctrl().SelectRow(0);
        Click(IDC_POSLIST_DELETE_ROW);
        EXPECT_LE(told.changes, 1);
    }
    // The first row is deleted, so the row of zeros inserted above moves up into its place and the
    // last number is 2000 again.
    EXPECT_EQ(Values()[0], (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(Cell(kRows - 1, kListNrColumn), "2000");
    EXPECT_EQ(List().topLevelItem(kRows - 1)->text(kListNrColumn).toStdString(), "2000");
    EXPECT_TRUE(ui::prompter().messages().empty());
}

// ---- Screenshots -----------------------------------------------------------------------------

TEST_F(PositionListPage, ScreenshotsInThreeLanguages) {
    const char* names[] = {"position_list_en.png", "position_list_de.png", "position_list_fr.png"};
    g_Settings.TimeStamp = 1;
    g_PositionListPage.SetPositionRow(1, -1, 4, 1.5, -2.25, 0.0, 10.0);
    g_PositionListPage.SetPositionRow(1, -1, 4, 12.345678, 3.0, -0.5, 0.0);
    g_PositionListPage.SetPositionRow(1, -1, 2, 100.0, 200.0, 0.0, 0.0);
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        // The tree is rebuilt and the page selected again after each change of language, so that
        // both are shown with the texts of that language.
        EnableTreeAndRebuild();
        ShowPage();
        Click(IDC_POSLIST_MODE_ATTACH);
        QApplication::processEvents();
        const QImage shot = dlg_->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        // The pictures go into the folder of the test program, where each run replaces them. They
        // are for looking at: the test checks only that they could be taken and saved, not what
        // they show.
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(names[language])));
    }
}

}  // namespace

namespace {

// The program may close while a cell is being edited.
TEST_F(PositionListPage, ClosingWhileEditingEndsTheEditor) {
    g_AxisCount = 1;
    Click(IDC_POSLIST_INSERT_ROW);
    ClickCell(0, 1);
    ASSERT_NE(Ctrl().Editor(), nullptr);
    Type(Ctrl().Editor(), "5");
    // Closing comes with the editor open and text typed, without Enter, Escape or a change of
    // focus before it. The list control can still be asked afterwards because it belongs to the
    // global page, and it must no longer point to an editor that went with the window.
    Close();
    EXPECT_EQ(Ctrl().Editor(), nullptr);
}

}  // namespace
