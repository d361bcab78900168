#include "link/controller_serial.h"

std::string g_SerialNumber;
std::string g_PreviousSerialNumber;
int g_BootLoaderMode = 0;
