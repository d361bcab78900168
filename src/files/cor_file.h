#pragma once
// The correction data file (.cor) apart from the controller: its key table, which the
// export, the reader and the check share; how a file is cut into lines of key and value; the
// reader that takes a whole file before anything of it is sent; and the forms of its numbers.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ets_image.h"
#include "files/file_keys.h"
#include "files/file_values.h"

// One line of a .cor file: the key (before "=") and the value (after "=" and its blanks, up
// to the first "["), each whole however long.
struct CorLine {
    std::string key;
    std::string value;
};

// The sections of the file.
enum class CorSection { None, Header1D, Data1D, Header2D, Data2D, Temp };

// A key of a header or of the temperature section.
struct CorKey {
    std::string name;  // a temperature key of an axis adds its letter: "EtsTempMode" + "X"
    CorSection section = CorSection::None;
    bool perAxis = false;  // once for each axis X, Y, Z, A
    KeyType type = KeyType::Whole;
    // Whole: the bits the command carries (32: a signed "%d"); Hex: the digits written; Real:
    // the decimals written and sent; Decimal and Text: the characters the value's command
    // holds, sent as the file holds them (a text the import does not send: 0, any length).
    int width = 32;
    double low = 0;  // the range a value must lie in (Whole, Real, Decimal; Hex from 0 to high)
    double high = 0;
    // Every writer of the section writes it: a section without it was cut.
    bool everyWriter = true;
    bool sent = false;  // the import sends the file's text of it to the controller
    // A temperature key of an axis: its field of the axis's record, and its bit among the
    // keys read (1 mode, 2 reference, 4 coefficient, 8 position, 0x10 address, 0x20 bits).
    std::function<double(const EtsTempCompAxis&)> get;
    std::function<void(EtsTempCompAxis&, double)> set;
    int bit = 0;
};

// Every key, in the order the export writes it.
const std::vector<CorKey>& CorKeys();
// The row of the key (with its axis letter for a temperature key) in the section, or null;
// axis gets the axis of a temperature key.
const CorKey* FindCorKey(CorSection section, const std::string& key, int* axis = nullptr);
// A temperature key's value as the export writes it ("%.2lf", "%02X", "%d").
std::string CorKeyText(const CorKey& key, double value);

// A 1D table: its header's lines that the import sends, in the file's order, its highest
// point index (CorrCount) and the points 0 to it.
struct CorTable {
    int axis = 0;
    std::vector<CorLine> header;
    long count = 0;
    std::vector<long> points;
};

// The 2D table: its header's lines that the import sends, its highest column and row index
// and the cells of each row, two or three values each (X, Y and Z correction).
struct CorArea {
    std::vector<CorLine> header;
    long columns = 0;
    long rows = 0;
    std::map<long, std::vector<std::vector<long>>> cells;  // by row, each [column]
};

// The temperature section: the slot it names and the records of the four axes, with the
// bits of the keys read per axis (CorKey::bit).
struct CorTempSection {
    int slot = -1;
    EtsTempCompAxis axes[4];
    int keys[4] = {};
};

// What the reader made of a file: the tables, the 2D tables (the import sends the first) and
// the temperature section (the last), with the texts in the file's code page as they reach
// the controller; and its first refusal.
struct CorReading {
    std::vector<CorTable> tables;
    std::vector<CorArea> areas;
    std::optional<CorTempSection> temp;
    // The first thing that makes the file no whole correction file: what its lines break
    // (files/text_file.h: a NUL or a carriage return that ends no line, after which nothing
    // is read; a last line without its line end, which gives no value), then, in the order
    // the reader meets it, a value its key does not take (no number, an empty one, one beyond
    // its field, one the import sends that is longer than its command holds), a key with
    // blanks around it or in other letter case, a section line in other letter case, a line
    // that holds a section's header after other text, a key of the file's sections behind a
    // line read as a section line of none, a key or section every writer writes and the file
    // lacks (a section lacked while a line holds its header written otherwise: that line), a
    // table section shorter or longer than its header announces (a row section beyond the
    // last row holds no line). Empty for a whole file.
    FileRefusal refusal;
};

// The reader: the whole file at once, sending nothing.
CorReading ReadCorText(std::string_view bytes);

// The most bytes a correction file may hold: many times the tables a stage memory keeps. A
// larger file is none.
inline constexpr long long kCorFileMaxBytes = 16LL << 20;
// The file's bytes (files/file_bytes.h, at most kCorFileMaxBytes); the refusal of a file that
// cannot be read, empty when read.
FileRefusal ReadCorBytes(const std::string& path, std::string& bytes);

// The file's bytes cut as the reader takes them: its lines (files/text_file.h), each whole,
// leading blanks removed; lines with an empty key are left out. Keys and values stay in the
// file's code page, so that they reach the controller as the file holds them.
std::vector<CorLine> SplitCorLines(std::string_view bytes);

// A whole number (sign and digits, nothing else), or nothing.
std::optional<long> CorInteger(std::string_view text);
// A decimal number ("12", "-0.5", "1e-3"), finite, nothing else; or nothing.
std::optional<double> CorNumber(std::string_view text);
// Up to three whole numbers separated by blanks; nothing when anything else is there.
std::optional<std::vector<long>> CorIntegers(std::string_view text);

// A text value for a command: control characters removed.
std::string CorCleanText(std::string_view text);

// A correction value line: "%+6d" per value, blank-separated.
std::string CorValuesText(const std::vector<long>& values);
// "EtsTempAdrX" and the like: the key with the upper-case axis letter.
std::string CorAxisKey(const char* key, int axis);
