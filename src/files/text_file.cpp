/*
 * Cuts a file's bytes into numbered lines, noting the first rule they break, and compares keys and
 * section headers loosely so that a nearly right one can be named to the user. The lines and
 * trimmed keys are views into the caller's text, which must outlive them.
 */
#include "files/text_file.h"

#include <algorithm>

#include "platform/codepage.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr char kEndOfFileMark = '\x1A';  // Ctrl-Z

bool BlankOnly(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// Folds A to Z only, whatever the locale; other bytes must match exactly.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Text in UTF-16: its byte-order mark, or, without one, a NUL beside every character of the
// beginning of the file (the two bytes of each Latin letter, digit or sign).
bool Utf16(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
    // At most 32 pairs are looked at, and one alone proves nothing. nul is the zero byte's place
    // in the pair: "a\0b\0" passes with 1. The other byte must not be zero, so a run of NULs is no
    // UTF-16.
    const std::size_t pairs = std::min<std::size_t>(bytes.size(), 64) / 2;
    if (pairs < 2) return false;
    for (const std::size_t nul : {std::size_t{0}, std::size_t{1}}) {
        bool every = true;
        for (std::size_t i = 0; i < pairs && every; ++i)
            every = bytes[2 * i + nul] == '\0' && bytes[2 * i + 1 - nul] != '\0';
        if (every) return true;
    }
    return false;
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::size_t FindIgnoringCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return std::string_view::npos;
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
        if (SameIgnoringCase(text.substr(at, part.size()), part)) return at;
    }
    return std::string_view::npos;
}

TextLines SplitTextLines(std::string_view bytes) {
    TextLines out;
    // Tested before the walk, which would otherwise report the text's zero bytes as NULs.
    if (Utf16(bytes)) {
        out.refusal = FileRefusal::Of(FileRefusal::Kind::Utf16);
        return out;
    }
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) bytes.remove_prefix(kUtf8Mark.size());
    // The end-of-file mark ends the last line: the file was not cut there.
    const std::size_t marks = bytes.size() - (bytes.find_last_not_of(kEndOfFileMark) + 1);
    // With nothing but marks, npos + 1 wraps to 0 and all of them are removed.
    const bool endMarked = marks > 0;
    bytes.remove_suffix(marks);
    const bool lineFeeds = bytes.find('\n') != std::string_view::npos;
    const auto refuse = [&out](FileRefusal refusal) {
        if (!out.refusal) out.refusal = std::move(refusal);
    };
    std::size_t start = 0;
    std::size_t pos = 0;
    int number = 1;
    while (pos < bytes.size()) {
        const char c = bytes[pos];
        std::size_t endLength = 0;
        if (c == '\n') {
            endLength = 1;
        } else if (c == '\r') {
            if (pos + 1 < bytes.size() && bytes[pos + 1] == '\n') {
                endLength = 2;
            } else if (!lineFeeds || pos + 1 == bytes.size()) {
                endLength = 1;
            } else {
                refuse(FileRefusal::StrayReturn(number));
            }
        } else if (c == '\0') {
            refuse(FileRefusal::NulByte(number));
        } else if (c == kEndOfFileMark) {
            refuse(FileRefusal::EndOfFileMark(number));
        }
        if (endLength == 0) {
            ++pos;
            continue;
        }
        out.lines.push_back({number, bytes.substr(start, pos - start)});
        pos += endLength;
        start = pos;
        ++number;
    }
    // A blank rest is still returned as a line, but refuses nothing.
    if (start < bytes.size()) {
        const std::string_view last = bytes.substr(start);
        out.lines.push_back({number, last});
        if (!BlankOnly(last) && !endMarked)
            refuse(FileRefusal::NoLineEnd(number, cp1252::lineFromFile(last)));
    }
    return out;
}

std::string_view TrimmedKey(std::string_view key) {
    const std::size_t first = key.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = key.find_last_not_of(" \t");
    return key.substr(first, last - first + 1);
}

namespace {

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Whether the texts are the same but for one character lost, put in or changed (letter case
// aside).
bool WithinOneEdit(std::string_view a, std::string_view b) {
    // The longer text goes into a, which also keeps the unsigned difference below from wrapping.
    if (a.size() < b.size()) std::swap(a, b);
    if (a.size() - b.size() > 1) return false;
    std::size_t i = 0;
    while (i < b.size() && Lower(a[i]) == Lower(b[i])) ++i;
    if (i == b.size()) return true;
    // Past the first difference: the rest the same, one character skipped in a or in both.
    const std::size_t skipB = a.size() == b.size() ? 1 : 0;
    // "[Vorix]" and "[Vorx]" part at 4; skipping the "i" in a alone leaves "x]" in both.
    return SameIgnoringCase(a.substr(i + 1), b.substr(i + skipB));
}

}  // namespace

bool ResemblesHeader(std::string_view line, std::string_view header) {
    if (line.find('=') != std::string_view::npos) return false;
    std::string packed;
    for (const char c : line)
        if (!IsBlankOrTab(c)) packed += c;
    // An undamaged header passes too, so NameDamagedHeader also asks headsASection.
    return !packed.empty() && WithinOneEdit(packed, header);
}

FileRefusal NameDamagedHeader(FileRefusal refusal, int lines, const std::function<std::string(int)>& lineText,
                              const std::function<bool(std::string_view)>& headsASection) {
    if (refusal.kind != FileRefusal::Kind::MissingSection) return refusal;
    for (int n = 1; n <= lines; ++n) {
        const std::string text = lineText(n);
        // A line already taken as a header is passed over: it may rightly head another section
        // whose name differs by one character.
        if (ResemblesHeader(text, refusal.where) && !headsASection(text))
            return FileRefusal::DamagedHeader(n, text, refusal.where);
    }
    return refusal;
}

std::size_t HeaderPlace(std::string_view key, std::string_view header) {
    const std::size_t at = key.find(header);
    if (at == std::string_view::npos) return 0;
    const std::size_t first = key.find_first_not_of(" \t");
    // "; [Morva]" gives 2, "  [Morva]" gives 0, as only blanks precede it. 0 can also mean not
    // found, since a header at 0 has no text before it.
    return at == first ? 0 : at;
}
