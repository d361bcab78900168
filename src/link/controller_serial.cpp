/*
 * Keeps the current serial number and a second copy of the last complete one, so that ending a
 * connection does not lose it.
 */
#include "link/controller_serial.h"

SharedText g_SerialNumber = "-";
SharedText g_PreviousSerialNumber;
std::atomic<int> g_BootLoaderMode{0};

namespace {

constexpr std::size_t kSerialLength = 9;

SharedText g_LastConnectedSerialNumber;

}  // namespace

void ResetSerialNumbers() {
    g_SerialNumber = "-";
    g_PreviousSerialNumber = "";
    g_LastConnectedSerialNumber = "";
}

void ForgetSerialNumber() {
    const std::string current = g_SerialNumber;
    // Only a complete number replaces the kept one, so forgetting twice in a row does not
    // overwrite it with "-".
    if (current.size() == kSerialLength) g_LastConnectedSerialNumber = current;
    g_SerialNumber = "-";
}

std::string LastControllerSerialNumber() {
    const std::string current = g_SerialNumber;
    if (current.size() == kSerialLength) return current;
    const std::string last = g_LastConnectedSerialNumber;
    return last.empty() ? current : last;
}
