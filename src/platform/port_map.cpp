/*
 * Translates COM names to Linux devices and back, and opens devices under a lock. A name becomes a
 * number through comNumber, and that number is looked up first in the map file and then in the
 * built-in families. The map is read afresh for every lookup or change, so entries written by
 * another process are seen at once. A change reads the whole map, alters one entry and writes
 * everything back. The trial open and the access look go through replaceable functions.
 */
#include "platform/port_map.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "platform/folders.h"
#include "platform/read_file.h"
#include "platform/safe_write.h"

namespace portmap {
namespace fs = std::filesystem;
namespace {

struct Family {
    std::string_view prefix;
    int firstCom;
};
// Ascending by firstCom, which resolve relies on: COM1 to 32 are ttyS, COM33 to 64 ttyUSB, and
// everything from COM65 ttyACM.
constexpr Family kFamilies[] = {{"ttyS", 1}, {"ttyUSB", 33}, {"ttyACM", 65}};

std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// A map of every COM number with a long device path each stays far below it.
constexpr long long kMapFileMaxBytes = 1LL << 20;

struct MapFile {
    std::map<int, std::string> entries;  // by COM number, in file order of numbers
    bool changeable = true;              // false: a map is there that was not read
};

// The map file as it stands. A name that is no regular file (a pipe, a device), one larger
// than any map and one that cannot be read are taken as no map, read through the one opener
// that never waits for a writer nor reads without end; such a map is not changeable, so that
// nothing it may hold is lost and nothing is written in its place.
MapFile readMap() {
    MapFile map;
    std::string bytes;
    const files::ReadOutcome outcome = files::readRegularFile(mapFilePath(), kMapFileMaxBytes, bytes);
    if (outcome != files::ReadOutcome::Read) {
        // A missing file stays changeable, so the first registerPort can create it.
        map.changeable = outcome == files::ReadOutcome::NotFound;
        return map;
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto eq = line.find('=');
        // Skipped lines do not reach entries, and writeMap puts out entries only, so the next
        // change drops them from the file.
        if (eq == std::string_view::npos) continue;
        const int n = comNumber(trim(line.substr(0, eq)));
        const std::string dev = trim(line.substr(eq + 1));
        // When a number occurs twice, the later line wins.
        if (n > 0 && !dev.empty()) map.entries[n] = dev;
    }
    return map;
}

// The simulator and the program may both register at the same time.
bool writeMap(const std::map<int, std::string>& entries) {
    std::string text;
    for (const auto& [n, dev] : entries) text += "COM" + std::to_string(n) + '=' + dev + '\n';
    return files::safeWrite(mapFilePath(), text) == 0;
}

}  // namespace

int comNumber(const std::string& comName) {
    const std::string s = trim(comName);
    if (s.size() < 4) return 0;
    // toupper is undefined for negative values, hence the cast to unsigned char.
    if (std::toupper(static_cast<unsigned char>(s[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(s[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(s[2])) != 'M')
        return 0;
    int n = 0;
    for (std::size_t i = 3; i < s.size(); ++i) {
        // Tested before the multiplication, so n stays at 99999 or below and cannot overflow: in
        // "COM123456" n is 12345 when the 6 comes, and the name is refused. "COM0" also gives 0
        // and so counts as no COM name.
        if (s[i] < '0' || s[i] > '9' || n > 9999) return 0;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

std::string mapFilePath() {
    if (const char* env = std::getenv("KELVANE_PORT_MAP"); env != nullptr && *env != '\0') return env;
    return folders::settingsDirFor(folders::programDir()) + "ports.map";
}

std::string resolve(const std::string& comName) {
    const int n = comNumber(comName);
    if (n <= 0) return {};
    const auto entries = readMap().entries;
    if (auto it = entries.find(n); it != entries.end()) return it->second;
    const Family* best = nullptr;
    // The last family that starts at or below n wins: COM40 passes 1 and 33 but not 65, so it is
    // ttyUSB with 40 - 33 = 7, "/dev/ttyUSB7". As n is at least 1, ttyS matches in any case and
    // best is not null after the loop.
    for (const auto& f : kFamilies) {
        if (n >= f.firstCom) best = &f;
    }
    return "/dev/" + std::string(best->prefix) + std::to_string(n - best->firstCom);
}

std::string defaultComName(const std::string& device) {
    const std::string name = fs::path(device).filename().string();
    for (const auto& f : kFamilies) {
        if (name.rfind(f.prefix, 0) != 0) continue;
        const std::string digits = name.substr(f.prefix.size());
        // Three digits at most keep std::stoi within range; "ttyUSB2" gives 33 + 2, COM35.
        if (digits.empty() || digits.size() > 3 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return {};
        return "COM" + std::to_string(f.firstCom + std::stoi(digits));
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> list() {
    std::map<int, std::string> all;
    std::error_code ec;
    // When /dev cannot be opened, ec takes the error and the loop has no entries; the mapped ports
    // are still listed.
    for (const auto& entry : fs::directory_iterator("/dev", ec)) {
        const std::string com = defaultComName(entry.path().string());
        if (!com.empty()) all[comNumber(com)] = entry.path().string();
    }
    // Put in after the default devices, so a mapped entry replaces the default one of the same
    // number, as in resolve.
    for (const auto& [n, dev] : readMap().entries) all[n] = dev;
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [n, dev] : all) out.emplace_back("COM" + std::to_string(n), dev);
    return out;
}

int openLocked(const std::string& device) {
    // O_NONBLOCK keeps the open of a serial line from waiting for the carrier signal. The
    // descriptor is still non-blocking when the caller gets it.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    // Saved before the close, which may change errno. A lock held elsewhere is reported as EBUSY.
    const int error = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    errno = error;
    return -1;
}

namespace {

int openAndClose(const std::string& device) {
    const int fd = openLocked(device);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

// Made at first use and returned by reference, so that setTrialOpen can assign to it.
TrialOpen& trialOpenFunction() {
    static TrialOpen open = openAndClose;
    return open;
}

DeviceAccess lookAtDevice(const std::string& device) {
    DeviceAccess access;
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) return access;
    access.found = true;
    access.mode = static_cast<unsigned>(st.st_mode) & 0777u;
    // Shared by both lookups: the owner's name points into this buffer and is copied into access
    // before the group lookup overwrites it.
    std::vector<char> buffer(16384);
    passwd user{};
    passwd* userFound = nullptr;
    // A return of 0 with a null result means the number has no entry, so both are tested.
    if (::getpwuid_r(st.st_uid, &user, buffer.data(), buffer.size(), &userFound) == 0 && userFound != nullptr)
        access.owner = user.pw_name;
    else
        access.owner = std::to_string(st.st_uid);
    group grp{};
    group* groupFound = nullptr;
    if (::getgrgid_r(st.st_gid, &grp, buffer.data(), buffer.size(), &groupFound) == 0 &&
        groupFound != nullptr) {
        access.group = grp.gr_name;
        access.groupNamed = true;
    } else {
        access.group = std::to_string(st.st_gid);
    }
    return access;
}

AccessLookup& accessLookup() {
    static AccessLookup lookup = lookAtDevice;
    return lookup;
}

}  // namespace

DeviceAccess deviceAccess(const std::string& device) {
    return accessLookup()(device);
}

void setDeviceAccess(AccessLookup lookup) {
    accessLookup() = lookup ? std::move(lookup) : AccessLookup(lookAtDevice);
}

int trialOpen(const std::string& device) {
    return trialOpenFunction()(device);
}

void setTrialOpen(TrialOpen open) {
    trialOpenFunction() = open ? std::move(open) : TrialOpen(openAndClose);
}

bool registerPort(const std::string& comName, const std::string& device) {
    const int n = comNumber(comName);
    // A line break in the device would begin another line of the map file and be read as an entry
    // of its own.
    if (n <= 0 || device.empty() || device.find_first_of("\r\n=") != std::string::npos) return false;
    MapFile map = readMap();
    if (!map.changeable) return false;
    map.entries[n] = device;
    return writeMap(map.entries);
}

bool unregisterPort(const std::string& comName) {
    const int n = comNumber(comName);
    MapFile map = readMap();
    if (!map.changeable) return false;
    // Nothing to remove is a success and leaves the file untouched. An invalid name ends here too,
    // since its number 0 is not a key readMap stores.
    if (map.entries.erase(n) == 0) return true;
    return writeMap(map.entries);
}

}  // namespace portmap
