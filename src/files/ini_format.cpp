/*
 * Converts between the bytes of a settings or parameter file and its lines, keys and values.
 * Reading goes from ReadIniBytes through IniTextOf to UTF-8 text, which SplitIniLines cuts and
 * ParseIniLine takes apart. Writing collects UTF-8 lines in an IniOut and encodes them only in
 * save, so the text in memory keeps plain line feeds. The number writers put their lines into the
 * same IniOut.
 */
#include "files/ini_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "files/file_bytes.h"
#include "files/text_file.h"
#include "platform/codepage.h"
#include "platform/safe_write.h"

namespace {

std::string WithoutLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

std::string_view SkipBlanks(std::string_view text) {
    // Only the space counts as a blank; a tab stays.
    const auto first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string ToFileBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    // The last line gets CR LF as well, even when the text did not end in a line feed.
    for (const std::string& line : SplitIniLines(text)) {
        out += cp1252::lineToFile(line);
        out += "\r\n";
    }
    return out;
}

}  // namespace

std::string IniTextOf(std::string_view bytes) {
    const TextLines split = SplitTextLines(bytes);
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < split.lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += cp1252::lineFromFile(split.lines[i].text);
    }
    // The last line ended as the others did.
    if (!split.lines.empty() && !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        text += '\n';
    return text;
}

namespace {

// printf into a string of the needed size: lines of huge values never overrun.
template <class... Args>
std::string Printf(const char* format, Args... args) {
    // The first call only measures. The second may write size + 1 characters because the string's
    // own terminator has room for the closing NUL.
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

// Fixed-point text with a decimal point whatever the C locale says.
std::string FixedText(double value, int decimals) {
    // Enough for a finite double of 309 digits before the point, with its sign, the point and 17
    // decimals.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc{}) return Printf("%.*f", decimals, value);
    return std::string(buffer, result.ptr);
}

int DecimalsFor(double value) {
    const double m = std::fabs(value);
    if (m < 1e-8) return 17;
    if (m < 1e-7) return 16;
    if (m < 1e-6) return 15;
    if (m < 1e-4) return 14;
    if (m < 1e-3) return 13;
    return 12;
}

}  // namespace

bool ReadIniBytes(const std::string& path, std::string& bytes, FileRefusal* refusal) {
    FileRefusal refused = ReadFileBytes(path, kIniFileMaxBytes, bytes);
    // Taken before the move, after which refused can no longer be asked.
    const bool read = !refused;
    if (refusal != nullptr) *refusal = std::move(refused);
    return read;
}

bool ReadIniText(const std::string& path, std::string& text) {
    std::string bytes;
    if (!ReadIniBytes(path, bytes)) return false;
    text = IniTextOf(bytes);
    return true;
}

std::vector<std::string> SplitIniLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

IniLine ParseIniLine(std::string_view line) {
    line = SkipBlanks(line);
    const auto eq = line.find('=');
    IniLine out;
    out.key = cp1252::truncateChars(WithoutLineEnds(line.substr(0, eq)), kIniKeyMaxChars);
    if (eq == std::string_view::npos) return out;
    std::string_view value = SkipBlanks(line.substr(eq + 1));
    const std::string cut = WithoutLineEnds(value.substr(0, value.find('[')));
    // Blanks are skipped again, since a dropped CR may have stood before them. From "Vel=  12.5
    // [mm]" the value is "12.5 ".
    out.value = SkipBlanks(cut);
    return out;
}

void IniOut::line(std::string_view text) {
    text_ += text;
    text_ += '\n';
}

void IniOut::keyValue(std::string_view key, std::string_view value) {
    text_ += key;
    text_ += '=';
    line(value);
}

void IniOut::keyInt(std::string_view key, long long value) {
    keyValue(key, std::to_string(value));
}

int IniOut::save(const std::string& path) const {
    return files::safeWrite(path, ToFileBytes(text_));
}

std::string IniNumberText(double value, int integer) {
    const bool whole = integer != 0 || value == 0;
    std::string text = FixedText(value, whole ? 0 : DecimalsFor(value));
    // Leaves before the trimming, which would turn 100 into 1.
    if (whole) return text;
    // At least 12 decimals guarantee a point, at which the trimming stops: 3 starts as
    // 3.000000000000, is cut to "3." and then to "3".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

int WriteIniDouble(IniOut* file, std::string_view key, double value, int integer) {
    if (file == nullptr) return 0;
    file->keyValue(key, IniNumberText(value, integer));
    return 1;
}

int WriteIniHex(IniOut* file, std::string_view key, unsigned value, int digits) {
    if (file == nullptr) return 0;
    // The width comes from digits: 255 with 4 digits gives 0x00ff. The key is copied because a
    // string_view need not end in NUL.
    file->line(Printf("%s=0x%0*x", std::string(key).c_str(), digits, value));
    return 1;
}
