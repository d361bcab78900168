#pragma once
// The line format shared by the settings file, parameter files and the older
// family's files: Windows-1252 text, lines ending in CR LF (LF alone accepted, and CR in a
// file without line feeds: files/text_file.h). A line that Windows-1252 cannot hold is
// written, and read back, in UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include "files/file_values.h"

// One line of a file as the key handlers see it.
struct IniLine {
    std::string key;
    std::string value;
};

// Longest key kept; the rest of a longer key is dropped.
inline constexpr std::size_t kIniKeyMaxChars = 63;

// The most bytes a settings or parameter file, of either format, may hold: many times what the
// writers write with every label and list name at its longest. A larger file is none.
inline constexpr long long kIniFileMaxBytes = 4LL << 20;

// Reads a whole file as it is (files/file_bytes.h, at most kIniFileMaxBytes). False when it
// cannot be read (missing, a folder, no regular file, too large, unreadable), refusal (when
// given) saying why; then bytes is left as it was.
bool ReadIniBytes(const std::string& path, std::string& bytes, FileRefusal* refusal = nullptr);

// Reads a whole file and decodes it to UTF-8, line by line (IniTextOf). False when it cannot
// be read (as ReadIniBytes); then text is left as it was.
bool ReadIniText(const std::string& path, std::string& text);

// A file's bytes as text: its lines as SplitTextLines (files/text_file.h) ends them, each
// decoded to UTF-8 and ended by "\n" (the last one only when the file ends it).
std::string IniTextOf(std::string_view bytes);

// Splits text at line feeds; a trailing line without a line feed counts too.
std::vector<std::string> SplitIniLines(std::string_view text);

// Key and value of one line: leading blanks dropped; the key is the text before
// the first '=' (the whole line when there is none), at most 63 characters; the
// value follows the '=' with leading blanks dropped, ends before the first '['
// and keeps trailing blanks. Carriage returns and line feeds are dropped from both.
IniLine ParseIniLine(std::string_view line);

// The text of a file being written. Lines are collected with "\n" and turned into
// CR LF and Windows-1252 when saved.
class IniOut {
  public:
    void line(std::string_view text);
    void keyValue(std::string_view key, std::string_view value);
    void keyInt(std::string_view key, long long value);
    const std::string& text() const { return text_; }

    // Writes the text through the safe write (platform/safe_write.h): 0, or the errno
    // of the failure, when the previous file is left as it was.
    int save(const std::string& path) const;

  private:
    std::string text_;
};

// The text of a double in these files: adaptive decimals (12 by default, more
// for small magnitudes), trailing zeros and a bare point removed; no decimals
// when integer is non-zero or value is 0. Always with a decimal point.
std::string IniNumberText(double value, int integer);

// Writes "key=value" with the adaptive number of decimals (12 by default, more
// for small magnitudes), trailing zeros and a bare point removed; whole numbers
// without decimals when integer is non-zero or value is 0. Returns 0 when file is null.
int WriteIniDouble(IniOut* file, std::string_view key, double value, int integer);

// Writes "key=0x" and value in lower-case hexadecimal, at least digits digits.
int WriteIniHex(IniOut* file, std::string_view key, unsigned value, int digits);

// True when haystack contains needle (the reader's section and marker test).
inline bool IniContains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}
