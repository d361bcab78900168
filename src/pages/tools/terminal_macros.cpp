// Macros between the controller and macro files. The operations run on the user-interface
// thread and talk to the controller themselves; they report by protocol lines, their
// result and g_MacroStatus, never by a box, so that the batch mode can run them.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "app/kelvane_dlg.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "core/theme.h"
#include "files/file_values.h"
#include "files/macro_file.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/read_failure.h"
#include "link/unit_gate.h"
#include "pages/tools/terminal_commands.h"
#include "pages/tools/terminal_page.h"
#include "platform/codepage.h"
#include "platform/safe_write.h"
#include "platform/ui/held_work.h"
#include "platform/ui/ui_thread.h"
#include "sync/reply_patterns.h"

std::uint32_t g_MacroStatus = 0;

namespace {

constexpr int kTransferMode = 101;
constexpr int kNormalMode = 100;
constexpr int kListingChars = 511;
constexpr int kMaxListingLines = 2000;
// The first line of a listing is asked for with this time-out, and then awaited without
// asking again up to kLateListingMs more: a controller busy with other work lists late, and
// a listing is awaited as long as the answer to a store is (4 s in all). A second question
// would have the driver drop a late listing as the reply of the first one.
constexpr int kListingFirstLineMs = 1500;
constexpr int kLateListingMs = 2500;
// The further lines of a listing.
constexpr int kListingLineMs = 400;
// A reply that has come is read at once; none is waited for longer than this.
constexpr int kArrivedLineMs = 20;
// Types of this family hold macros whatever their serial number says.
constexpr unsigned kMacroFamilies = 0x1F00;

void Wait(int ms) {
    ui::pauseHeld(std::chrono::milliseconds(ms));
}

std::string Format(const char* format, int value) {
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Format(const char* format, int a, int b) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The protocol level of every connection: 0 without the protocol window, else the level
// (at least 1), in dark colours from driver 1.5449 on.
int ProtocolFlags() {
    if (g_ShowProtocolWindow == 0) return 0;
    const int level = std::max(static_cast<int>(g_ProtocolLevel), 1);
    return g_DarkTheme != 0 && g_DllVersion >= 1.5449 ? level + 10 : level;
}

// An upper-case letter as the fifth character of the serial number marks macro support.
bool SupportsMacros(const std::string& serial) {
    if ((g_ControllerType & kMacroFamilies) != 0) return true;
    return serial.size() >= 5 && serial[4] >= 'A' && serial[4] <= 'Z';
}

// Whether the file can be written at all (its folder exists, and the write refuses neither
// the name nor its folder: no folder, no device or pipe, nothing read-only), asked before the
// controller is.
bool CanWriteFile(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return files::writeRefusal(path) == 0;
}

// The macro listing as the controller gave it: its lines up to its end line. answered: a
// line came at all; whole: the listing ended with the controller's end line (the last of
// lines) and nothing on the way looked like an end line that is none; failure: why it is
// not whole.
struct Listing {
    std::vector<std::string> lines;
    bool answered = false;
    bool whole = false;
    ReadFailure failure;
};

// The question of a macro's listing, without its carriage return.
std::string ListingQuestion(int macroNumber) {
    return Format("?mac %d", macroNumber);
}

Listing ReadListing(int macroNumber) {
    Listing listing;
    std::vector<char> reply(kListingChars + 1, '\0');
    const std::string query = ListingQuestion(macroNumber) + "\r";
    int result = g_Driver->TVQ_SendString(query.c_str(), reply.data(), kListingChars, 1, kListingFirstLineMs);
    if (result == MORVA_ERR_TIMEOUT)
        result = g_Driver->TVQ_SendString(nullptr, reply.data(), kListingChars, 1, kLateListingMs);
    const std::string question = ListingQuestion(macroNumber);
    if (result != 0) {
        listing.failure = ReadFailure::Of(question, result);
        return listing;
    }
    listing.answered = true;
    // A damaged line makes the listing no macro; the rest of it is read all the same, so that
    // none of its lines is left for the next question.
    std::optional<ReadFailure> damaged;
    for (int i = 0; i < kMaxListingLines; ++i) {
        const std::string line = TrimMacroListingLine(reply.data());
        if (!line.empty()) {
            const MacroListingLine kind = ListingLineKind(line);
            if (kind == MacroListingLine::Damaged && !damaged) damaged = ReadFailure::Of(question, 0, line);
            listing.lines.push_back(line);
            if (kind == MacroListingLine::End) {
                listing.whole = !damaged;
                if (damaged) listing.failure = *damaged;
                return listing;
            }
        }
        std::fill(reply.begin(), reply.end(), '\0');
        result = g_Driver->TVQ_SendString(nullptr, reply.data(), kListingChars, 1, kListingLineMs);
        if (result != 0 || reply[0] == '\0') break;
    }
    // No end line came: the listing broke off after its last line, unless the link went.
    if (damaged) {
        listing.failure = *damaged;
        return listing;
    }
    listing.failure = ReadFailure::Of(question, result == MORVA_ERR_TIMEOUT ? 0 : result,
                                      listing.lines.empty() ? std::string() : listing.lines.back());
    if (listing.failure.kind == ReadFailure::Kind::NotAnAnswer)
        listing.failure.kind = ReadFailure::Kind::BrokeOff;
    return listing;
}

// Noise in front of a line of a listing need not show in its shape (a line that begins as no
// command does is refused as it comes): the listing is taken only when the controller lists
// the macro the same way once more, as a text is asked twice. A second listing that is not whole, or that
// differs, makes the listing not whole, its failure naming the lines that differ.
Listing ListedTwice(const Listing& first, int macroNumber) {
    if (!first.whole) return first;
    Listing second = ReadListing(macroNumber);
    if (!second.whole || second.lines == first.lines) return second;
    std::size_t at = 0;
    while (at < first.lines.size() && at < second.lines.size() && first.lines[at] == second.lines[at]) ++at;
    const auto line = [at](const Listing& listing) {
        return at < listing.lines.size() ? listing.lines[at] : std::string();
    };
    Listing differs = first;
    differs.whole = false;
    differs.failure = ReadFailure::Disagreement(ListingQuestion(macroNumber), line(first), line(second));
    return differs;
}

// Replies that still come to the program's own questions after a listing that came only
// after a second question (the first listing, the driver's own question, the second
// listing): dropped, as the driver drops late replies, so that no later question takes
// one of them for its reply.
void DropLateReplies() {
    std::vector<char> reply(kListingChars + 1, '\0');
    for (int i = 0; i < 2 * kMaxListingLines; ++i)
        if (g_Driver->TVQ_SendString(nullptr, reply.data(), kListingChars, 1, kListingLineMs) != 0) break;
    g_Driver->TVQ_FlushBuffer(0);
}

// Whether a macro's listing holds the lines sent for it and, right after them, the
// question of its listing: a controller that was still defining the macro stored the
// question as one of its lines.
bool StoredTheQuestion(const Listing& listing, const std::vector<std::string>& sent, int macroNumber) {
    if (!listing.whole) return false;
    const std::string question = ListingQuestion(macroNumber);
    const std::string endLine(1, MacroFormat::listingEnd);
    for (std::size_t i = 0; i + 1 < listing.lines.size(); ++i) {
        if (!SameMacroLine(listing.lines[i], question)) continue;
        std::vector<std::string> before(listing.lines.begin(),
                                        listing.lines.begin() + static_cast<std::ptrdiff_t>(i));
        before.push_back(endLine);
        if (ListingHoldsLines(before, sent)) return true;
    }
    return false;
}

// Lines paced as a send paces its own, without a reply read: whether the link took them all.
bool SendPaced(const std::vector<std::string>& lines) {
    bool sent = true;
    for (const std::string& line : lines) {
        sent = g_Driver->TVQ_SendString(line.c_str(), nullptr, 0, 0, 150) == 0 && sent;
        Wait(4);
    }
    return sent;
}

// A macro operation of a batch run that failed says why on standard error, in one line:
// its error line, what it was about and its reasons. The result line names only the step.
void NoteFailureInBatch(const std::string& errorLine, const std::string& subject,
                        const std::vector<std::string>& reasons) {
    if (g_BatchAction == 0) return;
    std::string text = errorLine;
    if (!subject.empty()) text += " " + subject + (reasons.empty() ? "" : ":");
    for (std::size_t i = 0; i < reasons.size(); ++i) text += (i == 0 ? " " : "; ") + reasons[i];
    NoteOnStandardError(text);
}

// What the listings say after a delete of macro n (1 to 8), or of every macro (n below 1):
// the first deleted macro the controller still lists with lines (-1: none), or why a listing
// failed. A listing that is not whole is asked once more (noise in front of its end line).
struct ListedAfterDelete {
    int macro = -1;
    std::string failure;
};

ListedAfterDelete ListAfterDelete(int macroNumber) {
    const int first = macroNumber >= 1 ? macroNumber : MacroFormat::firstMacro;
    const int last = macroNumber >= 1 ? macroNumber : MacroFormat::lastMacro;
    for (int macro = first; macro <= last; ++macro) {
        Listing listing = ReadListing(macro);
        if (!listing.whole) listing = ReadListing(macro);
        if (!listing.whole) return {-1, ReadFailureReason(listing.failure)};
        if (listing.lines.size() > 1) return {macro, {}};
    }
    return {};
}

// The replies that have come to the lines of a send outside a definition, into the protocol
// as the terminal lists what the controller sends; how many came.
int ListArrivedLines(CDialog3& page) {
    std::vector<char> reply(kListingChars + 1, '\0');
    int count = 0;
    for (; count < kMaxListingLines; ++count) {
        std::fill(reply.begin(), reply.end(), '\0');
        const int result =
            g_Driver->TVQ_ReceiveLine(MORVA_LINE_ANY, reply.data(), kListingChars, kArrivedLineMs);
        if (result != 0 || reply[0] == '\0') break;
        page.AddReceivedLine(cp1252::toUtf8(reply.data()));
    }
    return count;
}

// The lines each macro of a send holds, as they went out, by macro number.
using SentMacros = std::map<int, std::vector<std::string>>;

// A reason a macro send failed: listed on the terminal, and kept for the batch run's line.
void ListReason(CDialog3& page, std::vector<std::string>& reasons, const std::string& reason) {
    page.AddProtocolLine("[" + reason + "]", 0);
    reasons.push_back(reason);
}

// Whether the controller lists the macro as it was sent; the reason when not. A macro it
// lists at all is no macro not listed (page.Unlisted) any more. Noise in front of a line
// makes a listing another: one that does not hold the macro sent is asked once more, and
// the second listing decides.
bool ListedAsSent(CDialog3& page, const SentMacros& sent, int number, std::vector<std::string>& reasons) {
    Listing listing = ReadListing(number);
    if (!listing.answered) {
        ListReason(page, reasons,
                   Format("macro %d is not listed: the MORVA may still be defining it", number));
        return false;
    }
    if (page.Unlisted.number == number) page.Unlisted = {};
    if (!listing.whole || !ListingHoldsLines(listing.lines, sent.at(number))) listing = ReadListing(number);
    if (!listing.whole || !ListingHoldsLines(listing.lines, sent.at(number))) {
        ListReason(page, reasons, Format("macro %d in the MORVA is not the macro sent", number));
        return false;
    }
    return true;
}

// The same for every macro of the send but the one named.
bool OthersListedAsSent(CDialog3& page, const SentMacros& sent, int but, std::vector<std::string>& reasons) {
    for (const auto& macro : sent) {
        if (macro.first != but && !ListedAsSent(page, sent, macro.first, reasons)) return false;
    }
    return true;
}

// After the last line of a send, which went out without a reply read between its lines:
// whether the controller took each definition, asked once by its listing, and then
// whether it refused a line (a start it did not take leaves its end word outside a
// definition), unless the error is the one that stood before the send (a condition that
// comes back after it is read). A controller still inside a definition (its end word lost)
// stores the question and lists nothing, and so does one too busy to answer in time: the
// macro is then left in page.Unlisted, for the clean-up to tell the two apart.
bool ControllerHoldsMacros(CDialog3& page, const SentMacros& sent, int lastMacro, int standingError,
                           bool linesOutside, std::vector<std::string>& reasons) {
    // A reply still on its way (lines outside a definition were sent, or some ran as
    // commands) would come before the listing: the driver drops it first.
    if (ListArrivedLines(page) > 0 || linesOutside) g_Driver->TVQ_FlushBuffer(0);
    if (sent.count(lastMacro) == 0) return true;
    page.Unlisted = {lastMacro, sent.at(lastMacro), false, false};
    // The last definition first: the end word that went out last is the one in question.
    if (!ListedAsSent(page, sent, lastMacro, reasons) || !OthersListedAsSent(page, sent, lastMacro, reasons))
        return false;
    std::string reply;
    // A reply that is no error number tells no more than none.
    const std::optional<int> error = SendQuery("?err\r", reply, 63, 600) == 0 ? OneInt(reply) : std::nullopt;
    if (!error) {
        ListReason(page, reasons, "communication error");
        return false;
    }
    if (*error != 0 && *error != standingError) {
        ListReason(page, reasons, Format("the MORVA refused a line of the file: error %d", *error));
        return false;
    }
    return true;
}

}  // namespace

// Polling stays away and the worker is idle before the controller is woken and its
// pending input discarded.
void CDialog3::PrepareMacroExchange() {
    g_PollingSuspended = 1;
    WaitForThreadIdle(500);
    g_Driver->TVQ_SendString("\r", nullptr, 0, 0, 150);
    Wait(10);
    g_Driver->TVQ_FlushBuffer(0);
}

int CDialog3::SwitchTransferMode(int code) {
    return g_Driver->TVQ_ConnectSimple(code, g_PortName.c_str(), g_BaudRate, ProtocolFlags());
}

bool CDialog3::ReadMacroToFile(const std::string& path, int macroNumber) {
    g_MacroStatus = 0;
    const char* const errorLine = "--> Macro read error!";
    if (!ControllerReachable()) {
        AddProtocolLine("[not connected]", 0);
        g_MacroStatus = kMacroNotConnected;
        NoteFailureInBatch(errorLine, path, {"not connected"});
        return false;
    }
    if (macroNumber < 0 || macroNumber > 8) {
        AddProtocolLine("[invalid macro number]", 0);
        g_MacroStatus = kMacroFailed;
        NoteFailureInBatch(errorLine, path, {"invalid macro number"});
        return false;
    }
    if (!CanWriteFile(path)) {
        AddProtocolLine("[could not create the .mac file]", 0);
        g_MacroStatus = kMacroFileError;
        NoteFailureInBatch(errorLine, path, {"could not create the .mac file"});
        return false;
    }
    PrepareMacroExchange();
    SwitchTransferMode(kTransferMode);
    const Listing listing = ListedTwice(ReadListing(macroNumber), macroNumber);
    {
        const ui::HeldCleanup cleanup;
        SwitchTransferMode(kNormalMode);
    }
    g_PollingSuspended = 0;
    const std::vector<std::string>& lines = listing.lines;
    // A listing cut short (no end line, or noise in its place), or one listed otherwise when
    // asked again, is no macro: no file. The batch run's line names the question and what
    // came instead.
    if (!listing.whole) {
        g_MacroStatus |= kMacroFailed;
        AddProtocolLine(errorLine, 0);
        NoteFailureInBatch(errorLine, path, {ReadFailureReason(listing.failure)});
        return false;
    }
    // A line the file's rules refuse (noise that came in front of the listing, a line too
    // long for the controller) is no line of the macro: no file.
    const std::string bytes = MacroFileBytes(lines);
    if (const FileRefusal refusal = CheckMacroReadFile(bytes)) {
        g_MacroStatus |= kMacroFailed;
        AddProtocolLine(errorLine, 0);
        NoteFailureInBatch(
            errorLine, path,
            {Format("the listing of macro %d holds a line the file does not take: ", macroNumber) +
             FileRefusalReason(refusal)});
        return false;
    }
    // The file is replaced only now, so a failed read leaves the old one as it was.
    if (files::safeWrite(path, bytes) != 0) {
        AddProtocolLine("[could not create the .mac file]", 0);
        g_MacroStatus = kMacroFileError;
        NoteFailureInBatch(errorLine, path, {"could not create the .mac file"});
        return false;
    }
    AddProtocolLine(Format("--> Macro %d read, %d lines.", macroNumber, static_cast<int>(lines.size())), 0);
    g_MacroStatus |= kMacroSucceeded;
    return true;
}

bool CDialog3::SendMacroFile(const std::string& path) {
    g_MacroStatus = 0;
    // Why the send failed, for the batch run's line.
    std::vector<std::string> reasons;
    const char* const errorLine = "--> Macro send error!";
    if (!ControllerReachable()) {
        ListReason(*this, reasons, "not connected");
        g_MacroStatus = kMacroNotConnected;
        NoteFailureInBatch(errorLine, path, reasons);
        return false;
    }
    std::string bytes;
    const FileRefusal unread = ReadMacroBytes(path, bytes);
    // A file that cannot be read (gone, a folder, a link that leads in a circle, no regular
    // file, larger than a file of macros can be) says why as every reader does. One that holds
    // no whole macro, or a line the controller would not take whole, is not sent at all: its
    // lines would run as commands, or the macro be stored without them.
    const MacroFileContent file = unread ? MacroFileContent{{}, unread} : ReadMacroFile(bytes);
    if (const FileRefusal& refusal = file.refusal) {
        g_MacroStatus = kMacroFileNotOpened;
        if (refusal.kind == FileRefusal::Kind::LongLine) {
            AddProtocolLine(Format("[line %d is longer than %d characters, not sent]", refusal.line,
                                   static_cast<int>(kMacroLineChars)),
                            0);
        } else {
            AddProtocolLine("[" + FileRefusalReason(refusal) + "]", 0);
        }
        AddProtocolLine(errorLine, 0);
        NoteFailureInBatch(errorLine, {}, {FileRefusalText(refusal, path, " ")});
        return false;
    }
    IdleCountdown = 2;
    PrepareMacroExchange();
    std::string serial;
    if (SendQuery("?readsn\r", serial, 255, 300) != 0) {
        g_MacroStatus = kMacroNotConnected;
        ListReason(*this, reasons, "communication error");
        g_PollingSuspended = 0;
        NoteFailureInBatch(errorLine, path, reasons);
        return false;
    }
    // Sent all the same, but a controller without macros never counts it as done.
    const bool supported = SupportsMacros(serial);
    if (!supported) {
        ListReason(*this, reasons, "This MORVA does not support macros");
        g_MacroStatus |= kMacroFailed;
    }
    // The error the controller reports before the lines is read, and so cleared: one it
    // reports after them comes from them.
    int standingError = 0;
    if (supported) {
        std::string reply;
        if (SendQuery("?err\r", reply, 63, 600) == 0) standingError = OneInt(reply).value_or(0);
    }
    if (SwitchTransferMode(kTransferMode) != 0) g_MacroStatus |= kMacroNotConnected;
    bool failed = false;
    MacroDefinition definition;
    SentMacros sent;
    int lastMacro = -1;
    // Lines that switch the instruction set outside a definition: the controller's listing
    // is not asked in another set.
    bool setSwitched = false;
    bool linesOutside = false;
    // The file's lines may change an axis's unit behind the program. Only STOP ends the
    // wait for the units, and then the lines' held calls are refused all the same.
    std::optional<UnitsMayChange> change(std::in_place);
    for (const MacroFileCommand& fileCommand : file.commands) {
        IdleCountdown = 1;
        const std::string command = SetMacroNumber(fileCommand.command, g_BatchMacroNumber);
        const std::string line = command + "\r";
        const int defining = definition.Open();
        const MacroLineRole role = definition.Take(command);
        if (SwitchesInterpreter(line)) {
            g_QuiraUserChanged = 1;
            setSwitched = setSwitched || defining < 0;
        }
        // A definition counts as begun from the moment its line may have gone out, and as
        // ended only once its end word surely has.
        if (role == MacroLineRole::Start) {
            OpenMacro = definition.Open();
            sent[OpenMacro].clear();
        } else if (role == MacroLineRole::Command) {
            if (defining >= 0) sent[defining].push_back(command);
            linesOutside = linesOutside || defining < 0;
        }
        failed = g_Driver->TVQ_SendString(line.c_str(), nullptr, 0, 0, 150) != 0;
        if (!failed && role == MacroLineRole::End) {
            OpenMacro = -1;
            lastMacro = defining;
        }
        Wait(4);
        if (failed) {
            ListReason(*this, reasons,
                       Format(ui::heldWorkAborted() ? "stopped at line %d of the file"
                                                    : "communication error at line %d of the file",
                              fileCommand.line));
            break;
        }
    }
    change.reset();
    // A controller without macros holds no macro as the file defines it: that is no
    // success, also where every line went out. Where every line went out, the controller
    // is asked once whether it holds the macros.
    bool complete = !failed && supported;
    if (complete && !setSwitched)
        complete = ControllerHoldsMacros(*this, sent, lastMacro, standingError, linesOutside, reasons);
    if (const std::string ended = EndCutMacroDefinition(); !ended.empty()) reasons.push_back(ended);
    // Asked as the send's own work: STOP ends the wait for a listing, as it ends the first. A
    // listing that came late and proves the macro as sent makes the send whole, once the other
    // macros are listed as sent: every line went into a definition (none went out beside
    // them), so none ran as a command the controller could have refused.
    if (SettleUnlistedMacro(reasons) && !linesOutside)
        complete = OthersListedAsSent(*this, sent, lastMacro, reasons);
    // A send that failed once a definition began has changed that macro, whatever it holds now:
    // said where no reason names it.
    if (!complete && supported) {
        for (const auto& macro : sent) {
            const std::string named = Format("macro %d", macro.first);
            const bool said = std::any_of(
                reasons.begin(), reasons.end(),
                [&named](const std::string& reason) { return reason.find(named) != std::string::npos; });
            if (!said) ListReason(*this, reasons, Format("macro %d in the MORVA was changed", macro.first));
        }
    }
    const ui::HeldCleanup cleanup;
    g_PollingSuspended = 0;
    if (complete) {
        g_MacroStatus |= kMacroSucceeded;
        AddProtocolLine("--> Macro send complete.", 0);
    } else {
        g_MacroStatus |= kMacroFailed;
        AddProtocolLine(errorLine, 0);
        NoteFailureInBatch(errorLine, path, reasons);
    }
    SwitchTransferMode(kNormalMode);
    return complete;
}

// Paced as the send is, also where STOP has aborted the send: a clean-up.
std::string CDialog3::EndCutMacroDefinition() {
    const ui::HeldCleanup cleanup;
    std::string said;
    if (const int macro = std::exchange(OpenMacro, -1); macro >= 0) {
        const bool ended = SendPaced({"mend\r", Format("mstart %d\r", macro), "mend\r"});
        said = Format(ended ? "macro %d was cut short: it is emptied"
                            : "macro %d was cut short: the MORVA could not be told to end it",
                      macro);
        AddProtocolLine("[" + said + "]", 0);
    }
    // The end word of a macro not listed goes out once more, also ahead of STOP's stop
    // command: outside a definition the controller refuses it and changes nothing.
    if (Unlisted.number >= 0 && !Unlisted.endSent) {
        Unlisted.endSent = true;
        Unlisted.ended = SendPaced({"mend\r"});
    }
    return said;
}

// A controller that had still been defining the macro has now ended it with the lines sent
// and the question of its listing, which it stored: the macro is cut and is emptied as a cut
// definition is. One that was only slow lists the macro as sent, or as it holds it, and it
// stays as it is.
bool CDialog3::SettleUnlistedMacro(std::vector<std::string>& reasons) {
    const UnlistedMacro macro = std::exchange(Unlisted, {});
    if (macro.number < 0) return false;
    std::string said;
    bool asSent = false;
    if (!macro.ended) {
        said =
            Format("the MORVA may still be defining macro %d: it could not be told to end it", macro.number);
    } else {
        const Listing listing = ReadListing(macro.number);
        DropLateReplies();
        if (StoredTheQuestion(listing, macro.lines, macro.number)) {
            // Emptied as a cut definition is, also after STOP.
            const ui::HeldCleanup cleanup;
            const bool emptied = SendPaced({Format("mstart %d\r", macro.number), "mend\r"});
            said = Format(emptied ? "macro %d was cut short: it is emptied"
                                  : "macro %d was cut short: the MORVA could not be told to empty it",
                          macro.number);
        } else if (listing.whole && ListingHoldsLines(listing.lines, macro.lines)) {
            said = Format("macro %d was listed late: the MORVA holds it as sent", macro.number);
            asSent = true;
        } else if (listing.answered) {
            said = Format("macro %d is left as the MORVA holds it", macro.number);
        } else if (ui::heldWorkAborted()) {
            said = Format("macro %d is still not listed: the wait for its listing was stopped", macro.number);
        } else {
            said = Format("macro %d is still not listed: the MORVA does not answer", macro.number);
        }
    }
    AddProtocolLine("[" + said + "]", 0);
    reasons.push_back(said);
    return asSent;
}

bool CDialog3::DeleteMacro(int macroNumber) {
    g_MacroStatus = 0;
    const char* const errorLine = "--> Macro delete error!";
    if (!ControllerReachable()) {
        AddProtocolLine("[not connected]", 0);
        g_MacroStatus = kMacroNotConnected;
        NoteFailureInBatch(errorLine, {}, {"not connected"});
        return false;
    }
    if (macroNumber > 8) {
        AddProtocolLine("[invalid macro number]", 0);
        g_MacroStatus = kMacroFailed;
        NoteFailureInBatch(errorLine, {}, {"invalid macro number"});
        return false;
    }
    PrepareMacroExchange();
    const std::string command =
        macroNumber >= 1 ? Format("!mac %d -1\r", macroNumber) : std::string("!mac -1\r");
    // The delete, judged by the error it leaves: why it failed, empty when it did not.
    const auto remove = [&command] {
        const bool sent = g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, 1500) == 0;
        Wait(250);
        std::string reply;
        SendQuery("?err\r", reply, 63, 600);
        const int error = OneInt(reply).value_or(0);
        if (!sent) return std::string("communication error");
        return error != 0 ? Format("the MORVA refused it: error %d", error) : std::string();
    };
    std::string reason = remove();
    // A delete lost on its way leaves the macro listed: whether it went is what the listing
    // says, as it says whether a send went. A macro still listed is deleted once more.
    if (reason.empty()) {
        SwitchTransferMode(kTransferMode);
        ListedAfterDelete after = ListAfterDelete(macroNumber);
        if (after.macro >= 0) {
            reason = remove();
            if (reason.empty()) after = ListAfterDelete(macroNumber);
        }
        if (reason.empty()) reason = after.failure;
        if (reason.empty() && after.macro >= 0)
            reason = Format("macro %d is still listed: the MORVA did not delete it", after.macro);
        const ui::HeldCleanup cleanup;
        SwitchTransferMode(kNormalMode);
    }
    g_PollingSuspended = 0;
    if (!reason.empty()) {
        g_MacroStatus |= kMacroFailed;
        AddProtocolLine(errorLine, 0);
        NoteFailureInBatch(errorLine, {}, {reason});
        return false;
    }
    AddProtocolLine(
        macroNumber >= 1 ? Format("--> Macro %d deleted.", macroNumber) : "--> All macros deleted.", 0);
    g_MacroStatus |= kMacroSucceeded;
    return true;
}

int MacroEndingWith(const std::string& line) {
    int found = -1;
    for (int macro = MacroFormat::firstMacro; macro <= MacroFormat::lastMacro; ++macro) {
        const Listing listing = ReadListing(macro);
        if (!listing.answered) return -1;
        const std::vector<std::string>& lines = listing.lines;
        if (!listing.whole || lines.size() < 2 || !SameMacroLine(lines[lines.size() - 2], line)) continue;
        if (found >= 0) return -1;
        found = macro;
    }
    return found;
}
