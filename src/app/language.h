#pragma once
// The user-interface language: 0 English, 1 German, 2 French.
#include <string_view>

// The settings' "Language" key lives here.
extern int g_Language;
// The language the system locale suggested at start-up.
extern int g_LocaleLanguage;

// Chooses the language from the system locale, sets g_LocaleLanguage and returns it.
int ChooseStartLanguage();
