// The help command: the PDF manual of the language, opened at the chapter of the page
// shown, in a viewer that can be told the page, else in the desktop's PDF application.
#include <QFileInfo>
#include <string>
#include <vector>

#include "app/help_pages.h"
#include "app/kelvane_app.h"
#include "app/page_state.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "platform/launcher.h"
#include "platform/ui/prompter.h"

namespace {

void Warn(const char* text) {
    ui::MessageRequest request;
    request.caption = "Kelvane";
    request.text = text;
    request.icon = ui::Icon::Warning;
    ui::prompter().messageBox(request);
}

// Viewers that open a document at a page, with their arguments for page p of the file.
std::vector<LaunchRequest> PageViewers(int page, const std::string& path) {
    const std::string p = std::to_string(page);
    return {{"evince", {"--page-index=" + p, path}}, {"okular", {"-p", p, path}}};
}

}  // namespace

void CKelvaneApp::OnHelp() {
    const int page = HelpPageOf(g_Settings.LastDialog, g_Language);
    g_HelpPage = page;
    const std::string path = g_ProgramDir + (g_Language == 1 ? "Kelvane_Bedienungsanleitung_DE.pdf"
                                                             : "Kelvane_Operating_Manual_EN.pdf");
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        Warn("PDF Help File not found.");
        return;
    }
    Launcher& programs = launcher();
    for (const LaunchRequest& viewer : PageViewers(page, path)) {
        if (programs.installed(viewer.program) && programs.start(viewer)) return;
    }
    const LaunchRequest desktop{"xdg-open", {path}};
    if (programs.installed(desktop.program) && programs.start(desktop)) return;
    Warn("No PDF Reader available.");
}
