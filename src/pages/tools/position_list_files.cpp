// The Position List page's list files: loading one into the list, and the Load and Save
// buttons with their file dialogs. The format itself is in files/position_list_file.h.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/program_folders.h"
#include "core/settings.h"
#include "files/file_values.h"
#include "files/position_list_file.h"
#include "files/save_error.h"
#include "link/controller_identity.h"
#include "link/morva_thread.h"
#include "pages/tools/position_list_page.h"
#include "platform/safe_write.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "texts/text_tables.h"

int g_PositionListSaveType = -1;

namespace {

constexpr const char* kProgramName = "Kelvane";
constexpr int kTextSave = 6;
constexpr int kSaveFlashMs = 750;
constexpr int kSavedFlashMs = 500;

bool German() {
    return g_Language == 1;
}

// The file's bytes; nullopt when it cannot be read. A file the user chose that cannot be read
// says why, as every reader's does. Of the list the settings name, one that is no regular
// file, or larger than a list can be, says why; one that is gone or cannot be opened stays
// silent, as a list the settings name that has gone at start does.
std::optional<std::string> ReadWholeFile(const std::string& path, bool chosen) {
    std::string bytes;
    const FileRefusal unread = ReadPositionListBytes(path, bytes);
    if (!unread) return bytes;
    if (chosen || unread.kind == FileRefusal::Kind::NotAFile ||
        unread.kind == FileRefusal::Kind::FileTooLarge)
        ReportFileRefusal(unread, path);
    return std::nullopt;
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The part of the file name after its last '.'; empty when the name has none.
std::string Extension(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool EndsWith(const std::string& text, const char* tail) {
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

bool NamesCsv(const std::string& path) {
    for (const char* csv : {".csv", ".CSV", ".Csv"}) {
        if (path.find(csv) != std::string::npos) return true;
    }
    return false;
}

ui::Answer Ask(const std::string& text, ui::Buttons buttons, ui::Icon icon, int defaultButton) {
    ui::MessageRequest box;
    box.text = text;
    box.caption = kProgramName;
    box.buttons = buttons;
    box.icon = icon;
    box.defaultButton = defaultButton;
    return ui::prompter().messageBox(box);
}

// "File already exists. Overwrite?" with No as the default; true for Yes.
bool OverwriteAgreed() {
    const char* text =
        German() ? "Die Datei existiert bereits. Überschreiben?" : "File already exists. Overwrite?";
    return Ask(text, ui::Buttons::YesNo, ui::Icon::Warning, 1) == ui::Answer::Yes;
}

ListFileFormat SaveFormat(int saveType) {
    ListFileFormat format;
    format.saveType = saveType;
    format.csvFormat = g_Settings.CsvFormat;
    format.timeStamp = g_Settings.TimeStamp;
    format.axisCount = g_AxisCount;
    for (int axis = 0; axis < 4; ++axis) format.decimals[axis] = PositionListDecimals(axis);
    return format;
}

// A write that failed after the file was opened (the disk full or failing) rather than a
// file that could not be opened.
bool WriteFailed(int error) {
    return error == ENOSPC || error == EIO || error == EDQUOT || error == EFBIG;
}

void ShowWriteFailed() {
    if (g_BatchAction != 0) return;
    Ask(German()
            ? "FEHLER: Die Datei kann nicht geschrieben werden!\n\nIst die Datei mit einem anderen Programm "
              "geöffnet?"
            : "ERROR: The file could not be written!\n\nIs the file currently opened by another software?",
        ui::Buttons::Ok, ui::Icon::Error, 0);
}

void ShowUnreadableLine(int line) {
    if (g_BatchAction != 0) return;
    char text[160];
    std::snprintf(text, sizeof text,
                  German()
                      ? "Die Liste wurde nicht geladen: Zeile %d der Datei ist keine Zeile mit Positionen."
                      : "The list was not loaded: line %d of the file is no row of positions.",
                  line);
    Ask(text, ui::Buttons::Ok, ui::Icon::Error, 0);
}

}  // namespace

int CDialog5::LoadPositionListFile(std::string path, bool chosen) {
    if (path.empty() || path.find('.') == std::string::npos) return 0;
    std::optional<std::string> bytes = ReadWholeFile(path, chosen);
    int badLine = 0;
    FileRefusal refusal;
    const std::vector<ListFileRow> rows =
        bytes ? ParsePositionListFile(*bytes, &badLine, &refusal) : std::vector<ListFileRow>{};
    // A file whose lines break the rules of a text file (cut inside its last line, a NUL, a
    // stray carriage return), one with a line that is no row, is no list (or a damaged one),
    // one without rows a file cut to nothing or to its heading: the list loaded before
    // stays. An empty list is saved as an empty file, so where no rows would be lost (the
    // list loaded at start) it loads as saved.
    if (refusal) {
        ReportFileRefusal(refusal, path);
        bytes.reset();
    } else if (badLine != 0) {
        ShowUnreadableLine(badLine);
        bytes.reset();
    } else if (bytes && rows.empty() && m_list.GetItemCount() > 0) {
        ReportFileRefusal(FileRefusal::Of(PositionListFileIsBlank(*bytes) ? FileRefusal::Kind::Empty
                                                                          : FileRefusal::Kind::NoRows),
                          path);
        bytes.reset();
    }
    if (bytes) {
        ReplaceRows(rows);
        g_QplFile.clear();
    }
    RenumberRows();
    OnCounterReset();
    m_list.SelectRow(0);
    if (g_Connected != 0 && g_WorkerThread != nullptr) g_WorkerThread->m_nListJumpRow = -1;
    if (!bytes) return 0;
    // The list file loaded is the one the settings name from now on, also after a restart.
    g_QplFile = path;
    return 1;
}

void CDialog5::OnLoadList() {
    ui::FileRequest request;
    request.title = German() ? "Positionsliste laden: " : "Load Position List: ";
    request.filter = "List files (*.qpl) |*.qpl|All files (*.*) |*.*||";
    request.initialName = g_QplFile;
    const std::string& last = g_QplFile;
    const bool qpl = EndsWith(last, ".qpl") || EndsWith(last, ".Qpl") || EndsWith(last, ".QPL");
    request.filterIndex = last.size() > 3 && !qpl ? 2 : 1;
    if (const std::optional<std::string> chosen = ui::prompter().fileDialog(request)) {
        std::string path = *chosen;
        if (Extension(path).empty()) path += ".qpl";
        if (LoadPositionListFile(path, true) != 0) g_QplFile = path;
    }
    OnCounterReset();
}

void CDialog5::SavePositionListFile() {
    int& saveType = g_PositionListSaveType;
    const std::string proposed = g_QplFile.empty() ? "MORVA Position List.qpl" : g_QplFile;
    if (NamesCsv(proposed)) saveType = kSaveTypeCsv;
    ui::FileRequest request;
    request.save = true;
    request.title = German() ? "Positionsliste speichern: " : "Save Position List: ";
    request.filter = "MORVA Position List File (*.qpl) |*.qpl|Excel File (*.csv) |*.csv||";
    request.defaultExt = ".qpl";
    request.initialName = proposed;
    request.promptOverwrite = true;
    if (saveType >= 0) request.filterIndex = saveType;
    int filter = request.filterIndex;
    const std::optional<std::string> chosen = ui::prompter().fileDialog(request, &filter);
    if (!chosen) return;
    std::string path = *chosen;
    std::string extension = Extension(path);
    const bool csvFilter = filter == kSaveTypeCsv;
    if (csvFilter && !extension.empty() && extension != "csv") {
        Ask(German()
                ? "Die Datei muss mit der Erweiterung \".csv\" gespeichert werden.\n\nDie Datei wird "
                  "automatisch in .csv umbenannt."
                : "The file must be saved with the extension \".csv\".\n\nThe file will be saved with the "
                  ".csv extension.",
            ui::Buttons::Ok, ui::Icon::Warning, 0);
        path = path.substr(0, path.rfind('.')) + ".csv";
        extension = "csv";
        if (FileExists(path) && !OverwriteAgreed()) path.clear();
    }
    if (!extension.empty()) {
        saveType = extension == "csv" ? kSaveTypeCsv : (extension == "qpl" ? kSaveTypeQpl : -1);
    } else {
        path += csvFilter ? ".csv" : ".qpl";
        saveType = filter;
        if (FileExists(path) && !OverwriteAgreed()) path.clear();
    }
    ui::Page* wnd = Window();
    if (path.empty()) {
        ui::showResultWord(*wnd, IDC_POSLIST_SAVE, g_TextEtsStatus[0], kSaveFlashMs);
        return;
    }
    const int error =
        files::safeWrite(path, FormatPositionListFile(m_list.Rows().Rows(), SaveFormat(saveType)));
    if (error != 0) {
        if (WriteFailed(error)) {
            ShowWriteFailed();
        } else {
            ShowSaveError(error, path);
        }
        ui::showResultWord(*wnd, IDC_POSLIST_SAVE, g_TextEtsStatus[0], kSaveFlashMs);
        return;
    }
    g_QplFile = path;
    ui::showResultWord(*wnd, IDC_POSLIST_SAVE, "OK", kSavedFlashMs);
    wnd->setItemText(IDC_POSLIST_SAVE, g_TextPositionList[kTextSave]);
}
