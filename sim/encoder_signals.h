#pragma once
// The analogue encoder signals of the four axes: what a test may change of them (the
// amplitude, offsets, sine/cosine ratio, noise and the error and NAS flags). The encoder
// area (areas/encoder.cpp) derives sine and cosine from the axis positions.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "sim/lexer.h"

namespace sim {

struct EncoderChannel {
    double amplitude = 60.0;  // percent of the full scale of 31500 digits
    int offsetSin = 0;
    int offsetCos = 0;
    double ratio = 1.0;  // sine amplitude over cosine amplitude
    int noise = 3;       // the most a sample strays from the ideal signal, in digits
    bool error = false;  // "?encerr" reports 'e' until "!encerr AXIS 0"
    bool nas = false;
};

struct EncoderSignals {
    std::array<EncoderChannel, 4> axes{};

    // Control channel: "encoder AXIS amp|offset|ratio|noise|error|nas VALUE [VALUE]"
    // (offset takes sine and cosine offsets).
    std::string control(const std::vector<std::string>& words) {
        const char* usage =
            "error: encoder AXIS amp P | offset S C | ratio R | noise N | error 0|1 | nas 0|1\n";
        if (words.size() < 4) return usage;
        const int a = axisIndex(words[1].size() == 1 ? words[1][0] : '?');
        const auto value = parseNumber(words[3]);
        if (a < 0 || !value) return usage;
        EncoderChannel& c = axes[static_cast<std::size_t>(a)];
        const std::string& what = words[2];
        const std::optional<double> second = words.size() == 5 ? parseNumber(words[4]) : std::nullopt;
        if (what == "offset" && second) {
            c.offsetSin = static_cast<int>(*value);
            c.offsetCos = static_cast<int>(*second);
        } else if (words.size() != 4) {
            return usage;
        } else if (what == "amp") {
            c.amplitude = *value;
        } else if (what == "ratio") {
            c.ratio = *value;
        } else if (what == "noise") {
            c.noise = static_cast<int>(*value);
        } else if (what == "error") {
            c.error = *value != 0.0;
        } else if (what == "nas") {
            c.nas = *value != 0.0;
        } else {
            return usage;
        }
        return "ok\n";
    }
};

}  // namespace sim
