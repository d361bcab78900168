/*
 * Reads numbers out of file texts and carries the reason for a refused file from the reader that
 * found it to the user. The number readers return nullopt and give no reason; a FileRefusal
 * builder then parses the same text again to tell no number from one beyond its bounds. A refusal
 * is a plain record whose line and limit change meaning with its Kind, so a builder and its case
 * in FileRefusalReason must agree. ReportFileRefusal puts the path before that reason and sends
 * both to standard error in batch mode or to a message box.
 */
#include "files/file_values.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/format_text.h"
#include "core/number_input.h"
#include "files/ini_hooks.h"
#include "platform/codepage.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

namespace {

// Entries of g_TextFileRefusal. They index the table directly, so the order here must stay that of
// its texts.
enum Entry {
    kRefused = 0,
    kMissingSection,
    kMissingKey,
    kNotANumber,
    kOutOfRange,
    kTooLarge,
    kNoMacro,
    kLongLine,
    kFileTooLarge,
    kEmpty,
    kOpenMacro,
};
// Entries of g_TextFileAccess.
enum AccessEntry {
    kNotFound = 0,
    kFolder,
    kUnreadable,
    kNoParameters,
    kNoRows,
    kNotAFile,
};
// Entry of g_TextEtsStatus, the caption of the error box.
constexpr int kErrorCaption = 0;
// Entries of g_TextMacroFileRefusal.
enum MacroEntry { kBadMacroStart = 0, kMacroListing, kStrayMacroEnd };

// Formats in two passes: the first only measures, the second writes into a string of that size.
// The + 1 lets snprintf put its closing NUL on the string's own terminator. The arguments go
// through varargs, so strings are passed as c_str() and each type must match its conversion in the
// text. An empty result or a format error gives an empty string.
template <class... Args>
std::string Format(const char* format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

// The range from tab to carriage return takes in line feed, vertical tab and form feed. Unlike
// isspace it depends on no locale and takes a negative char.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A hook that is not set counts as not being in batch mode.
bool Batch() {
    return g_IniHooks.batchAction && g_IniHooks.batchAction() != 0;
}

}  // namespace

std::optional<std::int64_t> FileWholeNumber(std::string_view text, std::int64_t low, std::int64_t high) {
    const std::optional<double> number = ParseNumber(text);
    if (!number) return std::nullopt;
    // Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2. Rounding comes before the
    // range check, so with high 10 a value of 10.4 is taken and 10.5 is refused.
    const double rounded = std::floor(*number + 0.5);
    // Compared as doubles before the cast, since converting a double that does not fit an int64 is
    // undefined. The negated form refuses a NaN as well.
    if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high))) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

std::optional<double> FileRealNumber(std::string_view text) {
    const std::optional<double> number = ParseNumber(text);
    // ParseNumber holds a number too large for a double at the largest one.
    if (!number || !(std::fabs(*number) < DBL_MAX)) return std::nullopt;
    return number;
}

namespace {

// The value of a hexadecimal text, held at just above 32 bits; nullopt for a text that is
// no hexadecimal number.
std::optional<std::uint64_t> HexText(std::string_view text) {
    // One more than any 32-bit value. Holding the sum here keeps a long row of digits from
    // overflowing 64 bits, and it still compares as larger than every possible high: "1FFFFFFFF"
    // ends as 0x100000000.
    constexpr std::uint64_t kAbove = std::uint64_t{UINT32_MAX} + 1;
    std::size_t p = 0;
    while (p < text.size() && IsBlank(text[p])) ++p;
    // The prefix is skipped only when something follows it. A bare "0x" keeps its 0 as a digit,
    // stops at the x and is refused below.
    if (text.size() - p > 2 && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) p += 2;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; p < text.size() && HexDigit(text[p]) >= 0; ++p, ++digits)
        value = std::min(value * 16 + static_cast<std::uint64_t>(HexDigit(text[p])), kAbove);
    while (p < text.size() && IsBlank(text[p])) ++p;
    // Something must have been read and nothing may be left over: "12 34" stops at the 3 and is
    // refused, as is a text of blanks only.
    if (digits == 0 || p != text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::uint32_t> FileHexNumber(std::string_view text, std::uint32_t high) {
    const std::optional<std::uint64_t> value = HexText(text);
    // Compared in 64 bits, before the cast could cut the value down.
    if (!value || *value > high) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

FileRefusal FileRefusal::Section(std::string section) {
    FileRefusal r;
    r.kind = Kind::MissingSection;
    r.where = std::move(section);
    return r;
}

FileRefusal FileRefusal::Key(std::string section, std::string key) {
    FileRefusal r;
    r.kind = Kind::MissingKey;
    r.where = std::move(section);
    r.key = std::move(key);
    return r;
}

// Meant for a value FileWholeNumber has already refused: it does not compare with low and high
// itself. With 1 to 10, "12" parses and is named OutOfRange, while "abc" is named NotANumber.
FileRefusal FileRefusal::Whole(std::string key, std::string value, std::int64_t low, std::int64_t high) {
    FileRefusal r;
    // Must run before value is moved from.
    r.kind = ParseNumber(value) ? Kind::OutOfRange : Kind::NotANumber;
    r.key = std::move(key);
    r.value = std::move(value);
    r.low = std::to_string(low);
    r.high = std::to_string(high);
    return r;
}

FileRefusal FileRefusal::Real(std::string key, std::string value) {
    FileRefusal r;
    // A text that parses can only have been refused by FileRealNumber for its size, hence
    // TooLarge.
    r.kind = ParseNumber(value) ? Kind::TooLarge : Kind::NotANumber;
    r.key = std::move(key);
    r.value = std::move(value);
    return r;
}

// The kind is found with HexText, not ParseNumber, so that "1F" counts as a number. It reads
// r.value because value has been moved from by then. A high of 255 is shown as "0xff".
FileRefusal FileRefusal::Hex(std::string key, std::string value, std::uint32_t high) {
    FileRefusal r;
    r.key = std::move(key);
    r.value = std::move(value);
    // A hexadecimal number that is too large; anything else is no number.
    r.kind = HexText(r.value) ? Kind::OutOfRange : Kind::NotANumber;
    r.low = "0x0";
    r.high = Format("0x%x", high);
    return r;
}

namespace {

// A bound as a refusal names it: whole numbers without decimals.
std::string BoundText(double value) {
    // 250.0 gives "250" and 0.5 gives "0.5". From 1e16 on, %g keeps the text short, as "1e+16",
    // instead of a long row of digits.
    if (value == std::trunc(value) && std::fabs(value) < 1e16) return Format("%.0f", value);
    return Format("%g", value);
}

}  // namespace

FileRefusal FileRefusal::Range(std::string key, std::string value, double low, double high) {
    return Range(std::move(key), std::move(value), BoundText(low), BoundText(high));
}

// The kind is found in order: no number, then one held at the largest double, and whatever is left
// is OutOfRange. The bounds are only texts here, so the caller must have done the comparison.
FileRefusal FileRefusal::Range(std::string key, std::string value, std::string low, std::string high) {
    FileRefusal r;
    r.key = std::move(key);
    r.value = std::move(value);
    const std::optional<double> number = ParseNumber(r.value);
    if (!number) {
        r.kind = Kind::NotANumber;
    } else if (!(std::fabs(*number) < DBL_MAX)) {
        r.kind = Kind::TooLarge;
    } else {
        r.kind = Kind::OutOfRange;
    }
    r.low = std::move(low);
    r.high = std::move(high);
    return r;
}

FileRefusal FileRefusal::Of(Kind kind) {
    FileRefusal r;
    r.kind = kind;
    return r;
}

FileRefusal FileRefusal::NoLineEnd(int line, std::string text) {
    FileRefusal r;
    r.kind = Kind::NoLineEnd;
    r.line = line;
    r.value = std::move(text);
    return r;
}

FileRefusal FileRefusal::ShortTable(std::string section, int lines, long long needed) {
    FileRefusal r;
    r.kind = Kind::ShortTable;
    r.where = std::move(section);
    // A count of lines here, not the place of one.
    r.line = lines;
    r.limit = needed;
    return r;
}

FileRefusal FileRefusal::LongTable(std::string section, int lines, long long announced) {
    // Filled like a short table, so both kinds hand the same fields to their texts; only the kind
    // differs.
    FileRefusal r = ShortTable(std::move(section), lines, announced);
    r.kind = Kind::LongTable;
    return r;
}

FileRefusal FileRefusal::NulByte(int line) {
    FileRefusal r;
    r.kind = Kind::NulByte;
    r.line = line;
    return r;
}

FileRefusal FileRefusal::StrayReturn(int line) {
    FileRefusal r;
    r.kind = Kind::StrayReturn;
    r.line = line;
    return r;
}

FileRefusal FileRefusal::NotAKey(int line, std::string text, std::string key) {
    FileRefusal r;
    r.kind = Kind::NotAKey;
    r.line = line;
    r.value = std::move(text);
    r.key = std::move(key);
    return r;
}

namespace {

// Common start of the refusals that point at one line; the builders add the key or section their
// text names.
FileRefusal LineRefusal(FileRefusal::Kind kind, int line, std::string text) {
    FileRefusal r;
    r.kind = kind;
    r.line = line;
    r.value = std::move(text);
    return r;
}

// A line refused for the section it names, or is written as the header of.
FileRefusal SectionLineRefusal(FileRefusal::Kind kind, int line, std::string text, std::string section) {
    FileRefusal r = LineRefusal(kind, line, std::move(text));
    r.where = std::move(section);
    return r;
}

}  // namespace

FileRefusal FileRefusal::KeyCase(int line, std::string text, std::string key) {
    FileRefusal r = LineRefusal(Kind::KeyCase, line, std::move(text));
    r.key = std::move(key);
    return r;
}

FileRefusal FileRefusal::SectionCase(int line, std::string text, std::string section) {
    return SectionLineRefusal(Kind::SectionCase, line, std::move(text), std::move(section));
}

FileRefusal FileRefusal::NotASection(int line, std::string text, std::string key) {
    FileRefusal r = LineRefusal(Kind::NotASection, line, std::move(text));
    r.key = std::move(key);
    return r;
}

FileRefusal FileRefusal::EndOfFileMark(int line) {
    return LineRefusal(Kind::EndOfFileMark, line, {});
}

FileRefusal FileRefusal::CommandControl(int line, unsigned char character) {
    FileRefusal r = LineRefusal(Kind::CommandControl, line, {});
    // The character's code travels in limit as a number, so the message never has to print the raw
    // character.
    r.limit = character;
    return r;
}

FileRefusal FileRefusal::BracketLine(int line, std::string text, std::string key) {
    FileRefusal r = LineRefusal(Kind::BracketLine, line, std::move(text));
    r.key = std::move(key);
    return r;
}

FileRefusal FileRefusal::UnknownHeader(int line, std::string text, std::string section) {
    return SectionLineRefusal(Kind::UnknownHeader, line, std::move(text), std::move(section));
}

FileRefusal FileRefusal::KeyTwice(int line, std::string text, std::string key, std::string section) {
    FileRefusal r = SectionLineRefusal(Kind::KeyTwice, line, std::move(text), std::move(section));
    r.key = std::move(key);
    return r;
}

FileRefusal FileRefusal::DamagedHeader(int line, std::string text, std::string section) {
    return SectionLineRefusal(Kind::DamagedHeader, line, std::move(text), std::move(section));
}

FileRefusal FileRefusal::HeaderInLine(int line, std::string text, std::string section) {
    return SectionLineRefusal(Kind::HeaderInLine, line, std::move(text), std::move(section));
}

FileRefusal FileRefusal::LongValue(std::string key, std::string value, long long limit) {
    FileRefusal r;
    r.kind = Kind::LongValue;
    r.key = std::move(key);
    r.value = std::move(value);
    r.limit = limit;
    return r;
}

std::optional<unsigned char> FirstControlCharacter(std::string_view text) {
    for (const char c : text) {
        // The cast matters where char is signed: a byte of a UTF-8 letter would be negative and
        // pass for a control character. DEL (0x7F) is let through here, unlike in
        // CommandControlCharacter.
        if (static_cast<unsigned char>(c) < 0x20) return static_cast<unsigned char>(c);
    }
    return std::nullopt;
}

std::optional<unsigned char> CommandControlCharacter(std::string_view line) {
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) return byte;
    }
    return std::nullopt;
}

FileRefusal FileRefusal::ControlCharacter(std::string key, std::string value, unsigned char character) {
    // LongValue fills the same fields; limit then holds the character's code instead of a length.
    FileRefusal r = LongValue(std::move(key), std::move(value), character);
    r.kind = Kind::ControlCharacter;
    return r;
}

// Searches sent but quotes value, since the two may differ: a control character that stands only
// in value refuses nothing.
FileRefusal SentTextRefusal(std::string key, std::string_view sent, std::string value) {
    const std::optional<unsigned char> control = FirstControlCharacter(sent);
    if (!control) return {};
    return FileRefusal::ControlCharacter(std::move(key), std::move(value), *control);
}

std::string FileRefusalReason(const FileRefusal& refusal) {
    // What the file holds shows its control characters; the program's own names hold none.
    FileRefusal r = refusal;
    // Done on the copy, so the caller's refusal keeps the raw texts, and before any c_str() is
    // taken, since assigning would make those pointers invalid.
    for (std::string* text : {&r.where, &r.key, &r.value, &r.low, &r.high}) *text = ShownText(*text);
    // There is no default, so a compiler that checks enum switches can point out a new Kind
    // without a case. The arguments of each case must match the conversions of its text in number,
    // order and type, in every language.
    switch (r.kind) {
        case FileRefusal::Kind::None:
            return {};
        case FileRefusal::Kind::MissingSection:
            return Format(g_TextFileRefusal[kMissingSection], r.where.c_str());
        case FileRefusal::Kind::MissingKey:
            return Format(g_TextFileRefusal[kMissingKey], r.where.c_str(), r.key.c_str());
        case FileRefusal::Kind::NotANumber:
            return Format(g_TextFileRefusal[kNotANumber], r.key.c_str(), r.value.c_str());
        case FileRefusal::Kind::OutOfRange:
            return Format(g_TextFileRefusal[kOutOfRange], r.key.c_str(), r.value.c_str(), r.low.c_str(),
                          r.high.c_str());
        case FileRefusal::Kind::TooLarge:
            return Format(g_TextFileRefusal[kTooLarge], r.key.c_str(), r.value.c_str());
        case FileRefusal::Kind::NoMacro:
            return g_TextFileRefusal[kNoMacro];
        case FileRefusal::Kind::OpenMacro:
            return Format(g_TextFileRefusal[kOpenMacro], r.line);
        case FileRefusal::Kind::LongLine:
            // Passed as an int, while the cases below that use limit pass it as a long long; the
            // conversions in the texts must differ accordingly.
            return Format(g_TextFileRefusal[kLongLine], r.line, static_cast<int>(r.limit));
        case FileRefusal::Kind::FileTooLarge:
            return Format(g_TextFileRefusal[kFileTooLarge], r.limit);
        case FileRefusal::Kind::Empty:
            return g_TextFileRefusal[kEmpty];
        case FileRefusal::Kind::NotFound:
            return g_TextFileAccess[kNotFound];
        case FileRefusal::Kind::Folder:
            return g_TextFileAccess[kFolder];
        case FileRefusal::Kind::Unreadable:
            return g_TextFileAccess[kUnreadable];
        case FileRefusal::Kind::NotAFile:
            return g_TextFileAccess[kNotAFile];
        case FileRefusal::Kind::NoParameters:
            return g_TextFileAccess[kNoParameters];
        case FileRefusal::Kind::NoRows:
            return g_TextFileAccess[kNoRows];
        case FileRefusal::Kind::BadMacroStart:
            return Format(g_TextMacroFileRefusal[kBadMacroStart], r.line);
        case FileRefusal::Kind::MacroListing:
            return g_TextMacroFileRefusal[kMacroListing];
        case FileRefusal::Kind::NoLineEnd:
            return Format(g_TextFileCut[0], r.line, r.value.c_str());
        case FileRefusal::Kind::ShortTable:
            return Format(g_TextFileCut[1], r.where.c_str(), r.line, r.limit);
        case FileRefusal::Kind::NulByte:
            return Format(g_TextFileLines[0], r.line);
        case FileRefusal::Kind::StrayReturn:
            return Format(g_TextFileLines[1], r.line);
        case FileRefusal::Kind::NotAKey:
            return Format(g_TextFileLines[2], r.line, r.value.c_str(), r.key.c_str());
        case FileRefusal::Kind::KeyCase:
            // The bare indices are places in g_TextFileForms and do not follow the order of the
            // cases: ControlCharacter takes 8, before DamagedHeader with 6.
            return Format(g_TextFileForms[0], r.line, r.value.c_str(), r.key.c_str());
        case FileRefusal::Kind::SectionCase:
            return Format(g_TextFileForms[1], r.line, r.value.c_str(), r.where.c_str());
        case FileRefusal::Kind::NotASection:
            return Format(g_TextFileForms[2], r.line, r.value.c_str(), r.key.c_str());
        case FileRefusal::Kind::EndOfFileMark:
            return Format(g_TextFileForms[3], r.line);
        case FileRefusal::Kind::Utf16:
            return g_TextFileForms[4];
        case FileRefusal::Kind::LongValue:
            return Format(g_TextFileForms[5], r.key.c_str(), r.value.c_str(), r.limit);
        case FileRefusal::Kind::ControlCharacter:
            return Format(g_TextFileForms[8], r.key.c_str(), r.value.c_str(), r.limit);
        case FileRefusal::Kind::DamagedHeader:
            // The section is passed twice because each plain conversion uses up one argument;
            // UnknownHeader does the same.
            return Format(g_TextFileForms[6], r.line, r.value.c_str(), r.where.c_str(), r.where.c_str());
        case FileRefusal::Kind::HeaderInLine:
            return Format(g_TextFileForms[7], r.line, r.value.c_str(), r.where.c_str());
        case FileRefusal::Kind::LongTable:
            return Format(g_TextFileCut[2], r.where.c_str(), r.line, r.limit);
        case FileRefusal::Kind::CommandControl:
            return Format(g_TextFileLines[3], r.line, r.limit);
        case FileRefusal::Kind::StrayMacroEnd:
            return Format(g_TextMacroFileRefusal[kStrayMacroEnd], r.line);
        case FileRefusal::Kind::BracketLine:
            return Format(g_TextFileForms[9], r.line, r.value.c_str(), r.key.c_str());
        case FileRefusal::Kind::UnknownHeader:
            return Format(g_TextFileForms[10], r.line, r.value.c_str(), r.where.c_str(), r.where.c_str());
        case FileRefusal::Kind::KeyTwice:
            return Format(g_TextFileForms[11], r.line, r.value.c_str(), r.key.c_str(), r.where.c_str());
    }
    return {};
}

std::string FileRefusalText(const FileRefusal& refusal, const std::string& path,
                            const std::string& separator) {
    // The path is made showable here; FileRefusalReason does that for the texts of the refusal
    // itself.
    return Format(g_TextFileRefusal[kRefused], ShownText(path).c_str()) + separator +
           FileRefusalReason(refusal);
}

void ReportFileRefusal(const FileRefusal& refusal, const std::string& path, bool showBox) {
    // An empty refusal reports nothing, so a reader's result can be passed on without a test.
    if (!refusal) return;
    // Tested before showBox, so a batch run gets its line even when the caller wants no box.
    if (Batch()) {
        NoteOnStandardError(FileRefusalText(refusal, path, " "));
        return;
    }
    if (!showBox) return;
    ui::MessageRequest box;
    box.caption = g_TextEtsStatus[kErrorCaption];
    box.text = FileRefusalText(refusal, path, "\n\n");
    box.icon = ui::Icon::Error;
    ui::prompter().messageBox(box);
}

void NoteOnStandardError(const std::string& text) {
    // The paragraphs of a box text joined by a blank: one line, as a script reads a reason.
    std::string line;
    bool pendingBreak = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            // A break is only remembered here and written as one blank before the next character.
            // "A\n\nB" becomes "A B", while line ends at the start or the end of the text leave
            // nothing behind.
            pendingBreak = !line.empty();
            continue;
        }
        if (pendingBreak) line += ' ';
        pendingBreak = false;
        line += c;
    }
    // A name given by its bytes (one that is no UTF-8) is shown with them escaped.
    std::fprintf(stderr, "kelvane: %s\n", NonUtf8Escaped(line).c_str());
    // Pushes the line out at once, even where stderr has been given a buffer.
    std::fflush(stderr);
}
