#pragma once
// The message box of a file that could not be saved, as every save of the program
// shows it: "Error: the file could not be saved!" and, after an empty line, the file
// and the reason the system gave, when it is one the program names.
#include <string>

// The text for the errno of a failed write (platform/safe_write.h); path may be empty.
std::string SaveErrorText(int error, const std::string& path);

// Shows it with the error icon and the caption "ERROR" in the current language; in
// batch mode the prompter shows nothing.
void ShowSaveError(int error, const std::string& path);

// SaveErrorText as one line "kelvane: ..." on standard error, where no box is seen (batch
// mode, a close that answers every question by default).
void NoteSaveError(int error, const std::string& path);
