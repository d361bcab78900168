#include <QApplication>
#include <clocale>

#include "app/kelvane_app.h"
#include "core/log.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Numbers in commands and files always use a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    SetUpLogging();
    CKelvaneApp kelvane;
    return kelvane.InitInstance();
}
