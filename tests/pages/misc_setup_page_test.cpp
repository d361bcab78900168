// The Program Settings page: every control through the settings file and back, the
// interval a file brings, the language and colour taking effect at once, the protocol
// level and the Esc key following the page, and its screenshots and the About box's.
#include "app/misc_setup_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QPainter>
#include <QTimer>
#include <memory>
#include <string>

#include "app/about_dlg.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "common/wait_bounds.h"
#include "core/language.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "core/theme.h"
#include "link/morva_driver.h"
#include "main_window_fixture.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/prompter.h"
#include "recording_driver.h"
#include "texts/text_tables.h"

namespace {

// Runs the settings page inside a started main window. Page() dereferences the window of a global
// page object, so call it, and the helpers built on it, only after Start or StartOnPage.
class MiscSetupPageTest : public MainWindowTest {
  protected:
    // The connection flag is cleared before the window goes, and the recorder is released after
    // the base teardown, so a driver call made during teardown still finds it alive.
    void TearDown() override {
        g_Connected = 0;
        MainWindowTest::TearDown();
        driver_.reset();
    }

    // The timers are killed so that no periodic work mixes with a test's own steps, and the tree
    // is enabled before a node in it is selected.
    CKelvaneDlg& StartOnPage() {
        CKelvaneDlg& dlg = Start();
        dlg.KillAllTimers();
        EnableTreeAndRebuild();
        dlg.SelectNode(kNodeProgramSettings);
        return dlg;
    }

    static ui::Page& Page() { return *g_DialogMiscSetup.Window(); }

    // A choice in a list as the user makes it.
    static void Choose(int id, int index) {
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal
        // is emitted by hand. The index goes first, so a handler that reads the list sees the new
        // choice.
        auto* combo = Page().itemAs<QComboBox>(id);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    // A click toggles a check box, so the outcome depends on the state before: the time stamp goes
    // from off to on, while keeping sent data goes from on to off.
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }

    std::unique_ptr<RecordingDriver> driver_;
};

TEST_F(MiscSetupPageTest, ShowingThePageOffersNoButtonsGreysStopAndStopsPolling) {
    CKelvaneDlg& dlg = Start();
    EnableTreeAndRebuild();
    dlg.SelectNode(kNodeManualMove);
    // Stop and the polling are switched on by hand first; otherwise the checks below could pass
    // without the page having changed anything.
    dlg.enableItem(IDC_STOP, true);
    g_PollState = 1;
    dlg.SelectNode(kNodeProgramSettings);
    EXPECT_FALSE(dlg.isItemEnabled(IDC_STOP));
    EXPECT_EQ(g_PollState.load(), 0);
    EXPECT_EQ(g_SidePanelMask, kPanelUncheckAll);
    for (int id : {IDC_READ, IDC_SEND, IDC_STORE, IDC_DEFAULTS}) EXPECT_FALSE(dlg.isItemShown(id));
}

// The controls are changed as a user would, the window is closed, the written file is read, and a
// second window is started from that file. Each control is thus checked on the way out and on the
// way back in.
TEST_F(MiscSetupPageTest, EveryControlGoesThroughTheSettingsFileAndComesBack) {
    StartOnPage();
    Choose(IDC_MISC_COLOR, 0);
    Choose(IDC_MISC_CSV, 0);
    Click(IDC_MISC_TIME_STAMP);
    Click(IDC_MISC_KEEP_SENT);
    Click(IDC_MISC_IGNORE_INI);
    Choose(IDC_MISC_OSC_DATA, 0);
    Choose(IDC_MISC_OSC_COLOR, 0);
    // The delay lists are chosen by position, but the file holds the text of the entry: position 2
    // here gives 50, and position 3 in the next list gives 100.
    Choose(IDC_MISC_OSC_DELAY, 2);
    Choose(IDC_MISC_FAST_DELAY, 3);
    Click(IDC_MISC_REF_MARK);
    Choose(IDC_MISC_ESC_MODE, 1);
    Choose(IDC_MISC_DETECT, 2);
    Click(IDC_MISC_LEFT_HAND);
    Click(IDC_MISC_OLD_COM);
    Click(IDC_MISC_ABORT_MOVE);
    Click(IDC_MISC_CLEAR_PROT);
    // The file holds the position plus one, so choosing 2 here writes ProtMode=3, and reading that
    // back selects 2 again.
    Choose(IDC_MISC_PROT_MODE, 2);
    for (int axis = 0; axis < 4; ++axis) {
        // Speeds are typed with a decimal comma and accelerations with a point, and both must be
        // understood. Axis 0 gets "20,5" and "1.25", axis 3 gets "23,5" and "4.25".
        Page().setItemText(IDC_MISC_VMAX_X + axis, std::to_string(20 + axis) + ",5");
        Page().setItemText(IDC_MISC_AMAX_X + axis, std::to_string(axis + 1) + ".25");
    }
    Choose(IDC_MISC_LANGUAGE, 1);
    Close();

    const std::string ini = ReadFile(SettingsPath("Kelvane.ini"));
    for (const char* line : {"Language=1",         "UseColor=0",       "CsvFormat=0",
                             "TimeStamp=1",        "KeepSentData=0",   "IgnoreIniKelvaneSettings=1",
                             "OscData=0",          "OscColor=0",       "DefaultOscDelay=50",
                             "FastOscDelay=100",   "DrawRefMark=1",    "ESCkeyMode=1",
                             "DetectCtrlChange=2", "LeftHandCursor=1", "OldComDetectMethod=1",
                             "AbortOnDlgChange=1", "ClearProt=1",      "ProtMode=3",
                             "VMax=20.5",          "AMax=4.25"}) {
        // The line breaks on both sides make this a match of the whole line: without the last one,
        // FastOscDelay=100 would also be found in FastOscDelay=1000. A setting on the very first
        // or last line without a break would not be found.
        EXPECT_NE(ini.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
    }

    Start();
    ui::Page& page = Page();
    // The choice of language 1 survives the restart only where its locale is installed; on other
    // machines the list falls back to entry 0, so the expected value is worked out at run time.
    EXPECT_EQ(page.curSel(IDC_MISC_LANGUAGE), IsLanguageLocaleInstalled(1) ? 1 : 0);
    EXPECT_EQ(page.curSel(IDC_MISC_COLOR), 0);
    EXPECT_EQ(page.curSel(IDC_MISC_CSV), 0);
    EXPECT_EQ(page.curSel(IDC_MISC_OSC_DATA), 0);
    EXPECT_EQ(page.curSel(IDC_MISC_OSC_COLOR), 0);
    EXPECT_EQ(page.itemText(IDC_MISC_OSC_DELAY), "50");
    EXPECT_EQ(page.itemText(IDC_MISC_FAST_DELAY), "100");
    EXPECT_EQ(page.curSel(IDC_MISC_ESC_MODE), 1);
    EXPECT_EQ(page.curSel(IDC_MISC_DETECT), 2);
    EXPECT_EQ(page.curSel(IDC_MISC_PROT_MODE), 2);
    for (int id : {IDC_MISC_TIME_STAMP, IDC_MISC_IGNORE_INI, IDC_MISC_REF_MARK, IDC_MISC_LEFT_HAND,
                   IDC_MISC_OLD_COM, IDC_MISC_ABORT_MOVE, IDC_MISC_CLEAR_PROT})
        EXPECT_TRUE(page.isChecked(id)) << id;
    // The one box among those clicked that started checked, so its click must come back as
    // unchecked.
    EXPECT_FALSE(page.isChecked(IDC_MISC_KEEP_SENT));
    for (int axis = 0; axis < 4; ++axis) {
        // Speeds come back with a point and three decimals whatever was typed: "20,5" is shown as
        // "20.500". Accelerations such as "1.25" keep two.
        EXPECT_EQ(page.itemText(IDC_MISC_VMAX_X + axis), std::to_string(20 + axis) + ".500");
        EXPECT_EQ(page.itemText(IDC_MISC_AMAX_X + axis), std::to_string(axis + 1) + ".25");
    }
}

TEST_F(MiscSetupPageTest, AnIntervalTheListLacksIsAddedShownAndKept) {
    // The file must be in place before the window starts, because the settings are read from it
    // then.
    WriteFile(SettingsPath("Kelvane.ini"), "[EncoderInfo]\r\nDefaultOscDelay=30\r\n");
    StartOnPage();
    ui::Page& page = Page();
    // Three entries of the list's own plus the 30 from the file make four. The new one is appended
    // at position 3, not sorted in by value.
    ASSERT_EQ(page.count(IDC_MISC_OSC_DELAY), 4);
    EXPECT_EQ(page.textAt(IDC_MISC_OSC_DELAY, 3), "30");
    EXPECT_EQ(page.itemText(IDC_MISC_OSC_DELAY), "30");
    // Shown again, the list does not grow.
    g_DialogMiscSetup.ShowSettings();
    EXPECT_EQ(page.count(IDC_MISC_OSC_DELAY), 4);
    Close();
    EXPECT_NE(ReadFile(SettingsPath("Kelvane.ini")).find("\r\nDefaultOscDelay=30\r\n"), std::string::npos);
}

TEST_F(MiscSetupPageTest, ChoosingDeutschSwitchesTheWholeProgramAtOnce) {
    CKelvaneDlg& dlg = StartOnPage();
    // English is forced first, so that the change to language 1 is a real one whatever language
    // the start picked.
    g_Language = 0;
    dlg.RefreshAll(0, 0);
    Choose(IDC_MISC_LANGUAGE, 1);
    EXPECT_EQ(g_Language, 1);
    // The text tables are indexed by language first and text second, so at(1, 0) is text 0 in the
    // second language.
    EXPECT_EQ(dlg.itemText(IDC_CLOSE), g_TextMain.at(1, 0));
    EXPECT_EQ(dlg.NodeItem(kNodeProgramSettings)->text(0).toStdString(),
              g_TextTree.at(1, kNodeProgramSettings));
    EXPECT_EQ(Page().itemText(IDC_MISC_LANGUAGE_LABEL), "Sprache:");
    EXPECT_EQ(Page().itemText(IDC_MISC_LIMITS_FRAME), g_TextAxisSetup.at(1, 77));
    EXPECT_EQ(Page().itemText(IDC_MISC_COMMAND_FRAME), "Befehlseingabe");
    // The template's own texts stay English.
    EXPECT_EQ(Page().itemText(IDC_MISC_ESC_LABEL), "ESC Key Mode");
    // The refresh rewrites the page's texts while its own list is being used, and the choice in
    // that list has to survive it.
    EXPECT_EQ(Page().curSel(IDC_MISC_LANGUAGE), 1);
}

TEST_F(MiscSetupPageTest, ANewTimestampReachesTheShownProtocolWindowOnceWithTheDarkOffset) {
    CKelvaneDlg& dlg = StartOnPage();
    // The recorder is set up around the current driver once the page is open, so calls made during
    // the start are not in its list.
    driver_ = std::make_unique<RecordingDriver>(*g_Driver);
    g_Connected = 1;
    g_ShowProtocolWindow = 1;
    // The library version is a global that outlives this test, so it is put back after the cases.
    const double dllVersion = g_DllVersion;
    struct Case {
        int useColor;
        double dll;
        int index;
        std::string call;
    };
    // The number sent is the list position plus one, plus 10 for a dark scheme when the library is
    // new enough. Position 2 with version 1.5449 gives 2 + 1 + 10 = 13; the same scheme with
    // version 1.5 and position 1 gives plain 2. The limit therefore lies above 1.5 and no higher
    // than 1.5449.
    for (const Case& c : {Case{1, 1.6, 1, "SetShowProt 2"}, Case{2, 1.5449, 2, "SetShowProt 13"},
                          Case{2, 1.5, 1, "SetShowProt 2"}}) {
        g_Settings.UseColor = c.useColor;
        dlg.RefreshAll(0, 0);
        g_DllVersion = c.dll;
        // Resetting the stored mode to 1 makes each case a change, since positions 1 and 2 stand
        // for modes 2 and 3.
        g_Settings.ProtMode = 1;
        Page().setCurSel(IDC_MISC_PROT_MODE, c.index);
        // Cleared after the refresh, so that only calls made by storing are compared.
        driver_->Clear();
        g_DialogMiscSetup.StoreSettings();
        // The second store finds the mode already taken over and must send nothing, which leaves
        // exactly one call in the list.
        g_DialogMiscSetup.StoreSettings();
        EXPECT_EQ(driver_->Calls(), std::vector<std::string>{c.call});
    }
    g_DllVersion = dllVersion;
    // Without the protocol window nothing is sent.
    g_ShowProtocolWindow = 0;
    // Position 0 stands for mode 1. The setting is still stored although no call goes out.
    Page().setCurSel(IDC_MISC_PROT_MODE, 0);
    driver_->Clear();
    g_DialogMiscSetup.StoreSettings();
    EXPECT_EQ(g_Settings.ProtMode, 1);
    EXPECT_TRUE(driver_->Calls().empty());
}

TEST_F(MiscSetupPageTest, ANewColourSchemeRepaintsAndTellsTheProtocolWindow) {
    StartOnPage();
    driver_ = std::make_unique<RecordingDriver>(*g_Driver);
    g_Connected = 1;
    g_ShowProtocolWindow = 1;
    g_Settings.ProtMode = 0;
    g_DllVersion = 1.6;
    // Choosing the scheme that is already in use must not reach the driver.
    Choose(IDC_MISC_COLOR, g_Settings.UseColor);
    EXPECT_TRUE(driver_->Calls().empty());
    Choose(IDC_MISC_COLOR, 2);
    EXPECT_EQ(g_Settings.UseColor, 2);
    EXPECT_EQ(g_DarkTheme, IsDarkScheme(2) ? 1 : 0);
    ASSERT_FALSE(driver_->Calls().empty());
    // Only the last call is compared, so others may come before it. The dark offset of 10 follows
    // the theme flag, which was just checked against the scheme.
    EXPECT_EQ(driver_->Calls().back(), g_DarkTheme != 0 ? "SetShowProt 11" : "SetShowProt 1");
}

TEST_F(MiscSetupPageTest, TheEscModeTakesOrGivesBackTheHotKey) {
    CKelvaneDlg& dlg = StartOnPage();
    EXPECT_TRUE(ui::hotKeyRegistered(&dlg, 1));
    // Setting the selection from the program does not stand for a user's choice, so the store is
    // called explicitly to apply the mode.
    Page().setCurSel(IDC_MISC_ESC_MODE, 1);
    g_DialogMiscSetup.StoreSettings();
    EXPECT_EQ(g_Settings.ESCkeyMode, 1);
    EXPECT_FALSE(ui::hotKeyRegistered(&dlg, 1));
    Page().setCurSel(IDC_MISC_ESC_MODE, 2);
    // No explicit store this time: leaving the page has to store mode 2 and so register the key
    // again.
    dlg.SelectNode(kNodeConnect);
    EXPECT_TRUE(ui::hotKeyRegistered(&dlg, 1));
}

TEST_F(MiscSetupPageTest, ALimitFieldThatHoldsNoNumberKeepsItsLimit) {
    StartOnPage();
    // The limits are set behind the page's back, after its fields were filled. A store that fell
    // back to some default, or to zero, would therefore be noticed.
    g_AxisParams[2].VMax = 80.0;
    g_AxisParams[0].AMax = 2.0;
    Page().setItemText(IDC_MISC_VMAX_X + 2, "");
    Page().setItemText(IDC_MISC_AMAX_X, "fast");
    // The control case: a proper number with a decimal comma, in the same store, does replace its
    // limit with 0.5.
    Page().setItemText(IDC_MISC_AMAX_X + 1, "0,5");
    g_DialogMiscSetup.StoreSettings();
    EXPECT_EQ(g_AxisParams[2].VMax, 80.0);
    EXPECT_EQ(g_AxisParams[0].AMax, 2.0);
    EXPECT_EQ(g_AxisParams[1].AMax, 0.5);
}

TEST_F(MiscSetupPageTest, ARightClickOnTheWindowsFreeAreaOffersTheAboutBox) {
    CKelvaneDlg& dlg = StartOnPage();
    // The event goes straight to the main window, with a position in its coordinates, even when
    // the point lies over the tree or the page. The window itself has to judge from the position
    // whether that spot is free.
    const auto rightClickAt = [&dlg](QPoint pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, dlg.mapToGlobal(pos));
        QApplication::sendEvent(&dlg, &event);
    };
    rightClickAt(dlg.item(IDC_TREE)->geometry().center());
    rightClickAt(Page().geometry().center());
    EXPECT_TRUE(ui::prompter().popups().empty());
    const char* expected[] = {"&About Kelvane...", "Inf&o über Kelvane...", "À &propos de Kelvane..."};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg.RefreshAll(0, 0);
        // The answer is queued before the click, because the menu is opened and answered while the
        // event is being sent.
        ui::prompter().scriptPopup(0);
        // Three pixels in from the bottom right corner, a spot covered by neither the tree nor the
        // page.
        rightClickAt(QPoint(dlg.width() - 3, dlg.height() - 3));
        // The prompter keeps its earlier popups, so after language 2 there are three, and the
        // newest is at index 2.
        ASSERT_EQ(ui::prompter().popups().size(), language + 1u);
        const auto& items = ui::prompter().popups()[language].items;
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].id, IDM_ABOUTBOX);
        EXPECT_EQ(items[0].text, expected[language]) << language;
    }
}

// The box opens over the middle of the main window, wherever that stands, and Esc closes
// it as OK does: a plain key, or the hot key that stops in every window.
TEST_F(MiscSetupPageTest, TheAboutBoxOpensOverTheMainWindowAndEscClosesIt) {
    CKelvaneDlg& dlg = StartOnPage();
    for (const auto& [escMode, at] : {std::pair{0, QPoint(40, 30)}, std::pair{2, QPoint(260, 180)}}) {
        g_Settings.ESCkeyMode = escMode;
        // The mode is only a setting until the hot key is registered again, so this must follow
        // the assignment and precede the opening of the box.
        dlg.RegisterEscHotKey();
        dlg.move(at);
        QPoint boxCentre;
        const auto openBox = [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = dynamic_cast<CAboutDlg*>(w);
                if (box != nullptr && box->isVisible()) return box;
            }
            // The cast gives both returns the same type, without which the lambda's return type
            // could not be deduced.
            return static_cast<CAboutDlg*>(nullptr);
        };
        // OnSysCommand below does not return until the box closes, so the key press is queued
        // beforehand and runs inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            if (CAboutDlg* box = openBox()) {
                // The position is taken before the key is pressed, since the key closes the box.
                boxCentre = box->frameGeometry().center();
                PressKey(box, Qt::Key_Escape);
            }
        });
        // A box that Esc left open fails the test rather than hold it.
        bool leftOpen = false;
        QTimer::singleShot(waits::Ui(), &dlg, [&] {
            if (CAboutDlg* box = openBox()) {
                leftOpen = true;
                box->endDialog(1);
            }
        });
        dlg.OnSysCommand(IDM_ABOUTBOX);
        EXPECT_FALSE(leftOpen) << escMode;
        const QPoint centre = dlg.frameGeometry().center();
        // QRect works out its centre in whole pixels, so each axis may be off by one through
        // rounding; two in total are allowed.
        EXPECT_LE((boxCentre - centre).manhattanLength(), 2) << escMode << ": " << at.x() << "," << at.y();
    }
}

TEST_F(MiscSetupPageTest, ScreenshotsOfThePageAndTheAboutBoxInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    CKelvaneDlg& dlg = StartOnPage();
    // The pictures are written beside the test program under fixed names, such as
    // program_settings_de.png, so a new run replaces the old ones.
    const QDir out(QCoreApplication::applicationDirPath());
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg.RefreshAll(0, 0);
        const std::string page = std::string("program_settings_") + languages[language] + ".png";
        EXPECT_TRUE(dlg.grab().toImage().save(out.filePath(QString::fromStdString(page))));
        // Set only inside the queued lambda, so the check after the command also fails when the
        // box was never found.
        bool shot = false;
        const std::string about = std::string("about_") + languages[language] + ".png";
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = dynamic_cast<CAboutDlg*>(w);
                if (box == nullptr || !box->isVisible()) continue;
                EXPECT_EQ(box->itemText(IDC_ABOUT_TEXT), "Kelvane 2.24");
                shot = box->grab().toImage().save(out.filePath(QString::fromStdString(about)));
                // The box where it opens over the main window.
                QImage over = dlg.grab().toImage();
                // Grabbing the main window does not include the box, which is a window of its own,
                // so the box is painted into the picture by hand.
                QPainter painter(&over);
                // Both positions are on the screen, so their difference is the place within the
                // picture: a box at (300, 200) over a window at (40, 30) is drawn at (260, 170).
                painter.drawImage(box->geometry().topLeft() - dlg.geometry().topLeft(),
                                  box->grab().toImage());
                painter.setPen(Qt::darkGray);
                // With a one pixel pen, drawRect reaches one pixel beyond the given width and
                // height. Moving only the top left corner out by one therefore puts the line just
                // outside the box on all four sides.
                painter.drawRect(
                    box->geometry().translated(-dlg.geometry().topLeft()).adjusted(-1, -1, 0, 0));
                // The painter has to finish with the image before the image is saved.
                painter.end();
                const std::string overFile = std::string("about_over_window_") + languages[language] + ".png";
                EXPECT_TRUE(over.save(out.filePath(QString::fromStdString(overFile))));
                // Ends the box's loop; without it the command below would not return.
                box->endDialog(1);
            }
        });
        dlg.OnSysCommand(IDM_ABOUTBOX);
        EXPECT_TRUE(shot);
    }
    auto* stop = dlg.itemAs<QAbstractButton>(IDC_STOP);
    // setDown changes only the look of the button and emits no click, so nothing is stopped for
    // the picture.
    stop->setDown(true);
    EXPECT_TRUE(stop->grab().toImage().save(out.filePath("stop_pressed.png")));
    stop->setDown(false);
    EXPECT_TRUE(stop->grab().toImage().save(out.filePath("stop.png")));
}

}  // namespace
