// The Synchronize Settings page: the controller buttons around the read, send and store
// actions, the file buttons, the error protocol switch and the hover pictures.
#include "sync/load_save_page.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "core/format_text.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/file_values.h"
#include "files/ini_reader.h"
#include "files/save_error.h"
#include "files/vrx_writer.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "platform/safe_write.h"
#include "platform/ui/prompter.h"
#include "res/pictures.h"
#include "sync/load_save_pictures.h"
#include "sync/store_steps.h"
#include "texts/text_tables.h"

// Moves the parameter image in g_AxisParams and g_CtrlParams between the controller, setup files
// and the defaults, and tells the outcome in a status line. The controller clicks take their
// button, run the action and release the button, so that one action runs at a time. A file load
// backs the image up, tries the file's own format and then the older one, and restores the backup
// when both refuse; the main dialog is refreshed afterwards either way. Lines that a loaded file
// holds but that were not taken are listed in the error protocol window.
CDialogLoadSave g_DialogLoadSave;

namespace {

using ui::ControlKind;
namespace style = ui::style;

// The captions here are placeholders until SetCaptions writes the texts of g_TextLoadSave over
// them. The controller and defaults buttons are push-like check boxes because their handlers use
// the checked state as the mark of a running action. The export button starts hidden and is shown
// by SetCaptions.
const ui::Control kControls[] = {
    {IDC_LOADSAVE_FRAME, ControlKind::GroupBox, "Load/Save/Transmit", {0, 0, 355, 329}, 0},
    {IDC_LOADSAVE_CONTROLLER_GROUP, ControlKind::GroupBox, "Controller", {15, 15, 325, 80}, 0},
    {IDC_LOADSAVE_FILE_GROUP, ControlKind::GroupBox, "File I/O", {15, 105, 325, 80}, 0},
    {IDC_LOADSAVE_CONTROLLER_PICTURE, ControlKind::Bitmap, "", {21, 30, 75, 35}, 0},
    {IDC_LOADSAVE_FILE_PICTURE, ControlKind::Bitmap, "", {21, 120, 75, 35}, 0},
    {IDC_LOADSAVE_READ, ControlKind::CheckBox, "Read Controller", {115, 30, 110, 15}, style::PushLike},
    {IDC_LOADSAVE_SEND, ControlKind::CheckBox, "Send Controller", {115, 50, 110, 15}, style::PushLike},
    {IDC_LOADSAVE_STORE, ControlKind::CheckBox, "Save Controller", {115, 70, 110, 15}, style::PushLike},
    {IDC_LOADSAVE_SHOW_PROTOCOL,
     ControlKind::CheckBox,
     "Show Error Protocol",
     {21, 70, 90, 20},
     style::MultiLine},
    {IDC_LOADSAVE_LOAD_INI, ControlKind::Button, "Load INI", {115, 120, 110, 15}, 0},
    {IDC_LOADSAVE_SAVE_INI, ControlKind::Button, "Save INI", {115, 140, 110, 15}, 0},
    {IDC_LOADSAVE_DEFAULTS, ControlKind::CheckBox, "Reset to Defaults", {115, 160, 110, 15}, style::PushLike},
    {IDC_LOADSAVE_EXPORT_VRX, ControlKind::Button, "Export VRX Setup", {21, 160, 90, 15}, style::Hidden},
    {IDC_LOADSAVE_STATUS, ControlKind::Static, "", {15, 190, 325, 15}, style::AlignCenter},
};

// These buttons exclude one another in TakeControllerButton and are enabled only while connected.
// The defaults button is not among them, as its handler works on the image in memory.
constexpr int kControllerButtons[] = {IDC_LOADSAVE_READ, IDC_LOADSAVE_SEND, IDC_LOADSAVE_STORE};

// Rows of the page's text group.
enum LoadSaveText : int {
    // Each value is an index into g_TextLoadSave, so a row inserted or moved in that table needs
    // the same change here. Numbers left out are rows that this list does not name.
    kTextTitle = 0,
    kTextController = 1,
    kTextFiles = 3,
    kTextRead = 4,
    kTextSend = 5,
    kTextStore = 6,
    kTextDefaults = 7,
    kTextLoadIni = 9,
    kTextSaveIni = 10,
    kTextExportVrx = 12,
    kTextProtocol = 13,
    kTextResetting = 23,
    kTextReset = 24,
    kTextLoading = 25,
    kTextLoaded = 26,
    kTextVorixLoaded = 27,
    kTextLoadFailed = 28,
    kTextSaveTitle = 29,
    kTextSaving = 30,
    kTextSaved = 31,
    kTextSaveFailed = 32,
    kTextExporting = 33,
    kTextExported = 34,
    kTextExportFailed = 35,
    kTextProtocolOn = 36,
    kTextProtocolOff = 37,
};

// The name's extension without its dot; empty when it has none.
std::string Extension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/data.d/setup" has no extension, while
    // "/data.d/setup.ini" gives "ini". A name that ends in its dot also counts as having none, so
    // callers then append their default.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

// Gives a path that can be checked in every case: "/a/b.ini" gives "/a", "/b.ini" gives "/" and a
// bare "b.ini" gives ".".
std::string Folder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why the file could not be written, without touching it: what the write itself refuses (a
// folder, no regular file, a read-only file), then an existing file must open for writing
// (it is not emptied), and its folder must take the new file beside it.
int WriteFailure(const std::string& path) {
    if (const int refusal = files::writeRefusal(path); refusal != 0) return refusal;
    // Without O_CREAT and O_TRUNC the open neither makes a missing file nor empties an existing
    // one. O_NONBLOCK keeps it from waiting on a pipe or device, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != ENOENT) {
        // A missing file is no failure, since the save will create it. A missing folder also ends
        // in ENOENT here and is caught by the folder check that follows.
        return errno;
    }
    // Making a new entry in a folder takes both write and search permission on it, so write
    // permission alone would not do.
    if (::access(Folder(path).c_str(), W_OK | X_OK) != 0) return errno;
    return 0;
}

// The image as it was before a load, put back when the file held no parameters.
struct ImageBackup {
    // Full copies by value, so nothing a failed load does to the globals reaches them.
    std::array<AxisParams, 4> axes;
    ControllerParams controller;
    // Not part of the parameter image but of the settings; it is kept here so that it returns
    // together with the image.
    int hideSetup;

    // Must be called before the first read attempt, because a read that is refused may already
    // have changed part of the image.
    static ImageBackup Take() {
        ImageBackup backup{{}, g_CtrlParams, g_Settings.HideSetup};
        for (int axis = 0; axis < 4; ++axis) backup.axes[static_cast<std::size_t>(axis)] = g_AxisParams[axis];
        return backup;
    }
    // Overwrites all that Take copied, and nothing else. It has to run before the pages are
    // refreshed, or they would show values of the refused file.
    void PutBack() const {
        for (int axis = 0; axis < 4; ++axis) g_AxisParams[axis] = axes[static_cast<std::size_t>(axis)];
        g_CtrlParams = controller;
        g_Settings.HideSetup = hideSetup;
    }
};

// The filter alternates a label and its patterns, separated by bars, with a double bar at the end.
// Languages other than 1 and 2 get the English text.
const char* LoadIniFilter() {
    switch (g_Language) {
        case 1:
            return "INI Dateien (*.ini, *.ins)|*.ini;*.ins;*.vrx|Alle Dateien (*.*)|*.*||";
        case 2:
            return "Fichiers INI (*.ini, *.ins)|*.ini;*.ins;*.vrx|Tous fichiers (*.*)|*.*||";
        default:
            return "INI files (*.ini, *.ins)|*.ini;*.ins;*.vrx|All files (*.*)|*.*||";
    }
}

const char* LoadIniTitle() {
    switch (g_Language) {
        case 1:
            return "INI Setup Datei laden: ";
        case 2:
            return "Ouvrier fichier des données INI: ";
        default:
            return "Load INI Setup File: ";
    }
}

// An id outside the controller buttons, 0 included, gives the group's resting picture. That is how
// the picture goes back when the mouse moves on to something else.
int ControllerPictureFor(int id) {
    switch (id) {
        case IDC_LOADSAVE_READ:
            return kPicSyncRead;
        case IDC_LOADSAVE_SEND:
            return kPicSyncSend;
        case IDC_LOADSAVE_STORE:
            return kPicSyncStore;
        default:
            return kPicSyncController;
    }
}

int FilePictureFor(int id) {
    switch (id) {
        case IDC_LOADSAVE_LOAD_INI:
            return kPicSyncLoadIni;
        case IDC_LOADSAVE_SAVE_INI:
            return kPicSyncSaveIni;
        case IDC_LOADSAVE_EXPORT_VRX:
            return kPicSyncExportVrx;
        case IDC_LOADSAVE_DEFAULTS:
            return kPicSyncDefaults;
        default:
            return kPicSyncFile;
    }
}

}  // namespace

CDialogLoadSave::CDialogLoadSave() : PageBase(205) {}

void CDialogLoadSave::OnInitDialog() {
    // Has to come before OnHover(0) below, which already fetches pictures by their numbers.
    RegisterLoadSavePictures();
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 331);
    wnd->createControls(kControls);
    wnd->onNotify(IDC_LOADSAVE_READ, ui::Notify::Clicked, [this] { OnBnClickedReadController(); });
    wnd->onNotify(IDC_LOADSAVE_SEND, ui::Notify::Clicked, [this] { OnBnClickedSendController(); });
    wnd->onNotify(IDC_LOADSAVE_STORE, ui::Notify::Clicked, [this] { OnBnClickedStoreController(); });
    wnd->onNotify(IDC_LOADSAVE_DEFAULTS, ui::Notify::Clicked, [this] { OnBnClickedResetDefaults(); });
    wnd->onNotify(IDC_LOADSAVE_SHOW_PROTOCOL, ui::Notify::Clicked,
                  [this] { OnBnClickedShowErrorProtocol(); });
    wnd->onNotify(IDC_LOADSAVE_LOAD_INI, ui::Notify::Clicked, [this] { OnBnClickedLoadIni(); });
    wnd->onNotify(IDC_LOADSAVE_SAVE_INI, ui::Notify::Clicked, [this] { OnBnClickedSaveIni(); });
    wnd->onNotify(IDC_LOADSAVE_EXPORT_VRX, ui::Notify::Clicked, [this] { OnBnClickedExportVorix(); });
    wnd->onMouseOver([this](int id) { OnHover(id); });
    // ShowPicture skips a picture it has noted as shown. Clearing both notes makes the next call
    // put the resting pictures on the newly created controls.
    m_nControllerPicture = m_nFilePicture = 0;
    OnHover(0);
    SetCaptions();

    // Both hooks capture this page, which is a global object and so outlives the window it creates
    // here.
    g_ConnectHooks.scanEts = [this] { ScanEts(0, 0); };
    // The two engines report success in opposite ways: reading gives nonzero, sending gives 0. The
    // hook turns both into true for success, so the comparisons must not be made alike.
    g_ConnectHooks.transferSetup = [this](bool send) {
        if (!send) return ReadAllParameters() != 0;
        ReadEts(-1);
        return SendParameters(1) == 0;
    };
}

void CDialogLoadSave::OnPageShown() {
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
    m_pMainDlg->enableItem(IDC_STOP, false);
    // Set again at each showing, since the language, the connection or the service file may have
    // changed while another page was in front.
    SetCaptions();
    SetStatus("");
    g_PollState = 0;
}

void CDialogLoadSave::SetCaptions() {
    // Lets the captions be requested before the page's window has been created.
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    const std::pair<int, int> captions[] = {
        {IDC_LOADSAVE_FRAME, kTextTitle},
        {IDC_LOADSAVE_CONTROLLER_GROUP, kTextController},
        {IDC_LOADSAVE_FILE_GROUP, kTextFiles},
        {IDC_LOADSAVE_READ, kTextRead},
        {IDC_LOADSAVE_SEND, kTextSend},
        {IDC_LOADSAVE_STORE, kTextStore},
        {IDC_LOADSAVE_DEFAULTS, kTextDefaults},
        {IDC_LOADSAVE_LOAD_INI, kTextLoadIni},
        {IDC_LOADSAVE_SAVE_INI, kTextSaveIni},
        {IDC_LOADSAVE_EXPORT_VRX, kTextExportVrx},
        {IDC_LOADSAVE_SHOW_PROTOCOL, kTextProtocol},
    };
    for (const auto& [id, text] : captions)
        wnd->setItemText(id, g_TextLoadSave[static_cast<std::size_t>(text)]);
    // The export is offered only when a service file is present; the visibility is decided anew at
    // each call.
    wnd->showItem(IDC_LOADSAVE_EXPORT_VRX, g_ServiceFile != 0);
    wnd->check(IDC_LOADSAVE_SHOW_PROTOCOL, g_Settings.ShowErrorProtocol != 0);
    for (int id : kControllerButtons) wnd->enableItem(id, g_Connected != 0);
}

void CDialogLoadSave::SetStatus(const std::string& text) {
    if (!WindowExists()) return;
    Window()->setItemText(IDC_LOADSAVE_STATUS, text);
    // The engines hold the window while they run: the text shows before they start.
    Window()->item(IDC_LOADSAVE_STATUS)->repaint();
}

// ---- Controller buttons ---------------------------------------------------------------------

// One controller action at a time, also when a question of a running one lets the user
// click another button: a click acts only while no other controller button is down.
bool CDialogLoadSave::TakeControllerButton(int id) {
    ui::Page* wnd = Window();
    bool otherDown = false;
    for (int other : kControllerButtons) otherDown |= other != id && wnd->isChecked(other);
    // The click has already toggled the box when this runs, so an unchecked box means the click
    // let it up. If Send is clicked while Read is down, Send is unchecked again and false
    // returned, and Read goes on undisturbed.
    if (!wnd->isChecked(id) || otherDown) {
        wnd->check(id, false);
        return false;
    }
    // Disabled but still checked, the button marks the action as running and cannot be toggled by
    // a second click. Every true result therefore needs a ReleaseControllerButton.
    wnd->enableItem(id, false);
    return true;
}

void CDialogLoadSave::ReleaseControllerButton(int id) {
    // The action may have taken long: the window may be gone, and the connection may be lost, so
    // the button is enabled by the present state and not by the one at the click.
    if (!WindowExists()) return;
    Window()->check(id, false);
    Window()->enableItem(id, g_Connected != 0);
}

void CDialogLoadSave::OnBnClickedReadController() {
    if (!TakeControllerButton(IDC_LOADSAVE_READ)) return;
    ReadFromController();
    ReleaseControllerButton(IDC_LOADSAVE_READ);
}

void CDialogLoadSave::OnBnClickedSendController() {
    if (!TakeControllerButton(IDC_LOADSAVE_SEND)) return;
    WriteToController();
    ReleaseControllerButton(IDC_LOADSAVE_SEND);
}

void CDialogLoadSave::OnBnClickedStoreController() {
    if (!TakeControllerButton(IDC_LOADSAVE_STORE)) return;
    StoreInController(1, 1);
    ReleaseControllerButton(IDC_LOADSAVE_STORE);
}

// ---- Image and file buttons -------------------------------------------------------------

void CDialogLoadSave::OnBnClickedResetDefaults() {
    ui::Page* wnd = Window();
    // Unchecking the box also arrives as a click and must not reset the image.
    if (!wnd->isChecked(IDC_LOADSAVE_DEFAULTS)) return;
    wnd->enableItem(IDC_LOADSAVE_DEFAULTS, false);
    SetStatus(g_TextLoadSave[kTextResetting]);
    ResetParameterImage(-1);
    // The pages show copies of the image, so they are refreshed before the status reports the
    // reset as done.
    if (m_pMainDlg != nullptr) m_pMainDlg->RefreshAll(0, 0);
    SetStatus(g_TextLoadSave[kTextReset]);
    wnd->check(IDC_LOADSAVE_DEFAULTS, false);
    wnd->enableItem(IDC_LOADSAVE_DEFAULTS, true);
}

void CDialogLoadSave::OnBnClickedShowErrorProtocol() {
    const bool on = Window()->isChecked(IDC_LOADSAVE_SHOW_PROTOCOL);
    // Only the setting changes here; no protocol window is opened or closed.
    g_Settings.ShowErrorProtocol = on ? 1 : 0;
    SetStatus(g_TextLoadSave[on ? kTextProtocolOn : kTextProtocolOff]);
}

void CDialogLoadSave::OnBnClickedLoadIni() {
    SetStatus("");
    ui::FileRequest request;
    request.title = LoadIniTitle();
    request.filter = LoadIniFilter();
    auto chosen = ui::prompter().fileDialog(request);
    if (!chosen) {
        Window()->update();
        return;
    }
    std::string path = *chosen;
    const std::string extension = Extension(path);
    // An "ins" file is read with keepImage 1, other files with 0: "part.ins" gives 1 and
    // "part.ini" gives 0. A name without extension becomes an ".ini" name and stays at 0.
    int keepImage = 0;
    if (extension.empty()) {
        path += ".ini";
    } else {
        keepImage =
            extension == "ins" || extension == "Ins" || extension == "InS" || extension == "INS" ? 1 : 0;
    }
    SetStatus(g_TextLoadSave[kTextLoading]);
    // A file without parameters must not cost the user his unsaved image.
    const ImageBackup backup = ImageBackup::Take();
    // A file cut short or holding a value that is no number of its field is not loaded: a
    // store would send defaults and zeros for what it lacks. One that holds no parameters of
    // the own format may be of the older one.
    // That one is checked whole by the same rules.
    FileRefusal refusal;
    // Kept apart from the first refusal, so that the second attempt does not overwrite the reason
    // the first one gave. It stays unset when the older format is not tried.
    FileRefusal older;
    // The first argument picks the format, 0 for the own one and 1 for the older one, and a
    // nonzero result means loaded. The second read runs only when the first found no parameters; a
    // damaged file of the own format is refused at once.
    if (ReadCheckedIniFile(0, path, 0, keepImage, &refusal) != 0) {
        SetStatus(g_TextLoadSave[kTextLoaded]);
        ShowLinesNotTaken(g_IniKeysNotTaken);
    } else if (refusal.kind == FileRefusal::Kind::NoParameters &&
               ReadCheckedIniFile(1, path, 0, keepImage, &older) != 0) {
        SetStatus(g_TextLoadSave[kTextVorixLoaded]);
        ShowLinesNotTaken(g_IniKeysNotTaken);
    } else {
        // A file of the older format says what is wrong with it as such.
        if (refusal.kind == FileRefusal::Kind::NoParameters && older &&
            older.kind != FileRefusal::Kind::NoParameters)
            refusal = older;
        backup.PutBack();
        SetStatus(g_TextLoadSave[kTextLoadFailed]);
        ReportFileRefusal(refusal, path);
    }
    // Runs after a refusal too, because the image was then put back.
    m_pMainDlg->RefreshAll(0, 0);
    Window()->update();
}

void CDialogLoadSave::OnBnClickedSaveIni() {
    SetStatus("");
    ui::FileRequest request;
    request.save = true;
    request.title = g_TextLoadSave[kTextSaveTitle];
    request.filter = "INI files (*.ini) |*.ini|All files (*.*) |*.*||";
    request.defaultExt = ".ini";
    request.promptOverwrite = true;
    auto chosen = ui::prompter().fileDialog(request);
    if (!chosen) return;
    std::string path = *chosen;
    if (Extension(path).empty()) path += ".ini";
    // Tested on the final name, after the extension was added, and before the status speaks of
    // saving. The user thus learns the system's reason, and nothing has been written yet.
    if (const int failure = WriteFailure(path); failure != 0) {
        ShowSaveError(failure, "");
        return;
    }
    SetStatus(g_TextLoadSave[kTextSaving]);
    const int written = m_pMainDlg->WriteIniFile(path, 1);
    SetStatus(g_TextLoadSave[written != 0 ? kTextSaved : kTextSaveFailed]);
}

void CDialogLoadSave::OnBnClickedExportVorix() {
    SetStatus("");
    ui::FileRequest request;
    request.save = true;
    request.title = g_Language == 1 ? "VRX Einstellungen exportieren: " : "Export VRX Setup File: ";
    request.filter = "Vorix Config file (*.VRX *.INI)|*.vrx;*.INI||";
    auto chosen = ui::prompter().fileDialog(request);
    if (!chosen) return;
    std::string path = *chosen;
    if (Extension(path).empty()) path += ".vrx";
    SetStatus(g_TextLoadSave[kTextExporting]);
    // The export runs while this call's argument is worked out, so the exporting text set above
    // stays visible until the result replaces it.
    SetStatus(g_TextLoadSave[ExportVorixIni(path) != 0 ? kTextExported : kTextExportFailed]);
}

// ---- Pictures ------------------------------------------------------------------------------

void CDialogLoadSave::ShowPicture(int control, int picture, int& shown) {
    // Spares the repaint while the mouse stays over the same control. The reference is the page's
    // own note for that picture, so each of the two is tracked separately.
    if (picture == shown) return;
    shown = picture;
    Window()->setItemImage(control, Picture(picture));
    Window()->repaint();
}

void CDialogLoadSave::OnHover(int id) {
    // Both pictures are set on each hover: over Load INI the file picture changes and the
    // controller picture falls back to its resting one.
    ShowPicture(IDC_LOADSAVE_CONTROLLER_PICTURE, ControllerPictureFor(id), m_nControllerPicture);
    ShowPicture(IDC_LOADSAVE_FILE_PICTURE, FilePictureFor(id), m_nFilePicture);
}

// ---- Stage memories and the protocol window --------------------------------------------

ErrorProtocolWindow* CDialogLoadSave::OpenErrorProtocol() {
    return m_ErrorProtocol.Open(m_pMainDlg);
}

namespace {

void AddLinesNotTaken(ErrorProtocolWindow* protocol, const std::vector<IniKeyNotTaken>& lines) {
    for (const IniKeyNotTaken& line : lines) {
        // Section and key are joined by a space, as in "Axis Pitch"; a line outside any section
        // shows its key alone.
        const std::string name = ShownText(line.section.empty() ? line.key : line.section + " " + line.key);
        // The reason is the row number in g_TextKeysNotTaken, so the order of both must agree; the
        // text is filled with the line's number in the file.
        const std::string why = FormatText(g_TextKeysNotTaken[static_cast<std::size_t>(line.why)], line.line);
        AddProtocolLine(protocol, -1, name.c_str(), why.c_str());
        NoteHeldBackRow(name, why);
    }
}

}  // namespace

// For callers that may already have a protocol running: the lines join the current window, and one
// is opened only when there is none. The window is not finished here; the returned count lets the
// caller add these lines to its own.
int CDialogLoadSave::NoteLinesNotTaken(const std::vector<IniKeyNotTaken>& lines) {
    if (lines.empty()) return 0;
    ErrorProtocolWindow* protocol = CurrentErrorProtocol();
    if (protocol == nullptr) protocol = OpenErrorProtocol();
    AddLinesNotTaken(protocol, lines);
    return static_cast<int>(lines.size());
}

// The counterpart for a load by the user, which has no transfer around it: it opens the window,
// fills it and finishes it with the number of lines. An empty list opens nothing.
void CDialogLoadSave::ShowLinesNotTaken(const std::vector<IniKeyNotTaken>& lines) {
    if (lines.empty()) return;
    ErrorProtocolWindow* protocol = OpenErrorProtocol();
    AddLinesNotTaken(protocol, lines);
    m_ErrorProtocol.Finish(protocol, true, g_TextLoadSave[kTextLoadIni], static_cast<int>(lines.size()));
}

void CDialogLoadSave::ReleaseErrorProtocol(ErrorProtocolWindow* window) {
    m_ErrorProtocol.Release(window);
}
