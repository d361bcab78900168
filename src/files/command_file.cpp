#include "files/command_file.h"

#include "files/text_file.h"

CommandFileContent ReadCommandFile(std::string_view bytes) {
    CommandFileContent content;
    const TextLines split = SplitTextLines(bytes);
    content.refusal = split.refusal;
    for (const TextLine& line : split.lines) {
        if (split.cutAt(line)) break;
        ++content.lines;
        if (line.text.size() > kCommandFileLineChars) {
            if (!content.refusal || content.refusal.line > line.number) {
                content.refusal = FileRefusal::Of(FileRefusal::Kind::LongLine);
                content.refusal.line = line.number;
                content.refusal.limit = static_cast<long long>(kCommandFileLineChars);
            }
            continue;
        }
        if (!line.text.empty()) content.commands.emplace_back(line.text);
    }
    return content;
}
