/*
 * Turns a controller's reply text into typed values, or into none or 0 when the text does not fit
 * what is asked for. The pattern functions mostly put a ReplyScan over the reply, read their items
 * from left to right and then ask Whole whether anything but blanks is left. The scan carries its
 * position and a spoiled mark from one read to the next, so the order of the reads matters and
 * Whole comes last. CharList and LineWords walk the string themselves, the latter taking any text.
 */
#include "sync/reply_patterns.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/reply_number.h"

namespace {

// The cast is needed because isspace is undefined for a negative char, which a reply byte above
// 127 can be.
bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Needs no end pointer: the NUL that ends the text is no blank, so the loop stops there at the
// latest and end_ - start is never negative.
const char* SkipBlanks(const char* at) {
    while (IsBlank(*at)) ++at;
    return at;
}

// A pattern's values, taken only when they are the whole reply.
template <class T>
std::optional<T> IfWhole(const ReplyScan& scan, bool read, T value) {
    // For "7 junk" the read succeeds with 7, but Whole then finds the junk and the value is
    // dropped.
    if (!read || !scan.Whole()) return std::nullopt;
    return value;
}

// Further numbers only, then the end: a list longer than the pattern reads.
bool OnlyNumbersLeft(ReplyScan& scan) {
    double extra = 0.0;
    // The loop stops in front of the first text that is no number, and Whole then tells the end of
    // the reply from foreign text.
    while (scan.Number(extra)) {
    }
    return scan.Whole();
}

}  // namespace

bool ReplyScan::Int(int& value) {
    const char* start = SkipBlanks(at_);
    bool outOfRange = false;
    const std::size_t length = reply_number::readInt(
        std::string_view(start, static_cast<std::size_t>(end_ - start)), value, outOfRange);
    // The position stays in front of the blanks, so a later Whole still meets the text that was no
    // integer.
    if (length == 0) return false;
    at_ = start + length;
    // The digits are already passed here, so without the mark an out of range integer at the end
    // of a reply would look like a reply read whole.
    if (outOfRange) {
        spoiled_ = true;
        return false;
    }
    return true;
}

bool ReplyScan::Number(double& value) {
    // A number ends where its form does (platform/reply_number.h): sscanf would take "2.5e-",
    // a number cut inside its exponent, whole, and strtod "nan", "inf" and "0x1F".
    const char* start = SkipBlanks(at_);
    const std::size_t length =
        reply_number::readNumber(std::string_view(start, static_cast<std::size_t>(end_ - start)), value);
    if (length == 0) return false;
    at_ = start + length;
    return true;
}

bool ReplyScan::Hex(unsigned& value) {
    const char* start = SkipBlanks(at_);
    const bool negative = *start == '-';
    const char* digits = *start == '+' || *start == '-' ? start + 1 : start;
    // strtoull skips blanks and takes a sign of its own, so without this test "- 5" or "+-5" would
    // pass as a number.
    if (IsBlank(*digits) || *digits == '+' || *digits == '-') return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it, so an older ERANGE would otherwise
    // spoil a good value.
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

// A NUL inside the reply ends the word as well and stays unread, which makes a later Whole fail.
bool ReplyScan::Word(std::string& word) {
    const char* start = SkipBlanks(at_);
    const char* end = start;
    while (end < end_ && *end != '\0' && !IsBlank(*end)) ++end;
    if (end == start) return false;
    word.assign(start, end);
    at_ = end;
    return true;
}

bool ReplyScan::Char(char c) {
    // At the end of the reply only '\0' is there, the end of its text.
    if (*at_ != c) return false;
    // Asking for '\0' at the end succeeds without a step, which keeps the position from passing
    // end_.
    if (at_ < end_) ++at_;
    return true;
}

// Stops at the first item that fails; the values before it are already stored and the rest of the
// array is untouched.
int ReplyScan::Ints(int* values, int n) {
    int read = 0;
    while (read < n && Int(values[read])) ++read;
    return read;
}

int ReplyScan::Numbers(double* values, int n) {
    int read = 0;
    while (read < n && Number(values[read])) ++read;
    return read;
}

bool ReplyScan::Whole() const {
    // A NUL inside the reply is no line end: it spoils the reply as any character does.
    return !spoiled_ && std::all_of(at_, end_, IsBlank);
}

std::optional<int> OneInt(const std::string& reply) {
    ReplyScan scan(reply);
    int value = 0;
    const bool read = scan.Int(value);
    return IfWhole(scan, read, value);
}

std::optional<double> OneNumber(const std::string& reply) {
    ReplyScan scan(reply);
    double value = 0.0;
    const bool read = scan.Number(value);
    return IfWhole(scan, read, value);
}

std::optional<int> OneRoundedInt(const std::string& reply) {
    const std::optional<double> value = OneNumber(reply);
    return value ? reply_number::roundedOf(*value) : std::nullopt;
}

std::optional<int> ReductionPercent(double fraction) {
    // 0.29 * 100.0 comes out just below 29 in binary, so its integer part would be 28; the added
    // 0.001 lifts it to about 29.001.
    const std::optional<int> percent = reply_number::integerPartOf(fraction * 100.0 + 0.001);
    if (!percent || *percent < 0 || *percent > 100) return std::nullopt;
    return percent;
}

std::optional<std::array<int, 2>> TwoInts(const std::string& reply) {
    ReplyScan scan(reply);
    std::array<int, 2> values{};
    const bool read = scan.Ints(values.data(), 2) == 2;
    return IfWhole(scan, read, values);
}

std::optional<std::array<double, 2>> TwoNumbers(const std::string& reply) {
    ReplyScan scan(reply);
    std::array<double, 2> values{};
    const bool read = scan.Numbers(values.data(), 2) == 2;
    return IfWhole(scan, read, values);
}

std::optional<std::array<int, 3>> ThreeInts(const std::string& reply) {
    ReplyScan scan(reply);
    std::array<int, 3> values{};
    const bool read = scan.Ints(values.data(), 3) == 3;
    return IfWhole(scan, read, values);
}

std::optional<double> AtLeastOneNumber(const std::string& reply) {
    ReplyScan scan(reply);
    double value = 0.0;
    if (!scan.Number(value) || !OnlyNumbersLeft(scan)) return std::nullopt;
    return value;
}

// The further items are read as numbers, not integers, so "5 2.5" gives 5.
std::optional<int> AtLeastOneInt(const std::string& reply) {
    ReplyScan scan(reply);
    int value = 0;
    if (!scan.Int(value) || !OnlyNumbersLeft(scan)) return std::nullopt;
    return value;
}

std::optional<double> FirstNumber(const std::string& reply) {
    ReplyScan scan(reply);
    double value = 0.0;
    if (!scan.Number(value)) return std::nullopt;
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
    int extra = 0;
    // Further integers are read only once the list is full. With n = 2, "1 2 3" gives 2, while "1
    // 2 x" gives 0 although both values are already stored, so the caller must go by the count.
    while (read == n && scan.Int(extra)) {
    }
    return scan.Whole() ? read : 0;
}

int IntList(const std::string& reply, std::array<int, 4>& values) {
    return IntList(reply, values.data(), 4);
}

int NumberList(const std::string& reply, double* values, int n) {
    ReplyScan scan(reply);
    const int read = scan.Numbers(values, n);
    // A full list may go on with numbers; a shorter one stopped at the end or at foreign text,
    // which Whole decides.
    if (read == n) return OnlyNumbersLeft(scan) ? read : 0;
    return scan.Whole() ? read : 0;
}

int NumberList(const std::string& reply, std::array<double, 4>& values) {
    return NumberList(reply, values.data(), 4);
}

int HexList(const std::string& reply, unsigned* values, int n) {
    ReplyScan scan(reply);
    int read = 0;
    while (read < n && scan.Hex(values[read])) ++read;
    unsigned extra = 0;
    while (read == n && scan.Hex(extra)) {
    }
    return scan.Whole() ? read : 0;
}

// With n = 2, " A" gives the blank and 'A', since blanks are skipped only from the second
// character on.
int CharList(const std::string& reply, char* chars, int n) {
    const std::size_t end = reply.size();
    std::size_t at = 0;
    int read = 0;
    while (read < n && at < end) {
        if (read > 0) {
            while (at < end && IsBlank(reply[at])) ++at;
            // Without this stop, blanks at the end would let the string's terminating NUL count as
            // one more character.
            if (at == end) break;
        }
        chars[read++] = reply[at++];
    }
    return std::all_of(reply.begin() + static_cast<std::ptrdiff_t>(at), reply.end(), IsBlank) ? read : 0;
}

std::optional<std::string> OneWord(const std::string& reply) {
    ReplyScan scan(reply);
    std::string word;
    const bool read = scan.Word(word);
    return IfWhole(scan, read, word);
}

std::optional<char> OneChar(const std::string& reply) {
    // "%c" takes the first character as it is, a blank too.
    if (reply.empty()) return std::nullopt;
    // Held in a named string because the scan keeps pointers into it and refuses a temporary.
    const std::string rest = reply.substr(1);
    return IfWhole(ReplyScan(rest), true, reply.front());
}

std::optional<int> BitString(const std::string& reply, std::size_t length) {
    const auto word = OneWord(reply);
    // OneWord skips leading blanks, so the reply itself is tested for starting with the word.
    if (!word || word->size() < length || reply.find_first_not_of(" \t") != 0) return std::nullopt;
    if (word->find_first_not_of("01") != std::string::npos) return std::nullopt;
    int mask = 0;
    // Character 0 is the lowest bit: "0110" with length 4 sets bits 1 and 2 and gives 6. The mask
    // is an int, so length must stay below 32.
    for (std::size_t i = 0; i < length; ++i) {
        if ((*word)[i] == '1') mask |= 1 << i;
    }
    return mask;
}

std::vector<std::string> LineWords(const std::string& line) {
    const std::string text = line.substr(0, line.find_first_of("\r\n"));
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
        // The last word has no blank behind it; min turns npos into the text's size, and the next
        // search from there ends the loop.
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}
