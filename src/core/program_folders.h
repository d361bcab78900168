#pragma once
// Where the program lies, where it keeps its settings, and the screen it starts on.
#include <string>

extern std::string g_ProgramDir;   // ends in '/'
extern std::string g_SettingsDir;  // ends in '/'
extern int g_UnderProgramFiles;    // 1 when the settings had to move out of the program folder

extern int g_ScreenLeft;
extern int g_ScreenTop;
extern int g_ScreenRight;
extern int g_ScreenHeight;

// What the command line asked for; 0 for an interactive run.
extern unsigned g_BatchAction;
// The macro number the command line gave a batch action (1 to 8); -1 when none.
extern int g_BatchMacroNumber;
// Status bits of the batch run, which the operations of the run add to.
extern unsigned g_BatchStatus;
// Upper limit 1 to 4 of the axis count in a batch run; 0 and -1 mean no limit.
extern int g_BatchAxisCount;

// When not empty, taken as the program folder instead of the executable's (tests start
// the program from a folder of their own this way).
extern std::string g_ProgramDirOverride;

// Sets the three folder globals.
void DetermineProgramFolders();
