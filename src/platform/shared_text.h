#pragma once
// A text that two threads read and write. Every access copies under a lock, so a reader
// never sees a write half done; what one call returns may be out of date at the next.
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

class SharedText {
  public:
    SharedText() = default;
    SharedText(const char* text) : text_(text) {}
    SharedText(const SharedText&) = delete;
    SharedText& operator=(const SharedText&) = delete;

    SharedText& operator=(std::string text) {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
        return *this;
    }
    SharedText& operator=(const char* text) { return *this = std::string(text); }
    std::string str() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    operator std::string() const { return str(); }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return text_.size();
    }
    bool empty() const { return size() == 0; }

    friend bool operator==(const SharedText& a, std::string_view b) {
        std::lock_guard lock(a.mutex_);
        return a.text_ == b;
    }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& t) { return out << t.str(); }

  private:
    mutable std::mutex mutex_;
    std::string text_;
};
