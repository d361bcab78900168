#pragma once
// Records the words actions flash on their buttons while it lives, so that a test sees the
// word itself rather than catching the button's caption at some moment of the flash.
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/result_word.h"

class ResultWords {
  public:
    ResultWords() {
        ui::setResultWordObserver([this](int id, const std::string& word) { words_.emplace_back(id, word); });
    }
    ~ResultWords() { ui::setResultWordObserver(nullptr); }
    ResultWords(const ResultWords&) = delete;
    ResultWords& operator=(const ResultWords&) = delete;

    // The last word shown on the button, or "" when none was.
    std::string Last(int buttonId) const {
        for (auto it = words_.rbegin(); it != words_.rend(); ++it)
            if (it->first == buttonId) return it->second;
        return {};
    }
    void Clear() { words_.clear(); }

  private:
    std::vector<std::pair<int, std::string>> words_;
};
