#pragma once
// How the terminal writes its files (protocols and macro files).
#include <string>
#include <string_view>

// Writes the whole file through a temporary file beside it, renamed over it: 0, or the
// reason as an errno value, the old file then left as it was.
int WriteTerminalFile(const std::string& path, std::string_view bytes);

// Whether a file can be created or replaced at path (its folder takes new files, and
// path is no folder and no read-only file); asked before a macro read talks to the
// controller.
bool CanWriteTerminalFile(const std::string& path);
