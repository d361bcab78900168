#include "command_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

namespace morva {
namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the text begins with the word (in lower case), its letters in any case.
bool beginsWith(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lowerAscii(text[i]) != word[i]) return false;
    }
    return true;
}

// What a command owes, by the form it takes: a question ("?"), a setting ("!") or the bare
// keyword. A question and a bare read-out owe one line, a setting none; the table holds the
// keywords of the command language that do otherwise: the bare actions (which answer
// nothing), the stores that confirm themselves with a line, the replies of several lines, a
// form the controller refuses (it answers nothing), and the motions.
constexpr int kOpenEnded = -1;    // lines nobody can count
constexpr int kSync = -2;         // the "?statusaxis" reply
constexpr int kByArguments = -3;  // see linesByArguments

struct CommandRule {
    std::string_view keyword;
    int question;
    int setting;
    int bare;
    bool moves;
};

// Sorted by keyword.
constexpr CommandRule kCommands[] = {
    {"a", 0, 0, 0, false},  // stop
    {"cal", 0, 0, 0, true},
    {"callrn", 0, 0, 0, true},
    {"corrsave", 1, kByArguments, 0, false},
    {"eject", 0, 0, 0, true},
    {"emvdata", 1, 0, 0, false},
    {"encnoise", 1, 0, 0, false},
    {"encpos", 1, 0, kByArguments, false},
    {"etspqclr", 0, 0, 0, false},
    {"etspqsave", 0, 0, 0, false},
    {"etstest", 0, 1, 0, false},
    {"firmwareupdate", 0, 0, 0, false},
    {"getslide", 0, 0, 0, true},
    {"limmove", 1, 0, 0, true},
    {"mac", kOpenEnded, 0, 0, false},
    {"mend", 0, 0, 0, false},  // ends a definition; refused outside one
    {"moa", 0, 0, 0, true},
    {"moc", 0, 0, 0, true},
    {"mor", 0, 0, 0, true},
    {"mrt", kByArguments, 0, kByArguments, false},
    {"mstart", 0, 0, 0, false},  // begins a definition
    {"nn", 0, 0, 0, false},
    {"posclr", 0, 0, 0, false},
    {"putslide", 0, 0, 0, true},
    {"randmove", 1, 0, 0, true},
    {"reset", 0, 0, 0, false},  // the controller restarts
    {"rm", 0, 0, 0, true},
    {"save", 1, 1, 1, false},
    {"saveconfig", 1, 1, 1, false},
    {"sensorz", kOpenEnded, 0, 0, true},
    {"service", kOpenEnded, 0, kOpenEnded, false},
    {"setipreter", 0, 0, 0, false},
    {"simpitch", 1, 0, 0, false},
    {"simspindle", 1, 0, 0, false},
    {"simstop", 1, 0, 0, false},
    {"snse", 0, 0, 0, false},
    {"sp", 0, 0, 0, true},
    {"speed", 1, 0, 0, true},
    {"statusaxis", kSync, 0, kSync, false},
    {"trigger", 0, 0, 0, false},
    {"xa", 0, 0, 0, false},
    {"xcal", 0, 0, 0, false},
    {"xma", 0, 0, 0, false},
    {"xmr", 0, 0, 0, false},
    {"xrm", 0, 0, 0, false},
    {"xsave", 0, 1, 1, false},
    {"xsp", 0, 0, 0, false},
};

constexpr bool sortedByKeyword() {
    for (std::size_t i = 1; i < std::size(kCommands); ++i) {
        if (!(kCommands[i - 1].keyword < kCommands[i].keyword)) return false;
    }
    return true;
}
static_assert(sortedByKeyword(), "kCommands is looked up by halving");

const CommandRule* ruleOf(std::string_view keyword) {
    const auto* end = std::end(kCommands);
    const auto* it =
        std::lower_bound(std::begin(kCommands), end, keyword,
                         [](const CommandRule& rule, std::string_view k) { return rule.keyword < k; });
    return it != end && it->keyword == keyword ? it : nullptr;
}

// The arguments of a command: what follows its keyword, blanks at either end removed.
std::string_view argumentsOf(std::string_view command, std::size_t keywordEnd) {
    std::string_view rest = command.substr(keywordEnd);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    return rest;
}

// The stage memory works on a save, an erase, a load or a test up to 6 s, a correction table
// is stored or erased within 15 s, before the controller answers anything again.
constexpr long long kStageMemoryMs = 6000;
constexpr long long kCorrectionStoreMs = 15000;

struct BusyRule {
    std::string_view keyword;
    long long ms;
};

constexpr BusyRule kBusy[] = {
    {"acerase", kCorrectionStoreMs},  {"acsave", kCorrectionStoreMs}, {"correrase", kCorrectionStoreMs},
    {"corrsave", kCorrectionStoreMs}, {"etsclear", kStageMemoryMs},   {"etsread", kStageMemoryMs},
    {"etssave", kStageMemoryMs},      {"etstest", kStageMemoryMs},
};

// How long the setting may keep the controller from answering.
long long busyOf(std::string_view keyword) {
    for (const BusyRule& rule : kBusy) {
        if (rule.keyword == keyword) return rule.ms;
    }
    return 0;
}

// The first word of the arguments, and what follows it (blanks at either end removed).
std::string_view firstWord(std::string_view arguments, std::string_view* rest = nullptr) {
    const std::size_t end = std::min(arguments.find_first_of(" \t"), arguments.size());
    if (rest != nullptr) {
        std::string_view after = arguments.substr(end);
        while (!after.empty() && (after.front() == ' ' || after.front() == '\t')) after.remove_prefix(1);
        *rest = after;
    }
    return arguments.substr(0, end);
}

// The whole number a word is, as the controller reads it: by its value, whatever its
// spelling ("1", "01", "+1", "0001"; "-1"); false for a word that is no whole number alone
// ("1.0", "1x", "").
bool readInteger(std::string_view word, long& value) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size() && !word.empty();
}

// Whether the word is the whole number n, as the controller reads it.
bool isInteger(std::string_view word, long n) {
    long value = 0;
    return readInteger(word, value) && value == n;
}

// Whether the word names an axis, its letter alone or with a number glued to it ("x", "x1").
bool namesAxis(std::string_view word) {
    return !word.empty() && std::string_view("xyzaXYZA").find(word[0]) != std::string_view::npos &&
           (word.size() == 1 || std::isalpha(static_cast<unsigned char>(word[1])) == 0);
}

// The number a word is, as the controller reads a setting's value: any finite number in
// any spelling ("1", "01", "+1", "1.0"); false for a word that is no number alone.
bool readNumber(std::string_view word, double& value) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size() && !word.empty() && std::isfinite(value);
}

// The lines of the commands whose count depends on their arguments (form: '?', '!' or 0).
// Their numbers count by their value, as the controller reads them ("01", "+1", "0001").
int linesByArguments(std::string_view keyword, char form, std::string_view arguments) {
    std::string_view rest;
    const std::string_view first = firstWord(arguments, &rest);
    // The arguments are one whole number alone.
    long value = 0;
    const bool alone = rest.empty() && readInteger(first, value);
    if (keyword == "mrt") {
        // Ten lines of samples for "?mrt", "mrt10" and "mrt 10", one for "?mrt1", "mrt1" and
        // one axis ("mrt x1", "?mrt x1"); any other form is refused.
        if (form == '!') return 0;
        if (namesAxis(first)) return 1;
        if (form == '?' && arguments.empty()) return 10;
        if (alone && value == 1) return 1;
        return form == 0 && alone && value == 10 ? 10 : 0;
    }
    if (keyword == "encpos") {
        // Bare, it answers as the question does ("encpos", "encpos x"); the mode of every
        // axis at once is a setting only ("encpos 0" is refused).
        return alone ? 0 : 1;
    }
    // "!corrsave x 1" keeps the axis's table in the controller and says so; the stage-memory
    // form ("!corrsave x 2 s", whose slot may be 1) is judged by the "err" behind it.
    return isInteger(firstWord(rest), 1) ? 1 : 0;
}

// A start of a macro definition the controller may take: "mstart" and one macro number,
// 0 to 8. Any other form is refused by every controller.
bool startsDefinition(std::string_view arguments) {
    std::string_view rest;
    long macro = 0;
    return readInteger(firstWord(arguments, &rest), macro) && rest.empty() && macro >= 0 && macro <= 8;
}

// What "!autostatus" with these arguments leaves of the automatic status lines: a value
// other than 0 and 1 (which the controller refuses) or more than one leave them unknown.
StatusLines statusLinesSet(std::string_view arguments) {
    std::string_view rest;
    double value = 0;
    if (!readNumber(firstWord(arguments, &rest), value) || !rest.empty() || (value != 0 && value != 1))
        return StatusLines::Unknown;
    return value == 1 ? StatusLines::On : StatusLines::Off;
}

// The keyword of a command: its letters after a leading '?' or '!', in lower case; end gets
// where the keyword ends.
std::string keywordOf(std::string_view command, std::size_t* end = nullptr) {
    std::size_t at = !command.empty() && (command[0] == '?' || command[0] == '!') ? 1 : 0;
    std::string word;
    for (; at < command.size() && std::isalpha(static_cast<unsigned char>(command[at])) != 0; ++at)
        word += lowerAscii(command[at]);
    if (end != nullptr) *end = at;
    return word;
}

// What one command (without its CR) asks, added to asked.
void readCommand(std::string_view command, CommandsAsked& asked) {
    // The foreign set's form, its argument before the keyword ("1 setipreter").
    if (std::isdigit(static_cast<unsigned char>(command[0])) != 0) return;
    std::size_t keywordEnd = 0;
    const std::string word = keywordOf(command, &keywordEnd);
    const char form = command[0] == '?' || command[0] == '!' ? command[0] : '\0';
    const CommandRule* rule = ruleOf(word);
    int lines = form == '?' ? 1 : form == '!' ? 0 : 1;
    if (rule != nullptr) {
        lines = form == '?' ? rule->question : form == '!' ? rule->setting : rule->bare;
        if (lines == kByArguments) lines = linesByArguments(word, form, argumentsOf(command, keywordEnd));
        asked.moves = asked.moves || (rule->moves && form != '?');
    }
    if (lines == kSync) {
        ++asked.syncQueries;
    } else if (lines == kOpenEnded) {
        asked.openEnded = true;
        asked.replies += 1;
    } else {
        asked.replies += lines;
    }
    if (form == '!') asked.busyMs = std::max(asked.busyMs, busyOf(word));
    if (form == '!' && word == "autostatus")
        asked.statusLines = statusLinesSet(argumentsOf(command, keywordEnd));
    if (form == '\0' && word == "reset" && command.size() == 5) {
        asked.restart = true;
        // The controller takes its stored parameters back.
        asked.statusLines = StatusLines::Unknown;
    }
}

// Calls f with each command of the text (lines ended by CR or LF), its blanks at either end
// removed; empty lines are left out.
template <class F>
void forEachCommand(std::string_view text, F&& f) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        std::string_view command = text.substr(start, end - start);
        start = end + 1;
        while (!command.empty() && command.front() == ' ') command.remove_prefix(1);
        while (!command.empty() && command.back() == ' ') command.remove_suffix(1);
        if (!command.empty()) f(command);
    }
}

}  // namespace

CommandsAsked readCommands(std::string_view text, bool& defining, bool& mayAnswer) {
    CommandsAsked asked;
    forEachCommand(text, [&](std::string_view command) {
        if (defining) {
            if (command.size() == 4 && beginsWith(command, "mend")) {
                defining = false;
                return;
            }
            CommandsAsked stored;
            readCommand(command, stored);
            mayAnswer = mayAnswer || stored.replies > 0 || stored.syncQueries > 0;
            // Carried out only when the controller refused the start: nobody can tell.
            if (stored.statusLines != StatusLines::Unchanged) asked.statusLines = StatusLines::Unknown;
            return;
        }
        std::size_t keywordEnd = 0;
        if (command[0] != '?' && command[0] != '!' && keywordOf(command, &keywordEnd) == "mstart" &&
            startsDefinition(argumentsOf(command, keywordEnd))) {
            defining = true;
            mayAnswer = false;
            return;
        }
        readCommand(command, asked);
    });
    return asked;
}

bool asksStatusLines(std::string_view text) {
    int commands = 0;
    bool asks = false;
    forEachCommand(text, [&](std::string_view command) {
        ++commands;
        std::size_t keywordEnd = 0;
        asks = command[0] == '?' && keywordOf(command, &keywordEnd) == "autostatus" &&
               argumentsOf(command, keywordEnd).empty();
    });
    return commands == 1 && asks;
}

bool endsDefinition(std::string_view text) {
    const std::size_t begin = text.find_first_not_of("\r\n ");
    if (begin == std::string_view::npos) return false;
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view command = text.substr(begin, end - begin);
    while (!command.empty() && command.back() == ' ') command.remove_suffix(1);
    return command.size() == 4 && beginsWith(command, "mend");
}

int occurrences(std::string_view text, std::string_view word) {
    int n = 0;
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        if (beginsWith(text.substr(at), word)) ++n;
    }
    return n;
}

}  // namespace morva
