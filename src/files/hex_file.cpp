/*
 * Checks the text of a firmware image and turns its records into the buffer that the download
 * sends. ReadHexFileText gives the text and SplitHexFileLines cuts it; the lines then serve both
 * SurveyHexFile, which judges the whole image, and ConvertHexLines, which merges neighbouring
 * records and writes them. The conversion tests no checksum, so the survey has to come first. A
 * record under conversion lives in a HexLineSlot whose number fields must match its text, so
 * ParseHexLine runs again whenever the text is replaced.
 */
#include "files/hex_file.h"

#include <cstdio>

#include "files/file_bytes.h"
#include "files/text_file.h"

namespace {

constexpr std::size_t kReadPiece = 254;
constexpr std::size_t kWorkSize = 256;
constexpr int kDataRecord = 0;
constexpr int kEndRecord = 1;
constexpr int kLastRecordType = 5;
constexpr int kProgressEvery = 200;

// Lower case is taken only on request: validation and the checksum accept it, ParseHex does not,
// so a record with a lower-case head stays unparsed and is not merged.
int HexDigit(char c, bool lowerCaseToo) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (lowerCaseToo && c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The line up to its first CR or LF, with one CR in its place; empty when nothing lies
// before the cut.
std::string CutLine(const std::string& line) {
    const std::size_t cut = line.find_first_of("\r\n");
    if (cut == std::string::npos) return line;
    if (cut == 0) return {};
    return line.substr(0, cut) + '\r';
}

// The data digits of a slot's text: twice its length, 8 characters after its ":".
std::string_view DataDigits(const HexLineSlot& slot) {
    // A slot whose type was parsed is at least this long; for a shorter text substr would throw. A
    // text that ends within the data gives a shorter view, which FormatHexRecord compares with the
    // length.
    const std::size_t colon = slot.text.find(':');
    return std::string_view(slot.text).substr(colon + 9, static_cast<std::size_t>(slot.length) * 2);
}

bool HasRecordStart(const HexLineSlot& slot) {
    const std::size_t colon = slot.text.find(':');
    return colon != std::string::npos && colon + 1 < slot.text.size();
}

// A record written with lower-case digits is sent as it stands.
bool HasLowerCaseDigit(const std::string& text) {
    return text.find_first_of("abcdef") != std::string::npos;
}

bool Mergeable(const HexLineSlot& a, const HexLineSlot& b, int mergeLimit) {
    if (HasLowerCaseDigit(a.text) || HasLowerCaseDigit(b.text)) return false;
    // a.end is not wrapped at 64 KiB: a record at FFF0 with 16 bytes ends at FFFF, and no 4-digit
    // address equals 10000, so no merge crosses that border.
    return a.type == kDataRecord && b.type == kDataRecord && a.length >= 1 && b.length >= 1 &&
           b.start == a.end + 1 && a.length + b.length <= mergeLimit;
}

}  // namespace

int ParseHex(std::string_view text, int digits) {
    if (text.size() < 2 || text.size() < static_cast<std::size_t>(digits)) return -1;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = HexDigit(text[static_cast<std::size_t>(i)], false);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}

int ParseHexLine(HexLineSlot& slot) {
    slot.start = slot.end = slot.length = slot.type = -1;
    const std::size_t colon = slot.text.find(':');
    if (colon == std::string::npos || colon + 1 >= slot.text.size()) return -1;
    const std::string_view rest = std::string_view(slot.text).substr(colon + 1);
    const int count = ParseHex(rest, 2);
    const int address = rest.size() > 2 ? ParseHex(rest.substr(2), 4) : -1;
    const int type = rest.size() > 6 ? ParseHex(rest.substr(6), 2) : -1;
    if (count < 0 || address < 0 || type < 0) return -1;
    slot.length = count;
    slot.start = address;
    // The last address used, inclusive: 0100 with 16 bytes gives 010F. A record without data ends
    // one before its start.
    slot.end = address + count - 1;
    slot.type = type;
    return type;
}

bool FormatHexRecord(const HexLineSlot& a, const HexLineSlot& b, std::string& out, std::size_t size) {
    out.clear();
    const int sum = a.length + b.length;
    // The byte count has two digits, hence 255. The text takes 1 + 8 + 2 * sum + 2 characters, and
    // one more is kept free.
    if (sum < 0 || sum > 255 || static_cast<std::size_t>(2 * sum + 12) > size) return false;
    if (!HasRecordStart(a) || !HasRecordStart(b)) return false;
    const std::string_view dataA = DataDigits(a);
    const std::string_view dataB = DataDigits(b);
    if (dataA.size() != static_cast<std::size_t>(a.length) * 2 ||
        dataB.size() != static_cast<std::size_t>(b.length) * 2)
        return false;
    char head[16];
    std::snprintf(head, sizeof head, ":%02X%04X%02X", sum, a.start & 0xFFFF, a.type & 0xFF);
    out = head;
    out.append(dataA).append(dataB);
    // The checksum makes all bytes add up to 0 modulo 256. Merging 01 at 0000 with 02 at 0001
    // gives 02 00 00 00 01 02, which add up to 5, so FB follows. The outer mask turns 100 into 00
    // when the total is already a multiple of 256.
    unsigned total = 0;
    for (std::size_t i = 1; i + 1 < out.size(); i += 2)
        total += static_cast<unsigned>(HexDigit(out[i], true) * 16 + HexDigit(out[i + 1], true));
    char check[4];
    std::snprintf(check, sizeof check, "%02X", (0x100 - (total & 0xFF)) & 0xFF);
    out += check;
    return true;
}

std::vector<std::string> SplitHexFileLines(std::string_view content) {
    std::vector<std::string> lines;
    while (!content.empty()) {
        std::size_t take = content.find('\n');
        take = take == std::string_view::npos ? content.size() : take + 1;
        // The line feed counts towards the piece: 254 characters and a line feed become two
        // pieces, the second only the line feed.
        take = std::min(take, kReadPiece);
        lines.emplace_back(content.substr(0, take));
        content.remove_prefix(take);
    }
    return lines;
}

bool IsValidHexRecord(std::string_view line) {
    // Eleven characters are the colon and the five bytes every record has: count, two address
    // bytes, type and checksum. The even number of digits keeps line[i + 1] inside the line below.
    if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0) return false;
    std::vector<int> bytes;
    for (std::size_t i = 1; i < line.size(); i += 2) {
        const int high = HexDigit(line[i], true);
        const int low = HexDigit(line[i + 1], true);
        if (high < 0 || low < 0) return false;
        bytes.push_back(high * 16 + low);
    }
    if (bytes.size() != static_cast<std::size_t>(bytes[0]) + 5) return false;
    if (bytes[3] > kLastRecordType) return false;
    // The checksum byte is part of the total: the end record :00000001FF adds up to 100
    // hexadecimal, whose low byte is 0.
    unsigned total = 0;
    for (int b : bytes) total += static_cast<unsigned>(b);
    return (total & 0xFF) == 0;
}

HexFileSurvey SurveyHexFile(const std::vector<std::string>& lines) {
    HexFileSurvey survey;
    bool wellFormed = true;
    bool ended = false;
    for (const std::string& raw : lines) {
        ++survey.lines;
        if (raw.rfind(":1", 0) == 0) ++survey.records16;
        if (raw.rfind(":2", 0) == 0) ++survey.records32;
        const std::string_view line = std::string_view(raw).substr(0, raw.find_first_of("\r\n"));
        // The record ends the line: what follows a carriage return inside the line would be
        // hidden from the download.
        if (raw.find_first_not_of("\r\n", line.size()) != std::string::npos) wellFormed = false;
        if (line.empty()) {
            // Reading stops at an empty line: one before the end record would cut the image.
            if (!ended) wellFormed = false;
            continue;
        }
        // The boot loader ends at the end record: records behind it would never be sent.
        if (ended) wellFormed = false;
        if (!IsValidHexRecord(line)) wellFormed = false;
        if (line.size() >= 9 && line.substr(7, 2) == "01") ended = true;
    }
    survey.valid = wellFormed && ended;
    return survey;
}

int HexMergeLimit(bool ipConnection) {
    return ipConnection ? 128 : 64;
}

int ConvertHexLines(const std::vector<std::string>& lines, int mergeLimit, std::string& buffer,
                    const std::function<void(int)>& progress) {
    buffer.clear();
    const auto report = [&](int i) {
        if (progress && i % kProgressEvery == 0) progress(i);
    };
    std::size_t next = 0;
    int i = 0;
    int records = 0;
    const auto readLine = [&](HexLineSlot& slot) {
        if (next >= lines.size()) return false;
        slot.text = CutLine(lines[next++]);
        if (slot.text.empty()) return false;
        ++i;
        ParseHexLine(slot);
        return true;
    };
    HexLineSlot a;
    HexLineSlot b;
    if (!readLine(a)) return 0;
    for (;;) {
        const bool bHolds = readLine(b);
        // a waits while b is read ahead. After a merge a holds both records and the next line is
        // tried against it, so a run grows until the address jumps, the limit is reached or the
        // text would not fit.
        if (bHolds && Mergeable(a, b, mergeLimit)) {
            std::string merged;
            if (FormatHexRecord(a, b, merged, kWorkSize)) {
                a.text = std::move(merged);
                // Gives a its new end and length; without this the next line's address would be
                // compared with the old end.
                ParseHexLine(a);
                report(i);
                continue;
            }
        }
        buffer += a.text;
        buffer += '\r';
        ++records;
        if (!bHolds) break;
        a = std::move(b);
        b = HexLineSlot{};
        ParseHexLine(a);
        report(i);
    }
    return records;
}

FileRefusal ReadHexFileBytes(const std::string& path, std::string& bytes) {
    return ReadFileBytes(path, kHexFileMaxBytes, bytes);
}

FileRefusal HexFileText(std::string_view bytes, std::string& text) {
    const TextLines split = SplitTextLines(bytes);
    if (split.unreadable()) return split.refusal;
    std::string joined;
    joined.reserve(bytes.size() + split.lines.size());
    for (const TextLine& line : split.lines) joined.append(line.text).append(1, '\n');
    text = std::move(joined);
    return {};
}

FileRefusal ReadHexFileText(const std::string& path, std::string& text) {
    std::string bytes;
    if (FileRefusal refusal = ReadHexFileBytes(path, bytes)) return refusal;
    return HexFileText(bytes, text);
}
