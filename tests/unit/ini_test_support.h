#pragma once
// Shared set-up of the settings-file tests: a temporary folder that is also the
// settings folder, the program's defaults, and no page hooks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/init_defaults.h"
#include "core/language.h"
#include "files/ini_hooks.h"

namespace ini_test {

namespace fs = std::filesystem;

inline std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline fs::path Fixture(const std::string& name) {
    return fs::path(KELVANE_FIXTURES_DIR) / "ini" / name;
}

class IniTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kelvane_ini_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ::setenv("KELVANE_SETTINGS_DIR", dir_.c_str(), 1);
        InitDefaults();
        g_Language = 0;
        g_IniHooks = IniHooks{};
    }
    void TearDown() override {
        g_IniHooks = IniHooks{};
        fs::remove_all(dir_);
    }
    // A copy of a fixture in the temporary folder under another name.
    fs::path Copy(const std::string& fixture, const std::string& name) {
        const fs::path to = dir_ / name;
        fs::copy_file(Fixture(fixture), to, fs::copy_options::overwrite_existing);
        return to;
    }
    fs::path File(const std::string& name, const std::string& bytes) {
        WriteBytes(dir_ / name, bytes);
        return dir_ / name;
    }
    fs::path dir_;
};

}  // namespace ini_test
