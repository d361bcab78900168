// I/O and input devices: analog outputs and inputs, AUX inputs, trigger pulses, the
// snapshot input with its position array, and the Z-wheel travel. The digital
// inputs, outputs and their settings are parameters of the store. Tests set what the
// inputs see with keywords of the simulator's own ("!simdigin", "!simedigin",
// "!simadigin", "!simanain").
#include <array>
#include <map>

#include "sim/area.h"

namespace sim {
namespace {

class IoArea : public Area {
  public:
    explicit IoArea(ControllerState& s) : Area(s) {
        on("anaout", kAll, &IoArea::onAnaOut);
        on("adigin", kRead, &IoArea::onADigIn);
        on("anain", kRead, &IoArea::onAnaIn);
        on("trigger", kAction, &IoArea::onTrigger);
        on("snsa", kAll, &IoArea::onSnapshotArray);
        on("snse", kAction, &IoArea::onSnapshotEvent);
        on("zwtravel", kAll, &IoArea::onZwTravel);
        on("key", kRead, &IoArea::onHdiKey);
        on("encpos", kAll, &IoArea::onEncoderPosition);
        on("simdigin", kSet, &IoArea::onSimDigIn);
        on("simedigin", kSet, &IoArea::onSimDigIn);
        on("simadigin", kSet, &IoArea::onSimADigIn);
        on("simanain", kSet, &IoArea::onSimAnaIn);
    }

  private:
    // Two analog outputs: "c" the current value, "p" the power-on preset.
    void onAnaOut(const Command& cmd) {
        const bool preset = !cmd.args.empty() && toLower(cmd.args[0]) == "p";
        const bool current = !cmd.args.empty() && toLower(cmd.args[0]) == "c";
        auto& values = preset ? anaOutPreset_ : anaOut_;
        const long n = cmd.args.size() >= 2 ? parseInteger(cmd.args[1]).value_or(-1) : -1;
        const bool valid = (preset || current) && (n == 0 || n == 1);
        if (cmd.kind != '!') {
            if (cmd.args.empty()) return s_.emit(fixed(anaOut_[0], 2) + " " + fixed(anaOut_[1], 2));
            if (!valid) return s_.fail(kErrRange);
            return s_.emit(fixed(values[static_cast<std::size_t>(n)], 2));
        }
        if (cmd.args.size() != 3) return s_.fail(kErrArgCount);
        const double v = parseNumber(cmd.args[2]).value_or(-1.0);
        if (!valid || v < 0 || v > 100) return s_.fail(kErrRange);
        values[static_cast<std::size_t>(n)] = v;
    }

    // AUX inputs: five, or four on controllers with the compatible input forms; "adigin n"
    // one of them.
    void onADigIn(const Command& cmd) {
        const std::size_t count = s_.profile.configCompat ? 4 : 5;
        if (cmd.args.empty()) {
            std::string states;
            for (std::size_t i = 0; i < count; ++i) states += s_.auxInputs[i] ? '1' : '0';
            return s_.emit(states);
        }
        const long n = parseInteger(cmd.args[0]).value_or(0);
        if (n < 1 || n > static_cast<long>(count)) return s_.fail(kErrRange);
        s_.emit(s_.auxInputs[static_cast<std::size_t>(n - 1)] ? "1" : "0");
    }

    // Keys F1 to F4 of the input device: "key" all four states, "key n" one of them.
    void onHdiKey(const Command& cmd) {
        const auto state = [this](std::size_t i) { return std::string(s_.hdiKeys[i] ? "1" : "0"); };
        if (cmd.args.empty()) return s_.emit(state(0) + " " + state(1) + " " + state(2) + " " + state(3));
        const long n = parseInteger(cmd.args[0]).value_or(0);
        if (n < 1 || n > 4) return s_.fail(kErrRange);
        s_.emit(state(static_cast<std::size_t>(n - 1)));
    }

    // The encoder-position display flags: "?encpos -1" reports every axis's flag,
    // "!encpos v" sets all axes; the other forms are the parameter's own.
    void onEncoderPosition(const Command& cmd) {
        const ParamDef& def = *findParam("encpos");
        const bool all = cmd.args.size() == 1 && parseInteger(cmd.args[0]).has_value();
        if (!all) return s_.parameter(def, cmd);
        if (cmd.kind == '?') {
            if (parseInteger(cmd.args[0]).value_or(0) != -1) return s_.parameter(def, cmd);
            return s_.emit(s_.perAxis([this](int a) {
                return std::to_string(static_cast<int>(s_.params.axisNumber("encpos", a)));
            }));
        }
        const long v = parseInteger(cmd.args[0]).value_or(-1);
        if (cmd.kind != '!' || v < 0 || v > 1) return s_.fail(kErrRange);
        for (int a = 0; a < 4; ++a) s_.params.setAxisValues("encpos", a, {std::to_string(v)});
    }

    // "!simdigin 1010..." / "!simedigin ...": the levels of the I/O-1 or Multi I/O inputs,
    // input 0 first; missing ones are low.
    void onSimDigIn(const Command& cmd) {
        const std::string keyword = cmd.keyword == "simdigin" ? "digin" : "edigin";
        const std::size_t count = keyword == "digin" ? 24 : 12;
        if (cmd.args.size() != 1) return s_.fail(kErrArgCount);
        const std::string& bits = cmd.args[0];
        if (bits.size() > count || bits.find_first_not_of("01") != std::string::npos)
            return s_.fail(kErrRange);
        s_.params.setGlobalValues(keyword, {bits + std::string(count - bits.size(), '0')});
    }

    // "!simadigin 10100": the AUX inputs IN0 to IN4.
    void onSimADigIn(const Command& cmd) {
        if (cmd.args.size() != 1) return s_.fail(kErrArgCount);
        const std::string& bits = cmd.args[0];
        if (bits.size() > 5 || bits.find_first_not_of("01") != std::string::npos) return s_.fail(kErrRange);
        for (std::size_t i = 0; i < s_.auxInputs.size(); ++i)
            s_.auxInputs[i] = i < bits.size() && bits[i] == '1';
    }

    // "!simanain n v": the raw reading of analog channel n ("?anain c n"). The input
    // device's channels from 32 on are signed; 32 to 37 are sine/cosine pairs ("n v w").
    void onSimAnaIn(const Command& cmd) {
        const auto n = cmd.args.empty() ? std::nullopt : parseInteger(cmd.args[0]);
        const bool pair = n && *n >= 32 && *n <= 37;
        if (cmd.args.size() != (pair ? 3u : 2u)) return s_.fail(kErrArgCount);
        const long least = n && *n >= 32 ? -1023 : 0;
        std::string reading;
        for (std::size_t i = 1; i < cmd.args.size(); ++i) {
            const auto v = parseInteger(cmd.args[i]);
            if (!v || *v < least || *v > 1023) return s_.fail(kErrRange);
            reading += (i > 1 ? " " : "") + std::to_string(*v);
        }
        if (!n || *n < 0) return s_.fail(kErrRange);
        rawInputs_[*n] = reading;
    }

    // Analog channels "c<n>" (raw digits) and "v<n>" (volts, amperes, watts of the
    // supply), as the profile gives them; the prefix may stand apart from the number.
    void onAnaIn(const Command& cmd) {
        std::string channel;
        for (const std::string& a : cmd.args) channel += toLower(a);
        const auto n = channel.size() > 1 ? parseInteger(channel.substr(1)) : std::nullopt;
        if (!n || (channel[0] != 'c' && channel[0] != 'v')) return s_.fail(kErrRange);
        const auto set = rawInputs_.find(*n);
        if (channel[0] == 'c' && set != rawInputs_.end()) return s_.emit(set->second);
        const auto reading = s_.profile.analog.find(channel.substr(0, 1) + std::to_string(*n));
        if (reading != s_.profile.analog.end()) return s_.emit(reading->second);
        if (channel[0] == 'c' && *n >= 40 && *n <= 43) return s_.emit("0");  // joystick at rest
        if (channel[0] == 'c') return s_.emit(*n >= 32 && *n <= 37 ? "512 512" : "512");
        static const std::map<long, const char*> supply = {{16, "24.00"}, {26, "48.00"}, {27, "24.00"},
                                                           {28, "24.00"}, {29, "0.50"},  {30, "12.00"},
                                                           {51, "3.30"},  {52, "5.00"}};
        const auto it = supply.find(*n);
        s_.emit(it == supply.end() ? "5.00" : it->second);
    }

    // A forced trigger fires only in the modes made for it (102 and 103, high and low); in
    // the others the output follows positions or its own clock and the command does nothing.
    void onTrigger(const Command&) {
        const long mode = static_cast<long>(s_.params.globalNumber("trigm"));
        if (mode == 102 || mode == 103) addOne("trigc");
    }

    void addOne(const char* counter) {
        s_.params.setGlobalValues(
            counter, {std::to_string(static_cast<long long>(s_.params.globalNumber(counter)) + 1)});
    }

    // Without the snapshot input every snapshot command is refused with 10; with it, the
    // array can be read but only written while it is configured.
    bool snapshotInput() {
        if (s_.profile.det & 0x800) return true;
        s_.fail(kErrNotConfigured);
        return false;
    }
    bool snapshotsWritable() {
        if (!snapshotInput()) return false;
        if (s_.snapshotsConfigured) return true;
        s_.fail(kErrNotConfigured);
        return false;
    }

    // The snapshot position array: "!snsa 0" clears it, "!snsa n v..." writes row n,
    // "?snsa" counts the rows, "?snsa n" reads one.
    void onSnapshotArray(const Command& cmd) {
        if (cmd.kind == '!') return writeSnapshot(cmd);
        if (!snapshotInput()) return;
        const std::vector<std::string>& rows = s_.snapshots;
        if (cmd.args.empty()) return s_.emit(std::to_string(rows.size()));
        const long n = parseInteger(cmd.args[0]).value_or(0);
        if (n < 1 || n > static_cast<long>(rows.size())) return s_.fail(kErrRange);
        s_.emit(rows[static_cast<std::size_t>(n - 1)]);
    }

    void writeSnapshot(const Command& cmd) {
        if (!snapshotsWritable()) return;
        const auto parsed = cmd.args.empty() ? std::optional<long>() : parseInteger(cmd.args[0]);
        if (!parsed) return s_.fail(kErrRange);
        const long n = parsed.value_or(0);
        if (n < 0 || n > 10000 || static_cast<int>(cmd.args.size()) > s_.axisCount + 1)
            return s_.fail(kErrArgCount);
        std::vector<std::string>& rows = s_.snapshots;
        if (n == 0) return rows.clear();
        std::string row;
        for (std::size_t i = 1; i < cmd.args.size(); ++i) {
            if (!parseNumber(cmd.args[i])) return s_.fail(kErrRange);
            row += (i > 1 ? " " : "") + cmd.args[i];
        }
        if (rows.size() < static_cast<std::size_t>(n)) rows.resize(static_cast<std::size_t>(n));
        rows[static_cast<std::size_t>(n - 1)] = row;
    }

    // "!snse n" fires the snapshot of input-device key Fn while the snapshot input is
    // switched on ("!sns 1"): the counter grows and the positions join the array.
    void onSnapshotEvent(const Command& cmd) {
        const auto key = cmd.args.size() == 1 ? parseInteger(cmd.args[0]) : std::nullopt;
        if (!key || *key < 1 || *key > 4) return s_.fail(cmd.args.size() == 1 ? kErrRange : kErrArgCount);
        if (!snapshotsWritable()) return;
        if (s_.params.globalNumber("sns") == 0) return s_.fail(kErrNotExecutable);
        addOne("snsc");
        s_.snapshots.push_back(s_.perAxis([this](int a) { return s_.formatPosition(a); }));
    }

    // "!zwtravel k v" sets travel k = 1..3 of the Z wheel.
    void onZwTravel(const Command& cmd) {
        const ParamDef& def = *findParam("zwtravel");
        if (cmd.kind != '!') return s_.parameter(def, cmd);
        if (cmd.args.size() != 2) return s_.fail(kErrArgCount);
        const auto k = parseInteger(cmd.args[0]);
        const auto v = normalizeValue(def, cmd.args[1]);
        if (!k || *k < 1 || *k > 3 || !v) return s_.fail(kErrRange);
        std::vector<std::string> values;
        for (int i = 0; i < 3; ++i) values.push_back(fixed(s_.params.globalNumber("zwtravel", i), 6));
        values[static_cast<std::size_t>(*k - 1)] = *v;
        s_.params.setGlobalValues("zwtravel", values);
    }

    std::array<double, 2> anaOut_{};
    std::array<double, 2> anaOutPreset_{};
    std::map<long, std::string> rawInputs_;
};

const AreaRegistration registered{"io", kRankKeywords, makeArea<IoArea>};

}  // namespace
}  // namespace sim
