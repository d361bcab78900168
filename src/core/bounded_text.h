#pragma once
// A text field of the settings and images that the Windows program kept in a
// zero-terminated char[N]: it never holds more than N-1 characters, however it
// is written, so readers and pages need no cap of their own.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/codepage.h"

template <std::size_t N>
class BoundedText {
    static_assert(N > 1, "a text field holds at least one character");

  public:
    static constexpr std::size_t kMaxChars = N - 1;

    BoundedText() = default;
    explicit BoundedText(std::string_view text) : text_(cp1252::truncateChars(text, kMaxChars)) {}

    BoundedText& operator=(std::string_view text) {
        text_ = cp1252::truncateChars(text, kMaxChars);
        return *this;
    }
    BoundedText& operator=(const char* text) { return *this = std::string_view(text); }
    BoundedText& operator=(const std::string& text) { return *this = std::string_view(text); }

    const std::string& str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    bool empty() const { return text_.empty(); }
    void clear() { text_.clear(); }
    operator std::string_view() const { return text_; }  // NOLINT

    friend bool operator==(const BoundedText& a, const BoundedText& b) = default;
    friend bool operator==(const BoundedText& a, std::string_view b) { return a.text_ == b; }

  private:
    std::string text_;  // UTF-8
};
