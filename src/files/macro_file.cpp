#include "files/macro_file.h"

#include <cctype>
#include <cstring>

#include "files/file_bytes.h"
#include "files/text_file.h"

namespace {

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// A command read as the controller reads a start line: where its macro number stands.
struct StartLine {
    MacroLineRole role = MacroLineRole::Command;
    int macro = -1;
    std::size_t numberAt = 0;
    std::size_t numberEnd = 0;
};

StartLine ReadStartLine(std::string_view line) {
    StartLine parsed;
    const std::string text = CleanMacroLine(line);
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return parsed;
    const std::string_view word = std::string_view(text).substr(first);
    if (SameLetters(word, MacroFormat::endWord)) {
        parsed.role = MacroLineRole::End;
        return parsed;
    }
    const std::size_t startChars = MacroFormat::startWord.size();
    if (!SameLetters(word.substr(0, startChars), MacroFormat::startWord)) return parsed;
    parsed.role = MacroLineRole::BadStart;
    std::size_t pos = first + startChars;
    while (pos < text.size() && IsBlankOrTab(text[pos])) ++pos;
    const std::size_t digits = pos;
    int number = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0) {
        if (number <= MacroFormat::lastMacro) number = 10 * number + (text[pos] - '0');
        ++pos;
    }
    // The number and nothing after it (the cleaned line has no blanks at its end).
    if (pos == digits || pos != text.size() || number < MacroFormat::firstMacro ||
        number > MacroFormat::lastMacro)
        return parsed;
    parsed.role = MacroLineRole::Start;
    parsed.macro = number;
    parsed.numberAt = digits;
    parsed.numberEnd = pos;
    return parsed;
}

// The file line by line: the commands with their roles, the numbers of the lines left out
// for their length, the first refusal a line gives (in the order of the lines), and the
// first of them that a line's bytes give (its length, a NUL, a carriage return inside, a
// last line without its line end).
struct ReadLines {
    std::vector<MacroFileCommand> commands;
    std::vector<int> longLines;
    FileRefusal refusal;
    FileRefusal broken;
};

// Of a refusal a line's words give and one its bytes give, the one of the earlier line; on
// one line the bytes'.
FileRefusal Earlier(const FileRefusal& words, const FileRefusal& bytes) {
    return bytes && (!words || bytes.line <= words.line) ? bytes : words;
}

ReadLines ReadLinesOf(std::string_view bytes) {
    ReadLines read;
    const TextLines split = SplitTextLines(bytes);
    MacroDefinition definition;
    int opened = 0;  // the line of the start whose end word has not come yet
    bool macro = false;
    for (const TextLine& line : split.lines) {
        const int number = line.number;
        // A last line cut inside would send what is left of it.
        if (split.cutAt(line)) break;
        if (line.text.empty()) continue;
        // The rest of a cut line would reach the controller as a command of its own.
        if (line.text.size() > MacroFormat::lineChars) {
            read.longLines.push_back(number);
            FileRefusal tooLong;
            tooLong.kind = FileRefusal::Kind::LongLine;
            tooLong.line = number;
            tooLong.limit = static_cast<long long>(MacroFormat::lineChars);
            if (!read.refusal) read.refusal = tooLong;
            if (!read.broken) read.broken = tooLong;
            continue;
        }
        // An escape, a bell or other binary bytes: no command holds them, in its comment neither.
        if (const auto control = CommandControlCharacter(line.text)) {
            const FileRefusal refusal = FileRefusal::CommandControl(number, *control);
            if (!read.refusal) read.refusal = refusal;
            if (!read.broken) read.broken = refusal;
        }
        std::string command = CleanMacroLine(line.text);
        if (command.empty()) continue;
        // A start that names no macro is refused by the controller wherever it stands.
        if (MacroCommandRole(command) == MacroLineRole::BadStart && !read.refusal) {
            read.refusal.kind = FileRefusal::Kind::BadMacroStart;
            read.refusal.line = number;
        }
        // An end word outside a definition: the controller refuses it, and the lines before it
        // that were meant for a macro ran as commands or went into another.
        if (MacroCommandRole(command) == MacroLineRole::End && definition.Open() < 0 && !read.refusal) {
            read.refusal.kind = FileRefusal::Kind::StrayMacroEnd;
            read.refusal.line = number;
        }
        const MacroLineRole role = definition.Take(command);
        if (role == MacroLineRole::Start) opened = number;
        if (role == MacroLineRole::End) macro = true;
        read.commands.push_back({number, std::move(command), role});
    }
    // What the lines break, where it comes first in the file (a NUL, a carriage return that ends
    // no line, a last line without its line end).
    read.refusal = Earlier(read.refusal, split.refusal);
    read.broken = Earlier(read.broken, split.refusal);
    if (read.refusal) return read;
    if (definition.Open() >= 0) {
        read.refusal.kind = FileRefusal::Kind::OpenMacro;
        read.refusal.line = opened;
    } else if (!macro) {
        // A read's file is the listing: the macro's lines and the controller's end line.
        const bool listing = !read.commands.empty() && IsMacroEndLine(read.commands.back().command);
        read.refusal.kind = listing ? FileRefusal::Kind::MacroListing : FileRefusal::Kind::NoMacro;
    }
    return read;
}

}  // namespace

MacroLineRole MacroCommandRole(std::string_view command, int* macro) {
    const StartLine parsed = ReadStartLine(command);
    if (macro != nullptr) *macro = parsed.macro;
    return parsed.role;
}

MacroLineRole MacroDefinition::Take(std::string_view command) {
    int macro = -1;
    const MacroLineRole role = MacroCommandRole(command, &macro);
    if (open_ >= 0) {
        if (role != MacroLineRole::End) return MacroLineRole::Command;
        open_ = -1;
        return role;
    }
    if (role == MacroLineRole::Start) open_ = macro;
    // An end word outside a definition ends nothing.
    return role == MacroLineRole::End ? MacroLineRole::Command : role;
}

FileRefusal ReadMacroBytes(const std::string& path, std::string& bytes) {
    return ReadFileBytes(path, kMacroFileMaxBytes, bytes);
}

MacroFileContent ReadMacroFile(std::string_view bytes) {
    ReadLines read = ReadLinesOf(bytes);
    return {std::move(read.commands), std::move(read.refusal)};
}

std::vector<std::string> MacroFileCommands(std::string_view bytes, std::vector<int>* longLines) {
    ReadLines read = ReadLinesOf(bytes);
    if (longLines != nullptr) *longLines = read.longLines;
    std::vector<std::string> commands;
    for (MacroFileCommand& c : read.commands) commands.push_back(std::move(c.command));
    return commands;
}

FileRefusal CheckMacroFile(std::string_view bytes) {
    return ReadLinesOf(bytes).refusal;
}

FileRefusal CheckMacroReadFile(std::string_view bytes) {
    return ReadLinesOf(bytes).broken;
}

std::string CleanMacroLine(std::string_view line) {
    std::string text(line.substr(0, line.find_first_of("\r\n")));
    text = text.substr(0, text.find(';'));
    text = text.substr(0, text.find("//"));
    while (!text.empty() && IsBlankOrTab(text.back())) text.pop_back();
    return text;
}

std::string SetMacroNumber(std::string line, int macroNumber) {
    if (macroNumber < 1 || macroNumber > MacroFormat::lastMacro) return line;
    const StartLine parsed = ReadStartLine(line);
    if (parsed.role != MacroLineRole::Start) return line;
    return line.replace(parsed.numberAt, parsed.numberEnd - parsed.numberAt, 1,
                        static_cast<char>('0' + macroNumber));
}

std::string TrimMacroListingLine(std::string_view line) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

MacroListingLine ListingLineKind(std::string_view line) {
    if (!line.empty() && line.front() == MacroFormat::listingEnd)
        return line.size() == 1 || IsBlankOrTab(line[1]) ? MacroListingLine::End : MacroListingLine::Damaged;
    std::size_t at = 0;
    while (at < line.size() && IsBlankOrTab(line[at])) ++at;
    if (at == line.size()) return MacroListingLine::Macro;
    const unsigned char first = static_cast<unsigned char>(line[at]);
    const bool command = std::isalnum(first) != 0 ||
                         (first != 0 && std::strchr("!?+-.;/", static_cast<char>(first)) != nullptr);
    return command ? MacroListingLine::Macro : MacroListingLine::Damaged;
}

bool IsMacroEndLine(std::string_view line) {
    return ListingLineKind(line) == MacroListingLine::End;
}

bool SameMacroLine(std::string_view listed, std::string_view sent) {
    // The words of a line in lower case, one blank between them.
    const auto words = [](std::string_view text) {
        std::string out;
        for (char c : text) {
            if (IsBlankOrTab(c) || c == '\r' || c == '\n') {
                if (!out.empty() && out.back() != ' ') out += ' ';
            } else {
                out += Lower(c);
            }
        }
        if (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    };
    return words(listed) == words(sent);
}

bool ListingHoldsLines(const std::vector<std::string>& listed, const std::vector<std::string>& sent) {
    if (listed.empty() || !IsMacroEndLine(listed.back())) return false;
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
        if (next < sent.size() && SameMacroLine(listed[i], sent[next])) {
            ++next;
        } else if (listed[i].size() != 5 || listed[i].back() != '.') {
            return false;
        }
    }
    return next == sent.size();
}

std::string MacroFileBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += MacroFormat::lineEnd;
    }
    return bytes;
}
