/*
 * Turns axis values into the texts the setup pages show. FormatAxisValue picks the rule for a kind
 * of value, and the small helpers choose decimals by magnitude or by the axis's unit. The printing
 * itself goes through Fixed, which also keeps a text within the length limit, and
 * DoubleMinDecimals trims trailing zeros on top of it. The dialog functions put the same text into
 * a control.
 */
#include "pages/axis/value_formats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "pages/axis/axis_units.h"
#include "platform/ui/dialog.h"

namespace {

// The longest text a page reads back from a control.
constexpr std::size_t kMaxText = 31;
// With 15 digits the longest exponent text, sign and three-digit exponent included, has 22
// characters and so fits both the limit and the buffer below.
constexpr int kExponentDigits = 15;

// Prints twice: the first call only measures, the second fills a string of that length. A negative
// count of decimals becomes 0. 1e30 with 2 decimals would take 34 characters and comes out as
// "1e+30".
std::string Fixed(double x, int decimals) {
    const int places = std::max(decimals, 0);
    const int length = std::snprintf(nullptr, 0, "%.*f", places, x);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", places, x);
    if (text.size() <= kMaxText) return text;
    char exponent[32];
    std::snprintf(exponent, sizeof exponent, "%.*g", kExponentDigits, x);
    return exponent;
}

// Halves go up, towards plus infinity: 0.0123456 to 4 decimals is floor(123.456 + 0.5) / 10000 =
// 0.0123.
double RoundTo(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::floor(x * scale + 0.5) / scale;
}

// One more decimal for each decade the pitch is smaller, down to 0.001; zero and negative values
// fall through to 10.
int PitchDecimals(double pitch) {
    if (pitch >= 10) return 5;
    if (pitch >= 1) return 6;
    if (pitch >= 0.1) return 7;
    if (pitch >= 0.01) return 8;
    if (pitch >= 0.001) return 9;
    return 10;
}

// Values below 0.0001, zero and negative ones among them, pass unrounded.
double RoundedVelocity(double v) {
    if (v >= 0.1) return RoundTo(v, 3);
    if (v >= 0.01) return RoundTo(v, 4);
    if (v >= 0.001) return RoundTo(v, 5);
    if (v >= 0.0001) return RoundTo(v, 6);
    return v;
}

// Negative values take the first branch too. With cut, 0.05 gives "0.05", without it "0.0500".
std::string Acceleration(double a, bool cut) {
    if (a < 0.1) return cut ? DoubleMinDecimals(a, 4, 2) : Fixed(a, 4);
    if (a >= 1000) return Fixed(a, 0);
    return Fixed(a, 2);
}

std::string Jerk(double j) {
    if (j < 1) return Fixed(j, 4);
    if (j < 10) return Fixed(j, 2);
    return Fixed(j, 1);
}

// Small offsets get enough decimals to show their first digits.
std::string Offset(double value, int unit) {
    // Only the magnitude of the unit's decimals counts. An offset of 0.005 with 2 unit decimals is
    // raised to 4 and shows "0.0050"; zero is left out below, or it would get 6.
    int d = std::abs(UnitDecimals(unit));
    const double magnitude = std::fabs(value);
    if (value != 0.0) {
        if (magnitude < 0.0001)
            d = std::max(d, 6);
        else if (magnitude < 0.001)
            d = std::max(d, 5);
        else if (magnitude < 0.01)
            d = std::max(d, 4);
        else if (magnitude < 0.1)
            d = std::max(d, 3);
    }
    return Fixed(value, d);
}

}  // namespace

std::string FixedDecimals(double x, int decimals) {
    return Fixed(x, std::abs(decimals));
}

std::string DoubleMinDecimals(double x, int n, int m) {
    std::string text = Fixed(x, n);
    // An exponent text must not be trimmed: cutting the zero of "1e+30" would leave "1e+3".
    const bool fixedPoint = text.find('.') != std::string::npos && text.find('e') == std::string::npos;
    if (n <= 0 || m < 0 || m >= n || !fixedPoint) return text;
    // The point is certain to be there, so zeros of the whole part survive: "100.000000" becomes
    // "100.".
    text.erase(text.find_last_not_of('0') + 1);
    if (m > 0) {
        // Puts back zeros cut too far: 2.25 with (6, 3) is trimmed to "2.25" and refilled to
        // "2.250".
        const std::size_t point = text.find('.');
        while (text.size() - point - 1 < static_cast<std::size_t>(m)) text.push_back('0');
    } else if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

void FormatDoubleMinDecimals(ui::Dialog& dialog, int id, double x, int n, int m) {
    dialog.setItemText(id, DoubleMinDecimals(x, n, m));
}

void FormatDoubleMinDecimalsIfChanged(ui::Dialog& dialog, int id, double x, int n, int m) {
    const std::string text = DoubleMinDecimals(x, n, m);
    if (dialog.itemText(id) != text) dialog.setItemText(id, text);
}

std::string FormatAxisValue(AxisValue kind, double value, int unit) {
    switch (kind) {
        case AxisValue::GearFactor:
            return DoubleMinDecimals(value, 6, 3);
        case AxisValue::SpindlePitch:
            return DoubleMinDecimals(value, PitchDecimals(value), 3);
        case AxisValue::Velocity:
            // Rounding first keeps the 8 decimals from showing more digits than meant: 1.23456
            // becomes 1.235 and then "1.235".
            return DoubleMinDecimals(RoundedVelocity(value), 8, 3);
        case AxisValue::Acceleration:
            return Acceleration(value, true);
        case AxisValue::StopAcceleration:
            return Acceleration(value, false);
        case AxisValue::Jerk:
            return Jerk(value);
        case AxisValue::SecureVelocity:
            return Fixed(value, 3);
        case AxisValue::MotorCurrent:
            return Fixed(value, 2);
        case AxisValue::Backlash:
            return DoubleMinDecimals(value, 2, 1);
        case AxisValue::PrecisionDistance:
            return DoubleMinDecimals(value, 6, UnitDecimals(unit));
        case AxisValue::RegulatorGain:
            return DoubleMinDecimals(value, 2, 2);
        case AxisValue::CalRmOffset:
            return Offset(value, unit);
        case AxisValue::PositionShift:
            return DoubleMinDecimals(value, 9, UnitDecimals(unit));
        case AxisValue::SoftLimit:
            return FixedDecimals(value, UnitDecimals(unit));
    }
    // Reached only with a number outside the enum, as each kind returns above.
    return Fixed(value, 6);
}
