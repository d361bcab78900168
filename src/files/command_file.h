#pragma once
// The command file of a function key (.qcl): one controller command per line, sent one after
// the other as the file holds them. The bytes are the controller's own and pass through
// unchanged.
#include <string>
#include <string_view>
#include <vector>

#include "files/file_values.h"

// The longest line of a command file, without its line end, that is sent: the driver's
// buffer holds the line with its carriage return.
inline constexpr std::size_t kCommandFileLineChars = 126;

// A file as the key sends it: the number of its lines (empty ones counted), and the lines
// that hold something, in order, each as sent without its carriage return. refusal: what
// its lines break (files/text_file.h: a NUL, which would end the command there, a carriage
// return that ends no line, a last line without its line end, which a cut leaves), or a
// line longer than kCommandFileLineChars, which would be cut into another command, or a line
// that holds a control character other than a tab (CommandControlCharacter), which would reach
// the controller within its command; empty when the file is fit to be sent, all of it.
struct CommandFileContent {
    int lines = 0;
    std::vector<std::string> commands;
    FileRefusal refusal;
};
CommandFileContent ReadCommandFile(std::string_view bytes);

// The most bytes a command file may hold: thousands of its longest lines. A larger file is none.
inline constexpr long long kCommandFileMaxBytes = 1LL << 20;
// The file's bytes (files/file_bytes.h, at most kCommandFileMaxBytes); the refusal of a file that
// cannot be read, empty when read.
FileRefusal ReadCommandFileBytes(const std::string& path, std::string& bytes);
