// How the transfer engines take integers from a controller's reply: as sscanf reads them,
// but a number beyond the range of int is no value, so that a reply that holds one fails
// as text that is no number does (sscanf wrapped "4294967297" into 1).
#include "sync/reply_patterns.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace {

constexpr std::nullopt_t no = std::nullopt;

struct IntCase {
    const char* reply;
    std::optional<int> one;     // "%d %d", one conversion
    std::optional<int> strict;  // "%d %lf", one conversion
    std::optional<int> first;   // "%d", the number the reply starts with
    int listed;                 // "%d %d %d %d": how many
};

const IntCase kIntCases[] = {
    {"5", 5, 5, 5, 1},
    {"  -12", -12, -12, -12, 1},
    {"+7", 7, 7, 7, 1},
    {"12abc", 12, 12, 12, 1},
    {"5 abc", 5, 5, 5, 1},
    {"5 6", no, no, 5, 2},
    {"5 2.5", no, no, 5, 2},
    {"5 .5", 5, no, 5, 1},
    {"2147483647", INT_MAX, INT_MAX, INT_MAX, 1},
    {"-2147483648", INT_MIN, INT_MIN, INT_MIN, 1},
    // Beyond the range of int: no value at all.
    {"2147483648", no, no, no, 0},
    {"-2147483649", no, no, no, 0},
    {"4294967297", no, no, no, 0},
    {"12345678901", no, no, no, 0},
    {"99999999999999999999999", no, no, no, 0},
    // One beyond it behind the value: a second number for the patterns that want one
    // only, a spoilt list for the list.
    {"5 4294967297", no, no, 5, 0},
    {"1 2 3 12345678901", no, no, 1, 0},
    {"", no, no, no, 0},
    {"abc", no, no, no, 0},
    {"- 5", no, no, no, 0},
    {"-", no, no, no, 0},
};

TEST(ReplyPatterns, IntegersAreTakenOnlyWithinTheRangeOfInt) {
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(std::string("reply \"") + c.reply + "\"");
        EXPECT_EQ(OneInt(c.reply), c.one);
        EXPECT_EQ(StrictInt(c.reply), c.strict);
        EXPECT_EQ(FirstInt(c.reply), c.first);
        // "%d %lf" with one or two conversions gives the first as "%d" does.
        EXPECT_EQ(AtLeastOneInt(c.reply), c.first);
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
        {"1 2 x", Two({1, 2}), no},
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
    // A list reads no further than asked: what lies behind is not looked at.
    int six[6] = {};
    EXPECT_EQ(IntList("1 2 3 4 5 6 4294967297", six, 6), 6);
    EXPECT_EQ(IntList("1 2 3 4 5 4294967297", six, 6), 0);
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
