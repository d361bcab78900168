/*
 * Gives ShowControllerVersionLine an empty body, so the text passed is ignored.
 */
#include "link/identification.h"

void ShowControllerVersionLine(const std::string&) {}
