/*
 * Turns the controller's type bits, firmware version and compatibility flag into what the monitor
 * can offer, and converts controller replies and slider positions. The functions keep no state, so
 * a result depends on the arguments alone. AUX availability is built in layers: a base for the
 * first four channels, then one row for the controller family, then OUT0. The pin function comes
 * from a table whose column is picked by type. In both lookups the first matching test wins, so
 * the order of the tests is part of the rule.
 */
#include "pages/io/io_monitor_rules.h"

#include <cmath>

#include "app/page_tree_plan.h"

namespace {

// 1000 steps cover 100 percent, so one step is 0.1 percent on the linear scale.
constexpr int kSliderMax = 1000;

bool Any(unsigned type, unsigned bits) {
    return (type & bits) != 0;
}

// The pins named by one row of the availability table.
struct PinSet {
    // Held by reference: the const setters below write straight into the caller's AuxPins, which
    // must outlive this object.
    AuxPins& pins;
    void in(int k, bool shown, bool enabled) const {
        pins.inShown[k] = shown;
        pins.inEnabled[k] = enabled;
    }
    void out(int k, bool shown, bool enabled) const {
        pins.outShown[k] = shown;
        pins.outEnabled[k] = enabled;
    }
    void pin(int k, bool shown, bool enabled) const {
        pins.pinShown[k] = shown;
        pins.pinEnabled[k] = enabled;
    }
};

// Applies the first row that matches and overwrites only the flags that row names; the others keep
// the base values from AuxAvailability. A 0x4 controller below firmware 1.459 fails the first test
// and goes on to the later ones.
void ApplyTypeRow(const PinSet& p, unsigned type, double firmware, int configCompat) {
    AuxPins& a = p.pins;
    if (Any(type, 0x4) && firmware >= 1.459) {
        p.in(0, true, true);
        a.pinEnabled[0] = true;
    } else if (Any(type, 0x20) || configCompat != 0) {
        p.in(0, true, true);
        p.in(1, true, true);
        p.in(2, false, false);
        p.in(3, true, true);
    } else if (Any(type, 0x800)) {
        p.in(0, true, true);
        a.inShown[1] = false;
        p.in(2, false, false);
        p.in(3, true, true);
        p.in(4, true, true);
    } else if (Any(type, 0x500)) {
        // The base pass stops at index 3, so a row that offers OUT4 or the pin number of IN4 has
        // to show it itself.
        for (int k = 0; k < 5; ++k) p.in(k, true, true);
        p.pin(4, true, true);
        p.out(4, true, false);
    } else if (Any(type, 0x200)) {
        for (int k : {0, 1, 2, 4}) p.in(k, true, false);
        p.in(3, true, true);
        for (int k : {1, 2, 4}) p.out(k, true, false);
        for (int k : {0, 1, 2}) a.pinEnabled[k] = false;
        p.pin(4, true, false);
    } else if (Any(type, 0x1000)) {
        p.in(0, true, true);
        for (int k : {1, 2, 4}) p.in(k, true, false);
        p.in(3, true, true);
        for (int k : {1, 2, 4}) p.out(k, true, false);
        for (int k : {1, 2}) a.pinEnabled[k] = false;
        p.pin(4, true, false);
    } else if (Any(type, 0x18)) {
        // This row and the ones after it change only enabled flags, so the base visibility stays
        // as it was.
        a.inEnabled[0] = a.pinEnabled[0] = false;
        const bool late = firmware >= 1.527;
        for (int k : {1, 2}) a.inEnabled[k] = a.pinEnabled[k] = late;
        a.outEnabled[1] = a.outEnabled[2] = false;
    } else if (type == 0x40) {
        // This row and the next compare the whole type instead of testing a bit. Type 0x41, for
        // example, misses both and ends in the last row.
        for (int k : {0, 1, 2}) a.inEnabled[k] = a.pinEnabled[k] = true;
        a.outEnabled[1] = a.outEnabled[2] = true;
        a.inEnabled[3] = a.outEnabled[3] = a.pinEnabled[3] = false;
    } else if (type == 0x80) {
        for (int k = 0; k < 4; ++k) a.inEnabled[k] = a.pinEnabled[k] = false;
        for (int k = 1; k < 4; ++k) a.outEnabled[k] = false;
    } else {
        a.inEnabled[0] = a.pinEnabled[0] = false;
    }
}

// Pin functions per controller column: 0x2, 0x4, 0x8, 0x10, 0x20, 0x100/0x400, 0x200,
// 0x1000, 0x800.
constexpr const char* kPinFunctions[9][9] = {
    {"-", "TAKT_IN", "-", "-", "TAKT_IN", "TAKT_IN", "-", "TRIG IN 2", "TAKT_IN"},
    {"VR_IN", "VR_IN", "-", "-", "TRIN1", "VR_IN", "-", "-", "-"},
    {"STOP", "STOP", "-", "-", "-", "STOP", "-", "-", "-"},
    {"SNAPSHOT2", "SNAPSHOT2", "SNAPSHOT", "SNAPSHOT", "SNAPSHOT", "SNAPSHOT2", "SNAPSHOT", "TRIG IN 1",
     "SNAPSHOT"},
    {"-", "-", "-", "-", "-", "TRIN1", "-", "-", "TRIN1"},
    {"TAKT_OUT", "TAKT_OUT", "-", "-", "TAKT_OUT", "TAKT_OUT", "-", "TRIG OUT 2", "TAKT_OUT"},
    {"VR_OUT", "VR_OUT", "-", "-", "VR_OUT", "VR_OUT", "-", "-", "VR_OUT"},
    {"SHUTTER_OUT", "SHUTTER_OUT", "-", "-", "SHUTTER_OUT", "SHUTTER_OUT", "-", "-", "SHUTTER_OUT"},
    {"TRIGGER_OUT", "TRIGGER_OUT", "-", "TRIGGER_OUT", "TRIGGER_OUT", "TRIGGER_OUT", "TRIGGER_OUT",
     "TRIG OUT 1", "TRIGGER_OUT"},
};

// Returns the first column whose bits match, or -1 if none does; type 0x400 gives column 5, which
// it shares with 0x100. A 0x800 controller has its own column 8, but takes the 0x20 column, 4,
// when it runs compatible.
int PinColumn(unsigned type, int configCompat) {
    constexpr unsigned kColumnBits[] = {0x2, 0x4, 0x8, 0x10, 0x20, 0x100 | 0x400, 0x200, 0x1000};
    for (int column = 0; column < 8; ++column) {
        if (Any(type, kColumnBits[column])) return column;
    }
    if (Any(type, 0x800)) return configCompat != 0 ? 4 : 8;
    return -1;
}

}  // namespace

// The card test comes first, so a type 1 controller with the card gets 16 inputs on either port.
// Otherwise the Multi I/O port has 12 and the I/O-1 port 24.
IoModel IoModelFor(int node, unsigned type, int capIoCard1) {
    IoModel model;
    model.multi = node == kNodeMultiIoPort;
    if (type == 1 && capIoCard1 != 0) {
        model.inputs = 16;
    } else {
        model.inputs = model.multi ? 12 : 24;
    }
    return model;
}

// Only lengthens: "101" with a count of 12 becomes "101000000000", while a reply longer than the
// count comes back uncut.
std::string PaddedInputs(std::string reply, int count) {
    if (static_cast<int>(reply.size()) < count)
        reply.append(static_cast<std::size_t>(count) - reply.size(), '0');
    return reply;
}

// The length must match exactly, so a line end left on the reply would make it fail.
bool AuxInputReplyFits(const std::string& reply, unsigned type, int configCompat) {
    const std::size_t expected = Any(type, 0x1F00) && configCompat == 0 ? 5 : 4;
    return reply.size() == expected;
}

// Character i sets bit i, so the first character is the lowest bit: "10100000" gives 5. Characters
// beyond the count are ignored.
std::optional<int> OutputMaskFromReply(const std::string& reply, int count) {
    if (static_cast<int>(reply.size()) < count) return std::nullopt;
    int mask = 0;
    for (int i = 0; i < count; ++i) {
        const char c = reply[static_cast<std::size_t>(i)];
        if (c != '0' && c != '1') return std::nullopt;
        if (c == '1') mask |= 1 << i;
    }
    return mask;
}

// On the logarithmic scale 50 percent becomes 100 - 10 = 90, which is position 900, and 100
// percent becomes 100 - 1 = 99, which is position 990.
int SliderPosition(double value, bool logarithmic) {
    double slider = value;
    if (logarithmic) slider = 100.0 - std::pow(10.0, (100.0 - value) / 50.0);
    const double position = slider * 10.0;
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0 and
    // never reaches the cast to int.
    if (!(position > 0.0)) return 0;
    return position >= kSliderMax ? kSliderMax : static_cast<int>(position);
}

// The reverse of SliderPosition: position 900 gives s = 90 and 100 - 50 * log10(10) = 50 percent.
// Above position 990 the formula exceeds 100, so the result is capped there.
double SliderValue(int position, bool logarithmic) {
    const double s = position / 10.0;
    if (!logarithmic) return s;
    // At position 1000 the difference is 0, whose logarithm is minus infinity, so s itself is
    // used.
    const double v = 100.0 - s > 0.001 ? 100.0 - 50.0 * std::log10(100.0 - s) : s;
    return v > 100.0 ? 100.0 : v;
}

AuxPins AuxAvailability(unsigned type, double firmware, int configCompat) {
    AuxPins a;
    // Older firmware still shows the four base channels, but disabled unless a row below enables
    // them.
    const bool recent = firmware >= 1.423;
    for (int k = 0; k < 4; ++k) {
        a.inShown[k] = a.outShown[k] = a.pinShown[k] = true;
        a.inEnabled[k] = a.outEnabled[k] = a.pinEnabled[k] = recent;
    }
    if (Any(type, 0xD00) && configCompat == 0) {
        a.inShown[4] = true;
        a.inEnabled[4] = recent;
    }
    // Must run after the base is filled in, because the rows rely on the flags they leave alone.
    ApplyTypeRow(PinSet{a}, type, firmware, configCompat);
    // OUT0 is settled here for every controller. No row writes index 0 of the outputs, and the
    // base value of its enabled flag is always replaced.
    const bool out0 = !Any(type, 0x218) && firmware >= 1.509;
    if (out0) a.outShown[0] = true;
    a.outEnabled[0] = out0;
    return a;
}

// A pin that exists in the table but has no function on this controller gives "-", not nullptr.
// Pins outside 0 to 8 give nullptr.
const char* AuxPinFunction(unsigned type, int configCompat, int pin) {
    const int column = PinColumn(type, configCompat);
    if (column < 0 || pin < 0 || pin > 8) return nullptr;
    return kPinFunctions[pin][column];
}
