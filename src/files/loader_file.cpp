#include "files/loader_file.h"

#include <cstdint>

#include "core/number_input.h"
#include "files/ini_format.h"

namespace {

constexpr std::size_t kValueMaxChars = 63;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The whole text is one decimal number: blanks, a sign, digits with one point or comma,
// an exponent, blanks; no hexadecimal, "nan" or "inf".
bool IsDecimalText(const std::string& text) {
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        return i - start;
    };
    skipBlanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    skipBlanks();
    return i == text.size();
}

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
        bool number = IsDecimalText(value);
        if (number && info.integer != nullptr) {
            // A count beyond the 32-bit range is refused, not clamped.
            std::string copy = value;
            const double parsed = ParseDecimal(copy);
            number = parsed > -2147483648.5 && parsed < 2147483647.5;
            if (number) params.*info.integer = ParseRounded(value);
        } else if (number) {
            params.*info.real = ParseDecimal(value);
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
