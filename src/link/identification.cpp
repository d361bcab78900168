/*
 * Asks the controller on the serial link what it is and keeps the answer in program-wide identity
 * variables that other code reads. The version reply is decoded into type bits and a firmware
 * version, follow-up questions refine both, and the hardware code then supplies axes, encoder and
 * option cards. Type and version must be settled first, because later questions are asked or
 * skipped according to them. QueryControllerVersion runs one whole identification with polling
 * suspended and puts the old values back when STOP cut it short. IdentifyForTransfer builds on it
 * and accepts a controller only when two identifications agree.
 */
#include "link/identification.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>

#include "core/ets_image.h"
#include "core/log.h"
#include "core/number_input.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/firmware_update_page.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/read_failure.h"
#include "platform/ui/held_work.h"
#include "sync/reply_patterns.h"

namespace {

constexpr int kReplyChars = 127;

// What the last identification learnt whole (its hardware code came): the identity a
// transfer's own identification is held against. Nothing before the first one.
std::optional<ControllerIdentity> s_knownIdentity;
// The hardware code of the identification under way came.
bool s_hardwareCodeCame = false;
// What the last "?det" got.
ReadFailure s_hardwareCodeExchange;

bool Contains(const std::string& text, const char* token) {
    return text.find(token) != std::string::npos;
}

bool ContainsAny(const std::string& text, std::initializer_list<const char*> tokens) {
    for (const char* token : tokens) {
        if (Contains(text, token)) return true;
    }
    return false;
}

// Both ends are included. The digits may stand anywhere in the text, even inside a longer number.
bool ContainsYear(const std::string& text, int first, int last) {
    for (int year = first; year <= last; ++year) {
        if (Contains(text, std::to_string(year).c_str())) return true;
    }
    return false;
}

// How a row of the model table decides beyond its type.
enum class RowRule { Plain, Ruba, Piezo };

// An initializer_list does not own its strings' array; that array lives as long as the table only
// because the rows are initialised in place. Loop over rows by reference, and do not build rows
// from temporary lists elsewhere.
struct ModelRow {
    std::initializer_list<const char*> tokens;
    unsigned type;
    RowRule rule;
};

// Tokens end with a comma so that no token matches a longer model name; the first
// row with a match decides.
const ModelRow kModelRows[] = {
    {{"MORVA-XJ,", "MORVA-XJ-WOB,", "MORVA-XJ-LIV,", "MORVA-B,", "MORVA-HEXUM,"}, 0x8, RowRule::Plain},
    {{"MORVA-RUBA-XJ,", "MORVA-RUBA,", "MORVA-RUBA-XJ-Q,"}, 0, RowRule::Ruba},
    {{"MORVA-RUBA3,", "MORVA-PD3,"}, 0x20, RowRule::Plain},
    {{"MORVA-U,", "MORVA-UXJ,"}, 0x10, RowRule::Plain},
    {{"MORVA-XJF,", "MORVA-XJG,", "MORVA-XJF-BNL,", "MORVA-XJG-BNL,"}, 0x40, RowRule::Plain},
    {{"MORVA-HYD,"}, 0x80, RowRule::Plain},
    {{"MORVA-QRNY,", "MORVA-QRN-Y,", "MORVA-LMY,", "MORVA-LM-Y,"}, 0x4, RowRule::Plain},
    {{"MORVA-FPK1987,"}, 0x400004, RowRule::Plain},
    {{"MORVA-QRN-H,", "MORVA-LM-H,", "MORVA-QRN,", "MORVA-LM,"}, 0x2, RowRule::Plain},
    {{"MORVA-WORKBAY,"}, 0x100, RowRule::Plain},
    {{"MORVA-WORKBAY-PIEZO,"}, 0x100, RowRule::Piezo},
    {{"MORVA-U2,", "MORVA-U2-MERTOL,"}, 0x200, RowRule::Plain},
    {{"MORVA-QRNY21,", "MORVA-QRNY2,"}, 0x400, RowRule::Plain},
    {{"MORVA-3-RUBA,", "MORVA-3-RUBA-MERTOL,"}, 0x800, RowRule::Plain},
    {{"MORVA-XJ-OSKELAN,"}, 0x1000, RowRule::Plain},
    {{"MORVA-XJ-EMV,", "MORVA-XJ-WOB-EMV,", "MORVA-XJ-LIV-EMV,", "MORVA-B-EMV,", "MORVA-HEXUM-EMV,"},
     0x8,
     RowRule::Plain},
    {{"MORVA-RUBA-EMV,", "MORVA-RUBA-XJ-EMV,"}, 0, RowRule::Ruba},
    {{"MORVA-RUBA3-EMV,"}, 0x20, RowRule::Plain},
    {{"MORVA-XJF-EMV,", "MORVA-XJG-EMV,"}, 0x40, RowRule::Plain},
    {{"MORVA-HYD-EMV,"}, 0x80, RowRule::Plain},
    {{"MORVA-U-EMV,", "MORVA-UXJ-EMV,"}, 0x10, RowRule::Plain},
    {{"MORVA-QRNY-EMV,", "MORVA-LMY-EMV,"}, 0x4, RowRule::Plain},
    {{"MORVA-FPK1987-EMV,"}, 0x400004, RowRule::Plain},
    {{"MORVA-QRN-H-EMV,", "MORVA-LM-H-EMV,", "MORVA-QRN-EMV,", "MORVA-LM-EMV,"}, 0x2, RowRule::Plain},
    {{"MORVA-WORKBAY-EMV,", "MORVA-WORKBAY-PIEZO-EMV,"}, 0x100, RowRule::Plain},
    {{"MORVA-U2-EMV,"}, 0x200, RowRule::Plain},
    {{"MORVA-QRNY21-EMV,", "MORVA-QRNY2-EMV,"}, 0x400, RowRule::Plain},
    {{"MORVA-3-RUBA-EMV, "}, 0x800, RowRule::Plain},
    {{"MORVA-XJ-OSKELAN-EMV,"}, 0x1000, RowRule::Plain},
};

// Expects the reply in capitals, as IdentifyController leaves it, since the tokens are matched by
// exact letters. The closing comma keeps "MORVA-XJ," from matching "MORVA-XJF,", which falls to
// its own row and gives 0x40. A name in no row gives 0.
unsigned DecodeModel(const std::string& reply) {
    for (const ModelRow& row : kModelRows) {
        if (!ContainsAny(reply, row.tokens)) continue;
        // Both results keep bit 0x8, so masks such as 0x18 treat them like the 0x8 models; the
        // high bit is what GetModelIndex tells them apart from plain 0x8 by.
        if (row.rule == RowRule::Ruba) return Contains(reply, "XJW") ? 0x200008u : 0x100008u;
        if (row.rule == RowRule::Piezo) g_PiezoStage = 1;
        return row.type;
    }
    return 0;
}

// The number behind the word that holds "ERSION"; 9.99 when it cannot be read, so that
// every threshold counts as reached. Without "ERSION" the version stays.
void ReadFirmwareVersion(const std::string& reply) {
    const std::size_t at = reply.find("ERSION");
    if (at == std::string::npos) return;
    char word[128] = {};
    double version = 0.0;
    // For "VERSION 1.79" the scan starts at "ERSION": the first field takes the word up to the
    // blank, the second takes 1.79, and 2 means both were read. The width 127 leaves room for the
    // terminator in word.
    const bool read = std::sscanf(reply.c_str() + at, "%127s %lf", word, &version) == 2;
    g_FirmwareVersion = read ? version : 9.99;
}

// Firmware 1.60 was built for years; late builds behave like 1.61.
void ApplyFirmware160Rules(const std::string& reply, unsigned type) {
    // A narrow window instead of an equality test, so that rounding in the parsed number does not
    // matter while 1.59 and 1.61 stay outside.
    if (!(g_FirmwareVersion > 1.59999999999 && g_FirmwareVersion < 1.6000000001)) return;
    const bool year2013 = Contains(reply, "2013");
    // With 1.60 on a 0x2 type, "NOV 12 2013" gives 1.61 and no flag, "MAR 10 2015" gives 1.61 and
    // g_Fw160Build2014, and "OCT 10 2015" sets g_LateFw160 as well. Month names need the capitals
    // and the blank behind them.
    if (type & 0x2) {
        const bool from2014 = ContainsYear(reply, 2014, 2027);
        if ((year2013 && ContainsAny(reply, {"SEP ", "NOV ", "DEC "})) || from2014) g_FirmwareVersion = 1.61;
        if (from2014) g_Fw160Build2014 = 1;
        if ((Contains(reply, "2015") && Contains(reply, "OCT ")) || ContainsYear(reply, 2016, 2027))
            g_LateFw160 = 1;
        return;
    }
    // The 0x10 types only have their version raised; the two build flags stay 0 for them.
    if ((type & 0x10) &&
        ((year2013 && Contains(reply, "DEC ")) || ContainsAny(reply, {"2014", "2015", "2016"})))
        g_FirmwareVersion = 1.61;
}

// Once the type and version let the question through, anything but a plain 1, a failed query
// included, counts as 0.
void ReadConfigCompat(unsigned type) {
    if (!(type & 0x800) || g_FirmwareVersion < 1.767) return;
    g_ConfigCompat = 0;
    std::string reply;
    if (SendQuery("nn\r?configcompat\r", reply, kReplyChars, 150) == 0 && OneInt(reply) == 1)
        g_ConfigCompat = 1;
}

// Both flags are cleared before the type and version test, so a controller that cannot be asked,
// or does not answer, ends with neither. Kinds 2 and 3 set the first flag, 4 and 5 the second, 6
// and 7 both: a reply of 2 and 4 sets both, a reply of 3 only the first.
void ReadMotorTypes(unsigned type) {
    g_MotorType23 = g_MotorType45 = 0;
    if (!(type & 0x1F00) || g_FirmwareVersion < 1.791) return;
    std::string reply;
    if (SendQuery("nn\r?motortype\r", reply, kReplyChars, 150) != 0) return;
    int kinds[4] = {};
    const int read = IntList(reply, kinds, 4);
    for (int i = 0; i < read; ++i) {
        if (kinds[i] == 2 || kinds[i] == 3 || kinds[i] == 6 || kinds[i] == 7) g_MotorType23 = 1;
        if (kinds[i] == 4 || kinds[i] == 5 || kinds[i] == 6 || kinds[i] == 7) g_MotorType45 = 1;
    }
}

// The four characters before the last comma (blanks before it skipped); -1 when they
// are no year from 2004 to 3000.
int BuildYear(const std::string& reply) {
    // For "..., MAR 10 2015 ,X" the end steps back over the blank before the last comma and the
    // four characters before it give 2015. The -1 of an unreadable date also fails the year test
    // in DetectLoader, so a 0x10 type is then not asked about a loader.
    std::size_t end = reply.rfind(',');
    if (end == std::string::npos) return -1;
    while (end > 0 && reply[end - 1] == ' ') --end;
    if (end <= 4) return -1;
    int year = 0;
    for (std::size_t i = end - 4; i < end; ++i) {
        if (reply[i] < '0' || reply[i] > '9') return -1;
        year = year * 10 + (reply[i] - '0');
    }
    return year >= 2004 && year <= 3000 ? year : -1;
}

// Firmware 1.8x whose stage handling still is the one of 1.69 gives itself away by
// its answer to a bare "!encsearchdir".
void ProbeHandlingSystem(unsigned type) {
    // Only g_FirmwareVersion is lowered here. g_ReportedFirmwareVersion keeps the 1.8x the
    // controller gave, and IdentifyFromVersion uses that difference to mark the version line.
    if (!(g_FirmwareVersion >= 1.8 && g_FirmwareVersion <= 1.8999) || !(type & 0xFF)) return;
    std::string reply;
    // Three commands in one go: provoke the error, read its number, clear it again so that it does
    // not show up in a later error query. A failed query counts as error 0 and leads on to the
    // second question.
    SendQuery("!encsearchdir\r?err\r!err 0\r", reply, kReplyChars, 100);
    const int error = OneInt(reply).value_or(0);
    if (error == 4) {
        g_FirmwareVersion = 1.69;
        return;
    }
    // Error 6 keeps the version as read. Any number other than 4 or 6 leaves the decision to
    // whether the setting can be read back.
    if (error == 6) return;
    if (SendQuery("?encsearchdir\r!err 0\r", reply, kReplyChars, 100) != 0 || reply.empty())
        g_FirmwareVersion = 1.69;
}

// Type with a configured loader; done tells that no sub-type probe follows.
unsigned LoaderType(unsigned type, bool& done) {
    // The first matching bit decides, and the result replaces the whole type: 0x400004 becomes
    // 0x1000004 and loses its 0x400000 bit. Types with none of these bits come back unchanged.
    done = false;
    if (type & 0x10) {
        done = true;
        return 0x1000010;
    }
    if (type & 0x4) return 0x1000004;
    if (type & 0x100) return 0x1000100;
    if (type & 0x800) {
        done = true;
        return 0x1000800;
    }
    return type;
}

// Loader and scanner sub-types from four configuration flags.
unsigned ProbeLoaderSubType(unsigned type) {
    // The first question supplies the thousands digit and the last the units, so answers 1, 0, 0,
    // 1 make 1001 and give 0x3000004. The order of the strings is therefore part of the code. One
    // failed or unusable answer gives up and returns the type as it came in.
    static const char* const kProbes[4] = {"nn\r?configpq 15\r", "?configpq 14\r", "?configpq 13\r",
                                           "?configpq 12\r"};
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        std::string reply;
        if (SendQuery(kProbes[i], reply, kReplyChars, i == 0 ? 100 : 150) != 0) return type;
        // Each flag is one digit of the code.
        const std::optional<int> flag = OneInt(reply);
        // A larger number would spill into the next digit: 0, 0, 0 and then 11 would add up to 11
        // and pass for the answers 0, 0, 1, 1.
        if (!flag || *flag < 0 || *flag > 9) return type;
        value = value * 10 + *flag;
    }
    // Some codes replace the family as well: 1001 gives a 0x4 type even when 0x1000100 came in,
    // while 10, 11 and 100 keep the family. A code not listed, 0 among them, leaves the type
    // alone.
    if (value == 1001 || value == 1100) {
        type = 0x3000004;
    } else if (value == 10 || value == 11 || value == 100) {
        g_LoaderSubType = value == 10 ? 0x2000 : (value == 11 ? 0x3000 : 0x4000);
        type = (type & 0x100) ? 0x15000100 : 0x5000004;
    } else if (value == 101) {
        type = 0x9000100;
    } else if (value == 110 || value == 111 || value == 1000) {
        g_LoaderSubType = value == 110 ? 0x6000 : (value == 111 ? 0x7000 : 0x8000);
        type = 0x5000100;
    }
    // The types with bit 0x4 count as 1.69 at most from here on. Features that depend on the real
    // number must look at g_ReportedFirmwareVersion.
    if ((type & 0xFF) && g_FirmwareVersion > 1.69) g_FirmwareVersion = 1.69;
    return type;
}

unsigned DetectLoader(unsigned type, int year) {
    // The limits lie just under 1.57 and 1.65, so a version read as exactly that passes in spite
    // of rounding. The year counts for the 0x10 types only.
    const bool detect = ((type & 0x1B04) && g_FirmwareVersion >= 1.569989) ||
                        ((type & 0x10) && g_FirmwareVersion >= 1.649 && year >= 2015);
    bool done = false;
    if (detect) {
        ClearErrorAndSync();
        std::string reply;
        // Three outcomes: 1 means a loader is configured, any other number leads to the
        // handling-system probe, and no number or a failed query changes nothing.
        if (SendQuery("nn\r?configpq\r", reply, kReplyChars, 100) == 0) {
            if (const std::optional<int> configured = OneInt(reply); configured == 1)
                type = LoaderType(type, done);
            else if (configured)
                ProbeHandlingSystem(type);
        }
    }
    // DecodeModel gives neither of these two values, so the probe runs only after LoaderType has
    // set one of them.
    if (!done && (type == 0x1000004 || type == 0x1000100)) type = ProbeLoaderSubType(type);
    // The mask covers the families other than 0x4 and 0x100, the same two for which
    // ReadDetFeatures accepts I/O cards.
    if (type & 0x1EFA) g_CapIoCard1 = g_CapIoCard2 = 0;
    return type;
}

unsigned DecodeModelAndFirmware(const std::string& reply) {
    unsigned type = DecodeModel(reply);
    ReadFirmwareVersion(reply);
    // The copy must be taken here, before the 1.60 rules and the probes below change
    // g_FirmwareVersion; it stays the number the controller itself gave.
    g_ReportedFirmwareVersion = g_FirmwareVersion;
    g_Fw160Build2014 = 0;
    g_LateFw160 = 0;
    ApplyFirmware160Rules(reply, type);
    ReadConfigCompat(type);
    ReadMotorTypes(type);
    return DetectLoader(type, BuildYear(reply));
}

void ShowVersion(const std::string& text) {
    g_ControllerVersionText = text;
    ShowControllerVersionLine(text);
}

// The native families answer the version query with a line of at least 21 characters.
bool IsVersionReply(int result, const std::string& reply) {
    return result == 0 && reply.size() >= 21;
}

// A reply that names a model of the native families.
bool NamesModel(const std::string& reply) {
    // Works on a copy, so the caller can still show the line as it was received. The cast to
    // unsigned char keeps toupper defined for bytes above 127.
    std::string upper = reply;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Contains(upper, "MORVA");
}

// The result of an identification, or the code of a link lost since it began.
int LinkLossSince(int lossesBefore) {
    // Comparing counts also catches a link that was lost and came back in between, which a look at
    // the present state would miss.
    return LinkLossCount() != lossesBefore ? LastLinkLoss() : 0;
}

void IdentifyFromVersion(std::string reply) {
    // Copied first, because IdentifyController turns reply into capitals and the user is to see
    // the line as it came.
    std::string display = reply;
    IdentifyController(reply);
    std::string serial;
    // Exactly nine characters count as a serial number; one with a hyphen is stored but not added
    // to the version line.
    if (SendQuery("?readsn\r", serial, kReplyChars, 150) == 0 && serial.size() == 9) {
        g_SerialNumber = serial;
        if (serial.find('-') == std::string::npos) display += " [SN " + serial + "]";
    }
    // The exact comparison works because both the literal and a parsed "1.69" give the same
    // double. The second test leaves out controllers that really report 1.69.
    if (g_FirmwareVersion == 1.69 && g_ReportedFirmwareVersion >= 1.8) display += " - handling system 1.69";
    ShowVersion(display);
    ReadDetFeatures();
    ReadSaveCounter(1);
}

// The older family answers "?ver" only. Its reply is left in reply; the result is that of
// the query, a time-out for an empty reply.
int QueryOlderFamily(std::string& reply) {
    // The question starts from a clean input, whatever the version query left.
    if (DriverReady()) g_Driver->TVQ_FlushBuffer(0);
    const int older = SendQuery("\r?ver\r", reply, kReplyChars, 150);
    // Leaves before any global is touched, so that the caller can repeat the version query for a
    // native controller that answered late.
    if (older == 0 && NamesModel(reply)) return 0;
    if (older != 0 || reply.empty()) {
        ShowVersion("-");
        // Clears only the bit that marks the older family; the other type bits stay as they were.
        g_ControllerType &= ~1u;
    } else {
        ShowVersion(reply);
        g_ControllerType = 1;
        ReadDetFeatures();
        ReadSaveCounter(1);
    }
    g_FirmwareVersion = 1.0;
    // A query that succeeded with an empty reply is turned into a time-out, so 0 means that some
    // text came.
    return older != 0 || !reply.empty() ? older : MORVA_ERR_TIMEOUT;
}

// An identification that STOP cut short learnt nothing (its failed questions read as
// missing options, a firmware of 1.0, no axes): what the program knew before is put back.
class KnownIdentity {
  public:
    // Takes the copy at construction, so the object has to exist before the first question is
    // sent. g_EncoderKind is atomic and is carried beside the tuple.
    KnownIdentity()
        : values_(IdentityValues()), encoderKind_(g_EncoderKind.load()), known_(s_knownIdentity) {}

    void Restore() const {
        // Must be compared before the values are written back, since afterwards both texts are
        // equal. Picking the text by its type compiles only while the tuple holds a single string.
        const bool lineChanged = g_ControllerVersionText != std::get<std::string>(values_);
        IdentityValues() = values_;
        g_EncoderKind = encoderKind_;
        s_knownIdentity = known_;
        if (lineChanged) ShowControllerVersionLine(g_ControllerVersionText);
    }

  private:
    IdentityCopy values_;
    int encoderKind_;
    std::optional<ControllerIdentity> known_;
};

// Asks the native version question first, the older one only if that gave no usable line, and the
// native one again if the older reply names a MORVA model. Replies of the older family end here
// without IdentifyFromVersion.
int IdentifyFromReplies() {
    // Taken before the first question, so that a loss during any of them shows up in the final
    // check.
    const int lossesBefore = LinkLossCount();
    std::string reply;
    const int result = SendQuery("nn\r?version\r", reply, kReplyChars, 150);
    qCDebug(logLink) << "version query gives" << result << QString::fromStdString(reply);
    // Without a connection the older family is not tried and the identity stays untouched.
    if (result == MORVA_ERR_NOT_CONNECTED) return MORVA_ERR_NOT_CONNECTED;
    if (!IsVersionReply(result, reply)) {
        const int older = QueryOlderFamily(reply);
        if (older != 0 || !NamesModel(reply)) return older != 0 ? older : LinkLossSince(lossesBefore);
        // A controller of the native families whose version reply missed its time:
        // asked once more, never taken for the older family.
        const int again = SendQuery("nn\r?version\r", reply, kReplyChars, 150);
        if (!IsVersionReply(again, reply)) {
            ShowVersion("-");
            // A second reply that came but is shorter than 21 characters has result 0 and is
            // reported as a time-out, not as success.
            return again != 0 ? again : MORVA_ERR_TIMEOUT;
        }
    }
    IdentifyFromVersion(reply);
    // An identity pieced together from what came before the link was lost is none.
    return LinkLossSince(lossesBefore);
}

}  // namespace

// Changes reply to capitals in place. The sub-type and piezo marks are cleared first because
// decoding only ever sets them. Without "MORVA" the type becomes 0 and the firmware version keeps
// its earlier value.
unsigned IdentifyController(std::string& reply) {
    g_LoaderSubType = 0;
    g_PiezoStage = 0;
    for (char& c : reply) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    unsigned type = 0;
    if (Contains(reply, "MORVA")) type = DecodeModelAndFirmware(reply);
    UpdateFeatureFlags(type, g_FirmwareVersion, g_ReportedFirmwareVersion);
    g_ControllerType = type;
    return g_ControllerType;
}

// Whole values are compared before single bits, because the special types share bits with plain
// ones: 0x400004 gives 4 here but would give 3 by its bit 0x4, and 0x100008 gives 5 instead of 2.
int GetModelIndex(unsigned type) {
    switch (type) {
        case 0x1000004:
        case 0x3000004:
        case 0x5000004:
            return 3;
        case 0x1000100:
        case 0x15000100:
        case 0x5000100:
        case 0x9000100:
            return 10;
        case 0x1000010:
            return 7;
        case 0x2:
            return 1;
        case 0x10:
            return 7;
        case 0x20:
            return 9;
        case 0x40:
            return 6;
        case 0x80:
            return 8;
        case 0x100008:
        case 0x200008:
            return 5;
        case 0x400004:
            return 4;
        default:
            break;
    }
    static const std::pair<unsigned, int> kByBit[] = {{0x4, 3},    {0x18, 2},   {0x100, 10}, {0x200, 11},
                                                      {0x400, 12}, {0x800, 13}, {0x1000, 14}};
    // Takes the first matching bit for types without a case of their own: 0x1000800 gives 13
    // through 0x800, and 0x8 gives 2. With no match the index is 0.
    for (const auto& [bits, index] : kByBit) {
        if (type & bits) return index;
    }
    return 0;
}

// fw is the version the controller behaves like, reported the one it gave. They differ after the
// 1.60 rules or a drop to 1.69, so each test has to use the right one.
void UpdateFeatureFlags(unsigned type, double fw, double reported) {
    const bool workbayFamily = (type & 0x1F00) != 0;
    const bool plainLoader = type == 0x5000004 || type == 0x1000004;
    g_FeatDigitalHdi = ((type & 0x10) && fw >= 1.6) || (type & 0x1F20) ? 1 : 0;
    g_EncoderInputCount = (type & 0x1218) ? 2 : ((type & 0x100) ? 4 : 3);
    g_CapEtsTempComp = fw >= 1.744 && (type & 0x1D24) ? 1 : 0;
    g_CapEtsBrake = fw >= 1.747 && (type & 0xD24) && !plainLoader ? 1 : 0;
    g_CapEtsWheel = fw >= 1.758 && (type & 0x1D24) && !plainLoader ? 1 : 0;
    g_CapEtsPiezo = fw >= 1.776 && (type & 0xD00) ? 1 : 0;
    g_FeatKeyFunctions = fw >= 1.775 && workbayFamily ? 1 : 0;
    g_FeatBacklashSmooth = (fw >= 1.74 && workbayFamily) || (reported >= 1.732 && type == 0x5000004) ? 1 : 0;
    // Overrides the line above: 0x5000004 has the feature from a reported 1.732 up to, but not
    // including, 1.8.
    if (reported >= 1.8 && (type & 0x1000004) == 0x1000004) g_FeatBacklashSmooth = 0;
    g_FeatSpeedCommand = fw >= 1.748 && (type & 0x1F20) ? 1 : 0;
    g_FeatCurrentLoop = fw >= 1.748 && (type & 0x1200) ? 1 : 0;
    // Holds the matching type bits, not 1: type 0x1000100 gives 0x100. Test it against zero only.
    g_FeatMotorPower = static_cast<int>(type & 0x1D20);
    g_FeatStopDistCheck = workbayFamily && fw >= 1.821 ? 1 : 0;
    g_FeatJerk = workbayFamily && fw >= 1.827 ? 1 : 0;
    g_FeatJerkControl = workbayFamily && fw >= 1.838 ? 1 : 0;
}

// Reads the type, the version and g_EtsPresentMask as they stand, so it has to run after these are
// set.
void UpdateCapabilityFlags() {
    const unsigned type = g_ControllerType;
    const double fw = g_FirmwareVersion;
    const bool workbayFamily = (type & 0x1F00) != 0;
    g_CapModel18 = (type & 0x18) ? 1 : 0;
    // Bits 0x1000000, 0x80 and 0x40 rule the function out unless a bit of 0x1F00 is present:
    // 0x1000004 is refused, 0x1000100 is allowed.
    g_CapCalPosMot = fw > 1.7229 && (!(type & 0x10000C0) || workbayFamily) ? 1 : 0;
    g_CapEtsCorrData =
        g_CapCalPosMot && g_EtsPresentMask != 0 && (!(type & 0x10000D8) || workbayFamily) ? 1 : 0;
    g_CapEtsExtended =
        fw > 1.7299 && (type & 0x1F24) && type != 0x1000004 && type != 0x3000004 && type != 0x5000004 ? 1 : 0;
    // Offline there is no module to fill g_EtsPresentMask, so the two flags are forced on. With
    // the identity from SetOfflineIdentity, g_CapEtsExtended has already come out as 1 above.
    if (g_OfflineMode == 0) return;
    g_CapCalPosMot = 1;
    g_CapEtsCorrData = 1;
}

void SetOfflineIdentity() {
    // 9.99 lies above every version threshold used here, so version tests made while offline come
    // out as reached.
    g_FirmwareVersion = g_ReportedFirmwareVersion = 9.99;
    g_OvraVersion = 9.999;
    g_ControllerType = 0x1000100;
    g_AxisCount = 4;
    g_EncoderKind = 0x200008;
    g_CapUniversalEncoder = g_CapAbsoluteEncoder = g_EncoderConfig = 1;
    g_CapTriggerOutput = g_CapSnapshotInput = 1;
    g_CapIoCard1 = g_CapIoCard2 = g_CapOvraModule = g_CapEts = 1;
    g_ZAxisOnly = 0;
    g_FeatDigitalHdi = 0;
    g_EncoderInputCount = 4;
    g_CapEtsTempComp = g_CapEtsBrake = g_CapEtsWheel = g_CapEtsPiezo = 1;
    g_FeatKeyFunctions = g_FeatBacklashSmooth = g_FeatSpeedCommand = g_FeatCurrentLoop = 1;
    g_FeatMotorPower = g_FeatStopDistCheck = g_FeatJerk = g_FeatJerkControl = 1;
    g_ConfigCompat = 0;
    g_MotorType23 = g_MotorType45 = 1;
    g_PiezoStage = 0;
}

std::optional<int> QueryHardwareCode() {
    std::string reply;
    // The code is one decimal number; any other line (the reply of an earlier question
    // that came late, a serial number) is no code.
    const int result = SendQuery("?det\r", reply, 32, 500);
    // Kept at once, since a later exchange would replace the last failure. It is stored after a
    // success too.
    s_hardwareCodeExchange = LastExchangeFailure();
    if (result != 0) return std::nullopt;
    const std::optional<double> number = ParseNumber(reply);
    if (!number) return std::nullopt;
    return RoundToInt(*number);
}

// Describes the exchange of the latest "?det" only; that a reply came but was no number shows just
// in the empty result of QueryHardwareCode.
ReadFailure HardwareCodeFailure() {
    return s_hardwareCodeExchange;
}

// The axis count sits in bits 4 to 7: 0x2843 gives 4. A count above 4 is taken as unusable, so
// 0x50 gives 0 and not 5.
int AxesOfHardwareCode(int code) {
    const int axes = (code >> 4) & 0xF;
    return axes > 4 ? 0 : axes;
}

int QueryDetConfiguration(int* code) {
    *code = QueryHardwareCode().value_or(0);
    // A missing reply and a code of 0 look the same to the caller: both leave 0 in code and return
    // no axes.
    return AxesOfHardwareCode(*code);
}

// Needs g_ControllerType and g_FirmwareVersion already set. Without a hardware code the axes and
// options read as 0, and s_hardwareCodeCame keeps QueryControllerVersion from storing such an
// identity as known.
void ReadDetFeatures() {
    const std::optional<int> hardwareCode = QueryHardwareCode();
    s_hardwareCodeCame = hardwareCode.has_value();
    const int code = hardwareCode.value_or(0);
    const int axes = AxesOfHardwareCode(code);
    std::string reply;
    g_EncoderConfig = SendQuery("?configencoder\r", reply, 32, 250) == 0 ? OneInt(reply).value_or(0) : 0;
    g_EncoderKind = code & 0xF;
    // This flag and the next hold the masked bit, 0x2000 or 0x800, so they are to be tested
    // against zero and not compared with 1.
    g_CapTriggerOutput = code & 0x2000;
    g_CapSnapshotInput = code & 0x800;
    g_AxisCount = axes;
    const bool ioFamily = (g_ControllerType & 0x104) != 0;
    // A card counts only if the family, the firmware and the hardware bit all agree; each option
    // has its own lowest version.
    g_CapIoCard1 = ioFamily && g_FirmwareVersion >= 1.569979 && (code & 0x10000) ? 1 : 0;
    g_CapIoCard2 = ioFamily && g_FirmwareVersion >= 1.5769 && (code & 0x20000) ? 1 : 0;
    g_CapOvraModule = ioFamily && g_FirmwareVersion >= 1.64899 && (code & 0x100000) ? 1 : 0;
    g_CapEts = (code & 0x80000) ? 1 : 0;
    g_CapUniversalEncoder = (code & 0x8) ? 1 : 0;
    g_CapAbsoluteEncoder = (code & 0x200000) ? 1 : 0;
    g_ZAxisOnly = 0;
    if (g_FirmwareVersion > 1.299 && SendQuery("?configzonly\r", reply, 32, 250) == 0 && OneInt(reply) == 1)
        g_ZAxisOnly = 1;
}

ControllerIdentity CurrentControllerIdentity() {
    ControllerIdentity id;
    id.type = g_ControllerType;
    id.firmware = g_FirmwareVersion;
    id.reported = g_ReportedFirmwareVersion;
    id.loaderSubType = g_LoaderSubType;
    id.piezo = g_PiezoStage;
    id.axes = g_AxisCount;
    id.encoderKind = g_EncoderKind;
    id.encoderConfig = g_EncoderConfig;
    id.zAxisOnly = g_ZAxisOnly;
    id.configCompat = g_ConfigCompat;
    id.motorTypes = (g_MotorType23 != 0 ? 1 : 0) | (g_MotorType45 != 0 ? 2 : 0);
    int bit = 1;
    // The list order fixes the bits: the first flag is 1, the sixth 32, so g_CapIoCard1 with
    // g_CapEts gives 33. Testing for non-zero evens out flags that hold a mask bit instead of 1.
    for (const int flag : {g_CapIoCard1, g_CapIoCard2, g_CapOvraModule, g_CapTriggerOutput,
                           g_CapSnapshotInput, g_CapEts, g_CapUniversalEncoder, g_CapAbsoluteEncoder}) {
        if (flag != 0) id.options |= bit;
        bit <<= 1;
    }
    return id;
}

std::optional<int> QuerySaveCounter() {
    std::string reply;
    int values[2] = {};
    // The reply must hold two numbers, of which the second is the counter; a lone number is
    // refused.
    if (SendQuery("?save\r", reply, 63, 250) != 0 || IntList(reply, values, 2) != 2) return std::nullopt;
    return values[1];
}

// With reset set, -1 stands for an unknown counter until a reply comes. With 0, a skipped or
// failed query keeps the last value.
void ReadSaveCounter(int reset) {
    if (reset != 0) g_SaveCounter = -1;
    if (!(g_ControllerType & 0x1F00) || g_FirmwareVersion < 1.7299 || g_BootLoaderMode != 0 || !DriverReady())
        return;
    if (const std::optional<int> counter = QuerySaveCounter()) g_SaveCounter = *counter;
}

int QueryControllerVersion() {
    // Keeps the earlier state instead of assuming 0, so a caller that had already suspended
    // polling finds it still suspended. The destructor below restores it on every return path.
    const int suspended = g_PollingSuspended.exchange(1);
    struct Restore {
        int value;
        ~Restore() { g_PollingSuspended = value; }
    } restore{suspended};

    if (g_BootLoaderMode != 0) {
        // A boot loader names only its model (1: no loader answered).
        ShowVersion("-");
        return g_FirmwareUpdate.IdentifyBootLoader();
    }
    const KnownIdentity known;
    s_hardwareCodeCame = false;
    const int result = IdentifyFromReplies();
    if (!ui::heldWorkAborted()) {
        if (result == 0 && s_hardwareCodeCame) {
            s_knownIdentity = CurrentControllerIdentity();
        } else {
            // After a failure, or without a hardware code, there is nothing whole left to hold a
            // transfer against.
            s_knownIdentity.reset();
        }
        return result;
    }
    known.Restore();
    // An aborted run must not look successful even if its last question was answered.
    return result != 0 ? result : MORVA_ERR_ABORTED;
}

// With A known before, a first result A is accepted at once. A first result B leads to a second
// question: B again or A is accepted, anything else ends in MORVA_ERR_COMM. With nothing known
// before, two equal results are needed.
int IdentifyForTransfer() {
    const KnownIdentity before;
    // A copy, because each QueryControllerVersion replaces s_knownIdentity.
    const std::optional<ControllerIdentity> had = s_knownIdentity;
    std::optional<ControllerIdentity> first;
    for (int ask = 0; ask < 2; ++ask) {
        const int result = QueryControllerVersion();
        if (result != 0) {
            // STOP puts back what the program knew before this transfer, not a first try.
            if (ui::heldWorkAborted()) before.Restore();
            return result;
        }
        const std::optional<ControllerIdentity>& now = s_knownIdentity;
        if (now && ((had && *now == *had) || (first && *now == *first))) return 0;
        // Copies the value; now only refers to s_knownIdentity, which the next round overwrites.
        first = now;
        qCDebug(logLink) << "the identification differs from the one before: asked again";
    }
    before.Restore();
    return MORVA_ERR_COMM;
}

// After this, IdentifyForTransfer has nothing to compare with and needs two matching
// identifications.
void ForgetKnownIdentity() {
    s_knownIdentity.reset();
}

int ClearErrorAndSync() {
    if (g_Connected == 0) return 0;
    // "!err0" carries no reply: waiting for one would only run into the time-out.
    if (SendCommand("nn\r!err0\r", 100) != 0) return 0;
    if (SendCommand("?statusaxis\r", 250) != 0) return 0;
    std::string line;
    // Takes in at most four lines and stops at the one with ".-", so that the loader question does
    // not pick up an older reply. The result is 1 once both commands were sent, whether or not
    // that line came.
    for (int i = 0; i < 4; ++i) {
        SendQuery("", line, 128, 250);
        if (Contains(line, ".-")) break;
    }
    return 1;
}
