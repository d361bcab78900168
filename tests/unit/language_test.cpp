/*
 * Checks how the program arrives at its language number, where 1 is German, 2 is French and 0
 * stands for everything else. The number comes from a locale name, from the environment at start,
 * from the value in a settings file, or from stepping to the next language. ChooseStartLanguage
 * reads the process environment and sets two globals, so its test runs in a class that saves and
 * restores both; the other functions are checked by their return values alone.
 */
#include "core/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets the three locale variables for one test and puts the old values back.
class LocaleEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(kNames[i]);
            // Copies the text, because a later setenv may invalidate the pointer from getenv. A
            // variable that is not set stays without a value, which differs from an empty one.
            if (value != nullptr) saved_[i] = value;
        }
        g_savedLanguage = g_Language;
        g_savedLocaleLanguage = g_LocaleLanguage;
    }
    void TearDown() override {
        // A variable that was not set before is removed again instead of being left empty.
        for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        g_Language = g_savedLanguage;
        g_LocaleLanguage = g_savedLocaleLanguage;
    }
    static void Set(const char* name, const char* value) {
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    }
    // Sets or removes all three variables, so the locale of the user who runs the tests cannot
    // influence a case.
    void Use(const char* lcAll, const char* lcMessages, const char* lang) {
        Set("LC_ALL", lcAll);
        Set("LC_MESSAGES", lcMessages);
        Set("LANG", lang);
    }

  private:
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved_[3];
    int g_savedLanguage = 0;
    int g_savedLocaleLanguage = 0;
};

TEST(Language, FromLocaleName) {
    const struct {
        const char* name;
        int language;
    } cases[] = {
        {"de_DE.UTF-8", 1},
        {"de_AT", 1},
        {"de", 1},
        {"de_CH.utf8@euro", 1},
        {"fr_FR.UTF-8", 2},
        {"fr_CA", 2},
        {"fr", 2},
        {"en_US.UTF-8", 0},
        {"en_GB", 0},
        {"C", 0},
        {"C.UTF-8", 0},
        {"POSIX", 0},
        {"", 0},
        {"es_ES.UTF-8", 0},
        {"dex_DE", 0},
        {"nl_BE", 0},
        {"french", 0},
    };
    // Only the part before "_", "." or "@" counts, and it must match as a whole: "de_CH.utf8@euro"
    // is German, but "dex_DE" and "french" give 0.
    for (const auto& c : cases) EXPECT_EQ(LanguageFromLocaleName(c.name), c.language) << c.name;
}

TEST_F(LocaleEnvironment, StartLanguageFollowsTheMessagesLocale) {
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int language;
    } cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", 2},  // a French system
        {nullptr, nullptr, "de_DE.UTF-8", 1},
        {nullptr, nullptr, "en_US.UTF-8", 0},
        {nullptr, nullptr, nullptr, 0},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", 1},  // LC_MESSAGES before LANG
        {"fr_CA", "de_DE.UTF-8", "en_US.UTF-8", 2},  // LC_ALL before both
        {"", "de_DE.UTF-8", "en_US.UTF-8", 1},       // an empty value counts as unset
        {"C", "de_DE.UTF-8", "de_DE.UTF-8", 0},
    };
    for (const auto& c : cases) {
        Use(c.lcAll, c.lcMessages, c.lang);
        // 5 is not a possible result, so a global that the call leaves untouched shows up.
        g_Language = 5;
        g_LocaleLanguage = 5;
        EXPECT_EQ(ChooseStartLanguage(), c.language);
        EXPECT_EQ(g_Language, c.language);
        EXPECT_EQ(g_LocaleLanguage, c.language);
    }
}

TEST(Language, AfterFileRead) {
    const struct {
        int value;
        bool german;
        bool french;
        int language;
    } cases[] = {
        {0, false, false, 0}, {1, true, false, 1},  {1, false, true, 0}, {2, false, true, 2},
        {2, true, false, 0},  {7, true, true, 1},   {7, false, true, 0}, {-1, true, false, 1},
        {3, false, false, 0}, {-5, false, true, 0},
    };
    // A value outside 0 to 2 is treated as 1, and a language that is not available becomes 0. So 7
    // gives 1 with German and 0 without it, even when French is there.
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageAfterFileRead(c.value, c.german, c.french), c.language)
            << c.value << " german " << c.german << " french " << c.french;
    }
}

TEST(Language, AfterFileReadKeepsEveryBuiltInLanguage) {
    // The texts are compiled in, so German and French never fall back for want of a locale.
    EXPECT_EQ(LanguageAfterFileRead(0), 0);
    EXPECT_EQ(LanguageAfterFileRead(1), 1);
    EXPECT_EQ(LanguageAfterFileRead(2), 2);
    // Without the two flags both languages count as available, so 9 becomes 1 and stays 1.
    EXPECT_EQ(LanguageAfterFileRead(9), 1);
}

TEST(Language, AltLCyclesThroughAllThree) {
    for (int start = 0; start < 3; ++start) {
        int language = NextLanguage(start);
        EXPECT_NE(language, start);
        // Together with the first step this makes three, which must lead back to the start.
        language = NextLanguage(NextLanguage(language));
        EXPECT_EQ(language, start);
    }
    EXPECT_EQ(NextLanguage(0), 1);
    EXPECT_EQ(NextLanguage(1), 2);
    EXPECT_EQ(NextLanguage(2), 0);
    // Numbers outside the cycle restart it at 0.
    EXPECT_EQ(NextLanguage(7), 0);
    EXPECT_EQ(NextLanguage(-1), 0);
}

}  // namespace
