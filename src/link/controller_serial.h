#pragma once
// The serial number of the connected controller and the one before a change of
// controller was noticed, and whether the link talks to a boot loader.
#include <string>

// Exactly 9 characters once read; "-" or empty before.
extern std::string g_SerialNumber;
extern std::string g_PreviousSerialNumber;
extern int g_BootLoaderMode;
