// Time to load a list of 100,000 rows of four axes (4.5 MB, as the program writes it)
// through the Position List page's Load button, the file dialog answered at once, until
// the page shows the list: the list filled, its first row selected and the window's
// events served. Prints the time; exits with 1 when it is above the target.
#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "bench_settings.h"
#include "files/position_list_file.h"
#include "link/controller_identity.h"
#include "pages/tools/position_list_page.h"
#include "platform/ui/prompter.h"

namespace {

constexpr int kRows = 100000;
// The load grows with the list: 100,000 rows take 0.4 to 0.5 s on a shared machine of
// 8 cores under a load of 9, most of it reading the numbers, making the list view's
// items and laying their rows out once (a list filled row by row, each row selected and
// scrolled to, took 2.5 s for 6,000 rows and 8 s for 12,000, minutes for this one).
// A load is an action the user waits for as for the file dialog before it: one second
// keeps it within that, with room for a slower machine.
constexpr double kTargetSeconds = 1.0;

std::string ListFile() {
    std::vector<PositionListCells> rows;
    rows.reserve(kRows);
    for (int row = 0; row < kRows; ++row) {
        const std::string v = std::to_string(row % 1000) + "." + std::to_string(row % 7);
        rows.push_back({std::to_string(row + 1), v, "-" + v, "0.25", v, ""});
    }
    ListFileFormat format;
    format.axisCount = 4;
    return FormatPositionListFile(rows, format);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    UseSettingsFolder(dir);
    const std::string path = dir.filePath("long.qpl").toStdString();
    std::ofstream(path, std::ios::binary) << ListFile();

    auto dlg = std::make_unique<CKelvaneDlg>();
    dlg->OnInitDialog();
    g_AxisCount = 4;
    dlg->EnableTree(true);
    dlg->RefreshAll(1, 0);
    dlg->SelectNode(kNodePositionList);
    QApplication::processEvents();
    ui::prompter().setMode(ui::Prompter::Mode::Scripted);
    ui::prompter().scriptFile(path);

    const auto start = std::chrono::steady_clock::now();
    g_PositionListPage.Window()->itemAs<QAbstractButton>(IDC_POSLIST_LOAD)->click();
    QApplication::processEvents();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const int loaded = g_PositionListPage.List().GetItemCount();
    int status = 0;
    if (loaded != kRows || !ui::prompter().messages().empty()) {
        std::fprintf(stderr, "the list holds %d rows of %d\n", loaded, kRows);
        status = 1;
    } else {
        std::printf("load of %d rows through the page: %.2f s (target < %.1f)\n", kRows, seconds,
                    kTargetSeconds);
        status = seconds < kTargetSeconds ? 0 : 1;
    }
    dlg->OnCancel();
    dlg->OnDestroy();
    dlg.reset();
    return status;
}
