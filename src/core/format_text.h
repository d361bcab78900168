#pragma once
// printf into a string of the size it needs: commands and texts with long values never
// overrun a buffer.
#include <cstdio>
#include <string>

template <class... Args>
std::string FormatText(const char* format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}
