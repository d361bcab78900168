#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/batch_line.h"
#include "app/kelvane_app.h"
#include "app/kelvane_dlg.h"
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

// A script may take any line on standard error for a failure: a batch run writes only its
// own "kelvane:" lines there, and the diagnostic lines KELVANE_LOG asks for. What Qt says
// on its own (a window platform without raise(), the runtime folder) is nothing to act on.
QtMessageHandler g_QtHandler = nullptr;

void BatchMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool diagnostic = context.category != nullptr && std::strncmp(context.category, "kelvane.", 8) == 0;
    if (diagnostic && g_QtHandler != nullptr) {
        g_QtHandler(type, context, text);
    } else if (type == QtFatalMsg) {
        std::fprintf(stderr, "kelvane: %s\n", text.simplified().toLocal8Bit().constData());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
        std::fputs(BatchUsageText().c_str(), stdout);
        return 0;
    }
    const bool batch = IsBatchCommandLine(words);
    // The batch line's names are the bytes given: a name that is no UTF-8 (a Latin-1 name of
    // an old share or stick) names its file only so, while Qt's arguments would have altered it.
    CKelvaneDlg::s_commandLine = words;
    // A batch run shows no window, so it needs no display: it runs the same whichever
    // display the environment names, also one that cannot be opened (a stale one of ssh,
    // cron or a service).
    if (batch) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_QtHandler = qInstallMessageHandler(batch ? BatchMessage : HoldStartMessage);
    QApplication app(argc, argv);
    if (!batch) {
        qInstallMessageHandler(g_QtHandler);
        ShowStartMessages();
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
