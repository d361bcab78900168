#pragma once
// Intel HEX firmware images: the checks a file must pass before anything reaches the
// controller, and its conversion into the records the download sends, with runs of
// data records at consecutive addresses merged so that fewer exchanges are needed.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_values.h"

// One record line while the records are prepared. Fields are -1 when the line is not
// a record this reader understands (it then passes through unchanged).
struct HexLineSlot {
    int start = -1;
    int end = -1;
    int length = -1;
    int type = -1;
    // The line, its line end replaced by one CR; after a merge the merged record without one.
    std::string text;
};

// The value of exactly `digits` upper-case hexadecimal digits; -1 for any other
// character or a text shorter than two characters.
int ParseHex(std::string_view text, int digits);
// Byte count, address and type of the slot's text into its fields; the type, or -1.
int ParseHexLine(HexLineSlot& slot);
// The record that holds A's data followed by B's, at A's address, with the checksum of
// the format; empty (and false) when it would not fit `size` characters.
bool FormatHexRecord(const HexLineSlot& a, const HexLineSlot& b, std::string& out, std::size_t size);

// The most bytes a firmware file may hold: many times the image of the largest controller's
// memory. A larger file is none.
inline constexpr long long kHexFileMaxBytes = 64LL << 20;
// The file's bytes (files/file_bytes.h, at most kHexFileMaxBytes); the refusal of a file that
// cannot be read, empty when read.
FileRefusal ReadHexFileBytes(const std::string& path, std::string& bytes);

// The text of a firmware file's bytes under the line rules of every text file the program
// reads (SplitTextLines, files/text_file.h): its lines each ended by LF, without a UTF-8
// byte-order mark in front or the end-of-file marks (Ctrl-Z) older editors put after the last
// line; a file with no line feed ends its lines in CR. Refused as every text file is, naming
// the line, when no line would be what its writer wrote: a NUL byte, a carriage return that
// ends no line, an end-of-file mark with more of the file behind it, text in UTF-16 (text is
// left as it was). A last line without its line end is taken: an image ends with its end
// record, which shows it whole (SurveyHexFile).
FileRefusal HexFileText(std::string_view bytes, std::string& text);
// ReadHexFileBytes, then HexFileText: the one road by which a firmware file is read.
FileRefusal ReadHexFileText(const std::string& path, std::string& text);

// The lines of a file as it is read: split after each LF, a line longer than 254
// characters read in pieces of 254.
std::vector<std::string> SplitHexFileLines(std::string_view content);

// What the first pass over a firmware file found.
struct HexFileSurvey {
    int lines = 0;
    int records16 = 0;  // lines beginning ":1" (16 to 31 data bytes)
    int records32 = 0;  // lines beginning ":2" (32 to 47 data bytes)
    // Every record well formed, with its checksum, alone on its line (nothing after a
    // carriage return in it), an end record as the last record, no empty line before it.
    bool valid = false;
};
HexFileSurvey SurveyHexFile(const std::vector<std::string>& lines);
// True when the line (without its line end) is a complete record of types 00 to 05
// whose byte count, length and checksum agree. Lower-case digits are allowed.
bool IsValidHexRecord(std::string_view line);

// Data bytes a merged record may hold: 128 over IP (the merge stops earlier, at what
// fits the 256-character record), 64 on serial lines.
int HexMergeLimit(bool ipConnection);

// Converts the lines into the download buffer: each record followed by a CR, every
// line that was not merged followed by one more. Reading ends at the first empty line.
// progress(i) is called every 200 lines. Returns the number of records written.
int ConvertHexLines(const std::vector<std::string>& lines, int mergeLimit, std::string& buffer,
                    const std::function<void(int)>& progress = {});
