#pragma once
// Whole parameter files for the tests that load one: the file the writer writes of the
// program's defaults (fixtures/ini/defaults_parameters.ini), which the checks take, with
// lines of the test's own at the end of its axis sections.
#include <fstream>
#include <sstream>
#include <string>

namespace parameter_file {

inline std::string Defaults() {
    std::ifstream in(std::string(KELVANE_FIXTURES_DIR) + "/ini/defaults_parameters.ini", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The defaults with x's lines (each ending in CR LF) last in [Morva\X] and others' last in
// [Morva\Y] to [Morva\A]; the reader takes the last line of a key.
inline std::string With(const std::string& x, const std::string& others) {
    std::string file = Defaults();
    for (const char axis : {'A', 'Z', 'Y', 'X'}) {
        const std::size_t header = file.find(std::string("[Morva\\") + axis + "]");
        // Every section ends with an empty line.
        const std::size_t end = file.find("\r\n\r\n", header) + 2;
        file.insert(end, axis == 'X' ? x : others);
    }
    return file;
}

}  // namespace parameter_file
