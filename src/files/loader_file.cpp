#include "files/loader_file.h"

#include <optional>

#include "files/file_values.h"
#include "files/ini_format.h"

namespace {

constexpr std::size_t kValueMaxChars = 63;

IniOut LoaderFileText(const LoaderParameters& params) {
    IniOut out;
    out.line("FileVersion=2.24");
    out.line("");
    out.line("[PALLORA]");
    out.line("");
    for (const LoaderParamInfo& info : kLoaderParamTable) {
        if (info.integer != nullptr) {
            out.keyInt(info.key, params.*info.integer);
        } else {
            WriteIniDouble(&out, info.key, params.*info.real, 0);
        }
    }
    out.line("");
    return out;
}

}  // namespace

int WriteLoaderParameterSet(const std::string& path, const LoaderParameters& params) {
    return LoaderFileText(params).save(path);
}

int LoaderFileReader::ParseLine(const std::string& key, std::string value) {
    if (IniContains(key, "[PALLORA]")) {
        inSection = true;
        ++sections;
        return 1;
    }
    if (IniContains(key, "[")) {
        inSection = false;
        return 1;
    }
    if (value.empty() || !inSection) return 1;
    for (const LoaderParamInfo& info : kLoaderParamTable) {
        if (key != info.key) continue;
        bool number = false;
        if (info.integer != nullptr) {
            // A count beyond the 32-bit range is refused, not clamped.
            const std::optional<std::int64_t> whole = FileInt32(value);
            number = whole.has_value();
            if (number) params.*info.integer = static_cast<std::int32_t>(*whole);
        } else {
            const std::optional<double> real = FileRealNumber(value);
            number = real.has_value();
            if (number) params.*info.real = *real;
        }
        if (!number && badKey.empty()) badKey = key;
        break;
    }
    return 1;
}

void ParseLoaderParameterSet(std::string_view text, LoaderFileReader& reader) {
    for (const std::string& line : SplitIniLines(text)) {
        IniLine parsed = ParseIniLine(line);
        if (parsed.key.empty()) continue;
        if (parsed.value.size() > kValueMaxChars) parsed.value.resize(kValueMaxChars);
        reader.ParseLine(parsed.key, parsed.value);
    }
}
