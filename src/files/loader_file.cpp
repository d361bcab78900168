/*
 * Writes a loader parameter set as text and reads one back, both driven by kLoaderParamTable, so
 * keys and members are paired in one place. When reading, ParseLoaderParameterSet splits the bytes
 * and passes each keyed line to ParseLine, which updates the reader's section state, values and
 * refusal. The first refusal is kept while later lines are still parsed, so params may be partly
 * filled when a file is refused. Start each file with a fresh reader, since nothing here resets
 * its counts, keys or refusal.
 */
#include "files/loader_file.h"

#include <optional>

#include "files/file_bytes.h"
#include "files/file_keys.h"
#include "files/file_values.h"
#include "files/ini_format.h"
#include "files/text_file.h"
#include "platform/codepage.h"

namespace {

IniOut LoaderFileText(const LoaderParameters& params) {
    IniOut out;
    out.line("FileVersion=2.24");
    out.line("");
    out.line("[PALLORA]");
    out.line("");
    for (const LoaderParamInfo& info : kLoaderParamTable) {
        // A table entry without an integer member is taken as a real, so its real member pointer
        // must be set.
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

namespace {

const char* kSection = "[PALLORA]";

const LoaderParamInfo* FindParameter(const std::string& key) {
    for (const LoaderParamInfo& info : kLoaderParamTable) {
        if (key == info.key) return &info;
    }
    return nullptr;
}

}  // namespace

int LoaderFileReader::ParseLine(const std::string& key, std::string value, int line,
                                std::string_view lineText) {
    // This test has to come before the one for "[", which the section's own header would also meet
    // and so close the section it opens.
    if (IniContains(key, kSection)) {
        inSection = true;
        ++sections;
        notAHeader = {};
        // A comment that names the section heads it.
        if (!refusal && HeaderPlace(key, kSection) != 0)
            refusal = FileRefusal::HeaderInLine(line, std::string(lineText), kSection);
        return 1;
    }
    if (IniContains(key, "[")) {
        inSection = false;
        notAHeader = {line, std::string(lineText)};
        if (!refusal) refusal = SectionNotTaken(line, lineText, key, std::vector<std::string>{kSection});
        return 1;
    }
    // Lines outside the section, such as "FileVersion=2.24" at the top, set nothing.
    if (!inSection) {
        // A parameter behind a line read as a header of no section, after "[PALLORA]", would be
        // skipped.
        if (!refusal && notAHeader.line != 0 && sections > 0 && FindParameter(key) != nullptr)
            refusal = FileRefusal::NotASection(notAHeader.line, notAHeader.text, key);
        return 1;
    }
    if (!refusal) {
        refusal = KeyNotTaken(
            line, [lineText] { return lineText; }, key,
            [](const std::string& known) { return FindParameter(known) != nullptr; },
            [] {
                std::vector<std::string> keys;
                for (const LoaderParamInfo& info : kLoaderParamTable) keys.emplace_back(info.key);
                return keys;
            });
    }
    const LoaderParamInfo* info = FindParameter(key);
    // An unknown key sets no value and is not counted as met.
    if (info == nullptr) return 1;
    // The key counts as met before its value is read. A repeated key adds nothing to the set, but
    // its later value replaces the earlier one.
    keys.insert(key);
    // Integers go to the controller as a signed "%d", reals with six decimals ("%lf").
    const bool integer = info->integer != nullptr;
    // The whole-number limits are those of a 32-bit int, which keeps the cast below in range:
    // 2147483647 fits, 2147483648 does not.
    const double high = integer ? 2147483647.0 : LargestSentWith(6);
    const double low = integer ? -2147483648.0 : -high;
    FileRefusal refused;
    const std::optional<double> number = TakeKeyValue(integer ? KeyType::Whole : KeyType::Real, value, low,
                                                      high, std::string(kSection) + " " + key, refused);
    if (!number) {
        // The parameter keeps the value it had before this line.
        if (!refusal) refusal = std::move(refused);
        return 1;
    }
    if (integer) {
        params.*info->integer = static_cast<int>(*number);
    } else {
        params.*info->real = *number;
    }
    return 1;
}

void ParseLoaderParameterSet(std::string_view bytes, LoaderFileReader& reader) {
    const TextLines split = SplitTextLines(bytes);
    // Taken before any line is parsed, so a refusal from the split outranks those ParseLine would
    // give, even for earlier lines.
    if (!reader.refusal) reader.refusal = split.refusal;
    for (const TextLine& line : split.lines) {
        if (split.cutAt(line)) break;
        const std::string text = cp1252::lineFromFile(line.text);
        const IniLine parsed = ParseIniLine(text);
        if (parsed.key.empty()) continue;
        reader.ParseLine(parsed.key, parsed.value, line.number, text);
    }
    // What the file lacks is looked for only when its lines gave no refusal, so a missing key
    // never hides an earlier cause.
    if (reader.refusal) return;
    if (reader.sections == 0) {
        // Its header written otherwise is what is wrong, where the file holds it.
        reader.refusal = NameDamagedHeader(
            FileRefusal::Section(kSection), static_cast<int>(split.lines.size()),
            [&split](int n) {
                return cp1252::lineFromFile(split.lines[static_cast<std::size_t>(n - 1)].text);
            },
            [](std::string_view text) { return IniContains(ParseIniLine(text).key, kSection); });
        return;
    }
    // Names the first missing key in table order, not in file order.
    for (const LoaderParamInfo& info : kLoaderParamTable) {
        if (reader.keys.count(info.key) == 0) {
            reader.refusal = FileRefusal::Key(kSection, info.key);
            return;
        }
    }
}

FileRefusal ReadLoaderFileBytes(const std::string& path, std::string& bytes) {
    return ReadFileBytes(path, kLoaderFileMaxBytes, bytes);
}
