// The rules the Command Terminal applies to typed commands, received lines and macro
// files, apart from its windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/macro_file.h"
#include "pages/tools/terminal_commands.h"
#include "platform/system_info.h"

namespace {

TEST(TerminalRules, SaveCommandsAreRecognised) {
    struct Case {
        const char* command;
        bool save;
    };
    const Case cases[] = {
        {"save\r", true},           {"!save\r", true},       {"! save\r", true},  {"!   save\r", true},
        {"saveconfig\r", true},     {"!SAVECONFIG\r", true}, {"SAVE\r", true},    {"  \t\r\nsave\r", true},
        {"save \t \r", true},       {"save", true},          {"?save\r", false},  {"save 1\r", false},
        {"!saveconfig 2\r", false}, {"savec\r", false},      {"!!save\r", false}, {"!baud 9600\r", false},
        {"  ?save\r", false},       {"\r", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSaveCommand(c.command), c.save) << c.command;
}

TEST(TerminalRules, BaudCommandsNameOneOfTheFiveRates) {
    struct Case {
        const char* command;
        int current;
        int wanted;
    };
    const Case cases[] = {
        {"!baud 57600\r", 115200, 57600},
        {"!baud 115200\r", 57600, 115200},
        {"!baud 9600\r", 57600, 9600},
        {"!baud 57600\r", 57600, 0},     // no change
        {"!baud 57600 1\r", 115200, 0},  // a second number
        {"!baud 4800\r", 115200, 0},     // not one of the five
        {"!baud\r", 115200, 0},          // no number
        {"?baud\r", 115200, 0},          // a query
        {"nn\r!baud 19200\r", 9600, 19200},
    };
    for (const Case& c : cases) EXPECT_EQ(RequestedBaudRate(c.command, c.current), c.wanted) << c.command;
}

TEST(TerminalRules, InterpreterSwitchesButNotItsQueries) {
    EXPECT_TRUE(SwitchesInterpreter("!ipreter 2\r"));
    EXPECT_TRUE(SwitchesInterpreter("1 setipreter\r"));
    EXPECT_FALSE(SwitchesInterpreter("?ipreter\r"));
    EXPECT_FALSE(SwitchesInterpreter("getipreter\r"));
    EXPECT_FALSE(SwitchesInterpreter("?pos\r"));
}

TEST(TerminalRules, AxesAtRestNeedAnAtOrJAndNoM) {
    EXPECT_TRUE(ShowsAxesAtRest("@@@@."));
    EXPECT_TRUE(ShowsAxesAtRest("JJ--."));
    EXPECT_FALSE(ShowsAxesAtRest("@M@@."));
    EXPECT_FALSE(ShowsAxesAtRest("12.5000"));
}

TEST(TerminalRules, SearchIsCaseInsensitiveAndWholeWordsNeedFreeNeighbours) {
    struct Case {
        const char* line;
        const char* search;
        bool wholeWord;
        bool match;
    };
    const Case cases[] = {
        {"?encpos x --> 0", "pos", false, true}, {"?encpos x --> 0", "pos", true, false},
        {"?pos x --> 12.5", "pos", true, true},  // "?" and blank are no word characters
        {"a pos b", "pos", true, true},          {"POS", "pos", true, true},
        {"pos_x pos", "pos", true, true},  // the first occurrence is rejected, the second counts
        {"pos_x pos2", "pos", true, false},      {"Ärger", "äR", false, true},
        {"anything", "", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineMatches(c.line, c.search, c.wholeWord), c.match) << c.line << " / " << c.search;
}

TEST(TerminalRules, RestrictedServiceLinesNameTheStageMemoryAndCorrectionOrBacklash) {
    EXPECT_TRUE(IsRestrictedServiceLine("ets0 corr table 12 points"));
    EXPECT_TRUE(IsRestrictedServiceLine("backlash x (ets1): 0.5"));
    EXPECT_FALSE(IsRestrictedServiceLine("corr active"));
    EXPECT_FALSE(IsRestrictedServiceLine("ets0 present"));
}

TEST(MacroFile, LinesAreCleanedOfCommentsAndBlanks) {
    const std::string file =
        "mstart 1 ; the first macro\r\n"
        "// a whole comment line\r\n"
        "  \t \r\n"
        "\r\n"
        "!moa x 10\t \r\n"
        "?pos x//the position\r\n"
        "!vel x 5;\r\n"
        "mend\r\n"
        "x";  // a last line without its line end, cut inside: never a command
    EXPECT_EQ(MacroFileCommands(file),
              (std::vector<std::string>{"mstart 1", "!moa x 10", "?pos x", "!vel x 5", "mend"}));
    EXPECT_EQ(CleanMacroLine("  \t \r\n"), "");
    EXPECT_EQ(CleanMacroLine("a\rb"), "a");
}

TEST(MacroFile, LineFeedsAloneAndLinesOverTheLimitAreLeftOutWhole) {
    EXPECT_EQ(MacroFileCommands("?pos\nxy\n\n"), (std::vector<std::string>{"?pos", "xy"}));
    // 255 characters are one command; from 256 on the line is no command at all, and no
    // part of it becomes one.
    const std::string fits(255, 'a');
    const std::string over = "!vel x 5 ;" + std::string(250, ' ') + "n !moa 0 0";
    std::vector<int> longLines;
    const std::vector<std::string> commands = MacroFileCommands(
        "mstart 1\r\n" + fits + "\r\n" + over + "\r\n" + std::string(256, 'b') + "\nmend\n", &longLines);
    EXPECT_EQ(commands, (std::vector<std::string>{"mstart 1", fits, "mend"}));
    EXPECT_EQ(longLines, (std::vector<int>{3, 4}));
}

// A file is sent only when it holds whole macros and every line fits the controller.
TEST(MacroFile, OnlyAFileOfWholeMacrosIsFitToSend) {
    const struct {
        std::string file;
        const char* reason;  // empty: fit
    } cases[] = {
        {"mstart 1\r\n!vel x 5\r\nmend\r\n", ""},
        {"; two macros\r\n  MSTART 2\r\n?pos x\r\n  Mend \r\nmstart 3\nmend\n", ""},
        {"?ver\r\nmstart 1\r\nmend ; ends it\r\n", ""},
        {"!vel x 5\r\n!moa x 10\r\n", "It holds no macro (no \"mstart\" ... \"mend\")."},
        {"", "It holds no macro (no \"mstart\" ... \"mend\")."},
        {"mend\r\nmstart 1\r\n", "Line 1 holds \"mend\" where no macro is being defined."},
        {"mstart 1\r\nmend\r\n\r\nmstart 2\r\n?pos\r\n", "The macro that line 4 starts has no \"mend\"."},
        {"mstart 1\r\n// mend\r\n", "The macro that line 1 starts has no \"mend\"."},
        {"mstart 1\r\n" + std::string(255, 'a') + "\r\n" + std::string(256, 'b') + "\r\nmend\r\n",
         "Line 3 is longer than 255 characters."},
        // A start that names no macro is refused by the controller, and the lines meant for
        // the macro would run as commands.
        {"mstart 9\r\n!moa 10 10 0 0\r\nmend\r\n",
         "Line 1 begins with \"mstart\" but names no macro 0 to 8."},
        {"mstart 1\r\nmend\r\n;\r\nmstart\r\n?pos\r\nmend\r\n",
         "Line 4 begins with \"mstart\" but names no macro 0 to 8."},
        {"mstart 1\r\nmstart 12\r\nmend\r\n", "Line 2 begins with \"mstart\" but names no macro 0 to 8."},
        // An end word where no macro is being defined: the controller refuses it, and lines
        // meant for a macro went elsewhere.
        {"mstart 3\r\n?pos\r\nmend\r\nmend\r\n", "Line 4 holds \"mend\" where no macro is being defined."},
        {"?ver\r\n  MEND ; tidy\r\nmstart 3\r\nmend\r\n",
         "Line 2 holds \"mend\" where no macro is being defined."},
        // Binary bytes in a line, its comment too, reach no controller; a tab stands between words.
        {"mstart 3\r\n?pos\x1B[2J\r\nmend\r\n",
         "Line 2 holds the control character 0x1B, which no command to the controller holds."},
        {"mstart 3\r\n?pos ; \x07\r\nmend\r\n",
         "Line 2 holds the control character 0x07, which no command to the controller holds."},
        {"mstart 3\r\n!vel x\x7F 5\r\nmend\r\n",
         "Line 2 holds the control character 0x7F, which no command to the controller holds."},
        {"mstart 3\r\n!vel\tx 5\r\nmend\r\n", ""},
        // The first refusal in the order of the lines.
        {"mstart 1\r\n" + std::string(256, 'b') + "\r\nmstart x\r\nmend\r\n",
         "Line 2 is longer than 255 characters."},
        {"mstart x\r\n" + std::string(256, 'b') + "\r\nmend\r\n",
         "Line 1 begins with \"mstart\" but names no macro 0 to 8."},
        // A byte-order mark is no part of the first line.
        {"\xEF\xBB\xBFmstart 1\r\n?pos\r\nmend\r\n", ""},
        {"\xEF\xBB\xBF", "It holds no macro (no \"mstart\" ... \"mend\")."},
        // A macro as a read writes it: the controller's listing, which says how to make it one.
        {"!vel x 5\r\n?pos x\r\n#\r\n",
         "It is a macro as read from the controller, without \"mstart\" and \"mend\". To send it as macro n, "
         "add a first line \"mstart n\" (n from 0 to 8) and replace its last line \"#\" by \"mend\"."},
        {"#\r\n",
         "It is a macro as read from the controller, without \"mstart\" and \"mend\". To send it as "
         "macro n, add a first line \"mstart n\" (n from 0 to 8) and replace its last line \"#\" by "
         "\"mend\"."},
    };
    for (const auto& c : cases) EXPECT_EQ(FileRefusalReason(CheckMacroFile(c.file)), c.reason) << c.file;
}

// A command is sent up to its carriage return: a file cut inside a command after its macro
// would send what is left of it, a NUL would end the command early (the rest of the line
// joining the next one), and a carriage return inside a line either splits it or is taken
// for its end. Each is refused before the first line goes out; a file whose lines end in a
// carriage return alone is read line by line.
TEST(MacroFile, ACutANulOrAStrayCarriageReturnRefusesTheFileWhole) {
    const std::string nul(1, '\0');
    const struct {
        std::string file;
        const char* reason;  // empty: fit
        std::vector<std::string> commands;
    } cases[] = {
        {"; demo\r\nmstart 3\r\n?pos\r\nmend\r\n!moa 1",
         "Line 5, \"!moa 1\", has no line end: the file may have been cut off there. If the line is whole, a "
         "line end after it is enough.",
         {}},
        {"mstart 1\r\n!mor 1" + nul + "\r\n0 0 0\r\nmend\r\n",
         "Line 2 holds a NUL character, which no line of a text file holds.",
         {}},
        {"mstart 3\r\n!d" + nul + "lay 5\r\nmend\r\n",
         "Line 2 holds a NUL character, which no line of a text file holds.",
         {}},
        {"mstart 1\r\n?pos\r!moa 1 2 0 0\r\nmend\r\n",
         "Line 2 holds a carriage return that ends no line, while the file's lines end in line feeds.",
         {}},
        {"mstart 1\r?pos\r!moa 1 2 0 0\rmend\r", "", {"mstart 1", "?pos", "!moa 1 2 0 0", "mend"}},
        // Cut between the carriage return and the line feed: the last line is whole.
        {"mstart 1\r\n?pos\r\nmend\r", "", {"mstart 1", "?pos", "mend"}},
    };
    for (const auto& c : cases) {
        const MacroFileContent content = ReadMacroFile(c.file);
        EXPECT_EQ(FileRefusalReason(content.refusal), c.reason) << testing::PrintToString(c.file);
        if (*c.reason != '\0') continue;
        std::vector<std::string> commands;
        for (const MacroFileCommand& command : content.commands) commands.push_back(command.command);
        EXPECT_EQ(commands, c.commands);
    }
}

TEST(MacroFile, TheBatchNumberReplacesTheMacroDigit) {
    struct Case {
        const char* line;
        int number;
        const char* result;
    };
    const Case cases[] = {
        {"mstart 1", 5, "mstart 5"},  {"mstart\t 0", 8, "mstart\t 8"}, {"mstart 9", 3, "mstart 9"},
        {"mstart 1", -1, "mstart 1"}, {"mstart 1", 9, "mstart 1"},     {"mstart1", 2, "mstart2"},
        {"mstart x", 2, "mstart x"},  {"!moa x 1", 2, "!moa x 1"},     {"MStart 1", 4, "MStart 4"},
        {"mstart 01", 6, "mstart 6"}, {"?mstart 1", 2, "?mstart 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(SetMacroNumber(c.line, c.number), c.result) << c.line;
}

// What a line is to the controller: a start only where it names a macro 0 to 8, one that
// begins with "mstart" and names none a start the controller refuses.
TEST(MacroFile, LinesThatBeginAndEndADefinition) {
    using Role = MacroLineRole;
    const struct {
        const char* line;
        Role role;
        int macro;
    } cases[] = {
        {"mstart 1\r", Role::Start, 1},
        {"  MSTART\t0 ; first", Role::Start, 0},
        {"mstart8", Role::Start, 8},
        {"mstart 01", Role::Start, 1},
        {"mstart 9", Role::BadStart, -1},
        {"mstart 10", Role::BadStart, -1},
        {"mstart x", Role::BadStart, -1},
        {"mstart", Role::BadStart, -1},
        {"mstart 1 2", Role::BadStart, -1},
        {"mstarted 1", Role::BadStart, -1},
        {"mstart -1", Role::BadStart, -1},
        {"mstart 99999999999999999999", Role::BadStart, -1},
        {"?mstart 1", Role::Command, -1},
        {"mend\r", Role::End, -1},
        {" Mend // done", Role::End, -1},
        {"mends", Role::Command, -1},
        {"mend 1", Role::Command, -1},
        {"!moa x 1", Role::Command, -1},
        {"", Role::Command, -1},
    };
    for (const auto& c : cases) {
        int macro = -2;
        EXPECT_EQ(MacroCommandRole(c.line, &macro), c.role) << c.line;
        EXPECT_EQ(macro, c.macro) << c.line;
    }
}

// The controller's side of a send: inside a definition only the end word counts, a start
// line there is one of the macro's lines, and an end word outside one ends nothing.
TEST(MacroFile, ADefinitionTakesEveryLineUpToItsEndWord) {
    using Role = MacroLineRole;
    const struct {
        const char* line;
        Role role;
        int open;
    } steps[] = {
        {"mend", Role::Command, -1},      {"?pos", Role::Command, -1}, {"mstart 2", Role::Start, 2},
        {"mstart 3", Role::Command, 2},   {"?pos", Role::Command, 2},  {"MEND", Role::End, -1},
        {"mstart 9", Role::BadStart, -1},
    };
    MacroDefinition definition;
    for (const auto& step : steps) {
        EXPECT_EQ(definition.Take(step.line), step.role) << step.line;
        EXPECT_EQ(definition.Open(), step.open) << step.line;
    }
}

TEST(MacroFile, ListingLinesAreTrimmedAndWrittenWithCrLf) {
    EXPECT_EQ(TrimMacroListingLine("!moa x 10 \r\n"), "!moa x 10");
    EXPECT_EQ(TrimMacroListingLine("   "), "");
    EXPECT_TRUE(IsMacroEndLine("# end of macro 1"));
    EXPECT_TRUE(IsMacroEndLine("#"));
    EXPECT_FALSE(IsMacroEndLine("mstart 1"));
    // A line that begins with the end line's mark but is none, or as no command does, is
    // noise: no macro holds it.
    const struct {
        const char* line;
        MacroListingLine kind;
    } kinds[] = {
        {"#%&~garbage~&%#", MacroListingLine::Damaged},
        {"~~~~~~~~~~?pos", MacroListingLine::Damaged},
        {"\x7f!vel x 5", MacroListingLine::Damaged},
        {"*!vel x 5", MacroListingLine::Damaged},
        {"?pos", MacroListingLine::Macro},
        {"!moa 1 2", MacroListingLine::Macro},
        {"  mor x 1", MacroListingLine::Macro},
        {"1 setipreter", MacroListingLine::Macro},
        {"-1.5 x mor", MacroListingLine::Macro},
        {"; definition ended", MacroListingLine::Macro},
        {"# end", MacroListingLine::End},
    };
    for (const auto& k : kinds) EXPECT_EQ(ListingLineKind(k.line), k.kind) << k.line;
    EXPECT_TRUE(SameMacroLine("!MOA  1\t2", "!moa 1 2"));
    EXPECT_FALSE(SameMacroLine("!moa 1 2", "!moa 1 3"));
}

// A send holds when the controller lists exactly its lines, a move's end lines aside.
TEST(MacroFile, AListingHoldsTheLinesSentOrNot) {
    using Lines = std::vector<std::string>;
    const Lines sent = {"?pos", "!moa 1 2"};
    const struct {
        Lines listed;
        bool holds;
    } cases[] = {
        {{"?pos", "!moa 1 2", "#"}, true},
        {{"@@@@.", "?pos", "!MOA 1 2", "@@-@.", "#"}, true},
        {{"?pos", "#"}, false},
        {{"?pos", "!moa 1 2", "?vel x", "#"}, false},
        {{"?pos", "!moa 1 2"}, false},
        {{"0.0000 0.0000", "?pos", "!moa 1 2", "#"}, false},
        {{"#"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListingHoldsLines(c.listed, sent), c.holds) << testing::PrintToString(c.listed);
    EXPECT_TRUE(ListingHoldsLines({"#"}, {}));
    EXPECT_EQ(MacroFileBytes({"mstart 1", "#"}), "mstart 1\r\n#\r\n");
}

TEST(SystemInfo, PrettyNameOfAnOsReleaseText) {
    EXPECT_EQ(sysinfo::prettyNameOf("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(sysinfo::prettyNameOf("PRETTY_NAME='Some \"quoted\" OS'\r\n"), "Some \"quoted\" OS");
    EXPECT_EQ(sysinfo::prettyNameOf("PRETTY_NAME=\"A \\\"B\\\"\""), "A \"B\"");
    EXPECT_EQ(sysinfo::prettyNameOf("PRETTY_NAME=Plain"), "Plain");
    EXPECT_EQ(sysinfo::prettyNameOf("NAME=x\n"), "");
    EXPECT_FALSE(sysinfo::kernelRelease().empty());
}

}  // namespace
