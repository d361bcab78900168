#include <QApplication>
#include <QLabel>
#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QLabel label("Kelvane 2.24 [Offline]");
    label.setWindowTitle("Kelvane 2.24 [Offline]");
    label.resize(640, 400);
    label.show();
    return app.exec();
}
