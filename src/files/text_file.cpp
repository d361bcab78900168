#include "files/text_file.h"

#include "platform/codepage.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool BlankOnly(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

TextLines SplitTextLines(std::string_view bytes) {
    TextLines out;
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) bytes.remove_prefix(kUtf8Mark.size());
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
    if (start < bytes.size()) {
        const std::string_view last = bytes.substr(start);
        out.lines.push_back({number, last});
        if (!BlankOnly(last)) refuse(FileRefusal::NoLineEnd(number, cp1252::lineFromFile(last)));
    }
    return out;
}

std::string_view TrimmedKey(std::string_view key) {
    const std::size_t first = key.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = key.find_last_not_of(" \t");
    return key.substr(first, last - first + 1);
}
