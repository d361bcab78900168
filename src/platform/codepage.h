#pragma once
// Files the program exchanges with the Windows program are Windows-1252;
// strings inside the program are UTF-8.
#include <string>
#include <string_view>

namespace cp1252 {

// Decodes Windows-1252 bytes to UTF-8. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value.
std::string toUtf8(std::string_view bytes);

// Encodes UTF-8 to Windows-1252. Characters the code page cannot hold become '?';
// malformed UTF-8 bytes are taken as Windows-1252 bytes, so a string that was
// never UTF-8 passes through unchanged.
std::string fromUtf8(std::string_view utf8);

// True when Windows-1252 holds every character of the text (malformed UTF-8 bytes
// count as Windows-1252 bytes).
bool canEncode(std::string_view utf8);

// One line of a settings or data file. Written: Windows-1252 when the code page holds
// the whole line, else UTF-8, so no character is lost. Read: a line that is valid UTF-8
// and not plain ASCII is UTF-8, anything else Windows-1252. Lines of the Windows program
// read as before, and a line Windows-1252 can hold is written byte for byte as before.
std::string lineToFile(std::string_view utf8);
std::string lineFromFile(std::string_view bytes);

// Number of characters of a UTF-8 string.
std::size_t charCount(std::string_view utf8);

// The first maxChars characters of a UTF-8 string, never splitting one.
std::string truncateChars(std::string_view utf8, std::size_t maxChars);

}  // namespace cp1252
