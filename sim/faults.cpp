/*
 * Turns a written fault into a rule and picks, for a received command, the rule that takes effect.
 * parseFault splits the text at its colons and lets one parser per part fill a single FaultRule;
 * the first part that does not fit ends it with a reason. Faults keeps the rules in the order they
 * were added, each with its own count of matching lines. onLine advances those counts and uses up
 * times, so it has to be called exactly once per received line, while unsolicited and list only
 * read.
 */
#include "sim/faults.h"

#include <algorithm>
#include <cctype>

namespace sim {
namespace {

constexpr long kMaxError = 9999;
constexpr long kMaxLateMs = 600000;
constexpr long kMaxNoiseBytes = 65536;

// Empty parts are kept, so "a::b" gives three parts and an empty text gives one; the result always
// has at least one element.
std::vector<std::string_view> splitColons(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto colon = s.find(':', start);
        parts.push_back(s.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos) return parts;
        start = colon + 1;
    }
}

std::optional<long> number(std::string_view text, long lo, long hi) {
    const auto n = parseInteger(text);
    if (!n || *n < lo || *n > hi) return std::nullopt;
    return n;
}

bool allLetters(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// "?vel", "vel", "!*", "*", each optionally "@n".
bool parseMatch(std::string_view m, FaultRule& rule) {
    // The step is cut off first, so that only form and keyword remain: "?vel@3" gives step 3, form
    // '?' and keyword "vel". An "@" with nothing behind it is refused, because parseInteger takes
    // no empty text.
    const auto at = m.find('@');
    if (at != std::string_view::npos) {
        const auto step = number(m.substr(at + 1), 1, 1000000000);
        if (!step) return false;
        rule.step = static_cast<int>(*step);
        m = m.substr(0, at);
    }
    if (!m.empty() && (m.front() == '?' || m.front() == '!')) {
        rule.form = m.front();
        m.remove_prefix(1);
    }
    // The keyword stays empty here, which matches() reads as any keyword; a form already taken
    // still applies, so "!*" means every setting.
    if (m == "*") return true;
    if (!allLetters(m)) return false;
    // parseCommand lowers its keywords too; without the same here, a rule written "VEL" would
    // never match.
    rule.keyword = toLower(m);
    return true;
}

bool parseKind(std::string_view k, Fault& fault) {
    const auto eq = k.find('=');
    const std::string_view name = k.substr(0, eq);
    // "late" and "late=" both give an empty value; where the difference matters, eq is tested
    // instead.
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : k.substr(eq + 1);
    if (name == "noise" && value.find('/') != std::string_view::npos) {
        // "noise=N/L": in front of line L of the reply.
        const auto bytes = number(value.substr(0, value.find('/')), 1, kMaxNoiseBytes);
        const auto line = number(value.substr(value.find('/') + 1), 1, 1000000);
        if (!bytes || !line) return false;
        fault.kind = FaultKind::Noise;
        fault.value = static_cast<int>(*bytes);
        fault.line = static_cast<int>(*line);
        return true;
    }
    if (name == "reply") {
        // Any text but a line end; it may be empty.
        if (eq == std::string_view::npos || value.find_first_of("\r\n") != std::string_view::npos)
            return false;
        fault.kind = FaultKind::Replace;
        fault.text = std::string(value);
        return true;
    }
    struct Kind {
        const char* name;
        FaultKind kind;
        long max;  // largest value; 0 when the kind takes none
    };
    static const Kind kinds[] = {
        {"error", FaultKind::Refuse, kMaxError},
        {"none", FaultKind::NoReply, 0},
        {"late", FaultKind::Late, kMaxLateMs},
        {"garbage", FaultKind::Garbage, 0},
        {"status", FaultKind::Status, 0},
        {"noise", FaultKind::Noise, kMaxNoiseBytes},
        {"cut", FaultKind::Cut, 0},
        {"lost", FaultKind::LinkLost, 0},
    };
    for (const Kind& kind : kinds) {
        if (name != kind.name) continue;
        fault.kind = kind.kind;
        // A kind without a value must not even carry the sign: "cut" passes, "cut=" fails.
        if (kind.max == 0) return eq == std::string_view::npos;
        // Error numbers start at 1, while late and noise accept 0. A missing value arrives as
        // empty text and fails here, so "late" alone is refused.
        const auto v = number(value, kind.kind == FaultKind::Refuse ? 1 : 0, kind.max);
        if (!v) return false;
        fault.value = static_cast<int>(*v);
        return true;
    }
    return false;
}

bool parseTimes(std::string_view t, int& times) {
    if (t == "always") {
        // A negative count is never lowered by onLine. A written 0 is refused below, since 0 marks
        // a used-up rule.
        times = -1;
        return true;
    }
    if (t == "once") {
        times = 1;
        return true;
    }
    const auto n = number(t, 1, 1000000000);
    if (!n) return false;
    times = static_cast<int>(*n);
    return true;
}

bool matches(const FaultRule& rule, const Command& cmd) {
    // A rule without a form takes all of them, so "vel" also meets "?vel" and "!vel", but "?vel"
    // does not meet a bare "vel".
    if (rule.form != 0 && cmd.kind != rule.form) return false;
    return rule.keyword.empty() || rule.keyword == cmd.keyword;
}

}  // namespace

std::optional<FaultRule> parseFault(std::string_view spec, std::string* error) {
    const auto parts = splitColons(spec);
    FaultRule rule;
    rule.spec = std::string(spec);
    const char* problem = nullptr;
    if (parts.size() < 2 || parts.size() > 3) {
        problem = "a fault is MATCH:KIND[=VALUE][:TIMES]";
    } else if (!parseMatch(parts[0], rule)) {
        problem = "the match is a keyword or *, with ? or ! before and @n after it if need be";
    } else if (!parseKind(parts[1], rule.fault)) {
        problem = "the kind is error=N, none, late=MS, garbage, status, noise=N[/L], cut, lost or reply=TEXT";
    } else if (parts.size() == 3 && !parseTimes(parts[2], rule.times)) {
        problem = "the times are once, always or a count";
    }
    if (problem == nullptr) return rule;
    if (error) *error = std::string(spec) + ": " + problem;
    return std::nullopt;
}

void Faults::add(FaultRule rule) {
    rules_.push_back({std::move(rule), 0});
}

void Faults::newConnection() {
    // Only the line counts restart; times already used up stay used up.
    for (Active& a : rules_) a.seen = 0;
}

std::optional<Fault> Faults::onLine(const Command& cmd) {
    std::optional<Fault> chosen;
    for (Active& a : rules_) {
        if (!matches(a.rule, cmd)) continue;
        // Counting comes before choosing, so a rule that loses to an earlier one still counts the
        // line. With "*@1:garbage" and "vel@2:lost", two "vel" lines meet garbage first and lost
        // second.
        ++a.seen;
        if (chosen || (a.rule.step != 0 && a.seen != a.rule.step)) continue;
        chosen = a.rule.fault;
        if (a.rule.times > 0) --a.rule.times;
    }
    // Removal waits until the loop is over, since erasing inside it would invalidate its
    // iterators. The chosen fault is a copy and outlives its rule.
    rules_.erase(
        std::remove_if(rules_.begin(), rules_.end(), [](const Active& a) { return a.rule.times == 0; }),
        rules_.end());
    return chosen;
}

std::optional<Fault> Faults::unsolicited() const {
    for (const Active& a : rules_) {
        const FaultRule& r = a.rule;
        // A line nobody asked for has no form, keyword or place in the count, so "*:late=300"
        // applies here, but "?*:late=300" and "*@2:none" do not.
        const bool everyLine = r.form == 0 && r.keyword.empty() && r.step == 0;
        if (everyLine && (r.fault.kind == FaultKind::Late || r.fault.kind == FaultKind::NoReply))
            return r.fault;
    }
    return std::nullopt;
}

std::vector<std::string> Faults::list() const {
    std::vector<std::string> out;
    for (const Active& a : rules_) out.push_back(a.rule.spec);
    return out;
}

}  // namespace sim
