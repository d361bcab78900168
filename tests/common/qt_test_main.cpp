// Test entry point: every test binary runs with a Qt application on the
// offscreen platform, so page tests need no display, and with the program's
// prompter scripted: a message box, question, file dialog or popup menu the test
// did not script fails the test at once with its text, and so does a scripted
// answer the test leaves unused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/log.h"
#include "platform/ui/prompter.h"

namespace {

class ScriptedPrompter : public testing::EmptyTestEventListener {
  public:
    void OnTestStart(const testing::TestInfo&) override {
        ui::prompter().reset();
        ui::prompter().setMode(ui::Prompter::Mode::Scripted);
    }

    void OnTestEnd(const testing::TestInfo&) override {
        const auto left = ui::prompter().pendingDescriptions();
        if (!left.empty()) {
            std::string list;
            for (const std::string& answer : left) list += (list.empty() ? "" : ", ") + answer;
            ADD_FAILURE() << "scripted prompter answers left unused: " << list;
        }
        ui::prompter().reset();
        ui::prompter().setMode(ui::Prompter::Mode::Scripted);
    }
};

// The offscreen platform warns at every raise of a window that it cannot raise one: hundreds
// of lines a run, which would bury a failing test's lines in a shortened log.
QtMessageHandler g_nextHandler = nullptr;

void DropOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text == QLatin1String("This plugin does not support raise()") ||
        text == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    if (g_nextHandler != nullptr) {
        g_nextHandler(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // KELVANE_LOG works for a failing test as it does for the program.
    SetUpLogging();
    g_nextHandler = qInstallMessageHandler(DropOffscreenNotes);
    ui::prompter().onScriptError([](const std::string& error) { ADD_FAILURE() << "prompter: " << error; });
    testing::UnitTest::GetInstance()->listeners().Append(new ScriptedPrompter);
    return RUN_ALL_TESTS();
}
