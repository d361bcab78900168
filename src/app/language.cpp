#include "app/language.h"

int g_Language = 0;
int g_LocaleLanguage = 0;

int ChooseStartLanguage() {
    g_LocaleLanguage = 0;
    return g_LocaleLanguage;
}
