#pragma once
// What each command of the command language asks of the controller: the reply lines it
// owes, by the form it takes and, for a few keywords, by its arguments. One table
// (kCommands in command_table.cpp) holds what the keywords do otherwise than a question
// and a bare read-out (one line) and a setting (none).
#include <string_view>

namespace morva {

// The controller's automatic status lines ("!autostatus 1": an end-of-move line after every
// motion, and the questions answered while it runs; "!autostatus 0": a motion holds the input
// that follows it until it ends).
enum class StatusLines {
    Unchanged,  // the commands leave them as they were
    On,
    Off,
    Unknown,  // the commands may have changed them in a way nobody can tell
};

// What the commands of a text ask of the controller.
struct CommandsAsked {
    // "?statusaxis" questions.
    int syncQueries = 0;
    // Reply lines besides those.
    int replies = 0;
    // A command whose reply runs to lines of a number nobody can tell before.
    bool openEnded = false;
    // A bare "reset": the controller restarts.
    bool restart = false;
    // A motion command: its end-of-move status line may come.
    bool moves = false;
    // How long the controller may work on a command before it answers anything at all (a
    // stage memory written or tested, a correction table stored or erased), 0 for none.
    long long busyMs = 0;
    // What the commands leave of the automatic status lines: "!autostatus 0" or "1" switches
    // them; any other value of it, a restart (which takes the stored value back) or such a
    // line inside a macro definition (carried out when the controller refused the start)
    // leaves them unknown.
    StatusLines statusLines = StatusLines::Unchanged;
};

// What the commands of a text (lines ended by CR or LF) ask. defining: the controller
// stores the lines of a macro definition ("mstart n" up to the end word "mend") instead of
// carrying them out, and answers none of them; followed across texts, with whether a line
// of it would have answered outside a definition (mayAnswer: a controller that refused the
// start carries them out).
CommandsAsked readCommands(std::string_view text, bool& defining, bool& mayAnswer);

// Whether the text is one command alone, the question "?autostatus": its reply tells the
// automatic status lines.
bool asksStatusLines(std::string_view text);

// Whether the text's first command is the end word of a macro definition.
bool endsDefinition(std::string_view text);

// How often the word (in lower case) stands in the text, its letters in any case.
int occurrences(std::string_view text, std::string_view word);

}  // namespace morva
