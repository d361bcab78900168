// Screenshots of the error protocol after a failed read, in the three languages; the
// window's caption is drawn above its client area, as the title bar shows it.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "core/format_text.h"
#include "pages/axis/axis_units.h"
#include "read_fixture.h"
#include "texts/text_tables.h"

namespace {

using ProtocolScreenshot = ReadEngineTest;

QImage WithCaption(ErrorProtocolWindow& window) {
    const QImage client = window.grab().toImage();
    const int bar = window.fontMetrics().height() + 10;
    QImage shot(client.width(), client.height() + bar, QImage::Format_ARGB32);
    shot.fill(window.palette().color(QPalette::Window).darker(115));
    QPainter painter(&shot);
    painter.setFont(window.font());
    painter.setPen(window.palette().color(QPalette::WindowText));
    painter.drawText(QRect(8, 0, client.width() - 16, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     window.windowTitle());
    painter.drawImage(0, bar, client);
    return shot;
}

TEST_F(ProtocolScreenshot, AfterAFailedReadInThreeLanguages) {
    const char* names[] = {"error_protocol_en.png", "error_protocol_de.png", "error_protocol_fr.png"};
    const char* titles[] = {"Read Controller: 7 errors", "Steuerung auslesen: 7 errors",
                            "Lire de Commande: 7 errors"};
    controller_.Silence("swpol");
    controller_.Reply("caldir", "1 0");
    controller_.Reply("?maxcur z", "12.5");
    controller_.Reply("?accel y 16", "1.5 2");
    controller_.errors = {29};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        controller_.errors = {29};
        g_LastInternalError = 0;
        EXPECT_EQ(Read(), 0);
        ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Caption(), titles[language]);
        EXPECT_EQ(Lines().size(), 8u);
        const QImage shot = WithCaption(*window);
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(names[language])));
    }
}

// The error protocol of a send whose units the controller kept (X in degrees where the
// image holds millimetres): the rows of positions in X's unit are named, with both units, in
// the program's language.
TEST_F(ProtocolScreenshot, AfterASendWhoseUnitsTheControllerKeptInThreeLanguages) {
    const char* names[] = {"units_not_kept_en.png", "units_not_kept_de.png", "units_not_kept_fr.png"};
    controller_.Reply("?dim x", "3");
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        EXPECT_EQ(g_DialogLoadSave.SendParameters(0), 4);
        ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
        ASSERT_NE(window, nullptr);
        const std::vector<std::string> lines = Lines();
        const std::string line =
            "SetCalibOffset:  " +
            FormatText(g_TextUnitAwaitsWrite[3], "X", UnitListName(3).c_str(), UnitListName(2).c_str());
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        const QImage shot = WithCaption(*window);
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(names[language])));
    }
    g_Language = 0;
}

}  // namespace
