/*
 * Works out list texts, editable columns, names and checked inputs purely from the arguments,
 * without touching a window or global state. In the lists an item's index is its number, so an
 * option the controller lacks is given a placeholder or left off the end, never removed from the
 * middle. Where controller types are told apart by bits, the tests run in order and the first
 * match decides, so moving a test can change the result for a type with several bits set.
 */
#include "pages/io/io_setup_rules.h"

#include <cstdio>
#include <cstdlib>

namespace {

// One common bit is enough: Any(type, 0x1210) holds for a type with just 0x10, 0x200 or 0x1000
// set.
bool Any(unsigned type, unsigned bits) {
    return (type & bits) != 0;
}

// The format must contain exactly one %d; a result over 31 characters is cut to fit the buffer.
std::string Numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

}  // namespace

ItemList EtsModeItems(double firmware, int storedMode) {
    ItemList items = {
        "0 (Off: ignore ETS)",
        "1 (Only detect ETS, do not read any settings from ETS)",
        "2 (Use factory settings only)",
        "3 (Use factory settings, user data is write protected)",
        "4 (Default: use factory settings, user data is overwritable)",
        "5 (Ignore the factory settings, user data is overwritable)",
    };
    if (firmware >= 1.41) {
        items.emplace_back("6 (Factory settings are initial values only)");
    } else if (storedMode > 5) {
        // Older firmware gets a row at index 6 when 6 is stored, so the stored number still has an
        // item to select.
        items.emplace_back("6 NOT SUPPORTED BY THIS FIRMWARE");
    }
    return items;
}

ItemList StatusOutItems(unsigned type, int statusOut) {
    ItemList items = {"0: Status LED only (default)"};
    if (Any(type, 0x100) || Any(type, 0x400)) {
        items.insert(items.end(), {"1: AUX-I/O: Takt Out", "2: AUX-I/O: V/R Out", "3: AUX-I/O: Shutter Out",
                                   "4: AUX-I/O: Trigger Out"});
        // Item 5 is added for both types of this branch, so the list has the same length whether
        // or not the pin exists.
        items.emplace_back(Any(type, 0x100) ? "5: PLED" : "5: (pin not available)");
    } else if (Any(type, 0x1210)) {
        items.insert(items.end(), {"1: -", "2: -", "3: -", "4:(AUX-I/O: Trigger Out)"});
    } else {
        items.insert(items.end(), {"1: Reserved", "2: AUX-I/O: V/R Out", "3: AUX-I/O: Shutter Out",
                                   "4: AUX-I/O: Trigger Out"});
    }
    if (statusOut > 16) return items;
    // The size is cast to int so that a negative statusOut ends the loop at once; compared as
    // unsigned it would become huge. With five items and statusOut 7, the rows "5: -", "6: -" and
    // "7: -" are added.
    while (static_cast<int>(items.size()) <= statusOut)
        items.push_back(Numbered("%d: -", static_cast<int>(items.size())));
    return items;
}

ItemList StopInputItems(double firmware) {
    ItemList items = {
        "0  : Active LOW  - HDI remains enabled",
        "1  : Active HIGH - HDI remains enabled",
        "2  : Active LOW  - HDI disabled",
        "3  : Active HIGH - HDI disabled",
        "4  : Active LOW  - HDI disabled - latched stop",
        "5  : Active HIGH - HDI disabled - latched stop",
    };
    // Both branches must leave exactly 16 items, 0 to 15, because the two rows appended further
    // down carry the numbers 16 and 17.
    if (firmware < 1.569989) {
        for (int n = 6; n <= 15; ++n) items.push_back(Numbered(n < 10 ? "%d  : -" : "%d: -", n));
    } else {
        items.insert(items.end(), {
                                      "6  : -",
                                      "7  : -",
                                      "8  : Active LOW  - HDI enabled - moves not interrupted",
                                      "9  : Active HIGH - HDI enabled - moves not interrupted",
                                      "10: Active LOW  - HDI disabled - moves not interrupted",
                                      "11: Active HIGH - HDI disabled - moves not interrupted",
                                      "12: Active LOW  - HDI disabled - latched stop - moves not interrupted",
                                      "13: Active HIGH - HDI disabled - latched stop - moves not interrupted",
                                      "14: -",
                                      "15: -",
                                  });
    }
    if (firmware >= 1.7295) {
        items.insert(items.end(),
                     {"16: Active LOW  - HDI stop only mode", "17: Active HIGH - HDI stop only mode"});
    }
    return items;
}

ItemList AnalogModeItems(unsigned type, double firmware) {
    // All seven rows exist from the start and are only overwritten in place, so no firmware or
    // type can shift an index.
    ItemList items = {"0 : -", "1 : -", "2 : -", "3 : -", "4 : -", "5 : -", "6 : -"};
    const bool oneOutput = Any(type, 0x820);
    if (firmware > 1.5799) {
        items[0] =
            "0 : default mode, output controlled by '!anaout' or by HDI devices in NORLUME mode (hdimode)";
        if (!oneOutput) {
            items[1] = "1 : ANOUT0 controlled by anain (0-5Vin --> 0-10Vout)";
            items[2] = "2 : ANOUT1 controlled by anain (0-5Vin --> 0-10Vout)";
        }
    }
    if (firmware > 1.5999) {
        // Row 3 is offered to both kinds of controller, but with a single output it names ANOUT0
        // instead of ANOUT1.
        items[3] = oneOutput ? "3 : ANOUT0 controlled by Z-axis position (0-5V out, 14bit)"
                             : "3 : ANOUT1 controlled by Z-axis position (0-10V out, 14bit)";
        if (!oneOutput) items[4] = "4 : ANOUT1 controlled by A-axis position (0-10V out, 14bit)";
    }
    if (firmware > 1.7299 && Any(type, 0x504))
        items[5] = "5 : ANAIN signal controls Z-axis for Laser-Autofocus";
    return items;
}

AuxInputColumns AuxInputEnables(unsigned type, int configCompat) {
    // A nonzero configCompat skips this block whatever the type: 0x1200 gives input 3 alone with
    // configCompat 0, but inputs 0 to 3 with configCompat 1.
    if (Any(type, 0x1F00) && configCompat == 0) {
        if (Any(type, 0x800)) return {true, false, true, true};
        if (Any(type, 0x1200)) return {false, false, true, false};
        return {true, true, true, true};
    }
    if (Any(type, 0x20) || configCompat != 0) return {true, true, true, false};
    return {};
}

int ClampedBaud(const std::string& text) {
    // Text without a leading number parses as 0 and ends up as 9600. The limits are applied while
    // the value is still a long, before it is narrowed to int. Values in between pass unchanged,
    // so 10000 stays 10000.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value <= 9599) return 9600;
    return value > 115200 ? 115200 : static_cast<int>(value);
}

bool IsDottedIpv4(const std::string& text) {
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t digits = 0;
        int value = 0;
        // Reading stops after four digits, which keeps value at 9999 or less and still lets the
        // check below reject the part as too long.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (parts == 4) return i == text.size();
        if (i >= text.size() || text[i] != '.') return false;
        ++i;
    }
}

const char* AuxOutputName(unsigned type, int output) {
    static constexpr const char* kFull[] = {"TAKT_OUT", "VR_OUT", "SHUTTER_OUT", "TRIGGER_OUT"};
    static constexpr const char* kTriggerOnly[] = {"-", "-", "-", "TRIGGER_OUT"};
    // Checked before the type because output indexes the four-entry tables directly.
    if (output < 0 || output > 3) return nullptr;
    if (Any(type, 0x800) || Any(type, 0x500)) return kFull[output];
    if (Any(type, 0x1200)) return kTriggerOnly[output];
    return nullptr;
}
