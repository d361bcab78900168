#pragma once
// The settings file Kelvane.ini in the settings folder: read at start-up, written at
// exit, and what the program does when the folder or the file is not one it can use.
// Nothing a user had is lost without a word.
#include <string>

// g_SettingsDir + "Kelvane.ini".
std::string SettingsFilePath();

// The text of a settings folder that is no folder, or a settings file that is a folder;
// empty when both can be used.
std::string SettingsLocationProblem();

// Start-up: shows that problem, once, and remembers it, so that the write at exit,
// which must fail then, shows nothing more.
void ReportSettingsLocation();

// Start-up, right after the settings file was read: remembers a file that holds no
// section the reader knows (another program's file, random bytes).
void NoteSettingsFileRead();

// Exit: writes the settings in full mode. A remembered foreign file is kept first as
// "Kelvane.ini.bak" (".bak.1", ... when that exists). A file the user made read-only
// stays as it is. A write that fails shows the save-error box and leaves the old file; when
// the close takes every default answer (no box is seen), it says so in one line on standard
// error instead.
void WriteSettingsFile();
