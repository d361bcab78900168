#pragma once
// The TCP port of controllers reached by an address. Plain C++ without Qt: the driver
// library reads it, the program names it when it holds no port.
#include <cstdlib>
#include <string>

namespace tcpport {

inline constexpr const char* kVariable = "MORVA_TCP_PORT";
inline constexpr int kDefault = 50023;

// The text of MORVA_TCP_PORT; empty when it is unset or empty.
inline std::string text() {
    const char* env = std::getenv(kVariable);
    return env != nullptr ? env : "";
}

// MORVA_TCP_PORT's port, kDefault when the variable is unset or empty, 0 when it holds
// no port (anything but a decimal number 1 to 65535): a wrong port is never replaced by
// the default unnoticed.
inline int fromEnvironment() {
    const std::string value = text();
    if (value.empty()) return kDefault;
    char* end = nullptr;
    const long port = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '\0' || port < 1 || port > 65535) return 0;
    return static_cast<int>(port);
}

}  // namespace tcpport
