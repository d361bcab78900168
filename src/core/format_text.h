#pragma once
// printf into a string of the size it needs: commands and texts with long values never
// overrun a buffer; and a quoted text as a message shows it.
#include <cstdio>
#include <string>
#include <string_view>

template <class... Args>
std::string FormatText(const char* format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

// A text that came from a file or from the controller as a message quotes it, on standard error
// or in a box: each control character (below a blank, and DEL) shown as "\x1B", so that a
// terminal shows it rather than acting on it, and the line stays one line. Other bytes, a
// backslash too, stay as they are.
inline std::string ShownText(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        shown += "\\x";
        shown += kDigits[byte >> 4];
        shown += kDigits[byte & 0xF];
    }
    return shown;
}

// A text as a terminal shows it, whatever its bytes: each byte that is no part of a UTF-8
// character (a Latin-1 "ü" in the name of a file from an old share or stick) shown as
// "\xFC", so that the name can be told and typed again; all else stays as it is.
std::string NonUtf8Escaped(std::string_view text);
