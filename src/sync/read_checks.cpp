#include "sync/read_checks.h"

#include <algorithm>
#include <iterator>

#include "core/ets_image.h"
#include "files/ets_file.h"
#include "files/ini_keys.h"
#include "files/ini_reader.h"
#include "files/ini_writer.h"
#include "sync/ets_transfer.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

// The whole word is one value of the type as the reply patterns read one. A whole or
// hexadecimal number too large for them is one too: the key's range names it.
bool WordOfType(KeyType type, const std::string& word) {
    ReplyScan scan(word);
    switch (type) {
        case KeyType::Whole: {
            int value = 0;
            return (scan.Int(value) || scan.Spoiled()) && scan.Char('\0');
        }
        case KeyType::Hex: {
            unsigned value = 0;
            return (scan.Hex(value) || scan.Spoiled()) && scan.Char('\0');
        }
        case KeyType::Real:
        case KeyType::Decimal: {
            double value = 0.0;
            return scan.Number(value) && scan.Char('\0');
        }
        case KeyType::Text:
            return true;
    }
    return false;
}

}  // namespace

std::optional<int> TakeEtsMode(const std::string& reply, FileRefusal& refusal) {
    ReplyScan scan(reply);
    int mode = 0;
    if (!scan.Int(mode)) {
        // An integer too large for the pattern is a mode beyond the file's range as well.
        if (scan.Spoiled()) refusal = CheckIniField(EtsFields(), "Mode", LineWords(reply).front(), "[ETS]");
        return std::nullopt;
    }
    if (!scan.Whole()) return std::nullopt;
    refusal = CheckIniField(EtsFields(), "Mode", std::to_string(mode), "[ETS]");
    if (refusal) return std::nullopt;
    return mode;
}

FileRefusal EtsSlotRefusal(int slot) {
    if (slot < 0 || slot >= kEtsSlotCount) return {};
    // The writer moves a backlash bit of the assignment words as it writes; the image keeps
    // what the read gave.
    EtsAxisData axes[4];
    std::copy(std::begin(g_EtsImage.Axis[slot]), std::end(g_EtsImage.Axis[slot]), axes);
    const std::string text = EtsFileText(slot);
    std::copy(std::begin(axes), std::end(axes), g_EtsImage.Axis[slot]);
    return ReadEtsText(text, slot).refusal;
}

FileRefusal IniFileRefusal(const std::string& path) {
    return CheckIniBytes(0, path, IniFileText(path, 0), 1, 0);
}

std::optional<int> TakeEtsSlotInt(EtsSection section, const std::string& key, int value,
                                  FileRefusal& refusal) {
    const EtsKey* row = FindEtsKey(section, false, key);
    if (row == nullptr) return value;
    // A read asks for a section's values only while the slot holds the section.
    const auto [low, high] = EtsKeyRange(*row, true);
    const auto taken = TakeKeyValue(row->type, std::to_string(value), low, high,
                                    std::string(EtsSectionName(section)) + " " + key, refusal);
    if (!taken) return std::nullopt;
    return value;
}

std::optional<std::vector<double>> TakeTempCompWords(const CorKey& key, const std::string& reply, int first,
                                                     int count, FileRefusal& refusal, unsigned checked) {
    const std::vector<std::string> words = LineWords(reply);
    if (static_cast<int>(words.size()) != count) return std::nullopt;
    for (const std::string& word : words) {
        if (!WordOfType(key.type, word)) return std::nullopt;
    }
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        const int axis = first + i;
        if ((checked & (1u << axis)) == 0) {
            values.push_back(0.0);
            continue;
        }
        const auto value = TakeKeyValue(key.type, words[static_cast<std::size_t>(i)], key.low, key.high,
                                        "[TempCompHeader] " + CorAxisKey(key.name.c_str(), axis), refusal);
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}
