/*
 * Asks the kernel for its release and reads the system's name out of os-release text. osPrettyName
 * takes its paths in order and hands each file's text to prettyNameOf, which finds the line of the
 * key and has Unquote remove the quoting. An empty string stands for "not known" at every step.
 */
#include "platform/system_info.h"

#include <sys/utsname.h>

#include <fstream>
#include <sstream>

namespace sysinfo {
namespace {

// A shell-style value: unquoted, or in single or double quotes with backslash escapes.
std::string Unquote(std::string_view value) {
    if (value.empty() || (value.front() != '"' && value.front() != '\'')) return std::string(value);
    const char quote = value.front();
    std::string text;
    for (std::size_t i = 1; i < value.size() && value[i] != quote; ++i) {
        // In double quotes a backslash gives way to the character after it; in single quotes it
        // stays as text.
        if (value[i] == '\\' && quote == '"' && i + 1 < value.size()) ++i;
        text.push_back(value[i]);
    }
    return text;
}

std::string ReadWhole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened adds nothing, so the text is empty and osPrettyName goes on to
    // its next path.
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string kernelRelease() {
    utsname names{};
    if (::uname(&names) != 0) return {};
    return names.release;
}

std::string osPrettyName() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::string name = prettyNameOf(ReadWhole(path));
        if (!name.empty()) return name;
    }
    return {};
}

std::string prettyNameOf(std::string_view osRelease) {
    constexpr std::string_view kKey = "PRETTY_NAME=";
    std::size_t pos = 0;
    while (pos < osRelease.size()) {
        std::size_t end = osRelease.find('\n', pos);
        if (end == std::string_view::npos) end = osRelease.size();
        std::string_view line = osRelease.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, kKey.size()) == kKey) return Unquote(line.substr(kKey.size()));
        pos = end + 1;
    }
    return {};
}

const char* programBits() {
    return sizeof(void*) == 8 ? "64 Bit" : "32 Bit";
}

}  // namespace sysinfo
