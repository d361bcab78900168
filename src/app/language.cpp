/*
 * Derives the start language from the locale environment variables and corrects a language number
 * that came from a file. At start the locale's name is cut down to its language code and mapped to
 * a number; after a file read, a language whose locale is not installed falls back to English.
 */
#include "app/language.h"

#include <locale.h>

#include <cstdlib>
#include <initializer_list>

int g_Language = 0;
int g_LocaleLanguage = 0;

namespace {

constexpr int kEnglish = 0;
constexpr int kGerman = 1;
constexpr int kFrench = 2;

bool AnyLocaleInstalled(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        locale_t locale = newlocale(LC_ALL_MASK, name, locale_t{});
        // A name the system lacks yields a null locale; the first one that opens settles it and is
        // freed at once.
        if (locale == locale_t{}) continue;
        freelocale(locale);
        return true;
    }
    return false;
}

}  // namespace

std::string MessagesLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, so the next one decides.
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

int LanguageFromLocaleName(std::string_view name) {
    // "de_DE.UTF-8" is cut to "de"; a name without a separator stays whole.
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

bool IsLanguageLocaleInstalled(int language) {
    switch (language) {
        case kGerman:
            return AnyLocaleInstalled({"de_DE.UTF-8", "de_DE.utf8", "de_DE@euro", "de_DE"});
        case kFrench:
            return AnyLocaleInstalled({"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR@euro", "fr_FR"});
        default:
            return true;
    }
}

int LanguageAfterFileRead(int language, bool germanInstalled, bool frenchInstalled) {
    // A number out of range, such as 7, becomes German first, then English if German is not
    // installed.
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
