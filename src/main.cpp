#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/batch_line.h"
#include "app/kelvane_app.h"
#include "core/log.h"
#include "link/morva_thread.h"
#include "link/start_port.h"

namespace {

// What Qt says while it looks for the display. Without one it ends the process from within
// with a page of plug-in text; the program says in one line what is missing instead, and
// shows Qt's other messages only once a display was found.
struct StartMessage {
    QtMsgType type;
    QString text;
};
std::vector<StartMessage> g_StartMessages;

void HoldStartMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) {
        g_StartMessages.push_back({type, text});
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const std::string where = display != nullptr && *display != '\0'
                                  ? std::string("the display \"") + display + "\" cannot be opened"
                                  : "no display was found (DISPLAY is not set)";
    std::fprintf(stderr,
                 "kelvane: %s; the window needs one, batch mode runs without (e.g. kelvane READ COM3, "
                 "see kelvane --help)\n",
                 where.c_str());
    std::_Exit(1);
}

void ShowStartMessages() {
    for (const StartMessage& m : g_StartMessages) qt_message_output(m.type, QMessageLogContext(), m.text);
    g_StartMessages.clear();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
        std::fputs(BatchUsageText().c_str(), stdout);
        return 0;
    }
    const bool batch = IsBatchCommandLine(words);
    // A batch run shows nothing: without a display it needs none.
    if (batch && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const QtMessageHandler handler = qInstallMessageHandler(HoldStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(handler);
    ShowStartMessages();
    if (!batch) {
        std::vector<std::string> remaining;
        for (const QString& argument : QCoreApplication::arguments().mid(1))
            remaining.push_back(argument.toStdString());
        for (const std::string& word : IgnoredStartArguments(remaining))
            std::fprintf(stderr,
                         "kelvane: ignoring '%s': neither a COM port (COM1 to COM255), an IPv4 address nor a "
                         "batch command line (see kelvane --help)\n",
                         word.c_str());
    }
    // Numbers in commands and files always use a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    SetUpLogging();
    CKelvaneApp kelvane;
    const int code = kelvane.InitInstance();
    // A worker left inside the driver at shut-down must not meet the library's and Qt's
    // destructors: the process ends without them.
    if (!DetachedWorkers().empty()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
