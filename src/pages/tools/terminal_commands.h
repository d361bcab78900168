#pragma once
// What the Command Terminal reads from the commands the user types and from the lines
// the controller sends: the rules of the page, apart from its windows.
#include <string>
#include <string_view>

// A store command: "save" or "saveconfig", in any case, with an optional leading "!"
// (and blanks after it), and nothing but blanks or tabs behind it up to the line end.
bool IsSaveCommand(std::string_view command);

// The rate a "!baud" command switches the program to: exactly one integer behind
// "!baud", different from the current rate and one of the five rates of the Connect
// page; 0 when the command asks for no change.
int RequestedBaudRate(const std::string& command, int currentBaud);

// A command that switches the controller's instruction set ("ipreter", but not a
// query of it).
bool SwitchesInterpreter(std::string_view command);

// An axis status reply with no axis moving: it holds '@' or 'J' and no 'M'.
bool ShowsAxesAtRest(std::string_view reply);

// Whether a protocol line holds the search text, case-insensitively; with wholeWord
// only where neither neighbour is a letter, a digit or '_'.
bool LineMatches(std::string_view line, std::string_view search, bool wholeWord);

// A service-report line with correction or backlash data of the stage memory, which
// only the full service mode shows.
bool IsRestrictedServiceLine(std::string_view line);
