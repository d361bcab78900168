#pragma once
// The user-interface language: 0 English, 1 German, 2 French.
#include <string>
#include <string_view>

// The settings' "Language" key lives here.
extern int g_Language;
// The language the system locale suggested at start-up.
extern int g_LocaleLanguage;

// Chooses the language from the system locale, sets g_Language and g_LocaleLanguage to it
// and returns it.
int ChooseStartLanguage();

// The locale name that governs messages: LC_ALL, then LC_MESSAGES, then LANG, the first
// one set and not empty; empty when none is.
std::string MessagesLocaleName();

// The language a locale name suggests: "de_DE.UTF-8" 1, "fr_CA" 2, anything else 0.
int LanguageFromLocaleName(std::string_view name);

// Whether the system has a locale installed for German (1) or French (2); English always.
bool IsLanguageLocaleInstalled(int language);

// The language a value read from a settings or parameter file stands for: out of range
// becomes German, and German or French fall back to English when their locale is missing.
int LanguageAfterFileRead(int language);
int LanguageAfterFileRead(int language, bool germanInstalled, bool frenchInstalled);

// The language that Alt+L switches to: 0, 1, 2, 0, ... without looking at installed locales.
int NextLanguage(int language);
