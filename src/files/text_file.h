#pragma once
// The rules every text file the program reads must meet before anything of it is taken, in
// one place: where its lines end, what no line holds, and that its last line ends as every
// writer ends it. Each reader (parameter, stage-memory, correction, macro, list, loader and
// command files, and the older family's) takes its lines from here and gives them its own
// meaning; the first rule a file breaks refuses it whole.
#include <functional>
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

    // A byte no text line holds, a line end no writer writes, an end-of-file mark before the
    // end or text of another encoding: no line is what its writer wrote, and nothing of the
    // file is read.
    bool unreadable() const {
        return refusal.kind == FileRefusal::Kind::NulByte || refusal.kind == FileRefusal::Kind::StrayReturn ||
               refusal.kind == FileRefusal::Kind::EndOfFileMark || refusal.kind == FileRefusal::Kind::Utf16;
    }
    // The line is the last one, cut inside: it gives no value.
    bool cutAt(const TextLine& line) const {
        return refusal.kind == FileRefusal::Kind::NoLineEnd && line.number == refusal.line;
    }
};

// The lines of a file's bytes. A line ends in CR LF or LF, or in CR in a file that holds no
// line feed at all (as older editors wrote); a UTF-8 byte-order mark before the first line
// is no part of it, nor is the end-of-file mark (Ctrl-Z) older editors put at the end of a
// file, which the Windows program's text-mode reads stop at: it ends the last line. Refused,
// naming the line:
// - text in UTF-16 (a byte-order mark, or a NUL beside every character of the first line),
//   which no reader takes (named as the file's encoding, not a line);
// - an end-of-file mark with anything but end-of-file marks behind it: a text-mode read
//   would stop there and leave the rest unread;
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

// The two texts hold the same letters, told apart by case or not.
bool SameIgnoringCase(std::string_view a, std::string_view b);
// Where text holds part, told apart by case or not; npos when it does not.
std::size_t FindIgnoringCase(std::string_view text, std::string_view part);

// A key with blanks or tabs around it ("Vel ", "\tVel"), or in another case ("vel"), is no
// key to the readers, as the Windows program reads it (it compares keys exactly): when the
// key without them, or the key of the section it writes in another case, is one the file's
// table knows, the line is refused, naming it (lineText gives its text), rather than leave
// that key at its default. known(key) says whether the section knows the key; keys() gives
// the keys of the section (strings), looked into only for a key it does not know. Empty
// otherwise.
template <class LineText, class Known, class Keys>
FileRefusal KeyNotTaken(int line, LineText lineText, std::string_view key, Known known, Keys keys) {
    const std::string_view trimmed = TrimmedKey(key);
    if (trimmed.empty()) return {};
    if (known(std::string(trimmed))) {
        if (trimmed.size() == key.size()) return {};
        return FileRefusal::NotAKey(line, std::string(lineText()), std::string(trimmed));
    }
    // A key the section knows only elsewhere (in an axis block, outside it) is none it writes otherwise.
    for (const auto& name : keys()) {
        if (name != trimmed && SameIgnoringCase(name, trimmed))
            return FileRefusal::KeyCase(line, std::string(lineText()), name);
    }
    return {};
}

// A section header line that names a section of the file (one of names, strings) in another
// case ("[morva\x]"), which the readers, as the Windows program, do not take for it: the line
// is refused, naming it and the section. Empty for a line that holds none of them in another
// case.
// nameOf gives the name of an element of names.
template <class Names, class NameOf = std::identity>
FileRefusal SectionNotTaken(int line, std::string_view lineText, std::string_view key, const Names& names,
                            NameOf nameOf = {}) {
    for (const auto& element : names) {
        const std::string_view name = nameOf(element);
        if (FindIgnoringCase(key, name) != std::string_view::npos)
            return FileRefusal::SectionCase(line, std::string(lineText), std::string(name));
    }
    return {};
}

// Whether a line is a section's header written otherwise: without its blanks and tabs, it
// reads as the header but for one character lost, put in or changed, and for letter case (a
// bracket lost, "[Vorix\FactorPitc]", a blank put in). A line with "=" is a key, none.
bool ResemblesHeader(std::string_view line, std::string_view header);

// A file refused for lacking a section (MissingSection) that holds a line written as that
// section's header otherwise (ResemblesHeader), which the readers took for the header of no
// section (headsASection(text) false): the line is named instead (DamagedHeader), as what is
// wrong. lineText(n) gives the text of line n (from 1) as the user sees it, for n up to lines.
// Any other refusal is returned as it is.
FileRefusal NameDamagedHeader(FileRefusal refusal, int lines, const std::function<std::string(int)>& lineText,
                              const std::function<bool(std::string_view)>& headsASection);

// Where a line's key holds a section's header after other text: the header's place, 0 when
// the header begins the line (after its blanks and tabs). The readers, as the Windows program,
// take such a line for the header (a comment that names a section heads it); it is refused
// (FileRefusal::HeaderInLine) rather than read so.
std::size_t HeaderPlace(std::string_view key, std::string_view header);
