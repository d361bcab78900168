#pragma once
// The lines a run of the program wrote on standard error for its reader: those that begin
// with "kelvane: ", without what Qt or a library may have written beside them.
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> KelvaneLines(const std::string& errors) {
    std::vector<std::string> lines;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("kelvane: ", 0) == 0) lines.push_back(line);
    return lines;
}
