/*
 * Finds the port or address to connect to among the command-line words. A batch word anywhere
 * empties the result; otherwise the first address and the first port are kept, and the address
 * wins. The same two tests decide which words are listed as ignored.
 */
#include "link/start_port.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Four groups of 1 to 3 digits, each at most 255, separated by dots.
bool IsDottedAddress(const std::string& word) {
    int groups = 0;
    std::size_t i = 0;
    while (i <= word.size()) {
        std::size_t digits = 0;
        int value = 0;
        // A fourth digit is read only so that the check below refuses it; the limit also keeps
        // value small.
        while (i < word.size() && IsDigit(word[i]) && digits < 4) {
            value = value * 10 + (word[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++groups;
        if (i == word.size()) return groups == 4;
        if (word[i] != '.' || groups == 4) return false;
        ++i;
    }
    return false;
}

std::string ComPort(const std::string& word) {
    if (word.size() < 4 || word.compare(0, 3, "COM") != 0) return {};
    int number = 0;
    // Reading stops once number exceeds 255, so long digit strings cannot overflow. "COM007"
    // becomes "COM7", while "COM0" and "COM256" are refused.
    std::size_t i = 3;
    while (i < word.size() && IsDigit(word[i]) && number <= 255) number = number * 10 + (word[i++] - '0');
    if (i == 3 || number < 1 || number > 255) return {};
    return "COM" + std::to_string(number);
}

bool AsksForBatchRun(const std::string& word) {
    std::string lower = word;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // The ending may stand anywhere in the word and in either case, so "Setup.INI" matches.
    for (const char* kind : {".ini", ".vrx", ".ets", ".cor", ".mac", ".ins"}) {
        if (lower.find(kind) != std::string::npos) return true;
    }
    // These keywords are case-sensitive, and READ must be the whole word.
    return word == "READ" || word.find("MACCLR") != std::string::npos;
}

}  // namespace

std::string StartPortFromArguments(const std::vector<std::string>& arguments) {
    std::string address;
    std::string port;
    for (const std::string& word : arguments) {
        if (AsksForBatchRun(word)) return {};
        if (address.empty() && word.size() < 24 && IsDottedAddress(word)) address = word;
        if (port.empty()) port = ComPort(word);
    }
    return address.empty() ? port : address;
}

std::vector<std::string> IgnoredStartArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> ignored;
    for (const std::string& word : arguments) {
        if (ComPort(word).empty() && !(word.size() < 24 && IsDottedAddress(word))) ignored.push_back(word);
    }
    return ignored;
}
