#pragma once
// Position list files (.qpl and .csv): one line per row of the list with its X to A
// target values, optionally followed by the row's time stamp. No header line, no row
// numbers. Lines end in CR LF on disk.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_values.h"

// The six cells of a list row: "Nr", "X", "Y", "Z", "A", "Time".
inline constexpr int kListColumns = 6;
inline constexpr int kListNrColumn = 0;
inline constexpr int kListTimeColumn = 5;
using PositionListCells = std::array<std::string, kListColumns>;

// The numbers of one line of a list file: X first, count 0 to 4.
struct ListFileRow {
    int count = 0;
    double values[4] = {};
};

// One line: with a ';' in it the ';' separate values and ',' are decimal commas;
// else ',' separate values; up to four numbers separated by white space are read,
// reading stops at the first text that is no (finite) number.
ListFileRow ParsePositionListLine(std::string line);

// Values of a list file are below this in magnitude: a billion units lies beyond every
// stage's travel in every unit.
inline constexpr double kListValueLimit = 1e9;

// The rows of a list file's content: every line (files/text_file.h; a UTF-8 byte-order mark
// in front of the first line is no part of it) that yields at least one number, in file
// order. A line may be of any length. badLine, when given, gets the number (from 1)
// of the first line that is no row of the list, 0 when there is none: a line is empty,
// a heading (only as the first line that is not empty: text without control characters that
// is no row whose first value was spoiled, which goes on with numbers alone), or a row whose
// first values, up to four, are each a whole number below kListValueLimit (what follows them,
// such as the time column, is not read) and, separated by ';' or ',', none empty before
// another. The rows are judged by the list's own rows, whatever the controller's axes: rows
// that all hold as many values are taken however they are spaced; where they differ (the
// writer writes a row whose last cells are empty shorter), every row, the widest too, stands
// as the writer writes it, not as one with a value left out: between blanks, no gap a value
// could have stood in; between separators, no empty value after its last (but the ';' after
// a lone value). Blanks after the last value never refuse a row. refusal, when given, gets
// what the file's lines break (a NUL, a carriage return that ends no line, a last line
// without its line end, whose last value a cut would have shortened; that line gives no row);
// empty when they keep the rules.
std::vector<ListFileRow> ParsePositionListFile(std::string_view bytes, int* badLine = nullptr,
                                               FileRefusal* refusal = nullptr);

// Whether a list file's content is empty to the eye: nothing but a byte-order mark, blanks
// and line ends.
bool PositionListFileIsBlank(std::string_view bytes);

// The most bytes a list file may hold: far more rows than a list is ever given. A larger file is
// none.
inline constexpr long long kListFileMaxBytes = 64LL << 20;
// The file's bytes (files/file_bytes.h, at most kListFileMaxBytes); the refusal of a file that
// cannot be read, empty when read.
FileRefusal ReadPositionListBytes(const std::string& path, std::string& bytes);

// The save types the Save button remembers.
inline constexpr int kSaveTypeQpl = 1;
inline constexpr int kSaveTypeCsv = 2;

struct ListFileFormat {
    int saveType = kSaveTypeQpl;  // kSaveTypeCsv: ';' or ',' separated; anything else: blanks
    int csvFormat = 1;            // 1: ';' and decimal commas in a .csv file
    int timeStamp = 0;            // non-zero: a time column after four values
    int axisCount = 4;            // cells X.. written per row
    int decimals[4] = {4, 4, 4, 4};
};

// The file's bytes for the rows: per row the present axes' values right-aligned in
// d + 6 characters with d decimals, trailing empty cells dropped (empty cells before
// a filled one count as 0), rows without any filled axis cell left out. With the
// time column, missing values up to four are written as " 0", then the time cell.
// In the ';' format a row of one value ends in ';', so that its decimal comma is not
// read back as a separator.
std::string FormatPositionListFile(const std::vector<PositionListCells>& rows, const ListFileFormat& format);

// A cell's text as the program reads a value: the leading decimal number (a point or
// a first comma as decimal separator), 0 when there is none.
double CellValue(const std::string& text);
// True when the cell's text begins with a decimal number (after blanks and a sign).
bool CellHoldsNumber(const std::string& text);
