// Decoding of the controller's status replies into the words of the axis-state report.
#include "link/status_readout.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusReadout, StatusTextShowsTimeOutAndOtherFailures) {
    EXPECT_EQ(StatusText(4007, ""), "[TIMEOUT]");
    EXPECT_EQ(StatusText(4008, "OK"), "-");
    EXPECT_EQ(StatusText(-1, ""), "-");
    EXPECT_EQ(StatusText(0, "ERR 29"), "ERR 29");
}

TEST(StatusReadout, StaWordsMapToLimitAndExtraBits) {
    const unsigned words[4] = {0x100 | 0x200, 0x4000 | 0x2000, 0x8000 | 0x8000000, 0x4000000 | 0x100};
    const StaBits bits = DecodeStaWords(words, 4);
    EXPECT_EQ(bits.limit, 0x3u | 0x40u | 0x20000u | 0x800u | 0x1000u);
    EXPECT_EQ(bits.extra, 0x4u | 0x80u);
    // Words not read add nothing.
    EXPECT_EQ(DecodeStaWords(words, 1).limit, 0x3u);
    EXPECT_EQ(DecodeStaWords(words, 0).limit, 0u);
}

TEST(StatusReadout, StatusLimitLetters) {
    EXPECT_EQ(DecodeStatusLimitLetters("A-A-D--D--------"), 0x1u | 0x100u | 0x2u | 0x2000u);
    // Eleven characters: no letter counts.
    EXPECT_EQ(DecodeStatusLimitLetters("AAAADDDD---"), 0u);
    // A leading carriage return moves the letters one place on.
    EXPECT_EQ(DecodeStatusLimitLetters("\rAA--D-------"), 0x1u | 0x10u | 0x2u);
    EXPECT_EQ(DecodeStatusLimitLetters("AAAADDDD----"), 0x3333u);
    // Other letters in the places mean nothing.
    EXPECT_EQ(DecodeStatusLimitLetters("DDDDAAAALLLLHHHH"), 0u);
}

TEST(StatusReadout, ClosedLoopLineHexOnlyWhenItShowsALetter) {
    ClosedLoopBits bits;
    // The flag "a" makes the whole line hexadecimal; Z has flags 9 (bits 0x1 and 0x8).
    ASSERT_TRUE(DecodeClosedLoopLine("0 0 1 a 0 9 2 1", bits));
    EXPECT_EQ(bits.status, (0x100u << 1) | (0x1000u << 2) | (0x100u << 3) | (0x1000u << 3));
    EXPECT_EQ(bits.limit, 0x1000000u << 2);

    // Digits only: read as decimal, so "10" is ten (bit 0x8 set, bit 0x1 clear).
    ClosedLoopBits dec;
    ASSERT_TRUE(DecodeClosedLoopLine("1 10 0 11", dec));
    EXPECT_EQ(dec.status, 0x100u | (0x1000u << 1));
    EXPECT_EQ(dec.limit, 0x1000000u << 1);

    // An incomplete pair is not used.
    ClosedLoopBits odd;
    ASSERT_TRUE(DecodeClosedLoopLine("1 1 1", odd));
    EXPECT_EQ(odd.status, 0x1100u);

    ClosedLoopBits none;
    EXPECT_FALSE(DecodeClosedLoopLine("1", none));
    EXPECT_FALSE(DecodeClosedLoopLine("", none));
}

TEST(StatusReadout, PositionMarksOnlyForAxesWithEncoders) {
    const int modes[4] = {0, 1, 1, 0};
    const bool errors[4] = {false, true, false, true};
    EXPECT_EQ(PositionMarkWord(0xF, modes, errors), 0x1u | 0x20u | 0x40u | 0x8u | 0x200u | 0x800u);
    EXPECT_EQ(PositionMarkWord(0x3, modes, errors), 0x1u | 0x20u | 0x200u);
    EXPECT_EQ(PositionMarkWord(0, modes, errors), 0u);
}

}  // namespace
