// The main window's side of the settings and parameter files: its members forward
// to the reader and writer and it tells them what they need from the rest of the
// program.
#include "app/kelvane_dlg.h"
#include "core/program_folders.h"
#include "files/ini_hooks.h"
#include "files/ini_reader.h"
#include "files/ini_writer.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "pages/tools/position_list_page.h"
#include "platform/ui/prompter.h"

int CKelvaneDlg::ReadIniFile(int mode, const std::string& path, int skipProgramSettings, int keepImage) {
    // The leading :: picks the free function. Without it the name would resolve to this member and
    // the call would recurse without end.
    return ::ReadIniFile(mode, path, skipProgramSettings, keepImage);
}

int CKelvaneDlg::WriteIniFile(const std::string& path, int fullMode) {
    return ::WriteIniFile(path, fullMode);
}

// Each hook reads its global when it is called, not when it is installed, so the reader and writer
// see the state of that moment.
void CKelvaneDlg::InstallIniHooks() {
    g_IniHooks.connected = [] { return g_Connected != 0; };
    g_IniHooks.batchAction = [] { return static_cast<int>(g_BatchAction); };
    g_IniHooks.askComPortChange = [](const std::string& caption, const std::string& text) {
        ui::MessageRequest request;
        request.caption = caption;
        request.text = text;
        request.buttons = ui::Buttons::YesNo;
        request.icon = ui::Icon::Warning;
        // Any answer but Yes counts as a refusal of the port change.
        return ui::prompter().messageBox(request) == ui::Answer::Yes;
    };
    g_IniHooks.refreshConnectCaptions = [] {
        if (g_DialogConnect.WindowExists()) g_DialogConnect.SetCaptions();
    };
    // This hook holds the window's own pointer, so RemoveIniHooks must run before the window is
    // destroyed.
    g_IniHooks.repaintMainWindow = [this] { update(); };
    g_IniHooks.serialNumber = [] { return LastControllerSerialNumber(); };
    g_IniHooks.reloadPositionList = [](const std::string& path) {
        // The list file is loaded only into a page whose window exists; otherwise the request is
        // dropped.
        if (g_PositionListPage.WindowExists()) g_PositionListPage.LoadPositionListFile(path);
    };
    g_IniHooks.controllerType = [] { return g_ControllerType; };
    g_IniHooks.firmwareVersion = [] { return g_FirmwareVersion; };
    g_IniHooks.etsWheelData = [] { return g_CapEtsWheel != 0; };
}

void CKelvaneDlg::RemoveIniHooks() {
    // A default-constructed set replaces all the hooks at once, including the one that holds this
    // window.
    g_IniHooks = IniHooks{};
}
