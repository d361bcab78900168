#pragma once
// What the program can tell about the system it runs on, for service reports.
#include <string>
#include <string_view>

namespace sysinfo {

// The kernel's release ("6.1.0-13-amd64"); empty when the system does not say.
std::string kernelRelease();

// PRETTY_NAME of the os-release file ("Debian GNU/Linux 12 (bookworm)"); empty when
// neither /etc/os-release nor /usr/lib/os-release names it.
std::string osPrettyName();

// PRETTY_NAME of an os-release text, its quotes and escapes removed; empty when absent.
std::string prettyNameOf(std::string_view osRelease);

// "64 Bit" or "32 Bit", as the program is built.
const char* programBits();

}  // namespace sysinfo
