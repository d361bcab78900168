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
    QApplication app(argc, argv);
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
