#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(Codepage, RoundTripsEveryDefinedByte) {
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(cp1252::fromUtf8(cp1252::toUtf8(one)), one) << "byte " << b;
    }
}

TEST(Codepage, MapsTheWindowsSpecificBytes) {
    struct Case {
        std::string cp;
        std::string utf8;
    };
    const Case cases[] = {
        {"\x80", "\u20AC"},
        {"\x9F", "\u0178"},
        {"\xE4", "\u00E4"},
        {"\xC9"
         "tat",
         "\u00C9tat"},
        {"M\xE4"
         "ander",
         "M\u00E4ander"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp1252::toUtf8(c.cp), c.utf8);
        EXPECT_EQ(cp1252::fromUtf8(c.utf8), c.cp);
    }
}

TEST(Codepage, UnmappableAndMalformedInput) {
    EXPECT_EQ(cp1252::fromUtf8("\u4E2D"), "?");
    EXPECT_EQ(cp1252::fromUtf8("a\xE4z"), "a\xE4z");  // already Windows-1252 bytes
}

TEST(Codepage, CountsAndCutsCharactersNotBytes) {
    EXPECT_EQ(cp1252::charCount("\u00C9t\u00E9"), 3u);
    EXPECT_EQ(cp1252::truncateChars("\u00C9t\u00E9s", 3), "\u00C9t\u00E9");
    EXPECT_EQ(cp1252::truncateChars("ab", 5), "ab");
}

TEST(Codepage, FileLinesKeepEveryCharacter) {
    struct Case {
        std::string text;  // UTF-8
        std::string file;  // the bytes written
    };
    const Case cases[] = {
        {"In0=K\u00FChler \u00E9 \u00B5m \u20AC", "In0=K\xFChler \xE9 \xB5m \x80"},
        {"QplFile=/home/\u7528\u6237/a.qpl", "QplFile=/home/\u7528\u6237/a.qpl"},
        {"X=\u00E4 \u0416", "X=\u00E4 \u0416"},  // one character outside: the whole line in UTF-8
        {"Plain=ascii ?", "Plain=ascii ?"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1252::lineToFile(c.text), c.file) << c.text;
        EXPECT_EQ(cp1252::lineFromFile(c.file), c.text) << c.text;
    }
    // Bytes that are no valid UTF-8 are Windows-1252, as the Windows program wrote them.
    EXPECT_EQ(cp1252::lineFromFile("M\xE4"
                                   "ander \xB5"),
              "M\u00E4ander \u00B5");
    EXPECT_EQ(cp1252::lineFromFile("\xC3"), "\u00C3");
    EXPECT_TRUE(cp1252::canEncode("\u00FF \u0178 ?"));
    EXPECT_FALSE(cp1252::canEncode("\u0100"));
}

}  // namespace
