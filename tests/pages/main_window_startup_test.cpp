/*
 * Starts and closes the main window and checks how files, the command line and screen limits shape
 * its state. The tests lay out the ini or marker file before Start, which reads it, then look at
 * globals and widgets; what is saved can be read only after Close. Some tests start the window
 * more than once in one process, so globals are set back between the rounds.
 */
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include "core/language.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/morva_thread.h"
#include "main_window_fixture.h"

namespace {

TEST_F(MainWindowTest, StartsOfflineOnTheConnectPage) {
    CKelvaneDlg& dlg = Start();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Kelvane 2.24 [Offline] - Connect");
    EXPECT_EQ(CurrentNode(), 75);
    EXPECT_EQ(g_CurrentPage, &g_DialogConnect);
    EXPECT_EQ(g_Settings.LastDialog, 1) << "selecting Connect at start keeps the remembered page";
    EXPECT_FALSE(dlg.item(IDC_TREE)->isEnabled()) << "the Connect page enables the tree";
    EXPECT_TRUE(dlg.timerRunning(1));
    EXPECT_NE(g_WorkerThread, nullptr);
    EXPECT_EQ(g_InitDone, 1);
    EXPECT_EQ(dlg.itemText(IDC_CLOSE), "Close");
    EXPECT_EQ(g_ServiceFile, 0);
    EXPECT_EQ(g_ServiceRestricted, 1);
    EXPECT_EQ(g_InterfaceType, 2);
}

TEST_F(MainWindowTest, ClosingWritesSettingsThatTheNextStartReadsBack) {
    CKelvaneDlg& dlg = Start();
    EnableTreeAndRebuild();
    dlg.SelectNode(54);
    ASSERT_EQ(g_Settings.LastDialog, 54);
    // As every change of language does, so that the settings page stores it at close.
    g_Language = 1;
    dlg.RefreshAll(0, 0);
    dlg.move(123, 87);
    Close();
    // The thread is gone once Close returns, so the file can be read and the window started again.
    EXPECT_EQ(g_WorkerThread, nullptr);

    const std::string ini = ReadFile(SettingsPath("Kelvane.ini"));
    ASSERT_FALSE(ini.empty());
    // The line end in the search text also closes the number, so Language=1 would not match
    // Language=10.
    EXPECT_NE(ini.find("LastDialog=54\r\n"), std::string::npos);
    EXPECT_NE(ini.find("Language=1\r\n"), std::string::npos);
    EXPECT_NE(ini.find("WinLeft=123\r\n"), std::string::npos);
    EXPECT_NE(ini.find("WinTop=87\r\n"), std::string::npos);

    // Set back by hand, so that a 1 after the second start can only come from the file.
    g_Language = 0;
    CKelvaneDlg& again = Start();
    // The stored language is taken only if its locale is installed; otherwise the program starts
    // with 0, and the title check below is left out.
    EXPECT_EQ(g_Language, IsLanguageLocaleInstalled(1) ? 1 : 0);
    EXPECT_EQ(g_Settings.LastDialog, 54);
    EXPECT_EQ(again.frameGeometry().topLeft(), QPoint(123, 87));
    if (g_Language == 1) {
        EXPECT_EQ(again.windowTitle().toStdString(), "Kelvane 2.24 [Offline] - Verbinden");
    }
}

TEST_F(MainWindowTest, ReadsThePredecessorsFileWhenTheSettingsFileIsMissing) {
    // The older file has the setting as EncPos; it arrives in ShowEncPos. The close then writes
    // the file under the new name.
    WriteFile(SettingsPath("PARLON4.INI"), "[Common]\r\nLanguage=1\r\n[Options]\r\nEncPos=1\r\n");
    CKelvaneDlg& dlg = Start();
    EXPECT_EQ(g_Settings.ShowEncPos, 1);
    EXPECT_TRUE(dlg.isChecked(IDC_ENCODER));
    Close();
    EXPECT_FALSE(ReadFile(SettingsPath("Kelvane.ini")).empty());
}

// The two files disagree on the encoder position, 1 in the old and 0 in the new, so 0 shows which
// one was used.
TEST_F(MainWindowTest, SettingsFileWithSectionsWinsOverThePredecessors) {
    WriteFile(SettingsPath("PARLON4.INI"), "[Common]\r\nLanguage=1\r\n[Options]\r\nEncPos=1\r\n");
    WriteFile(SettingsPath("Kelvane.ini"),
              "[Common]\r\nShowEncPos=0\r\nLastDialog=3\r\n[DLG\\1]\r\nAnyKey=0\r\n");
    Start();
    EXPECT_EQ(g_Settings.ShowEncPos, 0);
    EXPECT_EQ(g_Settings.LastDialog, 3);
}

// Three stages: no marker, a marker with other text, and one with the full-service text. The
// marker alone brings nodes 68 and 73, while node 45 also needs the restriction lifted.
TEST_F(MainWindowTest, ServiceMarkerDecidesTheServiceMode) {
    struct Case {
        const char* content;  // nullptr: no marker file
        int serviceFile, restricted, interfaceType;
        bool corrData;  // the full-service node of an ETS slot
    };
    const Case cases[] = {
        {nullptr, 0, 1, 2, false},
        {"service\r\n", 1, 1, 2, false},
        {"xxQZ\r\n", 1, 0, 1, true},
    };
    const std::string marker = programDir_.filePath("Service.ser").toStdString();
    for (const Case& c : cases) {
        // Clears the marker of the round before, which matters for a case without content.
        std::remove(marker.c_str());
        if (c.content != nullptr) WriteFile(marker, c.content);
        Start();
        EXPECT_EQ(g_ServiceFile, c.serviceFile) << c.content;
        EXPECT_EQ(g_ServiceRestricted, c.restricted);
        EXPECT_EQ(g_InterfaceType, c.interfaceType);
        FullyEquipped();
        EnableTreeAndRebuild();
        const auto nodes = TreeNodes();
        EXPECT_EQ(nodes.count(68) == 1, c.serviceFile == 1) << "Firmware Update";
        EXPECT_EQ(nodes.count(73) == 1, c.serviceFile == 1) << "Scope";
        EXPECT_EQ(nodes.count(45) == 1, c.corrData) << "ETS[0]-CorrData";
        // The equipment is global, so it is taken back before the next round starts a window.
        ResetControllerIdentity();
        g_EtsPresentMask = 0;
    }
}

TEST_F(MainWindowTest, PlacementOffTheScreenIsCentred) {
    WriteFile(SettingsPath("Kelvane.ini"),
              "[Common]\r\nWinLeft=-5000\r\nWinTop=-5000\r\n[DLG\\1]\r\nAnyKey=0\r\n");
    CKelvaneDlg& dlg = Start();
    const QRect frame = dlg.frameGeometry();
    // Centred by integer division: on a screen 1920 wide, a frame of 1000 starts at (1920 - 1000)
    // / 2 = 460.
    EXPECT_EQ(frame.left(), (g_ScreenRight - frame.width()) / 2);
    EXPECT_EQ(frame.top(), (g_ScreenHeight - frame.height()) / 2);
}

TEST_F(MainWindowTest, BatchRunKeepsTheSettingsFileUntouched) {
    WriteFile(SettingsPath("Kelvane.ini"), "[Common]\r\nLastDialog=3\r\n[DLG\\1]\r\nAnyKey=0\r\n");
    // Must be set before Start. The two arguments turn the start into a batch run, which selects
    // node 75, lifts the service restriction and runs timer 2 instead of timer 1.
    CKelvaneDlg::s_commandLine = std::vector<std::string>{"127.0.0.1", "x.ini"};
    Start();
    EXPECT_EQ(g_BatchAction, 1u);
    EXPECT_EQ(g_Settings.LastDialog, 75);
    EXPECT_EQ(g_ServiceFile, 1);
    EXPECT_EQ(g_ServiceRestricted, 0);
    EXPECT_FALSE(dlg_->timerRunning(1));
    EXPECT_TRUE(dlg_->timerRunning(2));
    Close();
    // Reset only after Close, which still has to see the batch run to leave the file alone.
    // LastDialog is 75 in memory, yet the file keeps its 3.
    g_BatchAction = 0;
    EXPECT_EQ(ReadFile(SettingsPath("Kelvane.ini")), "[Common]\r\nLastDialog=3\r\n[DLG\\1]\r\nAnyKey=0\r\n");
}

TEST_F(MainWindowTest, ScreenshotsInThreeLanguages) {
    const char* names[] = {"main_window_en.png", "main_window_de.png", "main_window_fr.png"};
    CKelvaneDlg& dlg = Start();
    FullyEquipped();
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        // The language is set first, so the rebuilt tree has the new captions; the items are
        // opened after the rebuild, which creates them anew.
        EnableTreeAndRebuild();
        dlg.SelectNode(75);
        // Every caption in view, the longest ones included.
        dlg.itemAs<QTreeWidget>(IDC_TREE)->expandAll();
        const QImage shot = dlg.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(names[language])));
    }
}

}  // namespace
