/*
 * Classifies terminal commands and controller lines by plain text tests. The functions keep no
 * state and can be called in any order. Apart from IsSaveCommand and LineMatches, they compare
 * case-sensitively.
 */
#include "pages/tools/terminal_commands.h"

#include <QString>
#include <cctype>
#include <cstdio>

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool IsLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether text at pos starts with word, in any case; moves pos behind it.
bool SkipWord(std::string_view text, std::size_t& pos, std::string_view word) {
    // The subtraction is unsigned, so pos must not lie beyond the end of text. word must be given
    // in lower case, as only text is folded.
    if (text.size() - pos < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
    }
    pos += word.size();
    return true;
}

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

}  // namespace

bool IsSaveCommand(std::string_view command) {
    std::size_t pos = 0;
    while (pos < command.size() && IsLineSpace(command[pos])) ++pos;
    if (pos < command.size() && command[pos] == '?') return false;
    if (pos < command.size() && command[pos] == '!') {
        ++pos;
        while (pos < command.size() && command[pos] == ' ') ++pos;
    }
    if (!SkipWord(command, pos, "save")) return false;
    // The result is ignored because "config" is optional. On a mismatch pos stays put, so
    // "savefoo" fails in the loop at 'f'.
    SkipWord(command, pos, "config");
    for (; pos < command.size(); ++pos) {
        const char c = command[pos];
        if (c == '\r' || c == '\n') return true;
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

int RequestedBaudRate(const std::string& command, int currentBaud) {
    const std::size_t at = command.find("!baud");
    if (at == std::string::npos) return 0;
    long rate = 0;
    long second = 0;
    // Exactly one number may be read: "!baud 57600" yields 1, while "!baud 9600 19200" yields 2
    // and counts as no change.
    if (std::sscanf(command.c_str() + at + 5, "%li %li", &rate, &second) != 1) return 0;
    if (rate == currentBaud) return 0;
    for (const long allowed : {9600L, 19200L, 38400L, 57600L, 115200L}) {
        if (rate == allowed) return static_cast<int>(rate);
    }
    return 0;
}

bool SwitchesInterpreter(std::string_view command) {
    return Contains(command, "ipreter") && !Contains(command, "?ipreter") && !Contains(command, "getipreter");
}

bool ShowsAxesAtRest(std::string_view reply) {
    // One 'M' anywhere outweighs the rest: "@@J" is at rest, "@M@" is not.
    return (Contains(reply, "@") || Contains(reply, "J")) && !Contains(reply, "M");
}

bool LineMatches(std::string_view line, std::string_view search, bool wholeWord) {
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).toLower();
    const QString part = QString::fromUtf8(search.data(), static_cast<qsizetype>(search.size())).toLower();
    // An empty text would be found in every line.
    if (part.isEmpty()) return false;
    // Resumes one character on after a rejected match: for the whole word "pos" in "posx pos", the
    // hit at 0 fails on 'x' and the one at 5 succeeds.
    for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1)) {
        if (!wholeWord) return true;
        const qsizetype end = at + part.size();
        const bool before = at > 0 && IsWordChar(text[at - 1]);
        const bool after = end < text.size() && IsWordChar(text[end]);
        if (!before && !after) return true;
    }
    return false;
}

bool IsRestrictedServiceLine(std::string_view line) {
    return Contains(line, "ets") && (Contains(line, "corr") || Contains(line, "backlash"));
}
