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

// Number of characters of a UTF-8 string.
std::size_t charCount(std::string_view utf8);

// The first maxChars characters of a UTF-8 string, never splitting one.
std::string truncateChars(std::string_view utf8, std::size_t maxChars);

}  // namespace cp1252
