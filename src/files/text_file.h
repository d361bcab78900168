#pragma once
// The rules every text file the program reads must meet before anything of it is taken, in
// one place: where its lines end, what no line holds, and that its last line ends as every
// writer ends it. Each reader (parameter, stage-memory, correction, macro, list, loader and
// command files, and the older family's) takes its lines from here and gives them its own
// meaning; the first rule a file breaks refuses it whole.
#include <string>
#include <string_view>
#include <vector>

#include "files/file_values.h"

// One line of a file: its number (from 1) and its bytes without the line end.
struct TextLine {
    int number = 0;
    std::string_view text;
};

struct TextLines {
    std::vector<TextLine> lines;
    // The first rule the bytes break, in the order of the lines; empty when they keep them.
    FileRefusal refusal;

    // A byte no text line holds, or a line end no writer writes: no line is what its writer
    // wrote, and nothing of the file is read.
    bool unreadable() const {
        return refusal.kind == FileRefusal::Kind::NulByte || refusal.kind == FileRefusal::Kind::StrayReturn;
    }
    // The line is the last one, cut inside: it gives no value.
    bool cutAt(const TextLine& line) const {
        return refusal.kind == FileRefusal::Kind::NoLineEnd && line.number == refusal.line;
    }
};

// The lines of a file's bytes. A line ends in CR LF or LF, or in CR in a file that holds no
// line feed at all (as older editors wrote); a UTF-8 byte-order mark before the first line
// is no part of it. Refused, naming the line:
// - a NUL byte, which no line of a text file holds (a command would end there);
// - a carriage return that ends no line in a file whose lines end in line feeds: whether it
//   splits the line or belongs to it, the line is not what its writer wrote (one at the very
//   end of the file ends the last line: the file was cut between CR and LF);
// - a last line that ends without its line end: every writer ends each line, so the file was
//   cut inside it (blanks and tabs alone are no line).
// The lines are returned also when refused; a stray carriage return stays in its line.
TextLines SplitTextLines(std::string_view bytes);

// A key as a line gives it, without the blanks and tabs around it.
std::string_view TrimmedKey(std::string_view key);

// A key with blanks or tabs around it ("Vel ", "\tVel") is no key to the readers, as the
// Windows program reads it: when the key without them is one the file's table knows
// (known), the line is refused, naming it (lineText gives its text), rather than leave that
// key at its default. Empty otherwise.
template <class LineText, class Known>
FileRefusal KeyNotTaken(int line, LineText lineText, std::string_view key, Known known) {
    const std::string_view trimmed = TrimmedKey(key);
    if (trimmed.size() == key.size() || trimmed.empty() || !known(std::string(trimmed))) return {};
    return FileRefusal::NotAKey(line, std::string(lineText()), std::string(trimmed));
}
