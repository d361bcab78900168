/*
 * Holds the simulated controller's settings as text tokens, described by tables of keyword
 * definitions that give the number of values, their type and their range. Given a definition,
 * ParamStore::query formats what is stored, and set branches by scope and checks the whole command
 * before writing, so a refused command changes nothing. One map serves every scope: plain keywords
 * for controller-wide values, keyword#axis or keyword#index for the others. The constructor fills
 * it from the registered tables, so a table must be registered before the store is built. Errors
 * are 4 for read-only, 5 for an unacceptable value, 6 for a wrong argument count.
 */
#include "sim/params.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace sim {
namespace {

// Short aliases so that a definition fits on one row of the table. The type decides whether the
// two range columns count: normalizeValue compares only Int and Real values with them, which is
// why Text and Bits rows carry 0, 0.
constexpr Scope A = Scope::Axis, G = Scope::Global, N = Scope::Indexed;
constexpr Type I = Type::Int, R = Type::Real, T = Type::Text, B = Type::Bits;
constexpr double kBig = 1e9;

// Defaults follow the program's own parameter defaults where it has them.
const ParamDef kParams[] = {
    // Axis setup
    {"axis", A, I, 1, "1", -1, 1},
    {"dim", A, I, 1, "2", 0, 10},
    {"gear", A, R, 1, "1", 1e-9, kBig},
    {"pitch", A, R, 1, "1", 1e-9, kBig},
    {"axisdir", A, I, 1, "0", 0, 1},
    {"motorsteps", A, I, 1, "200", 1, 100000},
    {"motortable", A, I, 1, "0", 0, 100},
    {"motcp", A, T, 1, "0 0 0 0 0.0", 0, 0, true},
    {"cur", A, R, 1, "1", 0, 10},
    {"red", A, R, 1, "1", 0, 1},
    {"curdel", A, I, 1, "0", 0, 100000},
    {"kp", A, R, 1, "2.5", 0, kBig},
    {"ki", A, R, 1, "0.5", 0, kBig},
    {"kv", A, R, 1, "0.3", 0, kBig},
    {"kilim", A, I, 1, "26200", 0, 1000000},
    // Dynamics
    {"vel", A, R, 1, "10", 0, 10000},
    {"secvel", A, R, 1, "10", 0, 10000},
    {"accel", A, R, 1, "0.1", 1e-6, 1000},
    {"stopaccel", A, R, 1, "0.5", 1e-6, 1000},
    {"accelfunc", A, I, 1, "0", 0, 10},
    {"jerk", A, R, 1, "500", 0, kBig},
    {"backlash", A, R, 1, "0", -kBig, kBig},
    {"blsmooth", A, I, 1, "0", 0, 1000},
    {"anglecorr", A, R, 1, "0", -kBig, kBig},
    {"modulomode", A, I, 1, "0", 0, 10},
    {"precdist", A, R, 1, "0", 0, kBig},
    {"precmode", A, I, 1, "0", 0, 10},
    {"posshift", A, R, 1, "0", -kBig, kBig},
    {"brake", A, I, 1, "0", 0, 10},
    {"ecomove", A, I, 1, "0", 0, 10},
    {"stopdist", A, R, 1, "0", 0, kBig, true},
    // Input devices per axis
    {"joydir", A, I, 1, "2|2|2|0", -3, 3},
    {"joycurve", A, I, 1, "0", 0, 10},
    {"joytoaxis", A, I, 1, "1|2|3|4", 0, 4},
    {"joyvel", A, R, 1, "20", 0, 10000},
    {"keyspeed", A, R, 2, "1 10", 0, 10000},
    {"hwfactor", A, R, 1, "1", -kBig, kBig},
    {"hwfactorb", A, R, 1, "14", -kBig, kBig},
    {"tbfactor", A, R, 1, "1", -kBig, kBig},
    // Limits and switches
    {"nosetlimit", A, I, 1, "0", -kBig, kBig},
    {"lim", A, R, 2, "-1000 1000", -kBig, kBig},
    {"swact", A, I, 3, "1 0 1", 0, 1},
    {"swpol", A, I, 3, "0 0 0", 0, 1},
    {"swtyp", A, I, 3, "1 1 1", 0, 3},
    {"swdir", A, I, 1, "0", 0, 1},
    {"limctr", A, I, 1, "0", 0, 10},
    // Calibration and range measurement
    {"calmode", A, I, 1, "0", 0, 4},
    {"calrequired", A, I, 1, "0", 0, 1},
    {"caldir", A, I, 1, "0", 0, 3},
    {"refdir", A, I, 1, "0", 0, 3},
    {"calbspeed", A, R, 1, "50", 0, 10000},
    {"calvel", A, R, 2, "10 0.5", 0, 10000},
    {"rmvel", A, R, 2, "10 0.5", 0, 10000},
    {"caltimeout", A, I, 1, "60", 1, 100000},
    {"keeprm", A, I, 1, "0", 0, 1},
    {"calrefspeed", A, R, 1, "500", 0, kBig},
    {"calos", A, R, 1, "0", -kBig, kBig},
    {"rmos", A, R, 1, "0", -kBig, kBig},
    {"callrnpos", A, I, 1, "0", -kBig, kBig},
    {"callrnposmot", A, I, 1, "0", -kBig, kBig},
    {"calpos", A, R, 1, "0", 0, 0, true},
    {"calposmot", A, I, 1, "0", 0, 0, true},
    {"autopitch", A, I, 1, "0", 0, 1},
    // Encoder
    {"enc", A, I, 1, "0", 0, 1},
    {"enctype", A, I, 1, "0", 0, 10},
    {"encttl", A, I, 1, "0", 0, 1},
    {"encdir", A, I, 1, "0", 0, 1},
    {"encnas", A, I, 1, "0", 0, 1},
    {"encsearchdir", A, I, 1, "0", 0, 1},
    {"encref", A, I, 1, "0", 0, 10},
    {"encrefvel", A, R, 1, "5", 0, kBig},
    {"encvel", A, R, 1, "2", 0, kBig},
    {"encperiod", A, R, 1, "0.5", 1e-12, kBig},
    {"encres", A, R, 1, "78.125", 0, kBig},
    {"encform", A, I, 1, "24", 0, 64},
    {"encfreq", A, R, 1, "5", 0, kBig},
    {"enctout", A, R, 1, "20", 0, kBig},
    {"encack", A, R, 1, "0", 0, kBig},
    {"ssishift", A, I, 1, "1", 0, 64},
    {"encpos", A, I, 1, "0", 0, 1, false, true},
    {"encerr", A, I, 1, "0", 0, 0},
    // Closed loop
    {"twi", A, R, 1, "0.001", 0, kBig, false, false, true},
    {"ctr", A, I, 1, "0", 0, 10},
    {"ctrf", A, R, 1, "2", 0, kBig},
    {"ctrff", A, R, 2, "2 2", 0, kBig},
    {"ctrs", A, R, 1, "0.1", 0, kBig},
    {"ctrsm", A, I, 1, "0", 0, 5},
    {"ctrd", A, I, 1, "250", 0, 1000000},
    {"lockstate", A, T, 1, "0000000000000000", 0, 0, true},
    {"lockaxis", A, I, 1, "0", 0, 1},
    // Snapshot positions per axis
    {"snsj", A, R, 1, "0", -kBig, kBig},
    {"snsaxis", A, I, 1, "0", 0, 4},
    {"home", A, R, 1, "0", -kBig, kBig},
    {"prehome", A, R, 1, "0", -kBig, kBig},
    // Controller-wide
    {"autostatus", G, I, 1, "1", 0, 1},
    {"resolution", G, I, 1, "4", 0, 6},
    {"baud", G, I, 1, "57600", 9600, 115200},
    {"ipaddr", G, T, 1, "0.0.0.0", 0, 0},
    {"netmask", G, T, 1, "255.255.255.0", 0, 0},
    {"gateway", G, T, 1, "192.168.1.254", 0, 0},
    {"limmode", G, I, 1, "0", 0, 10},
    {"extmode", G, I, 1, "0", 0, 1},
    {"scanmode", G, I, 1, "0", 0, 10},
    {"scanvel", G, R, 1, "1", 0, kBig},
    {"joy", G, I, 1, "2", 0, 10},
    {"hdimode", G, B, 16, "1000000000000000", 0, 0},
    {"configaxsel", G, I, 1, "0", 0, 100},
    {"hwfilter", G, I, 1, "1", 0, 100},
    {"keymode", G, I, 1, "0", 0, 10},
    {"keyfunctext", G, T, 1, "", 0, 0},
    {"keyfunclock", G, I, 1, "0", 0, 1},
    {"zwtravel", G, R, 3, "0.1 0.01 1", 0, kBig},
    {"zwaxis", G, T, 1, "z", 0, 0},
    {"noled", G, I, 1, "0", 0, 1},
    {"stout", G, I, 1, "0", 0, 16},
    {"stoppol", G, I, 1, "0", 0, 17},
    {"adigintyp", G, B, 5, "11111", 0, 0},
    {"adiginfunc", G, I, 5, "0 0 1 2 0", 0, 100},
    {"adigoutpreset", G, B, 4, "0000", 0, 0},
    {"anamode", G, I, 1, "0", 0, 10},
    {"vbrake", G, R, 2, "24 24", 0, 100},
    {"brakedelay", G, I, 1, "100", 0, 65535},
    {"brakemode", G, I, 1, "0", 0, 1},
    {"pause", G, I, 1, "0", 0, 1000000},
    {"usteps", G, I, 1, "819200", 1, 100000000},
    {"etsmode", G, I, 1, "4", 0, 10},
    {"digout", G, B, 8, "00000000", 0, 0},
    {"adigout", G, B, 4, "0000", 0, 0},
    {"edigout", G, B, 8, "00000000", 0, 0},
    {"edigrly", G, I, 1, "0", 0, 1},
    {"digintyp", G, B, 6, "000000", 0, 0},
    {"diginpol", G, B, 24, "000000000000000000000000", 0, 0},
    {"digoutpreset", G, B, 8, "00000000", 0, 0},
    {"edigintyp", G, B, 12, "000000000000", 0, 0},
    {"ediginpol", G, B, 12, "000000000000", 0, 0},
    {"edigoutpreset", G, B, 8, "00000000", 0, 0},
    {"digin", G, B, 24, "000000000000000000000000", 0, 0, true},
    {"edigin", G, B, 12, "000000000000", 0, 0, true},
    {"etspresent", G, T, 1, "0000", 0, 0, true},
    {"ctrt", G, I, 1, "2000", 0, 1000000},
    {"delay", G, I, 1, "0", 0, 1000000},
    {"calbsp", G, I, 1, "50", 0, 1000000},
    {"refsp", G, I, 1, "500", 0, 1000000},
    {"ctrcall", G, I, 1, "5", 0, 1000000},
    {"joywin", G, I, 1, "14", 0, 1000},
    {"joychg", G, I, 1, "0", 0, 100},
    // Trigger and snapshot
    {"trigo", G, I, 1, "1", 0, 10},
    {"triga", G, T, 1, "x", 0, 0},
    {"trigm", G, I, 1, "0", 0, 1000},
    {"trigs", G, I, 3, "40 0 0", 0, 1000000},
    {"trigd", G, R, 1, "0", -kBig, kBig},
    {"trigf", G, R, 1, "2500", 0, kBig},
    {"trigenc", G, I, 1, "0", 0, 1},
    {"trigcomp", G, I, 1, "0", 0, 10},
    {"trigbdelay", G, R, 1, "0", 0, kBig},
    {"trigbwidth", G, R, 1, "40", 0, kBig},
    {"trigbf", G, R, 1, "100", 0, kBig},
    {"trig", G, I, 1, "0", 0, 1},
    {"trigc", G, I, 1, "0", 0, kBig},
    {"configtrigger", G, I, 1, "1", 0, 1, true},
    {"sns", G, I, 1, "0", 0, 1},
    {"snsm", G, I, 1, "0", 0, 19},
    {"snswm", G, I, 1, "2", 0, 10},
    {"snsf", G, I, 1, "10", 0, 1000},
    {"snspreset", G, I, 1, "0", 0, 1},
    {"snsl", G, I, 1, "0", 0, 1},
    {"snsc", G, I, 1, "0", 0, kBig},
    // Indexed by their first argument
    {"keyfunc", N, I, 2, "0 0", -kBig, kBig},
    {"lock", N, I, 1, "0", 0, 1},
    {"kdwsp", N, R, 1, "1", 0, kBig},
};

// Cuts the default of one axis out of the definition. For "2|2|2|0" and axis 3 the loop steps over
// three bars and the rest, "0", is split into words; axis 0 takes what stands before the first
// bar.
std::vector<std::string> axisDefault(const ParamDef& def, int axis) {
    const std::string all = def.def;
    // A text default stays one value even when it contains spaces, as in "0 0 0 0 0.0", and a bar
    // in it would not separate axes.
    if (def.type == Type::Text) return {all};
    std::size_t start = 0;
    for (int i = 0; i < axis; ++i) {
        const auto bar = all.find('|', start);
        // With fewer parts than axes, the first part is used. A default without bars, such as
        // "-1000 1000", therefore gives every axis both of its values.
        if (bar == std::string::npos) return splitWords(all.substr(0, all.find('|')));
        start = bar + 1;
    }
    return splitWords(all.substr(start, all.find('|', start) - start));
}

constexpr int kShortest = -1;  // no decimals asked for: the shortest exact form

// Turns a stored number into reply text. Without a request for decimals, 24.0 comes out as "24"
// and 78.125 in full; with one decimal, 78.125 becomes "78.1".
std::string formatReal(double v, int decimals) {
    char buf[64];
    if (decimals == kShortest) {
        std::snprintf(buf, sizeof buf, "%.15g", v);
    } else {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    }
    return buf;
}

// Reads a requested number of decimals, 0 to 16. The upper bound also keeps the text within
// formatReal's buffer for table-sized values: a sign, ten digits for 1e9, the point and 16
// decimals make 28 characters.
std::optional<int> decimalsArgument(const std::string& token) {
    const auto n = parseInteger(token);
    if (!n || *n < 0 || *n > 16) return std::nullopt;
    return static_cast<int>(*n);
}

// The list lives inside a function so that it exists on first use. A ParamTable object in another
// source file may be constructed before this file's own globals, and its registration still finds
// the list with kParams already in front.
std::vector<std::span<const ParamDef>>& tables() {
    static std::vector<std::span<const ParamDef>> all{std::span<const ParamDef>(kParams)};
    return all;
}

}  // namespace

// Only a view of the rows is kept, not a copy, so the array passed in must live as long as the
// program uses parameters. Static arrays meet this.
ParamTable::ParamTable(std::span<const ParamDef> defs) {
    tables().push_back(defs);
}

const std::vector<std::span<const ParamDef>>& paramTables() {
    return tables();
}

// Searches the tables in order of registration and returns the first match, so a keyword defined
// twice resolves to the earlier row. The pointer leads into the table's own array and stays valid
// when more tables are registered.
const ParamDef* findParam(const std::string& keyword) {
    for (const auto& table : tables()) {
        for (const ParamDef& def : table) {
            if (keyword == def.keyword) return &def;
        }
    }
    return nullptr;
}

// Text passes unchanged, while the other types are checked. Callers store the returned string
// rather than the token they passed in, because an Int may be rewritten on the way.
std::optional<std::string> normalizeValue(const ParamDef& def, const std::string& token) {
    switch (def.type) {
        case Type::Text:
            return token;
        case Type::Bits:
            // A bit string needs 1 to 32 characters, all 0 or 1. Its length is not compared with
            // the count of the definition.
            if (token.empty() || token.size() > 32 || token.find_first_not_of("01") != std::string::npos)
                return std::nullopt;
            return token;
        case Type::Int: {
            const auto v = parseNumber(token);
            // The missing-number test must come first, since the others read the value. Comparing
            // with floor refuses fractions: 2.5 fails for an Int even when it lies inside the
            // range. Both bounds are themselves allowed.
            if (!v || *v != std::floor(*v) || *v < def.lo || *v > def.hi) return std::nullopt;
            return std::to_string(static_cast<long long>(*v));
        }
        case Type::Real: {
            const auto v = parseNumber(token);
            if (!v || *v < def.lo || *v > def.hi) return std::nullopt;
            // The token is kept as it was written, so no digits are lost in the store; rounding
            // happens only when a query formats it.
            return token;
        }
    }
    return std::nullopt;
}

// Fills in the default of each Axis and Global keyword. Indexed keywords get no entry here because
// their indexes are not known beforehand; query falls back to the definition's default for them.
ParamStore::ParamStore(int axisCount, std::function<int(int)> positionDecimals)
    : axisCount_(axisCount), positionDecimals_(std::move(positionDecimals)) {
    for (const auto& table : tables()) {
        for (const ParamDef& def : table) {
            if (def.scope == Scope::Axis) {
                // All four axes get values whatever axisCount_ says, so setAxis and dump can treat
                // absent axes like present ones.
                for (int a = 0; a < 4; ++a) values_[axisKey(def.keyword, a)] = axisDefault(def, a);
            } else if (def.scope == Scope::Global) {
                // Text is stored whole as a single value, whereas other types become one value per
                // word: "0.1 0.01 1" gives three.
                values_[def.keyword] = def.type == Type::Text ? Values{def.def} : splitWords(def.def);
            }
        }
    }
}

// Builds the map key, for example "vel#0" for the first axis. The axis becomes a single character,
// and dump relies on that when it swaps the last character for a letter. Axes run from 0 to 3.
std::string ParamStore::axisKey(const std::string& keyword, int axis) {
    return keyword + '#' + static_cast<char>('0' + axis);
}

// Walks the map in key order, so two stores with the same contents give the same lines and can be
// compared as text.
std::vector<std::string> ParamStore::dump() const {
    std::vector<std::string> lines;
    for (const auto& [key, v] : values_) {
        std::string line = key;
        const auto hash = line.find('#');
        if (hash != std::string::npos) {
            // The part before the # tells whether the suffix is an axis or a plain index. Only an
            // axis digit is turned into a letter: "lim#0" becomes "lim x", while "keyfunc#3"
            // becomes "keyfunc 3".
            const ParamDef* def = findParam(line.substr(0, hash));
            const bool axis = def != nullptr && def->scope == Scope::Axis;
            line[hash] = ' ';
            // This must happen before the values are appended, while the axis digit is still the
            // last character of the line.
            if (axis) line.back() = "xyza"[line.back() - '0'];
        }
        for (const std::string& value : v) line += ' ' + value;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Returns a shared empty list for an unknown key, so reading never adds an entry to the map. An
// added entry would show up in dump and make two otherwise equal stores differ.
const ParamStore::Values& ParamStore::values(const std::string& key) const {
    static const Values none;
    const auto it = values_.find(key);
    return it == values_.end() ? none : it->second;
}

// Creates an empty entry when the key is new; this is how a value for an index enters the map.
ParamStore::Values& ParamStore::mutableValues(const std::string& key) {
    return values_[key];
}

// Gives 0.0 for an unknown keyword, an index past the stored values or a token that is no number,
// so a caller cannot tell these cases from a stored zero.
double ParamStore::axisNumber(const std::string& keyword, int axis, std::size_t index) const {
    const Values& v = values(axisKey(keyword, axis));
    if (index >= v.size()) return 0.0;
    return parseNumber(v[index]).value_or(0.0);
}

// Writes without checking type, range, count or the read-only flag. The simulation can thus update
// values that set refuses to commands, but the caller has to supply tokens in stored form.
void ParamStore::setAxisValues(const std::string& keyword, int axis, std::vector<std::string> v) {
    mutableValues(axisKey(keyword, axis)) = std::move(v);
}

double ParamStore::globalNumber(const std::string& keyword, std::size_t index) const {
    const Values& v = values(keyword);
    if (index >= v.size()) return 0.0;
    return parseNumber(v[index]).value_or(0.0);
}

// Returns just the first value, which is the whole text for a Text keyword and the whole mask for
// a Bits one.
std::string ParamStore::globalText(const std::string& keyword) const {
    const Values& v = values(keyword);
    return v.empty() ? std::string() : v.front();
}

// The string is used as the map key as it stands, which lets setIndexed pass a keyword with an
// index already attached.
void ParamStore::setGlobalValues(const std::string& keyword, std::vector<std::string> v) {
    mutableValues(keyword) = std::move(v);
}

// Joins the values with single spaces. The decimals affect Real values alone; other types are
// printed exactly as stored, so a decimals argument has no visible effect on them.
std::string ParamStore::format(const ParamDef& def, const Values& v, int decimals) const {
    std::string out;
    for (const std::string& token : v) {
        if (!out.empty()) out += ' ';
        if (def.type == Type::Real) {
            out += formatReal(parseNumber(token).value_or(0.0), decimals);
        } else {
            out += token;
        }
    }
    return out;
}

// Answers a "?" command. Controller-wide keywords ignore the arguments, indexed ones need their
// index, and axis keywords reply for one axis or, without an axis letter, for all present axes.
Outcome ParamStore::query(const ParamDef& def, const Command& cmd) const {
    const std::vector<std::string>& args = cmd.args;
    if (def.scope == Scope::Global) return {0, format(def, values(def.keyword), kShortest)};
    if (def.scope == Scope::Indexed) {
        if (args.empty()) return {6, std::nullopt};
        const auto it = values_.find(std::string(def.keyword) + '#' + args[0]);
        // An index that was never set reports the default, and the lookup leaves no entry behind.
        return {0, format(def, it == values_.end() ? splitWords(def.def) : it->second, kShortest)};
    }
    const auto axis = args.empty() ? std::nullopt : parseAxisToken(args[0]);
    // Without an axis each present axis contributes just its first value, so "?lim" on three axes
    // gives three lower limits, while "?lim x" gives both limits of X.
    if (!axis) {
        std::string out;
        for (int a = 0; a < axisCount_; ++a) {
            const Values& v = values(axisKey(def.keyword, a));
            if (!out.empty()) out += ' ';
            out += format(def, v.empty() ? v : Values{v.front()},
                          def.positionDecimals ? positionDecimals_(a) : kShortest);
        }
        return {0, out};
    }
    int decimals = def.positionDecimals ? positionDecimals_(axis->axis) : kShortest;
    // A number attached to the axis token takes precedence over a separate second argument. Either
    // one replaces the default decimals, including those of position keywords.
    const std::string decimalsText = !axis->number.empty() ? axis->number : args.size() > 1 ? args[1] : "";
    if (!decimalsText.empty()) {
        const auto d = decimalsArgument(decimalsText);
        if (!d) return {5, std::nullopt};
        decimals = *d;
    }
    return {0, format(def, values(axisKey(def.keyword, axis->axis)), decimals)};
}

// The read-only check stands before the branch on scope, so it holds for every scope and wins over
// any error in the arguments.
Outcome ParamStore::set(const ParamDef& def, const Command& cmd) {
    if (def.readOnly) return {4, std::nullopt};
    switch (def.scope) {
        case Scope::Axis:
            return setAxis(def, cmd);
        case Scope::Global:
            return setGlobal(def, cmd);
        case Scope::Indexed:
            return setIndexed(def, cmd);
    }
    return {};
}

// Takes two forms: an axis followed by all of its values, or a plain list with one value per axis.
// The first argument decides which one applies.
Outcome ParamStore::setAxis(const ParamDef& def, const Command& cmd) {
    const std::vector<std::string>& args = cmd.args;
    if (args.empty()) return {6, std::nullopt};
    const auto axis = parseAxisToken(args[0]);
    if (axis) {
        std::vector<std::string> tokens;
        // A number written together with the axis letter counts as the first value, ahead of the
        // remaining arguments.
        if (!axis->number.empty()) tokens.push_back(axis->number);
        tokens.insert(tokens.end(), args.begin() + 1, args.end());
        if (def.type == Type::Text) {
            // Text is put back together from its words, so runs of spaces shrink to one and the
            // count check below sees a single value.
            std::string joined;
            for (const auto& t : tokens) joined += (joined.empty() ? "" : " ") + t;
            tokens = {joined};
        }
        if (static_cast<int>(tokens.size()) != def.count) return {6, std::nullopt};
        for (auto& t : tokens) {
            const auto v = normalizeValue(def, t);
            if (!v) return {5, std::nullopt};
            t = *v;
        }
        setAxisValues(def.keyword, axis->axis, std::move(tokens));
        return {};
    }
    // One value per axis from X on; a shorter list leaves the remaining axes alone.
    if (def.count != 1 || args.size() > 4) return {6, std::nullopt};
    // The values are collected first and stored after the loop. A bad third value must not leave X
    // and Y already changed.
    std::vector<std::string> normalized;
    for (const auto& t : args) {
        const auto v = normalizeValue(def, t);
        if (!v) return {5, std::nullopt};
        normalized.push_back(*v);
    }
    // A lone value for a broadcast keyword is repeated for each present axis. Without the flag,
    // one value sets X alone.
    if (def.broadcast && normalized.size() == 1) normalized.assign(axisCount_, normalized.front());
    for (std::size_t a = 0; a < normalized.size(); ++a)
        setAxisValues(def.keyword, static_cast<int>(a), {normalized[a]});
    return {};
}

// Text takes the rest of the command line unsplit. Numbers may be given for the leading values
// only, and a bit string either replaces the mask or, with two arguments, changes one bit.
Outcome ParamStore::setGlobal(const ParamDef& def, const Command& cmd) {
    if (def.type == Type::Text) {
        setGlobalValues(def.keyword, {cmd.rest});
        return {};
    }
    if (def.type == Type::Bits && cmd.args.size() == 2) return setBit(def, cmd);
    if (cmd.args.empty() || static_cast<int>(cmd.args.size()) > (def.type == Type::Bits ? 1 : def.count))
        return {6, std::nullopt};
    // Starting from the stored values keeps those that are not given: "!zwtravel 0.2" on "0.1 0.01
    // 1" leaves "0.2 0.01 1". A refused value drops this copy and the store stays as it was.
    Values v = values(def.keyword);
    // A whole mask replaces the old one, so nothing of the stored string is carried over.
    if (def.type == Type::Bits) v.clear();
    for (std::size_t i = 0; i < cmd.args.size(); ++i) {
        const auto n = normalizeValue(def, cmd.args[i]);
        if (!n) return {5, std::nullopt};
        if (i < v.size()) {
            v[i] = *n;
        } else {
            v.push_back(*n);
        }
    }
    setGlobalValues(def.keyword, std::move(v));
    return {};
}

// "!digout 6 1": one bit of a bit string by its index.
Outcome ParamStore::setBit(const ParamDef& def, const Command& cmd) {
    const auto index = parseInteger(cmd.args[0]);
    const auto state = parseInteger(cmd.args[1]);
    Values v = values(def.keyword);
    // The index is checked against the length of the stored mask, not against the definition's
    // count. The empty test comes first because front() needs an element.
    if (v.empty() || !index || !state || *index < 0 || *index >= static_cast<long>(v.front().size()) ||
        (*state != 0 && *state != 1))
        return {5, std::nullopt};
    // Index 0 is the leftmost character: setting bit 6 of "00000000" gives "00000010".
    v.front()[static_cast<std::size_t>(*index)] = *state ? '1' : '0';
    setGlobalValues(def.keyword, std::move(v));
    return {};
}

// Needs the index and every value at once: a keyword with two values takes exactly three
// arguments. Unlike setGlobal, it does not fill in missing values from the store.
Outcome ParamStore::setIndexed(const ParamDef& def, const Command& cmd) {
    const std::vector<std::string>& args = cmd.args;
    if (static_cast<int>(args.size()) != def.count + 1) return {6, std::nullopt};
    if (!parseInteger(args[0])) return {5, std::nullopt};
    Values v;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const auto n = normalizeValue(def, args[i]);
        if (!n) return {5, std::nullopt};
        v.push_back(*n);
    }
    // The index joins the key as it was typed, so "!keyfunc 3 1 2" stores "1" and "2" under
    // "keyfunc#3", the key that query builds for "?keyfunc 3".
    setGlobalValues(std::string(def.keyword) + '#' + args[0], std::move(v));
    return {};
}

}  // namespace sim
