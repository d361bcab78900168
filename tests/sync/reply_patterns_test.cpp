// How the program takes a controller's reply: each pattern reads the whole reply, its
// trailing blanks and line end aside, so that text behind a value, in front of it or a value
// cut short is no reply of the pattern; integers as sscanf reads them, but a number beyond
// the range of int is no value, so that a reply that holds one fails as text that is no
// number does (sscanf wrapped "4294967297" into 1).
#include "sync/reply_patterns.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "platform/reply_number.h"

namespace {

constexpr std::nullopt_t no = std::nullopt;

struct IntCase {
    std::string reply;
    std::optional<int> one;      // exactly one integer
    std::optional<int> first;    // the integer the reply begins with
    std::optional<int> atLeast;  // an integer, then numbers only
    int listed;                  // a list of up to four: how many
};

const IntCase kIntCases[] = {
    {"5", 5, 5, 5, 1},
    {"  -12", -12, -12, -12, 1},
    {"+7", 7, 7, 7, 1},
    {"5\r\n", 5, 5, 5, 1},
    {"5 \t ", 5, 5, 5, 1},
    {"12abc", no, 12, no, 0},
    {"5 abc", no, 5, no, 0},
    {"5 6", no, 5, 5, 2},
    {"5 2.5", no, 5, 5, 0},
    {"5 .5", no, 5, 5, 0},
    {"5.5", no, 5, 5, 0},
    {"1 2 3 4 5", no, 1, 1, 4},
    {std::string("5\0x", 3), no, 5, no, 0},
    {"2147483647", INT_MAX, INT_MAX, INT_MAX, 1},
    {"-2147483648", INT_MIN, INT_MIN, INT_MIN, 1},
    // Beyond the range of int: no value at all.
    {"2147483648", no, no, no, 0},
    {"-2147483649", no, no, no, 0},
    {"4294967297", no, no, no, 0},
    {"12345678901", no, no, no, 0},
    {"99999999999999999999999", no, no, no, 0},
    // One beyond it behind the value: a number for the pattern that reads numbers behind
    // its integer, a spoilt list for the list.
    {"5 4294967297", no, 5, 5, 0},
    {"1 2 3 4 12345678901", no, 1, 1, 0},
    {"", no, no, no, 0},
    {"abc", no, no, no, 0},
    {"- 5", no, no, no, 0},
    {"-", no, no, no, 0},
};

TEST(ReplyPatterns, IntegersAreTakenOnlyWithinTheRangeOfIntAndAsTheWholeReply) {
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE("reply \"" + c.reply + "\"");
        EXPECT_EQ(OneInt(c.reply), c.one);
        EXPECT_EQ(FirstInt(c.reply), c.first);
        EXPECT_EQ(AtLeastOneInt(c.reply), c.atLeast);
        std::array<int, 4> values{};
        EXPECT_EQ(IntList(c.reply, values), c.listed);
    }
}

TEST(ReplyPatterns, SeveralIntegersAreTakenWholeOrNotAtAll) {
    using Two = std::optional<std::array<int, 2>>;
    using Three = std::optional<std::array<int, 3>>;
    const struct {
        const char* reply;
        Two two;
        Three three;
    } cases[] = {
        {"1 2", Two({1, 2}), no},
        {"1 2 3", no, Three({1, 2, 3})},
        {"1 2 3 4", no, no},
        {"1 2 x", no, no},
        {"-1 2147483647 -2147483648", no, Three({-1, INT_MAX, INT_MIN})},
        {"1 4294967297", no, no},
        {"1 2 4294967297", no, no},
        {"1 2 3 4294967297", no, no},
        {"4294967297 2 3", no, no},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("reply \"") + c.reply + "\"");
        EXPECT_EQ(TwoInts(c.reply), c.two);
        EXPECT_EQ(ThreeInts(c.reply), c.three);
    }
    // A list may be longer than the values read; an integer out of range in it spoils it.
    int six[6] = {};
    EXPECT_EQ(IntList("1 2 3 4 5 6 7", six, 6), 6);
    EXPECT_EQ(IntList("1 2 3 4 5 6 4294967297", six, 6), 0);
    EXPECT_EQ(IntList("1 2 3 4 5 4294967297", six, 6), 0);
}

// A number of a reply is a finite decimal number, the one rule of the driver's typed reads and
// of these patterns (platform/reply_number.h): the forms the controller writes, with blanks, a
// tab or a sign, beside words the C library would read as numbers ("nan", "inf", "0x1F") and
// values beyond a double ("1e400"), which used to be taken: "nan" as 0, "0x1F" as 31, "1e400"
// as the largest integer.
TEST(ReplyPatterns, ANumberOfAReplyIsAFiniteDecimalNumber) {
    const struct {
        const char* reply;
        std::optional<double> one;    // exactly one number
        std::optional<double> first;  // the number the reply begins with
    } cases[] = {
        {"2.5", 2.5, 2.5},
        {"  -0.001", -0.001, -0.001},
        {"\t7.250000 \r\n", 7.25, 7.25},
        {"+3", 3.0, 3.0},
        {"-12.500000", -12.5, -12.5},
        {".5", 0.5, 0.5},
        {"3.", 3.0, 3.0},
        {"1e-3", 0.001, 0.001},
        {"2.5E+02", 250.0, 250.0},
        {"1e19", 1e19, 1e19},
        {"1e-400", 0.0, 0.0},
        {"nan", no, no},
        {"NaN", no, no},
        {"-nan", no, no},
        {"nan(1)", no, no},
        {"inf", no, no},
        {"-inf", no, no},
        {"+Infinity", no, no},
        {"0x1F", no, 0.0},
        {"1e400", no, no},
        {"-1e400", no, no},
        {"1,5", no, 1.0},
        {"--5", no, no},
        {".", no, no},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("reply \"") + c.reply + "\"");
        EXPECT_EQ(OneNumber(c.reply), c.one);
        EXPECT_EQ(FirstNumber(c.reply), c.first);
        EXPECT_EQ(AtLeastOneNumber(c.reply), c.one);
        // Behind a good number in a list, and in front of one.
        double values[4] = {};
        EXPECT_EQ(NumberList(std::string("1.5 ") + c.reply, values, 4), c.one ? 2 : 0);
        EXPECT_EQ(NumberList(std::string(c.reply) + " 1.5", values, 4), c.one ? 2 : 0);
        EXPECT_EQ(TwoNumbers(std::string(c.reply) + " 1.5").has_value(), c.one.has_value());
    }
}

// Whether a number of a reply fits an integer field: an integer within the range of int, a
// field that keeps the integer part or the rounded number with that part or that number
// within it. "1e19", "4294967296" and "1e400" used to be held at the end of the range, "2.6"
// rounded into an integer field that takes only integers.
TEST(ReplyPatterns, ANumberFitsAnIntegerFieldOnlyWithinTheRangeOfInt) {
    const struct {
        const char* reply;
        std::optional<int> integer;  // a field of integers
        std::optional<int> part;     // one that keeps the integer part
        std::optional<int> rounded;  // one that keeps it rounded
    } cases[] = {
        {"5", 5, 5, 5},
        {" +5.000 ", 5, 5, 5},
        {"-7", -7, -7, -7},
        {"2.6", no, 2, 3},
        {"399.6", no, 399, 400},
        {"-2.5", no, -2, -2},
        {"2147483647", INT_MAX, INT_MAX, INT_MAX},
        {"-2147483648", INT_MIN, INT_MIN, INT_MIN},
        {"2147483647.6", no, INT_MAX, no},
        {"4294967296", no, no, no},
        {"1e19", no, no, no},
        {"-1e19", no, no, no},
        {"1e400", no, no, no},
        {"nan", no, no, no},
        {"inf", no, no, no},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("reply \"") + c.reply + "\"");
        EXPECT_EQ(OneRoundedInt(c.reply), c.rounded);
        const std::optional<double> number = OneNumber(c.reply);
        EXPECT_EQ(number ? reply_number::integerOf(*number) : no, c.integer);
        EXPECT_EQ(number ? reply_number::integerPartOf(*number) : no, c.part);
        EXPECT_EQ(number ? reply_number::roundedOf(*number) : no, c.rounded);
    }
}

// A reduction is a fraction of the current, kept in whole percent: what the program wrote with
// two decimals reads back as it was, and a fraction beyond 0 to 1 is no reduction.
TEST(ReplyPatterns, AReductionIsAFractionOfTheCurrentInWholePercent) {
    const struct {
        double fraction;
        std::optional<int> percent;
    } cases[] = {
        {0.0, 0},    {0.29, 29}, {0.57, 57},  {0.5, 50},  {1.0, 100},
        {0.999, 99}, {1.5, no},  {-0.25, no}, {1e19, no}, {std::nan(""), no},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(ReductionPercent(c.fraction), c.percent);
    }
}

// Every kind of pattern, with a reply that fits it: that reply with its line end fits as well;
// with text behind its value, text in front of it, or cut short inside its last value, it is
// no reply of the pattern. "7 junk" used to be taken as 7.
TEST(ReplyPatterns, EveryPatternTakesOnlyTheWholeReply) {
    using Fits = std::function<bool(const std::string&)>;
    const auto fits = [](auto pattern) -> Fits {
        return [pattern](const std::string& reply) { return pattern(reply).has_value(); };
    };
    // A list pattern that reads the wanted number of values.
    const auto listOf = []<class T>(int (*list)(const std::string&, T*, int), int wanted) -> Fits {
        return [list, wanted](const std::string& reply) {
            T values[6] = {};
            return list(reply, values, 6) == wanted;
        };
    };
    const struct {
        const char* pattern;
        const char* reply;
        const char* cut;  // the reply cut short inside its last value
        Fits fits;
        bool word = false;  // text glued to it is part of its word, which the caller judges
    } cases[] = {
        {"one integer", "7", "-", fits(OneInt)},
        {"one number", "2.5e-3", "2.5e-", fits(OneNumber)},
        {"two integers", "3 -4", "3 -", fits(TwoInts)},
        {"two numbers", "1.5 2.25", "1.5 2.2e", fits(TwoNumbers)},
        {"three integers", "1 2 3", "1 2 +", fits(ThreeInts)},
        {"at least one number", "7 8.5", "7 8.5e+", fits(AtLeastOneNumber)},
        {"at least one integer", "7 8.5", "7 8.5e", fits(AtLeastOneInt)},
        {"a list of integers", "1 0 1 1", "1 0 1 -", listOf(IntList, 4)},
        {"a list of numbers", "0.5 1.5 2", "0.5 1.5 2e", listOf(NumberList, 3)},
        {"a list of hexadecimal numbers", "1F 300 0 8000", "1F 300 0 -", listOf(HexList, 4)},
        {"a list of characters", "0 e 0 0", "", listOf(CharList, 4)},
        {"one word", "1111000011110000", "", fits(OneWord), true},
        {"one character", "z", "", fits(OneChar)},
        {"a bit string", "10110", "10", fits([](const std::string& r) { return BitString(r, 4); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::string reply = c.reply;
        EXPECT_TRUE(c.fits(reply)) << reply;
        EXPECT_TRUE(c.fits(reply + " \r\n")) << reply;
        for (const std::string& spoilt : {reply + " junk", reply + " 7 junk", "junk " + reply,
                                          reply + std::string(1, '\0') + "7", std::string(c.cut)})
            EXPECT_FALSE(c.fits(spoilt)) << "\"" << spoilt << "\"";
        if (c.word) continue;
        for (const std::string& spoilt : {reply + "junk", "@" + reply})
            EXPECT_FALSE(c.fits(spoilt)) << "\"" << spoilt << "\"";
    }
}

// "%c %c %c %c": the first character as it is, each further one behind the blanks before it.
TEST(ReplyPatterns, CharacterListsReadAsManyCharactersAsTheReplyHolds) {
    const struct {
        const char* reply;
        const char* read;
    } cases[] = {
        {"0 e 0 0", "0e00"}, {"0000", "0000"}, {"e 0", "e0"},     {"0 0 \r\n", "00"},
        {" 0 0", " 00"},     {"", ""},         {"0 0 0 0 e", ""}, {"00000", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("reply \"") + c.reply + "\"");
        char chars[4] = {};
        const int n = CharList(c.reply, chars, 4);
        EXPECT_EQ(std::string(chars, static_cast<std::size_t>(n)), c.read);
    }
}

TEST(ReplyPatterns, HexadecimalNumbersAreTakenOnlyWithinThirtyTwoBits) {
    const struct {
        const char* reply;
        std::optional<unsigned> value;
    } cases[] = {
        {"1F", 0x1Fu},     {" 0xffffffff", 0xFFFFFFFFu}, {"-1", 0xFFFFFFFFu},
        {"100000000", no}, {"FFFFFFFFFFFFFFFFFFFF", no}, {"xyz", no},
        {"", no},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("reply \"") + c.reply + "\"");
        const std::string reply = c.reply;
        ReplyScan scan(reply);
        unsigned value = 0;
        const bool read = scan.Hex(value);
        EXPECT_EQ(read ? std::optional<unsigned>(value) : std::nullopt, c.value);
    }
}

}  // namespace
