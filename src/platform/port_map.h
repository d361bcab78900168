#pragma once
// Serial ports keep their "COMn" names; this maps them to devices.
// Plain C++ without Qt: the driver library and the simulator use it too.
#include <functional>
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

// A map file that is no regular file (a pipe, a device) or that cannot be read is taken as
// none when a name is resolved or the ports listed, and is never replaced by the two below.

// Adds or replaces one entry of the map file (written through a temporary file).
bool registerPort(const std::string& comName, const std::string& device);
// Removes an entry of the map file; true when the file no longer holds it.
bool unregisterPort(const std::string& comName);

// Number of a COM name ("com12" -> 12), 0 when it is none.
int comNumber(const std::string& comName);

// Opens a serial port's device as the driver holds it: for reading and writing, never as
// the controlling terminal, not handed to programs this one starts, and under an advisory
// lock (flock) that keeps every other program out, root too, as Linux serial programs
// lock their ports. The lock is the device's, whatever link names it, and ends with the
// descriptor (also when the process ends). The descriptor, or -1 with errno set: EBUSY
// for a port another program holds, EACCES for one this user may not open.
int openLocked(const std::string& device);

// Opens the device as openLocked does and closes it again: 0 when it opened, else the
// errno of the failed open (EACCES for a port this user may not open, EBUSY for one
// another program holds).
int trialOpen(const std::string& device);

// Who may open a device, as the system says: its owner, its group and its permission
// bits (of the device a link leads to). A user or group without a name is given by its
// number, and groupNamed is false then. found is false when the device cannot be looked at.
struct DeviceAccess {
    bool found = false;
    std::string owner;
    std::string group;
    bool groupNamed = false;
    unsigned mode = 0;  // the permission bits, 0777 at most
};
DeviceAccess deviceAccess(const std::string& device);

// Replaces the look of deviceAccess (tests give a device that is not there an owner and
// a group); an empty function restores the real one.
using AccessLookup = std::function<DeviceAccess(const std::string& device)>;
void setDeviceAccess(AccessLookup lookup);

// Replaces the open of trialOpen (tests give the errno a user without the right to a
// port would get); an empty function restores the real one.
using TrialOpen = std::function<int(const std::string& device)>;
void setTrialOpen(TrialOpen open);

}  // namespace portmap
