#pragma once
// The main window's title.
#include <string>

// "Kelvane 2.24", " [Offline]" while not connected.
std::string TitleBase(bool connected);

// The page part of an ETS node names the slot's ETS firmware from version 1 and its
// operating hours from version 2; other nodes show their caption plainly.
std::string TitlePagePart(const std::string& caption, int etsFirmware, double operatingHours);

// base + " - " + page part when a page part is given.
std::string TitleWithPage(bool connected, const std::string& pagePart);
