#pragma once
// Serial ports keep their "COMn" names; this maps them to devices.
// Plain C++ without Qt: the driver library and the simulator use it too.
#include <string>
#include <utility>
#include <vector>

namespace portmap {

// The map file: KELVANE_PORT_MAP when set, else "ports.map" in the settings folder.
std::string mapFilePath();

// Device path for a COM name ("COM7" -> "/dev/pts/5"): the map file first, then the
// default numbering ttyS k -> COM(k+1), ttyUSB k -> COM(33+k), ttyACM k -> COM(65+k).
// Empty when the name is no COM name. Case-insensitive in the name.
std::string resolve(const std::string& comName);

// COM name of a device path under the default numbering, empty when it has none.
std::string defaultComName(const std::string& device);

// Every COM name with its device: mapped entries and existing default devices, by number.
std::vector<std::pair<std::string, std::string>> list();

// Adds or replaces one entry of the map file (written through a temporary file).
bool registerPort(const std::string& comName, const std::string& device);
// Removes an entry of the map file; true when the file no longer holds it.
bool unregisterPort(const std::string& comName);

// Number of a COM name ("com12" -> 12), 0 when it is none.
int comNumber(const std::string& comName);

}  // namespace portmap
