#pragma once
// Macro files (.mac): one controller command per line; ";" and "//" start comments.
// The bytes are the controller's own (Windows-1252) and pass through unchanged.
#include <string>
#include <string_view>
#include <vector>

#include "files/file_values.h"

// The longest line of a macro file, without its line end, that is sent.
inline constexpr std::size_t kMacroLineChars = 255;

// The commands a file holds, in order, as they are sent to the controller. The file is
// read line by line as a text file; a line of at most one character with its line end (a
// bare line end, or a last character without one) is passed over, every other line is
// cleaned (CleanMacroLine) and kept when something is left. A line longer than
// kMacroLineChars is left out whole, never cut into commands: its number (from 1) goes
// to longLines when given.
std::vector<std::string> MacroFileCommands(std::string_view bytes, std::vector<int>* longLines = nullptr);

// The most bytes a macro file may hold: the controller's nine macros of at most 2000 lines
// (as many as a read takes) of kMacroLineChars characters and a line end each. A larger
// file is no macro file, and is refused before it is read whole.
inline constexpr long long kMacroFileMaxBytes = 9LL * 2000 * (kMacroLineChars + 2);

// What makes a file unfit to be sent as macros, all of it, before any line goes out: a
// line longer than kMacroLineChars (the first such line), no macro in it (no line that
// begins with "mstart" followed by a line "mend"), or a macro that the file ends inside
// (an "mstart" without its "mend": every command after it would become part of the
// macro). Empty when it is fit.
FileRefusal CheckMacroFile(std::string_view bytes);

// A line cut at its first carriage return or line feed, without a ";" or "//" comment
// and without blanks and tabs at its end.
std::string CleanMacroLine(std::string_view line);

// The number of the macro a "mstart" line defines, replaced: the first character behind
// "mstart" and any blanks or tabs, when it is a digit 0 to 8, becomes the digit of
// macroNumber (1 to 8). Other lines, and other numbers, leave the line as it is.
std::string SetMacroNumber(std::string line, int macroNumber);

// The macro (0 to 8) whose definition a command line as sent begins ("mstart" and its
// number), -1 for any other line.
int MacroDefinitionBegun(std::string_view command);

// Whether a command line is the end word of a macro's definition.
bool EndsMacroDefinition(std::string_view command);

// A line of the controller's macro listing without its trailing carriage returns, line
// feeds and blanks.
std::string TrimMacroListingLine(std::string_view line);

// Whether a listing line is the controller's end line, which ends the file.
bool IsMacroEndLine(std::string_view line);

// The bytes of a macro file: every line followed by CR LF.
std::string MacroFileBytes(const std::vector<std::string>& lines);
