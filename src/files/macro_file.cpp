#include "files/macro_file.h"

#include <cctype>

namespace {

// Text-file reading turns CR LF into LF.
std::string WithoutCrBeforeLf(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(bytes[i]);
    }
    return text;
}

struct NumberedCommand {
    int line;  // from 1
    std::string command;
};

// The commands of the file with their line numbers; longLines gets the lines left out.
std::vector<NumberedCommand> NumberedCommands(std::string_view bytes, std::vector<int>* longLines) {
    const std::string text = WithoutCrBeforeLf(bytes);
    std::vector<NumberedCommand> commands;
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        const std::size_t lineEnd = text.find('\n', pos);
        const std::size_t end = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        const std::string_view line(text.data() + pos, end - pos);
        pos = end;
        ++number;
        if (line.size() <= 1) continue;
        // The rest of a cut line would reach the controller as a command of its own.
        const std::size_t chars = line.back() == '\n' ? line.size() - 1 : line.size();
        if (chars > kMacroLineChars) {
            if (longLines != nullptr) longLines->push_back(number);
            continue;
        }
        std::string command = CleanMacroLine(line);
        if (!command.empty()) commands.push_back({number, std::move(command)});
    }
    return commands;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool StartsMacro(const std::string& command) {
    const std::string text = Lower(command);
    return text.compare(text.find_first_not_of(" \t"), 6, "mstart") == 0;
}

bool EndsMacro(const std::string& command) {
    const std::string text = Lower(command);
    const std::size_t first = text.find_first_not_of(" \t");
    return text.compare(first, std::string::npos, "mend") == 0;
}

}  // namespace

std::vector<std::string> MacroFileCommands(std::string_view bytes, std::vector<int>* longLines) {
    std::vector<std::string> commands;
    for (NumberedCommand& c : NumberedCommands(bytes, longLines)) commands.push_back(std::move(c.command));
    return commands;
}

FileRefusal CheckMacroFile(std::string_view bytes) {
    FileRefusal refusal;
    std::vector<int> longLines;
    const std::vector<NumberedCommand> commands = NumberedCommands(bytes, &longLines);
    if (!longLines.empty()) {
        refusal.kind = FileRefusal::Kind::LongLine;
        refusal.line = longLines.front();
        refusal.limit = static_cast<long long>(kMacroLineChars);
        return refusal;
    }
    int open = 0;  // the line of an "mstart" whose "mend" has not come yet
    bool macro = false;
    for (const NumberedCommand& c : commands) {
        if (StartsMacro(c.command)) {
            open = c.line;
        } else if (open != 0 && EndsMacro(c.command)) {
            open = 0;
            macro = true;
        }
    }
    if (open != 0) {
        refusal.kind = FileRefusal::Kind::OpenMacro;
        refusal.line = open;
    } else if (!macro) {
        refusal.kind = FileRefusal::Kind::NoMacro;
    }
    return refusal;
}

std::string CleanMacroLine(std::string_view line) {
    std::string text(line.substr(0, line.find_first_of("\r\n")));
    text = text.substr(0, text.find(';'));
    text = text.substr(0, text.find("//"));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

std::string SetMacroNumber(std::string line, int macroNumber) {
    if (macroNumber < 1 || macroNumber > 8) return line;
    const std::size_t at = line.find("mstart");
    if (at == std::string::npos) return line;
    std::size_t pos = at + 6;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos < line.size() && line[pos] >= '0' && line[pos] <= '8')
        line[pos] = static_cast<char>('0' + macroNumber);
    return line;
}

int MacroDefinitionBegun(std::string_view command) {
    const std::string text = Lower(CleanMacroLine(command));
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text.compare(first, 6, "mstart") != 0) return -1;
    std::size_t pos = text.find_first_not_of(" \t", first + 6);
    if (pos == std::string::npos) return -1;
    int number = 0;
    const std::size_t digits = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && number <= 8)
        number = 10 * number + (text[pos++] - '0');
    if (pos == digits || pos != text.size() || number > 8) return -1;
    return number;
}

bool EndsMacroDefinition(std::string_view command) {
    const std::string text = CleanMacroLine(command);
    return !text.empty() && EndsMacro(text);
}

std::string TrimMacroListingLine(std::string_view line) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

bool IsMacroEndLine(std::string_view line) {
    return !line.empty() && line.front() == '#';
}

std::string MacroFileBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}
