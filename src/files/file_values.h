#pragma once
// The numbers of the program's files as the readers take them before anything reaches the
// image or the controller, and what a reader says about a file it refuses: the first value
// that is no number or lies beyond its field, a section or key that a cut file lacks.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// A whole-number field's value: one number (ParseNumber of core/number_input.h: a point or
// comma, an exponent), rounded half up, that lies within low to high; nullopt otherwise.
std::optional<std::int64_t> FileWholeNumber(std::string_view text, std::int64_t low, std::int64_t high);
inline std::optional<std::int64_t> FileInt32(std::string_view text) {
    return FileWholeNumber(text, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max());
}

// A real field's value: one number within the range of a double; nullopt otherwise ("1e999"
// lies beyond it).
std::optional<double> FileRealNumber(std::string_view text);

// A hexadecimal field's value (blanks around, an optional "0x", the digits and nothing else)
// at most high; nullopt otherwise.
std::optional<std::uint32_t> FileHexNumber(std::string_view text, std::uint32_t high);

// The first control character (below a blank: a tab, a line end) of a text the program sends to
// the controller within a command, which would end or break that command: such a text is not
// sent. Nothing for a text without one.
std::optional<unsigned char> FirstControlCharacter(std::string_view text);
// The same for a line of a file of commands (a macro, a function key's command list), where a
// tab stands between words as a blank does: the first other control character (an escape, a
// bell, DEL), which no command holds.
std::optional<unsigned char> CommandControlCharacter(std::string_view line);

// Why a reader refused a file. The names are the file's own texts (section headers, keys,
// values), so that they read the same in every language.
struct FileRefusal {
    enum class Kind {
        None,
        MissingSection,  // where: the section
        MissingKey,      // where: the section; key: what it lacks
        NotANumber,      // key: where the value stands; value
        OutOfRange,      // key, value, low, high
        TooLarge,        // key, value: a real beyond the range of a double
        NoMacro,         // a macro file without "mstart" ... "mend"
        OpenMacro,       // line: an "mstart" the file ends after without its "mend"
        LongLine,        // line: a line longer than limit characters
        FileTooLarge,    // limit: the most bytes taken
        Empty,           // a file of no bytes
        NotFound,        // a file that does not exist
        Folder,          // a folder given as the file
        Unreadable,      // a file that cannot be read (no permission, a link that leads in a circle)
        NotAFile,        // a device, a pipe or a socket given as the file
        NoParameters,    // a settings or parameter file that holds no parameter section
        NoRows,          // a list file that holds no row of positions
        BadMacroStart,   // line: a line that begins with "mstart" but names no macro
        MacroListing,    // a macro as a read writes it (the controller's listing), no macro file
        NoLineEnd,       // line, value: the file's last line, which ends without a line end
        ShortTable,      // where: the section; line: the lines it holds; limit: the lines it needs
        NulByte,         // line: a line that holds a NUL byte
        StrayReturn,     // line: a carriage return that ends no line in a file of line feeds
        NotAKey,         // line, value: the line; key: the key it holds with blanks or tabs around
        KeyCase,         // line, value: the line; key: the key of the table it writes in another case
        SectionCase,     // line, value: the line; where: the section it writes in another case
        NotASection,     // line, value: a line that holds "[" but names no section; key: one after it
        EndOfFileMark,   // line: an end-of-file mark (Ctrl-Z) with more of the file behind it
        Utf16,           // a file in UTF-16
        LongValue,       // key, value: a value sent as text; limit: the characters its command holds
        DamagedHeader,   // line, value: a line that heads no section; where: the section the file lacks
        HeaderInLine,    // line, value: a line that holds a section's header after other text; where: it
        // key, value: a value sent as text; limit: the control character it holds
        ControlCharacter,
        LongTable,       // where: the section; line: the lines it holds; limit: the lines it announces
        CommandControl,  // line: a command line that holds a control character; limit: the character
        StrayMacroEnd,   // line: an end word ("mend") where no macro is being defined
        // In a file of some parameters only (.ins):
        BracketLine,    // line, value: a line that holds "]" but heads no section; key: one after it
        UnknownHeader,  // line, value: a header of no section the program reads; where: the one it resembles
        KeyTwice,       // line, value: the second line of a key; key: it; where: its section
    };
    Kind kind = Kind::None;
    std::string where;
    std::string key;
    std::string value;
    std::string low;
    std::string high;
    int line = 0;
    long long limit = 0;

    explicit operator bool() const { return kind != Kind::None; }

    static FileRefusal Section(std::string section);
    static FileRefusal Key(std::string section, std::string key);
    // A value a whole-number field within low to high refused: not a number, or out of range.
    static FileRefusal Whole(std::string key, std::string value, std::int64_t low, std::int64_t high);
    // A value a real field refused: not a number, or beyond a double.
    static FileRefusal Real(std::string key, std::string value);
    // A value a hexadecimal field refused.
    static FileRefusal Hex(std::string key, std::string value, std::uint32_t high);
    // A value a real field within low to high refused: not a number, beyond a double, or out
    // of range (the bounds named as whole numbers where they are).
    static FileRefusal Range(std::string key, std::string value, double low, double high);
    // The same with the texts of the bounds as the file writes them.
    static FileRefusal Range(std::string key, std::string value, std::string low, std::string high);
    // A refusal of its kind that names nothing.
    static FileRefusal Of(Kind kind);
    // The file ends inside a line: every writer ends each line, so it was cut there.
    static FileRefusal NoLineEnd(int line, std::string text);
    // A table section that holds fewer lines than its header announces, or more.
    static FileRefusal ShortTable(std::string section, int lines, long long needed);
    static FileRefusal LongTable(std::string section, int lines, long long announced);
    // A line (from 1) that holds a NUL byte, or a carriage return that ends no line.
    static FileRefusal NulByte(int line);
    static FileRefusal StrayReturn(int line);
    // A line whose key, with the blanks or tabs around it, is no key: key is the key it holds.
    static FileRefusal NotAKey(int line, std::string text, std::string key);
    // A line that writes the key or section of the file's table in another case.
    static FileRefusal KeyCase(int line, std::string text, std::string key);
    static FileRefusal SectionCase(int line, std::string text, std::string section);
    // A line read as a section header that names no section of the file, behind which stands
    // key, a key of the file's sections that the readers then skip.
    static FileRefusal NotASection(int line, std::string text, std::string key);
    // A line that holds an end-of-file mark before the end of the file.
    static FileRefusal EndOfFileMark(int line);
    // A line of a file of commands that holds a control character other than a tab, which would
    // reach the controller within the command (an escape, a bell).
    static FileRefusal CommandControl(int line, unsigned char character);
    // A value sent to the controller as the file holds it, longer than its command holds.
    static FileRefusal LongValue(std::string key, std::string value, long long limit);
    // A value sent to the controller as text that holds a control character (a tab), which the
    // program does not send.
    static FileRefusal ControlCharacter(std::string key, std::string value, unsigned char character);
    // A line that heads no section of the file, in a file that lacks the section whose header
    // it is written otherwise.
    static FileRefusal DamagedHeader(int line, std::string text, std::string section);
    // A line that holds the header of a section after other text (a comment that names the
    // section), which the readers take for that section's header.
    static FileRefusal HeaderInLine(int line, std::string text, std::string section);
    // In a file of some parameters only: a line that holds "]" but heads no section, behind
    // which stands key; one that heads a section no reader knows written as the header of
    // section; the second line of key in section.
    static FileRefusal BracketLine(int line, std::string text, std::string key);
    static FileRefusal UnknownHeader(int line, std::string text, std::string section);
    static FileRefusal KeyTwice(int line, std::string text, std::string key, std::string section);
};

// A text a reader takes for the controller, which goes out within a command as sent gives it (a
// stage-memory name as its field keeps it, a correction name as the file holds it): one that
// holds a control character (FirstControlCharacter) cannot be sent as it stands, and its file is
// refused (ControlCharacter, naming key, "[ETS_OPTION1] PartName", and the file's value).
// Empty for a text without one.
FileRefusal SentTextRefusal(std::string key, std::string_view sent, std::string value);

// The reason in the current language, one sentence ("The section [Morva\Z] is missing."). The
// texts of the file it quotes show their control characters as "\x1B" (ShownText).
std::string FileRefusalReason(const FileRefusal& refusal);

// The whole message: the file's name, that nothing of it was taken, and the reason.
// separator stands between the two sentences ("\n\n" in a box, " " on a line).
std::string FileRefusalText(const FileRefusal& refusal, const std::string& path,
                            const std::string& separator);

// Tells the user about a refused file: in batch mode one line on standard error ("kelvane: "
// and the text), otherwise, unless showBox is false, a message box with the error icon.
void ReportFileRefusal(const FileRefusal& refusal, const std::string& path, bool showBox = true);

// One line "kelvane: <text>" on standard error; the paragraphs of a box text are joined by
// a blank.
void NoteOnStandardError(const std::string& text);
