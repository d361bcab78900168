// The I/O Options dialog of the list and meander runs: which inputs and outputs the
// controller offers, the controls each input enables, the checks of OK, what OK and
// Cancel leave in the run's options, the Position List page's button, and screenshots
// of both variants in three languages.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTimer>
#include <string>

#include "app/page_tree_plan.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "main_window_fixture.h"
#include "pages/tools/position_list_page.h"
#include "pages/tools/run_io_options_dialog.h"
#include "platform/ui/prompter.h"

namespace {

// These globals outlive a test and are what the dialog reads and writes, so the fixtures reset
// them before and after each test.
void ResetRunOptions() {
    g_PositionListSettings.Io = RunIoOptions{};
    g_MeanderSettings.Io = RunIoOptions{};
    g_IoOptionsWork = RunIoOptions{};
    g_IoOptionsListVariant = 0;
    g_Language = 0;
}

class RunIoOptionsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ResetRunOptions();
        // With this type and firmware the controller offers the HDI key, the AUX input and the
        // trigger output, which the tests below choose. The gate test sets its own values.
        g_ControllerType = 0x100;
        g_FirmwareVersion = 1.85;
    }
    void TearDown() override {
        ProgramTest::TearDown();
        ResetRunOptions();
    }

    // The dialog as OnInitDialog leaves it, for the list (1) or the meander (0).
    CMeanderIoOptions& Open(int listVariant) {
        // The variant has to be set before the dialog is initialised, because it decides the
        // title, the keys shown and the options loaded. OnInitDialog is called directly, so no
        // window appears and no event loop is needed. The returned reference is valid until the
        // next Open, which destroys the earlier dialog.
        g_IoOptionsListVariant = listVariant;
        dialog_ = std::make_unique<CMeanderIoOptions>(nullptr);
        dialog_->OnInitDialog();
        return *dialog_;
    }
    // Clicks the button instead of setting its state, since the dialog enables its controls in
    // response to the click.
    void Choose(int radio) { dialog_->itemAs<QAbstractButton>(radio)->click(); }
    bool Enabled(int id) const { return dialog_->isItemEnabled(id); }
    bool Shown(int id) const { return dialog_->isItemShown(id); }

    std::unique_ptr<CMeanderIoOptions> dialog_;
};

struct GateCase {
    unsigned type;
    double firmware;
    bool aux;
    bool hdi;
    bool trigger;
};

TEST_F(RunIoOptionsTest, InputsAndOutputsFollowTypeAndFirmware) {
    // For type 0x100 the firmware opens the choices one after another: 1.149 offers none, 1.20 the
    // HDI key, 1.263 also the trigger output and 1.423 the AUX input too. Type 1 gets none of them
    // even at 9.99, so a high firmware number alone is not enough.
    const GateCase cases[] = {
        {0x100, 1.20, false, true, false}, {0x100, 1.149, false, false, false},
        {0x100, 1.263, false, true, true}, {0x100, 1.423, true, true, true},
        {0x4, 9.99, true, true, true},     {1, 9.99, false, false, false},
        {1, 1.20, false, false, false},
    };
    for (const GateCase& c : cases) {
        g_ControllerType = c.type;
        g_FirmwareVersion = c.firmware;
        // Both variants must agree, as the offer depends on the controller and not on the kind of
        // run.
        for (int variant : {0, 1}) {
            Open(variant);
            const std::string what = "type " + std::to_string(c.type) + " fw " + std::to_string(c.firmware);
            EXPECT_EQ(Enabled(IDC_IO_INPUT_AUX), c.aux) << what;
            EXPECT_EQ(Enabled(IDC_IO_INPUT_HDI_KEY), c.hdi) << what;
            EXPECT_EQ(Enabled(IDC_IO_OUTPUT_TRIGGER), c.trigger) << what;
            EXPECT_FALSE(Enabled(IDC_IO_OUTPUT_SHUTTER)) << what;
            EXPECT_TRUE(Enabled(IDC_IO_INPUT_NONE)) << what;
            EXPECT_FALSE(Shown(IDC_IO_INPUT_PC_KEY)) << what;
        }
    }
}

TEST_F(RunIoOptionsTest, VariantsShowTheirKeysAndCaptions) {
    Open(1);
    EXPECT_EQ(dialog_->windowTitle().toStdString(), "Position List I/O Options");
    EXPECT_TRUE(Shown(IDC_IO_BACK_KEY));
    EXPECT_TRUE(Shown(IDC_IO_BACK_LABEL));
    EXPECT_TRUE(Shown(IDC_IO_STOP_LABEL));
    // The label of the stop key is visible from the start, but its list appears only once the HDI
    // key is chosen as input.
    EXPECT_FALSE(Shown(IDC_IO_STOP_KEY));
    EXPECT_FALSE(Shown(IDC_IO_JOYSTICK_NOTE));
    EXPECT_EQ(dialog_->itemText(IDC_IO_INPUT_NONE), "None (Disabled)");
    EXPECT_EQ(dialog_->itemText(IDC_IO_OUTPUT_NONE), "None (Disabled)");
    EXPECT_EQ(dialog_->itemText(IDC_IO_EDGE), "Edge sensitive");
    EXPECT_EQ(dialog_->itemText(IDC_IO_INPUT_HDI_KEY), "HDI Key");
    Choose(IDC_IO_INPUT_HDI_KEY);
    EXPECT_TRUE(Shown(IDC_IO_STOP_KEY));
    EXPECT_TRUE(Enabled(IDC_IO_STOP_KEY));
    Open(0);
    EXPECT_EQ(dialog_->windowTitle().toStdString(), "Meander I/O Options");
    // Even with the HDI key chosen, the meander shows neither back nor stop key, so their absence
    // is due to the variant and not to the input.
    Choose(IDC_IO_INPUT_HDI_KEY);
    for (int id : {IDC_IO_BACK_KEY, IDC_IO_BACK_LABEL, IDC_IO_STOP_LABEL, IDC_IO_STOP_KEY})
        EXPECT_FALSE(Shown(id)) << id;
    g_Language = 1;
    // The dialog is opened anew after the change of language, because its texts are set on
    // opening.
    EXPECT_EQ(Open(1).windowTitle().toStdString(), "Positions-Liste I/O Optionen");
    EXPECT_EQ(Open(0).windowTitle().toStdString(), "Mäander I/O Optionen");
    EXPECT_EQ(dialog_->itemText(IDC_IO_INPUT_NONE), "Keine (deaktiviert)");
}

TEST_F(RunIoOptionsTest, ChosenInputEnablesItsControls) {
    const int controls[] = {IDC_IO_EDGE,        IDC_IO_ACTIVE_LOW,    IDC_IO_ACTIVE_HIGH,
                            IDC_IO_FORWARD_KEY, IDC_IO_FORWARD_LABEL, IDC_IO_BACK_KEY,
                            IDC_IO_BACK_LABEL,  IDC_IO_AUX_INPUT,     IDC_IO_STOP_KEY};
    struct InputCase {
        int radio;
        std::vector<int> enabled;
    };
    // The cases run one after another in the same dialog. Each choice must therefore also disable
    // what the one before enabled: going from the HDI key to AUX turns the key lists off and
    // leaves the edge box on.
    const InputCase cases[] = {
        {IDC_IO_INPUT_NONE, {}},
        {IDC_IO_INPUT_HDI_KEY,
         {IDC_IO_EDGE, IDC_IO_FORWARD_KEY, IDC_IO_FORWARD_LABEL, IDC_IO_BACK_KEY, IDC_IO_BACK_LABEL,
          IDC_IO_STOP_KEY}},
        {IDC_IO_INPUT_AUX, {IDC_IO_EDGE, IDC_IO_ACTIVE_LOW, IDC_IO_ACTIVE_HIGH, IDC_IO_AUX_INPUT}},
    };
    Open(1);
    for (const InputCase& c : cases) {
        Choose(c.radio);
        for (int id : controls) {
            const bool want = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(Enabled(id), want) << "input " << c.radio << " control " << id;
        }
        EXPECT_FALSE(Enabled(IDC_IO_PC_KEY));
    }
}

TEST_F(RunIoOptionsTest, OpeningShowsTheRunsValues) {
    RunIoOptions& io = g_PositionListSettings.Io;
    // In member order: input 3 is AUX, output 1 the trigger, polarity 1 active high, edge 0 off,
    // then PC key 2, forward key 3, back key 4, AUX input 2 and stop key 1. Key entry 3 reads F3,
    // so entry 0 is left for no key.
    io = {3, 1, 1, 0, 2, 3, 4, 2, 1};
    Open(1);
    EXPECT_TRUE(dialog_->isChecked(IDC_IO_INPUT_AUX));
    EXPECT_TRUE(dialog_->isChecked(IDC_IO_OUTPUT_TRIGGER));
    EXPECT_TRUE(dialog_->isChecked(IDC_IO_ACTIVE_HIGH));
    EXPECT_FALSE(dialog_->isChecked(IDC_IO_ACTIVE_LOW));
    EXPECT_FALSE(dialog_->isChecked(IDC_IO_EDGE));
    EXPECT_EQ(dialog_->curSel(IDC_IO_PC_KEY), 2);
    EXPECT_EQ(dialog_->itemText(IDC_IO_FORWARD_KEY), "F3");
    EXPECT_EQ(dialog_->itemText(IDC_IO_BACK_KEY), "F4");
    EXPECT_EQ(dialog_->itemText(IDC_IO_AUX_INPUT), "SnapShot2");
    EXPECT_EQ(dialog_->itemText(IDC_IO_STOP_KEY), "F1");
    // A value outside a list selects its first entry; the meander has no back key, and the
    // stop key shown is the list's.
    g_MeanderSettings.Io = {2, 0, 0, 1, 0, 9, 3, 0, 0};
    Open(0);
    EXPECT_TRUE(dialog_->isChecked(IDC_IO_INPUT_HDI_KEY));
    EXPECT_TRUE(dialog_->isChecked(IDC_IO_ACTIVE_LOW));
    EXPECT_TRUE(dialog_->isChecked(IDC_IO_OUTPUT_NONE));
    // The stored forward key was 9, which the list does not have.
    EXPECT_EQ(dialog_->curSel(IDC_IO_FORWARD_KEY), 0);
    EXPECT_EQ(dialog_->curSel(IDC_IO_BACK_KEY), 0);
    // The working copy drops the meander's stored back key 3 to 0 and takes stop key 1 from the
    // list's options set above, not the 0 stored for the meander.
    EXPECT_EQ(g_IoOptionsWork.HdiKey2, 0);
    EXPECT_EQ(g_IoOptionsWork.HdiStopKey, 1);
}

// Keys are entries of the dialog's lists, where 0 means that no key is chosen.
struct KeyCase {
    int listVariant;
    int forward;
    int back;
    int stop;
    const char* refusal;  // null: accepted
};

TEST_F(RunIoOptionsTest, OkChecksTheHdiKeys) {
    const char* different =
        "Please specify different HDI Keys for forward and back\nor disable one of the directions.";
    // The list may leave one direction without a key, so 0/3 passes while 0/0 does not. Its stop
    // key is held against the forward key: with keys 1/2, stop 1 is refused and stop 2 accepted.
    // The meander has no stop key of its own, so forward 1 with stop 1 passes there.
    const KeyCase cases[] = {
        {1, 2, 2, 0, different},
        {1, 0, 3, 0, nullptr},
        {1, 0, 0, 0, "Please specify a HDI Key."},
        {1, 1, 2, 2, nullptr},
        {1, 1, 2, 1, "Please specify a different HDI Stop Key."},
        {0, 1, 0, 1, nullptr},
        {0, 0, 0, 0, "Please specify a HDI Key."},
    };
    for (const KeyCase& c : cases) {
        ResetRunOptions();
        Open(c.listVariant);
        Choose(IDC_IO_INPUT_HDI_KEY);
        dialog_->setCurSel(IDC_IO_FORWARD_KEY, c.forward);
        dialog_->setCurSel(IDC_IO_BACK_KEY, c.back);
        dialog_->setCurSel(IDC_IO_STOP_KEY, c.stop);
        // The program's prompter keeps its messages from one case to the next, so each case
        // compares with the count before its own OK.
        const std::size_t boxes = ui::prompter().messages().size();
        // An answer is queued only where a refusal is expected. Queued for an accepted case, it
        // would stay behind and answer a later box.
        if (c.refusal != nullptr) ui::prompter().scriptAnswer(ui::Answer::Ok);
        dialog_->OnOK();
        const RunIoOptions& run = c.listVariant ? g_PositionListSettings.Io : g_MeanderSettings.Io;
        const std::string what = "variant " + std::to_string(c.listVariant) + " keys " +
                                 std::to_string(c.forward) + "/" + std::to_string(c.back) + "/" +
                                 std::to_string(c.stop);
        if (c.refusal == nullptr) {
            EXPECT_EQ(ui::prompter().messages().size(), boxes) << what;
            EXPECT_EQ(run.OptionInput, 2) << what;
            EXPECT_EQ(run.HdiKey, c.forward) << what;
            continue;
        }
        ASSERT_EQ(ui::prompter().messages().size(), boxes + 1) << what;
        EXPECT_EQ(ui::prompter().messages().back().text, c.refusal) << what;
        EXPECT_EQ(ui::prompter().messages().back().icon, ui::Icon::Error) << what;
        // The options were reset to 0 before the case, so a 0 here shows that a refused OK has
        // stored nothing.
        EXPECT_EQ(run.OptionInput, 0) << what;
    }
}

TEST_F(RunIoOptionsTest, OkCommitsTheVariantsRunAndCancelNothing) {
    Open(1);
    Choose(IDC_IO_INPUT_AUX);
    dialog_->setCurSel(IDC_IO_AUX_INPUT, 1);
    dialog_->check(IDC_IO_ACTIVE_LOW, false);
    dialog_->check(IDC_IO_ACTIVE_HIGH, true);
    dialog_->check(IDC_IO_EDGE, false);
    Choose(IDC_IO_OUTPUT_TRIGGER);
    // With AUX as input these two lists are disabled, yet OK stores their entries all the same, as
    // the checks for 4 and 3 below show.
    dialog_->setCurSel(IDC_IO_BACK_KEY, 4);
    dialog_->setCurSel(IDC_IO_STOP_KEY, 3);
    dialog_->OnOK();
    // A copy and not a reference, so that the comparison after the meander's OK can detect a
    // change.
    const RunIoOptions list = g_PositionListSettings.Io;
    EXPECT_EQ(list.OptionInput, 3);
    EXPECT_EQ(list.OptionOutput, 1);
    EXPECT_EQ(list.IoInPol, 1);
    EXPECT_EQ(list.Edge, 0);
    EXPECT_EQ(list.AuxIoIn, 1);
    EXPECT_EQ(list.HdiKey2, 4);
    EXPECT_EQ(list.HdiStopKey, 3);
    // The meander's OK leaves the list's options as they are.
    Open(0);
    Choose(IDC_IO_INPUT_HDI_KEY);
    dialog_->setCurSel(IDC_IO_FORWARD_KEY, 2);
    Choose(IDC_IO_OUTPUT_NONE);
    dialog_->OnOK();
    EXPECT_EQ(g_MeanderSettings.Io.OptionInput, 2);
    EXPECT_EQ(g_MeanderSettings.Io.HdiKey, 2);
    // The meander stores 0 for back and stop key, although the list's options hold 4 and 3 at this
    // point.
    EXPECT_EQ(g_MeanderSettings.Io.HdiKey2, 0);
    EXPECT_EQ(g_MeanderSettings.Io.HdiStopKey, 0);
    const RunIoOptions after = g_PositionListSettings.Io;
    EXPECT_EQ(after.OptionInput, list.OptionInput);
    EXPECT_EQ(after.HdiKey2, list.HdiKey2);
    EXPECT_EQ(after.HdiStopKey, list.HdiStopKey);
    EXPECT_EQ(after.AuxIoIn, list.AuxIoIn);
    // Cancel keeps everything.
    Open(1);
    Choose(IDC_IO_INPUT_NONE);
    // The choice of None has reached only the dialog; the AUX input 3 committed by the first OK
    // must still be there.
    dialog_->itemAs<QAbstractButton>(IDC_IO_CANCEL)->click();
    EXPECT_EQ(g_PositionListSettings.Io.OptionInput, 3);
}

// The page's button stores the page first, opens the list's variant and is released after.
class PositionListIoButton : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ResetRunOptions();
        Start();
        FullyEquipped();
        // The tree is rebuilt after the equipment is set and before the node is selected, as the
        // selection needs the node in place. Selecting it brings up the page whose window the test
        // works on.
        EnableTreeAndRebuild();
        dlg_->SelectNode(kNodePositionList);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        ResetRunOptions();
        // Assigning through the base class reference resets only the PositionListOptions part of
        // the settings; the I/O options are covered by ResetRunOptions.
        static_cast<PositionListOptions&>(g_PositionListSettings) = PositionListOptions{};
    }
};

TEST_F(PositionListIoButton, OpensTheListVariantModally) {
    ui::Page& page = *g_PositionListPage.Window();
    // Starts from the meander's variant, so the 1 checked at the end can only come from the
    // button.
    g_IoOptionsListVariant = 0;
    page.itemAs<QAbstractButton>(IDC_POSLIST_MODE_ATTACH)->click();
    page.setItemText(IDC_POSLIST_LOOPS, "4");
    std::string title;
    bool storedFirst = false;
    // The click on the page's button returns only after the modal dialog has closed. The user's
    // part is therefore queued first and runs while the dialog is open; if no dialog is found, the
    // title stays empty and the test fails.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CMeanderIoOptions*>(w);
            if (dialog == nullptr || !dialog->isVisible()) continue;
            title = dialog->windowTitle().toStdString();
            // Read while the dialog is still open, which proves that the page was stored before
            // the dialog came up and not after it closed.
            storedFirst = g_PositionListSettings.AttachIO == 1;
            dialog->itemAs<QAbstractButton>(IDC_IO_INPUT_HDI_KEY)->click();
            dialog->setCurSel(IDC_IO_FORWARD_KEY, 1);
            // OK accepts forward key 1 and closes the dialog, which lets the blocked click below
            // return.
            dialog->itemAs<QAbstractButton>(IDC_IO_OK)->click();
        }
    });
    page.itemAs<QAbstractButton>(IDC_POSLIST_IO_OPTIONS)->click();
    EXPECT_EQ(title, "Position List I/O Options");
    EXPECT_TRUE(storedFirst);
    EXPECT_EQ(g_IoOptionsListVariant, 1);
    EXPECT_EQ(g_PositionListSettings.Io.OptionInput, 2);
    EXPECT_EQ(g_PositionListSettings.Io.HdiKey, 1);
    // The button can stay pressed like a check box, so it has to be released again when the dialog
    // is done.
    EXPECT_FALSE(page.isChecked(IDC_POSLIST_IO_OPTIONS));
}

TEST_F(RunIoOptionsTest, ScreenshotsOfBothVariantsInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        for (int variant : {1, 0}) {
            Open(variant);
            // With the HDI key chosen the list variant also shows its stop key, so the picture
            // covers the controls that are hidden at first.
            Choose(IDC_IO_INPUT_HDI_KEY);
            dialog_->show();
            // Lets the pending show and paint events run before the picture is taken.
            QApplication::processEvents();
            const QImage shot = dialog_->grab().toImage();
            EXPECT_FALSE(shot.isNull());
            // Two variants in three languages give six files, such as io_options_list_en.png, next
            // to the test program. The names are fixed, so each run overwrites the pictures of the
            // one before.
            const std::string name =
                std::string("io_options_") + (variant ? "list_" : "meander_") + languages[language] + ".png";
            EXPECT_TRUE(shot.save(
                QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromStdString(name))));
            dialog_->hide();
        }
    }
}

}  // namespace
