/*
 * Keeps the table of decimals shown per unit code and turns controller replies into rounded
 * numbers in the axis's unit. A display resolution rewrites six table entries; the others keep
 * their defaults. Replies are parsed, then rounded through the exponent format, and the same
 * rounding ends each velocity or acceleration conversion. Values whose unit code needs no
 * conversion come back unrounded.
 */
#include "sync/position_units.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "sync/reply_patterns.h"

namespace {

constexpr int kDefaultUnitDecimals[kUnitCount] = {0, 1, 4, 2, 3, 5, 7, 5, 4, 4, 1};
constexpr int kDegrees = 3;
constexpr int kRevolutions = 4;

}  // namespace

int g_UnitDecimals[kUnitCount] = {0, 1, 4, 2, 3, 5, 7, 5, 4, 4, 1};

void ResetUnitDecimals() {
    std::copy(std::begin(kDefaultUnitDecimals), std::end(kDefaultUnitDecimals), g_UnitDecimals);
}

int SetResolution(int resolution) {
    if (resolution < 0) resolution = g_CtrlParams.Resolution;
    // Checked after the substitution, so a stored Resolution outside 0 to 6 changes nothing
    // either.
    if (resolution < 0 || resolution > 6) return 0;
    g_UnitDecimals[2] = g_UnitDecimals[9] = resolution;
    g_UnitDecimals[1] = g_UnitDecimals[10] = std::max(resolution - 3, 0);
    // The floors hold degrees at 2 and revolutions at 3 for resolutions 0 to 4; resolution 6 gives
    // 4 and 5.
    g_UnitDecimals[kDegrees] = std::max(resolution - 2, 2);
    g_UnitDecimals[kRevolutions] = std::max(resolution - 1, 3);
    return 1;
}

double RoundToSignificantDigits(double value, int digits) {
    // A double holds no more than 17 significant digits; the text then still fits.
    const int decimals = std::clamp(digits - 1, 0, 16);
    char text[32];
    // One digit stands before the point, hence digits - 1 decimals: with 3 digits, 1234.5 becomes
    // 1.23e+03 and reads back as 1230.
    std::snprintf(text, sizeof text, "%.*e", decimals, value);
    double rounded = 0.0;
    std::sscanf(text, "%lf", &rounded);
    return rounded;
}

double ParseRoundedReply(const char* reply, int digits) {
    if (reply == nullptr) return kReplyMissing;
    if (*reply == '\0') return kReplyEmpty;
    const std::optional<double> value = OneNumber(reply);
    if (!value) return kReplyNotOneNumber;
    return RoundToSignificantDigits(*value, digits);
}

int ReplyDigits() {
    return (g_ControllerType & 0x1F00) != 0 ? 15 : 7;
}

namespace {

// A product of a reply and a unit factor carries the error of binary fractions in its last
// digits (1.4 * 360000 gives 503999.99999999994); the digits a reply holds are kept, the
// error dropped.
double Converted(double value) {
    return RoundToSignificantDigits(value, kConvertedDigits);
}

}  // namespace

double VelocityFromController(int dimension, double gear, double pitch, double value) {
    if (dimension == 9 || dimension == 10) return value;
    value *= pitch / gear;
    return Converted(dimension == kDegrees ? value * 360.0 : value);
}

double AccelFromController(int dimension, double gear, double pitch, double value) {
    if (dimension == kDegrees) return Converted(value * (gear * 360000.0 / pitch));
    // Gear over pitch, the inverse of the velocity factor: gear 2, pitch 4 and value 0.5 give 0.5
    // * 500 = 250.
    if (dimension == kRevolutions) return Converted(value * (gear * 1000.0 / pitch));
    return value;
}

double SecVelFromController(int dimension, double value) {
    return dimension == kDegrees ? Converted(value * 360.0) : value;
}
