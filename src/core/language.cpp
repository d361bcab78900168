/*
 * Picks the interface language from the environment at start-up, checks a number read from a file,
 * and steps to the next language. ChooseStartLanguage feeds MessagesLocaleName into
 * LanguageFromLocaleName and stores the result in both globals. The other functions only return a
 * number, which the caller has to store.
 */
#include "core/language.h"

#include <cstdlib>

int g_Language = 0;
int g_LocaleLanguage = 0;

namespace {

constexpr int kEnglish = 0;
constexpr int kGerman = 1;
constexpr int kFrench = 2;

}  // namespace

std::string MessagesLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

int LanguageFromLocaleName(std::string_view name) {
    // Without a separator find_first_of gives npos and the whole name is kept, so plain "de"
    // matches too.
    const std::string_view code = name.substr(0, name.find_first_of("_.@"));
    if (code == "de") return kGerman;
    if (code == "fr") return kFrench;
    return kEnglish;
}

int ChooseStartLanguage() {
    g_LocaleLanguage = LanguageFromLocaleName(MessagesLocaleName());
    g_Language = g_LocaleLanguage;
    return g_LocaleLanguage;
}

// The texts are built into the program and drawn in Unicode, so every language it
// has is available whatever locales the system installed.
bool IsLanguageLocaleInstalled(int language) {
    return language >= kEnglish && language <= kFrench;
}

int LanguageAfterFileRead(int language, bool germanInstalled, bool frenchInstalled) {
    // Must precede the locale checks: 7 becomes German, then English if germanInstalled is false.
    if (language < kEnglish || language > kFrench) language = kGerman;
    if (language == kGerman && !germanInstalled) return kEnglish;
    if (language == kFrench && !frenchInstalled) return kEnglish;
    return language;
}

int LanguageAfterFileRead(int language) {
    return LanguageAfterFileRead(language, IsLanguageLocaleInstalled(kGerman),
                                 IsLanguageLocaleInstalled(kFrench));
}

int NextLanguage(int language) {
    return language >= kEnglish && language < kFrench ? language + 1 : kEnglish;
}
