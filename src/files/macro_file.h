#pragma once
// Macro files (.mac): one controller command per line; ";" and "//" start comments.
// The bytes are the controller's own (Windows-1252) and pass through unchanged.
//
// What the lines mean lives here once: the check of a file, its send and the file a read
// writes all go by MacroFormat and the functions below it.
#include <string>
#include <string_view>
#include <vector>

#include "files/file_values.h"

// The format as the controller and the program's files carry it.
struct MacroFormat {
    // The longest line of a file, without its line end, that is sent: the controller's line.
    static constexpr std::size_t lineChars = 255;
    // "mstart n" begins the definition of macro n: the controller stores every line after
    // it, without carrying it out, up to the end word.
    static constexpr std::string_view startWord = "mstart";
    static constexpr std::string_view endWord = "mend";
    static constexpr int firstMacro = 0;
    static constexpr int lastMacro = 8;
    // The controller lists a macro ("?mac n") as its lines and then this end line, which
    // the file of a read keeps as its last line.
    static constexpr char listingEnd = '#';
    // Every line a read writes ends so.
    static constexpr std::string_view lineEnd = "\r\n";
};

// The longest line of a macro file, without its line end, that is sent.
inline constexpr std::size_t kMacroLineChars = MacroFormat::lineChars;

// The most bytes a macro file may hold: the controller's nine macros of at most 2000 lines
// (as many as a read takes) of kMacroLineChars characters and a line end each. A larger
// file is no macro file, and is refused before it is read whole.
inline constexpr long long kMacroFileMaxBytes = 9LL * 2000 * (kMacroLineChars + 2);
// The file's bytes (files/file_bytes.h, at most kMacroFileMaxBytes); the refusal of a file that
// cannot be read, empty when read.
FileRefusal ReadMacroBytes(const std::string& path, std::string& bytes);

// What a command line (cleaned, with or without its carriage return) is to the controller
// outside a definition: a start that names a macro ("mstart" and one number 0 to 8, any
// case, blanks or tabs between or none), a line that begins with "mstart" but names no
// macro (the controller refuses it, and the lines meant for the macro would run as
// commands), the end word, or any other command.
enum class MacroLineRole { Command, Start, BadStart, End };
MacroLineRole MacroCommandRole(std::string_view command, int* macro = nullptr);

// The controller's side of a send, line by line: which macro it is defining. Inside a
// definition only the end word counts; every other line, a start line too, is stored.
class MacroDefinition {
  public:
    // The role the line has where it stands (a line inside a definition is a Command), and
    // the definition after it.
    MacroLineRole Take(std::string_view command);
    // The macro being defined, -1 when none.
    int Open() const { return open_; }

  private:
    int open_ = -1;
};

// One command of a file: its line (from 1), its text as sent (cleaned) and its role where
// it stands.
struct MacroFileCommand {
    int line = 0;
    std::string command;
    MacroLineRole role = MacroLineRole::Command;
};

// A file as the send takes it. Its lines are those of files/text_file.h (a byte-order mark
// passed over); an empty line is passed over, every other line is cleaned (CleanMacroLine)
// and kept when something is left. A line longer than kMacroLineChars is never cut into
// commands: it refuses the file. refusal is the first reason the file is unfit, in the
// order of its lines, and then what the whole lacks: what its lines break (a NUL, which
// would end the command there, a carriage return that ends no line, a last line without its
// line end, which a cut leaves), a line that holds another control character than a tab
// (binary bytes: CommandControlCharacter), a start that names no macro, an end word where no
// macro is being defined, a line too long, a macro the file ends inside (every command after
// it would become part of the macro), no macro at all (a macro as a read writes it says so).
// Empty when fit.
struct MacroFileContent {
    std::vector<MacroFileCommand> commands;
    FileRefusal refusal;
};
MacroFileContent ReadMacroFile(std::string_view bytes);

// The commands a file holds, in order, as they are sent; longLines gets the numbers of the
// lines left out for their length.
std::vector<std::string> MacroFileCommands(std::string_view bytes, std::vector<int>* longLines = nullptr);

// Whether a file is fit to be sent, all of it, before any line goes out: ReadMacroFile's
// refusal.
FileRefusal CheckMacroFile(std::string_view bytes);

// Whether the file of a read (a listing, as MacroFileBytes writes it) is one the program takes
// back line by line: the first refusal a line's bytes give (a line longer than
// kMacroLineChars, a NUL, a carriage return inside a line, another control character than a
// tab), empty when none. That it is a
// listing and no macro file is no refusal here: that is what a read writes.
FileRefusal CheckMacroReadFile(std::string_view bytes);

// A line cut at its first carriage return or line feed, without a ";" or "//" comment
// and without blanks and tabs at its end.
std::string CleanMacroLine(std::string_view line);

// A start line with its macro number replaced by macroNumber (1 to 8); other lines, and
// other numbers, leave the line as it is.
std::string SetMacroNumber(std::string line, int macroNumber);

// A line of the controller's macro listing without its trailing carriage returns, line
// feeds and blanks.
std::string TrimMacroListingLine(std::string_view line);

// A line of a listing (trimmed): one of the macro, the end line ("#", alone or followed by
// a blank and words), or a damaged line, which no macro holds (noise on the line): one that
// begins with the end line's mark but is none, or one that does not begin as a command does
// (after blanks or tabs, a letter, "!", "?", a number in front of its keyword, or a
// comment, such as the note the connect stores in a definition it ends).
enum class MacroListingLine { Macro, End, Damaged };
MacroListingLine ListingLineKind(std::string_view line);

// Whether a listing line is the controller's end line, which ends the file.
bool IsMacroEndLine(std::string_view line);

// Whether a line the controller lists holds the command that was sent: the same words,
// whatever the case and the blanks between them.
bool SameMacroLine(std::string_view listed, std::string_view sent);

// Whether a listing (its lines up to the end line, which it ends with) holds exactly the
// lines sent, past the end-of-move status lines a move that ends meanwhile puts between
// them (five characters, the last a point).
bool ListingHoldsLines(const std::vector<std::string>& listed, const std::vector<std::string>& sent);

// The bytes of a macro file: every line followed by MacroFormat::lineEnd.
std::string MacroFileBytes(const std::vector<std::string>& lines);
