#pragma once
// The ground of every page and end-to-end test. Before and after each test the
// program's globals are as at start (ResetProgramState, which the main window runs
// at start too); settings, port map and program folder live in temporary folders of
// the test's own, with the environment pointing at them. The prompter is scripted
// for every test (tests/common/qt_test_main.cpp).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

class CKelvaneDlg;
class CMorvaDriver;

class ProgramTest : public testing::Test {
  protected:
    ProgramTest();
    ~ProgramTest() override;

    void SetUp() override;
    void TearDown() override;

    // The main window as the program starts it (OnInitDialog); closed by TearDown.
    CKelvaneDlg& Start();
    // Close button, then the window's destruction, as the application runs them.
    void Close();
    // Types the port, chooses the baud rate and presses the Connect page's Connect
    // button, as a user connects (Start() first).
    static void ConnectThroughPage(const std::string& port, const char* baud = "57600");
    // The driver library bound as g_Driver without a main window, for tests of the
    // link alone; disconnected and unbound by TearDown.
    CMorvaDriver& BindDriver();

    std::string SettingsPath(const char* name) const;
    static void WriteFile(const std::string& path, const std::string& content);
    static std::string ReadFile(const std::string& path);

    QTemporaryDir settingsDir_;
    QTemporaryDir programDir_;
    std::unique_ptr<CKelvaneDlg> dlg_;
};
