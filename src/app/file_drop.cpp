// Files dropped on the main window, each loaded by its extension into the part of the
// program that owns that kind of file.
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "app/tool_page_hooks.h"
#include "core/ets_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "files/file_values.h"
#include "files/ini_format.h"
#include "files/ini_reader.h"
#include "link/firmware_update_page.h"
#include "link/morva_thread.h"
#include "pages/ets/corr_page.h"
#include "pages/ets/ets2_page.h"
#include "pages/ets/ets3_page.h"
#include "pages/ets/ets4_page.h"
#include "pages/ets/ets_page.h"
#include "pages/tools/position_list_page.h"
#include "pages/tools/terminal_page.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

namespace {

constexpr unsigned kBatchDropFailed = 0x4;

enum class Flash { Always, WhenLoaded, Never };

// A dropped file as the loaders take it: its path as given, and the path with its
// extension upper-cased, which decides what it is.
struct DroppedFile {
    std::string path;
    std::string upper;
    std::string extension;
};

// Windows handed the loaders the path with its extension upper-cased, so a dropped
// "Kelvane.ini" was not taken for the program's own settings file and the setting "don't
// read Kelvane settings from INI files" applied to it as to any other file. The path is
// opened as given; that rule is kept.
int ReadDroppedIni(CKelvaneDlg& dlg, int mode, const DroppedFile& file, int keepImage) {
    const bool ownName = IniContains(file.path, "Kelvane.ini") && !IniContains(file.upper, "Kelvane.ini");
    const int ignore = g_Settings.IgnoreIniKelvaneSettings;
    FileRefusal refusal;
    const int read = ReadCheckedIniFile(mode, file.path, ownName ? ignore : 0, keepImage, &refusal);
    if (ownName) g_Settings.IgnoreIniKelvaneSettings = ignore;
    dlg.RefreshAll(0, 0);
    ReportFileRefusal(refusal, file.path);
    // The lines of a snippet the program did not take, named as the Load INI button names them.
    if (read != 0) g_DialogLoadSave.ShowLinesNotTaken(g_IniKeysNotTaken);
    return read;
}

bool AnyPageShown() {
    return true;
}

bool EtsPageShown() {
    return g_CurrentPage == &g_DialogEts || g_CurrentPage == &g_DialogEts2 ||
           g_CurrentPage == &g_DialogEts3 || g_CurrentPage == &g_DialogEts4;
}

bool TerminalShown() {
    return g_CurrentPage == &g_Dialog3;
}

bool CorrectionShown() {
    return g_CurrentPage == &g_CorrDlg;
}

bool FirmwarePageShown() {
    return g_CurrentPage == &g_FirmwareUpdate;
}

bool FirmwareTaskRuns() {
    const CMorvaThread* worker = g_WorkerThread;
    if (worker == nullptr || worker->m_bIdle != 0) return false;
    const int task = worker->m_nCurrentMsg;
    return task == static_cast<int>(WM_TASK_FIRMWARE_UPDATE) ||
           task == static_cast<int>(WM_TASK_MULTI_FIRMWARE_UPDATE);
}

// Takes a dropped firmware file as the selected one; the user starts the update. Never
// counts as loaded. The firmware buffer must not change under a running firmware task.
// A file that does not load leaves the previous file selected: its names and its data
// stay together.
int SelectDroppedFirmware(CKelvaneDlg&, const DroppedFile& file) {
    if (FirmwareTaskRuns()) return 0;
    std::string filter;
    g_FirmwareUpdate.GetFirmwareFilter(filter);
    if (g_FirmwareUpdate.MatchFileFilter(file.path, filter) == 0) return 0;
    const std::string folder = g_FirmwareFolder, name = g_FirmwareFileName, path = g_FirmwarePath;
    const std::size_t cut = file.path.find_last_of('/');
    g_FirmwareFolder = file.path.substr(0, cut + 1);
    g_FirmwareFileName = file.path.substr(cut + 1, 127);
    g_FirmwarePath = file.path;
    if (g_FirmwareUpdate.LoadFirmwareFile() == 0) {
        g_FirmwareFolder = folder;
        g_FirmwareFileName = name;
        g_FirmwarePath = path;
        return 0;
    }
    ui::Page* page = g_FirmwareUpdate.Window();
    page->setItemText(IDC_FIRMWARE_FILE, g_FirmwareFileName);
    page->setItemText(IDC_FIRMWARE_STATUS, g_TextFirmware[26]);
    page->enableItem(IDC_FIRMWARE_UPDATE, true);
    return 0;
}

struct DropRow {
    const char* extension;
    bool (*pageShown)();
    int (*load)(CKelvaneDlg& dlg, const DroppedFile& file);  // nonzero: loaded
    Flash flash;
};

const DropRow kDropRows[] = {
    {".INI", AnyPageShown,
     [](CKelvaneDlg& dlg, const DroppedFile& f) { return ReadDroppedIni(dlg, 0, f, 0); }, Flash::Always},
    {".INS", AnyPageShown,
     [](CKelvaneDlg& dlg, const DroppedFile& f) { return ReadDroppedIni(dlg, 1, f, 1); }, Flash::Always},
    {".VRX", AnyPageShown,
     [](CKelvaneDlg& dlg, const DroppedFile& f) { return ReadDroppedIni(dlg, 1, f, 0); }, Flash::Always},
    {".QPL", AnyPageShown,
     [](CKelvaneDlg&, const DroppedFile& f) {
         const int loaded = g_PositionListPage.LoadPositionListFile(f.path, true);
         if (loaded != 0) g_QplFile = f.path;
         return loaded;
     },
     Flash::Always},
    {".ETS", EtsPageShown,
     [](CKelvaneDlg&, const DroppedFile& f) {
         const int loaded = g_DialogEts.ReadEtsFile(f.path, CurrentEtsSlot);
         g_DialogEts.RefreshPage(0);
         g_DialogEts2.RefreshPage(0);
         g_DialogEts3.RefreshPage(0);
         return loaded;
     },
     Flash::WhenLoaded},
    {".MAC", TerminalShown,
     [](CKelvaneDlg&, const DroppedFile& f) {
         return g_ToolPageHooks.sendMacroFile && g_ToolPageHooks.sendMacroFile(f.path) ? 1 : 0;
     },
     Flash::WhenLoaded},
    {".COR", CorrectionShown,
     [](CKelvaneDlg&, const DroppedFile& f) { return g_CorrDlg.LoadDroppedFile(f.path); }, Flash::WhenLoaded},
    {".HEX", FirmwarePageShown, SelectDroppedFirmware, Flash::Never},
};

// A dropped file is told by the extension from the last dot of its path, upper-cased;
// false (skipped) when there is no dot, the dot is first, or more than four characters
// follow it.
bool TakeDroppedFile(const std::string& path, DroppedFile& file) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot == 0 || path.size() - dot - 1 > 4) return false;
    file.path = path;
    file.extension = path.substr(dot);
    for (char& c : file.extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    file.upper = path.substr(0, dot) + file.extension;
    return true;
}

}  // namespace

void CKelvaneDlg::OnDropFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        g_BatchStatus |= kBatchDropFailed;
        return;
    }
    bool anyLoaded = false;
    for (const std::string& path : paths) {
        DroppedFile file;
        if (!TakeDroppedFile(path, file)) continue;
        const auto row = std::find_if(std::begin(kDropRows), std::end(kDropRows),
                                      [&](const DropRow& r) { return file.extension == r.extension; });
        if (row == std::end(kDropRows) || !row->pageShown()) continue;
        const bool loaded = row->load(*this, file) != 0;
        anyLoaded = anyLoaded || loaded;
        if (row->flash == Flash::Always || (row->flash == Flash::WhenLoaded && loaded)) flashWindow();
    }
    if (anyLoaded) ShowDropConfirmation();
}

// "File loaded." in the caption for a moment; the window goes on painting meanwhile.
void CKelvaneDlg::ShowDropConfirmation() {
    if (m_droppedCaption.isEmpty()) m_droppedCaption = windowTitle();
    setWindowTitle(g_Language == 1 ? "Datei geladen." : "File loaded.");
    flashWindow();
    QTimer::singleShot(250, this, [this] {
        if (m_droppedCaption.isEmpty()) return;
        setWindowTitle(m_droppedCaption);
        m_droppedCaption.clear();
    });
}
