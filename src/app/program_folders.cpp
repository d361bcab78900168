/*
 * Finds the program's folder first, then derives from it both the flag for redirected settings and
 * the folder the settings file lives in.
 */
#include "app/program_folders.h"

#include "platform/folders.h"

std::string g_ProgramDir;
std::string g_SettingsDir;
int g_UnderProgramFiles = 0;

int g_ScreenLeft = 0;
int g_ScreenTop = 0;
int g_ScreenRight = 0;
int g_ScreenHeight = 0;

unsigned g_BatchAction = 0;

void DetermineProgramFolders() {
    g_ProgramDir = folders::programDir();
    g_UnderProgramFiles = folders::settingsRedirected(g_ProgramDir) ? 1 : 0;
    g_SettingsDir = folders::settingsDirFor(g_ProgramDir);
}
