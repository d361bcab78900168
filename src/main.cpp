#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "app/kelvane_app.h"
#include "core/log.h"
#include "link/morva_thread.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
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
