/*
 * Splits a command file into lines and collects the non-empty ones as commands, along with at most
 * one refusal. Commands are collected even when there is a refusal, so a caller must check it
 * before sending them.
 */
#include "files/command_file.h"

#include "files/file_bytes.h"
#include "files/text_file.h"

CommandFileContent ReadCommandFile(std::string_view bytes) {
    CommandFileContent content;
    const TextLines split = SplitTextLines(bytes);
    content.refusal = split.refusal;
    // The first refusal of a line, unless an earlier line's bytes gave one.
    const auto refuse = [&content](FileRefusal refusal) {
        if (!content.refusal || content.refusal.line > refusal.line) content.refusal = std::move(refusal);
    };
    for (const TextLine& line : split.lines) {
        if (split.cutAt(line)) break;
        ++content.lines;
        // 126 characters pass; 127 are refused and the line is not collected, though it is
        // counted.
        if (line.text.size() > kCommandFileLineChars) {
            FileRefusal tooLong = FileRefusal::Of(FileRefusal::Kind::LongLine);
            tooLong.line = line.number;
            tooLong.limit = static_cast<long long>(kCommandFileLineChars);
            refuse(std::move(tooLong));
            continue;
        }
        if (const auto control = CommandControlCharacter(line.text); control && !split.unreadable())
            refuse(FileRefusal::CommandControl(line.number, *control));
        if (!line.text.empty()) content.commands.emplace_back(line.text);
    }
    return content;
}

FileRefusal ReadCommandFileBytes(const std::string& path, std::string& bytes) {
    return ReadFileBytes(path, kCommandFileMaxBytes, bytes);
}
