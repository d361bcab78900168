/*
 * Pure decision functions for the input-device pages: each works from its arguments and keeps
 * nothing between calls, and the text tables are only read. The feature rules combine a bit mask
 * on the controller type with a firmware threshold. StoreGates starts from SetupEnables, so a
 * changed threshold there usually moves the matching store gate too.
 */
#include "pages/io/hdi_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/number_input.h"
#include "sync/reply_patterns.h"

namespace {

// The position is the list index, so JoystickDirIndex has to mirror this order: -1 sits at 3 and
// -2 at 4 in both.
constexpr int kDirections[] = {0, 1, 2, -1, -2};

bool Any(unsigned type, unsigned bits) {
    return (type & bits) != 0;
}

}  // namespace

int JoystickDirFromIndex(int index) {
    // An index outside the list, such as -1 for no selection, yields 2, which JoystickDirIndex
    // maps back to item 2.
    if (index < 0 || index > 4) return 2;
    return kDirections[index];
}

int JoystickDirIndex(int value) {
    switch (value) {
        case 0:
            return 0;
        case 1:
            return 1;
        case -1:
            return 3;
        case -2:
            return 4;
        default:
            return 2;
    }
}

char WheelAxisFromIndex(int index) {
    constexpr char kAxes[] = {'x', 'y', 'z', 'a'};
    if (index < 0 || index > 3) return 'z';
    return kAxes[index];
}

int WheelAxisIndex(char axis) {
    switch (axis) {
        case 'X':
        case 'x':
            return 0;
        case 'Y':
        case 'y':
            return 1;
        case 'A':
        case 'a':
            return 3;
        default:
            return 2;
    }
}

HdiSetupEnables SetupEnables(const HdiController& c) {
    const unsigned t = c.type;
    const double fw = c.fw;
    const bool newer = t != 1;
    const bool family18 = Any(t, 0x18);
    HdiSetupEnables e{};
    // Type bits 0x8 and 0x10 open this at any firmware; other types except 1 need the version.
    e.joyCurve = (newer && fw > 1.318) || family18;
    e.joyToAxis = Any(t, 0x1F00) && fw >= 1.789;
    e.joyWindow = !c.digitalHdi;
    e.swapXy = t == 1 || fw > 1.56996;
    // Three axes lower the threshold: firmware 1.68 is enough with three axes but not with two.
    e.swapYz = newer && ((c.axisCount >= 3 && fw > 1.67701) || fw >= 1.6891);
    e.joyVel = (newer && c.extModeX != 0) || family18;
    e.keySettings = newer && fw > 1.354;
    e.keyToggle = newer && fw >= 1.4591 && c.keyMode != 0;
    // An exclusion mask: one set bit out of 0x1, 0x8, 0x10, 0x200 or 0x1000 rules the lamp out.
    e.lamp = (t & 0x1219) == 0 && fw >= 1.571;
    e.lampModes = (Any(t, 0xD24) && fw >= 1.643) || (Any(t, 2) && c.fw160Dated2014);
    e.zKnobToA = Any(t, 0x504) && fw >= 1.644;
    e.xSync = Any(t, 0x1F3C) && fw >= 1.6491;
    e.yToZ = Any(t, 0xD24) && fw >= 1.6582;
    e.zAutoDisable = Any(t, 0x1F24) && fw >= 1.6879;
    e.quick = Any(t, 0x1F00) && fw >= 1.768;
    e.redirect = Any(t, 0x100) && fw >= 1.771;
    e.xyAutoDisable = Any(t, 0x1F00) && fw >= 1.789;
    e.axisSelect = !Any(t, 0x10);
    e.hwFactorB = newer && fw >= 1.4291;
    e.factors = (newer && fw >= 1.147) || family18;
    e.hwFilter = (newer && fw >= 1.233) || family18;
    e.travelMirrors = (t & 9) == 0 && fw >= 1.43;
    e.wheelToggle = newer && fw > 1.453;
    e.travels = newer && fw > 1.373;
    e.wheelAxis = newer && fw > 1.519;
    return e;
}

HdiStoreGates StoreGates(const HdiController& c) {
    const HdiSetupEnables e = SetupEnables(c);
    HdiStoreGates g{};
    g.joyCurve = e.joyCurve;
    g.joyToAxis = e.joyToAxis;
    g.joyVel = e.joyVel;
    // Lower threshold than the enable flag: at firmware 1.35 the settings are stored although
    // keySettings in SetupEnables is false.
    g.keySettings = c.type != 1 && c.fw > 1.349;
    g.factors = e.factors;
    g.hwFilter = e.hwFilter;
    g.travels = e.travels;
    return g;
}

int MergedHdiMode(int mode, int checked) {
    // Mode 0x4020 with checked 0x0001 gives 0x4021, because 0x20 and the bits from 0x4000 up lie
    // outside the edited mask.
    return (mode & ~kHdiModeEdited) | (checked & kHdiModeEdited);
}

bool LampWheelConflict(bool lampOn, int wheelIndex, const int directionIndex[4], int axisCount, unsigned type,
                       double fw) {
    if (Any(type, 0x1F00) && fw >= 1.751) return false;
    if (!lampOn || wheelIndex < 0 || wheelIndex > 3) return false;
    if (directionIndex[wheelIndex] == 0) return true;
    // Wheel index 2 needs three axes, so an axis count of 2 conflicts; index 0 is exempt from this
    // test.
    return wheelIndex > 0 && axisCount < wheelIndex + 1;
}

const TextList<129>& KeyFunctionList(double fw) {
    // Thresholds descend, so the newest list must be tested first.
    if (fw >= 1.826) return g_KeyFunctionListNewest;
    if (fw >= 1.7829) return g_KeyFunctionListMiddle;
    return g_KeyFunctionListOldest;
}

bool KeyFuncLockAccepted(bool exchanged, const std::string& reply) {
    if (!exchanged) return false;
    // A reply without a readable number leaves the optional empty, which equals neither value and
    // counts as failure.
    const std::optional<int> error = OneInt(reply);
    return error == 0 || error == 29;
}

HdiTickRequest TickRequest(int counter, bool digitalHdi) {
    if ((counter & 3) == 1) return HdiTickRequest::Positions;
    return digitalHdi ? HdiTickRequest::Digital : HdiTickRequest::Analog;
}

int AmplitudePercent(int sine, int cosine, int offsetA, int offsetB) {
    // The larger offset reduces the usable range. Offsets 12 and -112 leave 400, so sine 120 and
    // cosine 160, length 200, give 50 percent. The floor of 1 keeps the divisor positive once an
    // offset reaches 512.
    int d = 512 - std::max(std::abs(offsetA), std::abs(offsetB));
    if (d < 1) d = 1;
    const double s = sine;
    const double c = cosine;
    return TruncateToInt(std::sqrt(s * s + c * c) * 100.0 / d);
}

BarColour AmplitudeColour(int percent) {
    if (percent >= 40 && percent <= 85) return BarColour::Green;
    if ((percent >= 30 && percent <= 39) || (percent >= 86 && percent <= 95)) return BarColour::Yellow;
    return BarColour::Red;
}

const char* KeyVoltageText(int v, unsigned type) {
    const auto in = [v](int low, int high) { return v >= low && v <= high; };
    // Both bits must be set for these wider windows: 640 reads as "Z" here but as "" below.
    if ((type & 0x200008) == 0x200008) {
        if (in(750, 870)) return "XY";
        if (in(635, 725)) return "Z";
        if (in(475, 550)) return "F1";
        return "";
    }
    if (in(788, 850)) return "XY";
    if (in(652, 714)) return "Z";
    if (in(481, 543)) return "F1";
    return "";
}

int AvailableKeys(unsigned type, double fw, bool connected, int deviceId, bool wheel) {
    // Rules only clear bits. Type 0x8 at firmware 1.5 drops from 0xF to 0x5, leaving F1 and F3.
    int keys = 0xF;
    if (Any(type, 8)) {
        keys &= ~0x8;
        if (fw < 1.602) keys &= ~0x2;
    } else if (Any(type, 0x10) && fw < 1.612) {
        keys = 0;
    }
    if (connected && deviceId == 3) {
        keys &= ~0x8;
        if (!wheel) keys &= ~0x2;
    }
    return keys;
}

std::string DigitalKeyText(int keyBits) {
    std::string text;
    if (keyBits & 0x1) text += "F1 ";
    if (keyBits & 0x10) text += "Z ";
    if (keyBits & 0x100) text += "XY ";
    return text;
}

std::string DigitalDeviceText(int receivedId, bool wheel, int language) {
    constexpr std::size_t kWheelText = 26;
    // A negative id borrows name entry 16, while the tail still prints the received number. Ids
    // above 17 get no name.
    const int id = receivedId < 0 ? 16 : receivedId;
    std::string text;
    if (id <= 17) text = g_TextHdiDevices.at(language, static_cast<std::size_t>(id));
    if (wheel) text += g_TextInfo.at(language, kWheelText);
    char tail[32];
    std::snprintf(tail, sizeof tail, " [ID:%2d digital]", receivedId);
    return text + tail;
}
