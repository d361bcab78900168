/*
 * Holds the folder, screen and batch-run globals and derives the folders from the override or the
 * executable's location.
 */
#include "core/program_folders.h"

#include "platform/folders.h"

std::string g_ProgramDir;
std::string g_SettingsDir;
int g_UnderProgramFiles = 0;

int g_ScreenLeft = 0;
int g_ScreenTop = 0;
int g_ScreenRight = 0;
int g_ScreenHeight = 0;

unsigned g_BatchAction = 0;
int g_BatchMacroNumber = -1;
unsigned g_BatchStatus = 0;
int g_BatchAxisCount = -1;
std::string g_ProgramDirOverride;

void DetermineProgramFolders() {
    // Comes first because both later calls take g_ProgramDir; the override must be set before this
    // runs.
    g_ProgramDir =
        g_ProgramDirOverride.empty() ? folders::programDir() : folders::withSlash(g_ProgramDirOverride);
    g_UnderProgramFiles = folders::settingsRedirected(g_ProgramDir) ? 1 : 0;
    g_SettingsDir = folders::settingsDirFor(g_ProgramDir);
}
