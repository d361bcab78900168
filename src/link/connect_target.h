#pragma once
// What the Connect page makes of the port text, and the texts of a failed connect.
#include <string>
#include <vector>

#include "platform/ui/prompter.h"

struct ConnectTarget {
    // 0 accepted; -3 neither a COM port nor a valid address; -4 a COM text without a
    // valid port number.
    int result = 0;
    bool address = false;
    // The name handed to the driver: "COM3", "\\.\COM12" or the address as typed.
    std::string openName;
};

ConnectTarget ParsePortText(const std::string& text);

// The text shown when connecting to the port or address failed with the driver's result.
std::string FormatConnectError(int result, const std::string& port);

// True when the COM port's device is there but this user may not open it.
bool PortPermissionDenied(const std::string& port);
// "COM9 (/dev/ttyUSB0)": the COM name with the device it stands for.
std::string PortWithDevice(const std::string& port);
// Permission denied on the ports (COM names; each is named with its device), and how a
// user gets the right to open them, by the group of each device; in the current language.
std::string PermissionDeniedText(const std::vector<std::string>& ports);
// The same in a few words, for a line of a port list: "COM9: permission denied".
std::string PermissionDeniedLine(const std::string& port);
// The message line while the link to the port or address is lost.
std::string LinkLostText(const std::string& port);
// A connect whose link was lost after the controller had answered: that the link was lost.
std::string ConnectLinkLostText(const std::string& port);
// A connect that found the controller in its boot loader, and how to repeat the update.
std::string BootLoaderFoundText(const std::string& port);
// The message line once a firmware job left the program unconnected: the new firmware
// written whole (the controller restarts with it), or the controller waiting in its boot
// loader and the way back to it.
std::string FirmwareWrittenLine(const std::string& port);
std::string InBootLoaderLine(const std::string& port);
// A connect that found the controller still defining a macro (0 to 8) and ended the
// definition, and what to do about the macro.
std::string MacroDefinitionEndedText(const std::string& port, int macro);

// A message box of the connect page through the program's prompter.
ui::Answer AskUser(const std::string& text, const char* caption, ui::Buttons buttons, ui::Icon icon,
                   int defaultButton = 0);
