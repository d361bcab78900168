/*
 * Composes the title by concatenation, without shared state: TitleWithPage puts the page text, as
 * built by TitlePagePart, behind TitleBase.
 */
#include "app/title_format.h"

#include <cstdio>

std::string TitleBase(bool connected) {
    std::string title = "Kelvane 2.24";
    if (!connected) title += " [Offline]";
    return title;
}

std::string TitlePagePart(const std::string& caption, int etsFirmware, double operatingHours) {
    // Holds only the suffix, so the caption's length is not limited here; even the largest double,
    // with 309 digits before the point, fits.
    char buf[400];
    if (etsFirmware == 1) {
        std::snprintf(buf, sizeof buf, "  (ETS Firmware %d)", etsFirmware);
        return caption + buf;
    }
    if (etsFirmware >= 2) {
        std::snprintf(buf, sizeof buf, "  (ETS Firmware %d, %.2lf operating hours)", etsFirmware,
                      operatingHours);
        return caption + buf;
    }
    // Zero or negative firmware adds no suffix.
    return caption;
}

std::string TitleWithPage(bool connected, const std::string& pagePart) {
    std::string title = TitleBase(connected);
    if (!pagePart.empty()) title += " - " + pagePart;
    return title;
}
