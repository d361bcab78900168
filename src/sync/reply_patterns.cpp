#include "sync/reply_patterns.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

const char* SkipBlanks(const char* at) {
    while (IsBlank(*at)) ++at;
    return at;
}

// No further integer: neither one in range nor one beyond it.
bool NoFurtherInt(ReplyScan& scan) {
    int extra = 0;
    return !scan.Int(extra) && !scan.Spoiled();
}

bool NoFurtherNumber(ReplyScan& scan) {
    double extra = 0.0;
    return !scan.Number(extra);
}

}  // namespace

bool ReplyScan::Int(int& value) {
    const char* start = SkipBlanks(at_);
    // A sign followed by a blank is no number, for sscanf as for strtoll.
    const char* digits = *start == '+' || *start == '-' ? start + 1 : start;
    if (IsBlank(*digits)) return false;
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(start, &end, 10);
    if (end == start) return false;
    at_ = end;
    if (errno == ERANGE || read < INT_MIN || read > INT_MAX) {
        spoiled_ = true;
        return false;
    }
    value = static_cast<int>(read);
    return true;
}

bool ReplyScan::Number(double& value) {
    int used = 0;
    if (std::sscanf(at_, "%lf%n", &value, &used) != 1) return false;
    at_ += used;
    return true;
}

bool ReplyScan::Hex(unsigned& value) {
    const char* start = SkipBlanks(at_);
    const bool negative = *start == '-';
    const char* digits = *start == '+' || *start == '-' ? start + 1 : start;
    if (IsBlank(*digits) || *digits == '+' || *digits == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long read = std::strtoull(digits, &end, 16);
    if (end == digits) return false;
    at_ = end;
    if (errno == ERANGE || read > UINT_MAX) {
        spoiled_ = true;
        return false;
    }
    // sscanf takes "-1" as the complement, as strtoul does.
    value = negative ? 0u - static_cast<unsigned>(read) : static_cast<unsigned>(read);
    return true;
}

bool ReplyScan::Char(char c) {
    if (*at_ != c) return false;
    ++at_;
    return true;
}

int ReplyScan::Ints(int* values, int n) {
    int read = 0;
    while (read < n && Int(values[read])) ++read;
    return read;
}

std::optional<int> OneInt(const std::string& reply) {
    ReplyScan scan(reply);
    int value = 0;
    if (!scan.Int(value) || !NoFurtherInt(scan)) return std::nullopt;
    return value;
}

std::optional<double> OneNumber(const std::string& reply) {
    double value = 0.0, extra = 0.0;
    if (std::sscanf(reply.c_str(), "%lf %lf", &value, &extra) != 1) return std::nullopt;
    return value;
}

std::optional<std::array<int, 2>> TwoInts(const std::string& reply) {
    ReplyScan scan(reply);
    std::array<int, 2> values{};
    if (scan.Ints(values.data(), 2) != 2 || !NoFurtherNumber(scan)) return std::nullopt;
    return values;
}

std::optional<std::array<double, 2>> TwoNumbers(const std::string& reply) {
    std::array<double, 2> values{};
    double extra = 0.0;
    if (std::sscanf(reply.c_str(), "%lf %lf %lf", &values[0], &values[1], &extra) != 2) return std::nullopt;
    return values;
}

std::optional<std::array<int, 3>> ThreeInts(const std::string& reply) {
    ReplyScan scan(reply);
    std::array<int, 3> values{};
    if (scan.Ints(values.data(), 3) != 3 || !NoFurtherNumber(scan)) return std::nullopt;
    return values;
}

std::optional<double> AtLeastOneNumber(const std::string& reply) {
    double value = 0.0, extra = 0.0;
    const int n = std::sscanf(reply.c_str(), "%lf %lf", &value, &extra);
    if (n != 1 && n != 2) return std::nullopt;
    return value;
}

std::optional<int> AtLeastOneInt(const std::string& reply) {
    ReplyScan scan(reply);
    int value = 0;
    if (!scan.Int(value)) return std::nullopt;
    return value;
}

std::optional<int> StrictInt(const std::string& reply) {
    ReplyScan scan(reply);
    int value = 0;
    if (!scan.Int(value) || !NoFurtherNumber(scan)) return std::nullopt;
    return value;
}

std::optional<double> FirstNumber(const std::string& reply) {
    double value = 0.0;
    if (std::sscanf(reply.c_str(), "%lf", &value) != 1) return std::nullopt;
    return value;
}

std::optional<int> FirstInt(const std::string& reply) {
    ReplyScan scan(reply);
    int value = 0;
    if (!scan.Int(value)) return std::nullopt;
    return value;
}

int IntList(const std::string& reply, int* values, int n) {
    ReplyScan scan(reply);
    const int read = scan.Ints(values, n);
    return scan.Spoiled() ? 0 : read;
}

int IntList(const std::string& reply, std::array<int, 4>& values) {
    return IntList(reply, values.data(), 4);
}

std::optional<int> BitString(const std::string& reply, std::size_t length) {
    if (reply.size() < length) return std::nullopt;
    int mask = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (reply[i] != '0' && reply[i] != '1') return std::nullopt;
        if (reply[i] == '1') mask |= 1 << i;
    }
    return mask;
}

std::vector<std::string> LineWords(const std::string& line) {
    const std::string text = line.substr(0, line.find_first_of("\r\n"));
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}
