// The small queries the parameter engines share.
#include "sync/controller_queries.h"

#include <gtest/gtest.h>

#include "fake_driver.h"

namespace {

// The queries read the controller type and the firmware version from globals, which outlive a
// test, so they are set before and put back to zero after each one. controller_ refers into
// driver_ and must stay declared after it.
class ControllerQueries : public testing::Test {
  protected:
    void SetUp() override {
        g_ControllerType = 0x100;
        g_FirmwareVersion = 1.85;
    }
    void TearDown() override {
        g_ControllerType = 0;
        g_FirmwareVersion = 0.0;
    }
    fake::Driver driver_;
    fake::Controller& controller_ = driver_.controller();
};

TEST_F(ControllerQueries, AxisDoubleAsksWithSixteenDigitsFromTheThreshold) {
    controller_.Reply("gear", "2.5");
    double value = 0.0;
    EXPECT_EQ(QueryAxisDouble(2, "gear", &value, 1.85), kQueryReplied);
    EXPECT_EQ(value, 2.5);
    // The digit count is asked for when the firmware is at or above the given version: 1.85 meets
    // 1.85 and sends "?gear z 16", but falls short of 1.851 and sends the plain query.
    EXPECT_EQ(QueryAxisDouble(3, "gear", &value, 1.851), kQueryReplied);
    EXPECT_EQ(controller_.journal, (std::vector<std::string>{"?gear z 16", "?gear a"}));
}

TEST_F(ControllerQueries, AxisDoubleKeepsFifteenOrSevenDigits) {
    controller_.Reply("pitch", "1.23456789012345678");
    double value = 0.0;
    QueryAxisDouble(0, "pitch", &value, 1.0);
    // The parsed value is rounded to 15 significant digits, and for controller type 0x4 to 7,
    // which turns the same reply into 1.234568.
    EXPECT_EQ(value, 1.23456789012346);
    g_ControllerType = 0x4;
    QueryAxisDouble(0, "pitch", &value, 1.0);
    EXPECT_EQ(value, 1.234568);
}

TEST_F(ControllerQueries, AxisDoubleAsksAgainWhileTheReplyHoldsAnAtSign) {
    controller_.Reply("?gear x 16", {"@", "@@@@.", "1.5"});
    double value = 0.0;
    EXPECT_EQ(QueryAxisDouble(0, "gear", &value, 1.0), kQueryReplied);
    EXPECT_EQ(value, 1.5);
    // Two replies holding an at sign are thrown away and the query is sent again each time, so the
    // third one brings the value.
    EXPECT_EQ(controller_.Count("?gear x 16"), 3);
}

TEST_F(ControllerQueries, AxisDoubleGivesUpOnAControllerThatKeepsAnsweringAtSigns) {
    controller_.Reply("gear", "@");
    double value = 7.0;
    EXPECT_EQ(QueryAxisDouble(0, "gear", &value, 1.0), kQueryNoReply);
    EXPECT_EQ(controller_.Count("?gear"), kAtSignTries);
    // Giving up leaves the caller's value as it was, as silence does in the next test.
    EXPECT_EQ(value, 7.0);
}

TEST_F(ControllerQueries, AxisDoubleFailures) {
    double value = 7.0;
    controller_.Silence("accel");
    EXPECT_EQ(QueryAxisDouble(0, "accel", &value, 1.0), kQueryNoReply);
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(QueryAxisDouble(0, "accel", nullptr, 1.0), kQueryNoTarget);
    controller_.Reply("stopaccel", "1 2");
    EXPECT_EQ(QueryAxisDouble(0, "stopaccel", &value, 1.0), kQueryNotOneNumber);
    // A malformed reply does overwrite the target, with -3 for two numbers and -2 for an empty
    // reply, so callers must go by the result and not by the value.
    EXPECT_EQ(value, -3.0);
    controller_.Reply("stopaccel", "");
    EXPECT_EQ(QueryAxisDouble(0, "stopaccel", &value, 1.0), kQueryNotOneNumber);
    EXPECT_EQ(value, -2.0);
}

struct BitCase {
    const char* reply;
    int result;
    int mask;
};

// The leftmost character is bit 0: ones at positions 13 and 15 give 0x2000 + 0x8000 = 0xA000. At
// least 16 digits are needed and further ones are ignored. The mask starts at 99 to show that a
// failure sets it to 0.
TEST_F(ControllerQueries, BitString) {
    const BitCase cases[] = {
        {"0000000000000101", 1, 0xA000},
        {"1000000000000000", 1, 0x1},
        {"10000000000000001111", 1, 0x1},
        {"000000000000000", 0, 0},
        {"0000000000000101 3", 0, 0},
        {"000000000000010x", 0, 0},
        {"", 0, 0},
    };
    for (const BitCase& c : cases) {
        controller_.Reply("hdimode", c.reply);
        int mask = 99;
        EXPECT_EQ(QueryBitString("?hdimode\r", &mask), c.result) << c.reply;
        EXPECT_EQ(mask, c.mask) << c.reply;
    }
    controller_.Silence("hdimode");
    int mask = 99;
    EXPECT_EQ(QueryBitString("?hdimode\r", &mask), 0);
    EXPECT_EQ(mask, 0);
}

TEST_F(ControllerQueries, NumberLists) {
    std::array<double, 4> numbers{9, 9, 9, 9};
    controller_.Reply("vbrake", "24 12.5");
    EXPECT_EQ(QueryDoubles(2, "?vbrake\r", numbers), 2);
    EXPECT_EQ(numbers[0], 24.0);
    EXPECT_EQ(numbers[1], 12.5);
    controller_.Reply("vbrake", "24");
    EXPECT_EQ(QueryDoubles(2, "?vbrake\r", numbers), 0);
    controller_.Reply("vbrake", "1 2 3");
    EXPECT_EQ(QueryDoubles(2, "?vbrake\r", numbers), 0);
    controller_.Silence("vbrake");
    numbers = {9, 9, 9, 9};
    EXPECT_EQ(QueryDoubles(2, "?vbrake\r", numbers), 0);
    // Silence zeroes just the two numbers asked for; the elements behind them stay untouched.
    EXPECT_EQ(numbers, (std::array<double, 4>{0, 0, 9, 9}));

    std::array<int, 4> ints{9, 9, 9, 9};
    controller_.Reply("caldir", "1 0 1 0");
    // Success is 1 here, whereas QueryDoubles returns the count of numbers. In both, a reply with
    // too few values fails with 0.
    EXPECT_EQ(QueryIntValues(4, "?caldir\r", ints), 1);
    EXPECT_EQ(ints, (std::array<int, 4>{1, 0, 1, 0}));
    controller_.Reply("caldir", "1 0");
    EXPECT_EQ(QueryIntValues(4, "?caldir\r", ints), 0);
    EXPECT_EQ(QueryIntValues(2, "?caldir\r", ints), 1);
}

}  // namespace
