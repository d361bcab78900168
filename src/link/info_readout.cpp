/*
 * Runs the Info page's queries on the worker and turns the replies into field texts.
 * ReadControllerInfo starts either the identity part or the live values; each step asks through
 * InfoReadout, writes its field and returns false when the read-out is to end, which its callers
 * pass on. The global controller type and firmware version choose the queries and scale factors,
 * so identification has to come first. Replies are matched to questions by their order alone, so
 * each line asked for has to be read before the next query. The functions at the end do no
 * exchange and just turn replies into texts and numbers.
 */
#include "link/info_readout.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "link/controller_identity.h"
#include "link/info_page.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_exchange.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

// Exchange adds one to this for its buffer, which leaves room for the terminating zero.
constexpr int kReplyChars = 127;
constexpr int kQueryMs = 250;
constexpr int kLateLineMs = 200;
constexpr int kNoDevice = 16;
// Ids above this have no entry to look up in g_TextHdiDevices, so GetHdiIdText shows just the text
// behind the name for them.
constexpr int kLastNamedDevice = 17;
constexpr WorkerTarget kPage = WorkerTarget::InfoPage;

// Entries of the Info page's text table.
enum InfoText : int {
    // Row numbers of a 29-row table, so 28 is the last one possible.
    kTextSignalOn = 23,
    kTextSignalOff = 24,
    kTextNotAvailable = 25,
    kTextWheel = 26,
    kTextPowerOn = 27,
    kTextPowerOff = 28,
};

// The value fields a failed query empties besides setting the others to "-".
constexpr int kResetEmpty[] = {IDC_INFO_MOTOR_CURRENT, IDC_INFO_MOTOR_POWER};

// Indexed by axis number, so lists read for it must stop at four entries.
const char kAxisLetters[] = "XYZA";

// Texts beyond 159 characters are cut off. The arguments go straight to snprintf, so they must
// match the format and be plain values, not std::string.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string Volts(double value) {
    return Format("%.2lf V", value);
}

std::string Degrees(double value) {
    return Format("%.1lf °C", value);
}

// The reply as the controller gave it, followed by the unit.
std::string DegreesText(const std::string& reply) {
    return reply + " °C";
}

// The analog channel n: volts from firmware 1.459 on, raw counts before.
std::string Channel(int n) {
    return (g_FirmwareVersion >= 1.459 ? "?anain v" : "?anain c") + std::to_string(n) + "\r";
}

bool WorkerMayGoOn(const CMorvaThread& worker) {
    // Looked at again before each query, because the worker can be stopped or the connection
    // dropped while a read-out is under way.
    return worker.NotStopped() && g_Connected != 0 && g_Driver != nullptr;
}

// One read-out's exchanges and writes. Every query first looks whether the read-out may
// go on; a query that fails sets the page's values to "-" and ends the read-out.
class InfoReadout {
  public:
    explicit InfoReadout(CMorvaThread& worker) : worker_(worker) {}

    bool MayGoOn() const { return WorkerMayGoOn(worker_); }

    // False when the read-out is to end.
    bool Ask(const char* command, std::string& reply, int timeoutMs = kQueryMs) {
        // A read-out that may not go on returns false without touching the page; the fields are
        // set to "-" just when an exchange was tried and failed.
        return MayGoOn() && Checked(Exchange(command, reply, timeoutMs));
    }
    bool Ask(const std::string& command, std::string& reply, int timeoutMs = kQueryMs) {
        return Ask(command.c_str(), reply, timeoutMs);
    }
    // The next reply line of a query that asked several things.
    bool Next(std::string& reply, int timeoutMs = kQueryMs) {
        // A null command sends nothing and reads on. There is no MayGoOn test here because the
        // lines were asked for already and one left behind would answer the next query.
        return Checked(Exchange(nullptr, reply, timeoutMs));
    }
    // A query whose failure the read-out survives; the driver's result.
    int Try(const char* command, std::string& reply) {
        // The -1 says that nothing was sent; callers compare with 0, so it counts as a failure.
        return MayGoOn() ? Exchange(command, reply, kQueryMs) : -1;
    }

    // A reply that is no number still returns true with an empty value: the read-out goes on and
    // the field keeps its old text. False is left for a failed or stopped query.
    template <class Command>
    bool AskNumber(const Command& command, std::optional<double>& value, int timeoutMs = kQueryMs) {
        std::string reply;
        if (!Ask(command, reply, timeoutMs)) return false;
        value = OneNumber(reply);
        return true;
    }

    void Write(int id, std::string text) { worker_.SetWindowTextIfChanged(kPage, id, std::move(text)); }
    // A text with a word of the current language in front.
    void WriteWords(int id, const TextTable<29>& table, int entry, std::string tail = {}) {
        // Hands over a function instead of a finished text, so the word is looked up when the
        // function runs. The table is held by reference and must outlive it, while the tail is
        // moved in.
        worker_.SetWindowTextIfChanged(kPage, id, [&table, entry, tail = std::move(tail)] {
            return table[static_cast<std::size_t>(entry)] + tail;
        });
    }
    void WriteVolts(int id, const std::optional<double>& value, double factor = 1.0) {
        // An empty value writes nothing, so an unreadable reply leaves the last good reading in
        // place.
        if (value) Write(id, Volts(*value * factor));
    }
    // "ON" above 0.1, "OFF" else.
    void WriteSignal(int id, double value) {
        WriteWords(id, g_TextInfo, value > 0.1 ? kTextSignalOn : kTextSignalOff);
    }

    CMorvaThread& worker() { return worker_; }

  private:
    static int Exchange(const char* command, std::string& reply, int timeoutMs) {
        char buffer[kReplyChars + 1] = {};
        const int result = WorkerExchange(command, buffer, kReplyChars, timeoutMs);
        // The reply is emptied on failure, so no caller can take the text of an earlier query for
        // a new one.
        reply = result == 0 ? buffer : "";
        return result;
    }

    bool Checked(int result) {
        if (result == 0) return true;
        // The one place where a failed exchange resets the page, so the read functions just have
        // to return false.
        worker_.ResetControllerInfo();
        return false;
    }

    CMorvaThread& worker_;
};

// ---- Identity ----------------------------------------------------------------------

bool ReadEncoderInterface(InfoReadout& r, int code) {
    std::string tail;
    // The kinds per axis are asked for when the code has the universal or the absolute bit; for
    // the other encoders the name alone tells the kind.
    if ((code & 0x8) != 0 || (code & 0x200000) != 0) {
        std::string reply;
        if (!r.Ask("?enctype 1\r", reply)) return false;
        tail = EncoderAxesText(reply);
    }
    const unsigned type = g_ControllerType;
    // Leaves types such as 0x2, 0x4, 0x40 and 0x80 to report the identification channel; the
    // models in the mask go without it.
    if (type != 1 && (type & 0x1F38) == 0) {
        std::string reply;
        if (!r.Ask("?anain c 13\r", reply)) return false;
        tail += ", [ID_DAC: " + reply + "]";
    }
    // Code and tail are captured by value because they are locals here; the language is read when
    // the function runs.
    r.worker().SetWindowTextIfChanged(kPage, IDC_INFO_ENCODER,
                                      [code, tail] { return EncoderKindName(code, g_Language) + tail; });
    return true;
}

std::string AxesOfCode(int code) {
    return Format("%d axes", (code >> 4) & 0xF);
}

bool ReadModelLine(InfoReadout& r, int code, int revision) {
    const unsigned type = g_ControllerType;
    std::string line;
    std::string reply;
    if (type == 1) {
        line = "Vorix, " + AxesOfCode(code);
    } else {
        if (!r.Ask("?qrn\r", reply)) return false;
        // A reply that is no number becomes -1, which ModelWord turns into "Unknown Controller, "
        // when the revision is known.
        line = ModelWord(revision, OneInt(reply).value_or(-1));
        bool zOnly = false;
        // Firmware up to 1.299 is not asked, and zOnly stays false for it.
        if (g_FirmwareVersion > 1.299) {
            if (!r.Ask("?configzonly\r", reply)) return false;
            zOnly = OneInt(reply).value_or(0) != 0;
        }
        line += zOnly ? "Z axis" : AxesOfCode(code);
    }
    if (!r.Ask("?maxcur\r", reply)) return false;
    // The parts bring their own separators. Revision 1, "?qrn" 0, code 0x20034 and three currents
    // of 1.2 give "Workbay-E, 3 axes, [X 1.20A] [Y 1.20A] [Z 1.20A]".
    line += MaxCurrentText(reply);
    line += AccessorySuffix(type, g_LoaderSubType);
    if ((code & 0x80000) != 0 && type != 1) line += " ETS";
    r.Write(IDC_INFO_MODEL, line);
    return true;
}

void ReadVersionLine(InfoReadout& r) {
    std::string reply;
    if (g_ControllerType == 1) {
        if (r.Ask("?ver\r", reply)) r.Write(IDC_INFO_VERSION, reply + " Vorix Controller");
        return;
    }
    if (g_FirmwareVersion < 1.57) {
        if (r.Ask("?version\r", reply)) r.Write(IDC_INFO_VERSION, reply);
        return;
    }
    std::string xj;
    // Asked with Try, because a controller without this version must not end the read-out or reset
    // the page. A failed query, a reply that is no number and a version of 0 all lead to the plain
    // version line.
    const bool hasXj = r.Try("xjver 1\r", xj) == 0 && OneNumber(xj).value_or(0.0) > 0.000001;
    if (!hasXj) {
        if (r.Ask("version\r", reply)) r.Write(IDC_INFO_VERSION, reply);
        return;
    }
    if (r.Ask("version 1\r", reply))
        r.Write(IDC_INFO_VERSION, "XJ Version: " + xj + "  [Firmware: " + reply + "]");
}

void ReadIdentity(InfoReadout& r) {
    std::string serial;
    if (!r.Ask("?readsn\r", serial)) return;
    r.Write(IDC_INFO_SERIAL, serial);
    // The serial number is read first because the model line needs the revision found in it.
    const int revision = HardwareRevision(serial, g_ControllerType);
    std::string det;
    if (!r.Ask("?det\r", det)) return;
    const std::optional<int> code = OneInt(det);
    // Without a readable code the field keeps its text and the steps below work with 0, which
    // gives "Not available" for the encoder and "0 axes" for a model that is not Z only.
    if (code) r.Write(IDC_INFO_HW_CODE, DetText(*code));
    if (!r.MayGoOn() || !ReadEncoderInterface(r, code.value_or(0))) return;
    if (!r.MayGoOn() || !ReadModelLine(r, code.value_or(0), revision)) return;
    if (r.MayGoOn()) ReadVersionLine(r);
}

// ---- Live values -------------------------------------------------------------------

bool ReadAmplifiers(InfoReadout& r) {
    std::string pa;
    if (!r.Ask("?pa\r", pa)) return false;
    std::string axes;
    if (!r.Ask("?axis\r", axes)) return false;
    // Written after both replies are in, so the power word and the axis states change together. An
    // empty power reply counts as off.
    r.WriteWords(IDC_INFO_AMPLIFIERS, g_TextInfo, !pa.empty() && pa[0] == '1' ? kTextPowerOn : kTextPowerOff,
                 AxisStateText(axes));
    return true;
}

bool ReadTemperatureText(InfoReadout& r) {
    std::string reply;
    if (!r.Ask("temp\r", reply)) return false;
    r.Write(IDC_INFO_TEMP, DegreesText(reply));
    return true;
}

// Board and processor temperatures.
bool ReadTemperaturePair(InfoReadout& r) {
    std::string reply;
    if (!r.Ask("temp2\r", reply)) return false;
    const auto temperatures = TwoNumbers(reply);
    // A reply without two numbers leaves both fields as they were and does not end the read-out.
    if (!temperatures) return true;
    r.Write(IDC_INFO_TEMP, Degrees((*temperatures)[0]));
    r.Write(IDC_INFO_AUX, Degrees((*temperatures)[1]));
    return true;
}

// Motor voltage, current and power as three lines, and on request the 24 V auxiliary state.
bool ReadMotorPower(InfoReadout& r, bool withAuxiliary) {
    // Several commands go out in one string, each ended by \r, and give one line each. Ask takes
    // the first and Next the others, so the reads below must keep the order of the commands:
    // voltage, current, power, then the auxiliary state.
    const char* command =
        withAuxiliary ? "anain v28\ranain v29\ranain v30\r?vbus\r" : "anain v28\ranain v29\ranain v30\r";
    std::string reply;
    if (!r.Ask(command, reply)) return false;
    r.WriteVolts(IDC_INFO_MOTOR, OneNumber(reply));
    if (!r.Next(reply)) return false;
    if (const auto current = OneNumber(reply)) r.Write(IDC_INFO_MOTOR_CURRENT, Format("%.2lf A", *current));
    if (!r.Next(reply)) return false;
    if (const auto power = OneNumber(reply)) r.Write(IDC_INFO_MOTOR_POWER, Format("%.1lf W", *power));
    if (!withAuxiliary) return true;
    if (!r.Next(reply, kLateLineMs)) return false;
    const std::optional<int> state = OneInt(reply);
    // A line that is no number keeps the old text, while a number other than 0 or 1 empties the
    // field.
    if (!state) return true;
    if (*state == 0 || *state == 1) {
        r.WriteWords(IDC_INFO_AUX, g_TextInfo, *state == 1 ? kTextPowerOn : kTextPowerOff);
    } else {
        r.Write(IDC_INFO_AUX, "");
    }
    return true;
}

bool HasIoCard() {
    return g_CapIoCard1 != 0 || g_CapIoCard2 != 0;
}

bool ReadIoVoltages(InfoReadout& r) {
    std::string reply;
    if (!HasIoCard()) {
        if (!r.Ask("anain v26\r", reply)) return false;
        r.WriteVolts(IDC_INFO_IO, OneNumber(reply));
        return true;
    }
    if (!r.Ask("anain v26\ranain v51\r", reply)) return false;
    const std::optional<double> first = OneNumber(reply);
    r.WriteVolts(IDC_INFO_IO, first);
    // The second line is read even when the first is empty, so that it is not taken for
    // the reply of the next query.
    if (!r.Next(reply)) return false;
    const std::optional<double> second = OneNumber(reply);
    // The second voltage is shown just when the first was readable too.
    if (first && second) r.Write(IDC_INFO_IO2, Format("%.1lf V", *second));
    return true;
}

// Models 0x4.
bool ReadSupplyQrny(InfoReadout& r) {
    constexpr double kDigital = 0.0048828125 * 2;
    // The channel number changes at the same firmware version at which Channel switches its
    // command, so both thresholds have to stay alike.
    const int digitalChannel = g_FirmwareVersion >= 1.459 ? 16 : 15;
    std::optional<double> value;
    if (!r.AskNumber(Channel(digitalChannel), value)) return false;
    // The factor is 0.009765625, so a reading of 512 shows as 5.00 V.
    r.WriteVolts(IDC_INFO_DIGITAL, value, kDigital);
    if (!r.AskNumber(Channel(11), value)) return false;
    r.WriteVolts(IDC_INFO_PSE, value, 0.01527197265625);
    if (!r.AskNumber(Channel(12), value)) return false;
    r.WriteVolts(IDC_INFO_MOTOR, value, 0.0578662109375);
    if (!ReadTemperatureText(r)) return false;
    // Stays "-" unless a usable reading comes, so this field does not keep an old value as the
    // others do.
    std::string io = "-";
    // The threshold lies just under 1.57, so version 1.57 itself passes in spite of floating-point
    // rounding.
    if (g_FirmwareVersion > 1.569989 && HasIoCard()) {
        std::string reply;
        if (!r.Ask("?anain v51\r", reply, kLateLineMs)) return false;
        // A reply without a decimal point is not accepted as a voltage, even when it is a number.
        if (const auto volts = OneNumber(reply); volts && reply.find('.') != std::string::npos)
            io = Volts(*volts);
    } else {
        // Without an I/O card the digital channel is read a second time, so both fields show the
        // same supply.
        if (!r.AskNumber(Channel(digitalChannel), value)) return false;
        if (value) io = Volts(*value * kDigital);
    }
    r.Write(IDC_INFO_IO, io);
    return true;
}

// Models 0x100, 0x400, 0x200 and 0x1000.
bool ReadSupplyWorkbay(InfoReadout& r) {
    const unsigned type = g_ControllerType;
    const bool workbay = (type & 0x500) != 0;
    // The 0x500 models are sorted out first; what is neither workbay nor u2 here is a 0x1000
    // model.
    const bool u2 = !workbay && (type & 0x200) != 0;
    std::optional<double> value;
    if (!r.AskNumber("anain v52\r", value)) return false;
    r.WriteVolts(IDC_INFO_DIGITAL, value);
    if (!r.AskNumber("anain v27\r", value)) return false;
    if (workbay) r.WriteVolts(IDC_INFO_PSE, value);
    // The same channel is a voltage on the workbay models and an on/off signal on the others,
    // hence ON or OFF above or below 0.1.
    if (!workbay && value) r.WriteSignal(IDC_INFO_PSE, *value);
    if (u2) {
        if (!r.AskNumber("anain v28\r", value)) return false;
        r.WriteVolts(IDC_INFO_MOTOR, value);
        // This branch reads no current or power, so the two fields are emptied instead of keeping
        // values from another model.
        r.Write(IDC_INFO_MOTOR_CURRENT, "");
        r.Write(IDC_INFO_MOTOR_POWER, "");
    } else if (!ReadMotorPower(r, false)) {
        return false;
    }
    if (!ReadTemperaturePair(r)) return false;
    if (workbay) return ReadIoVoltages(r);
    if (!r.AskNumber("anain v26\r", value)) return false;
    r.WriteVolts(IDC_INFO_IO, value);
    return true;
}

// Models 0x800 and 0x20.
bool ReadSupplyRuba(InfoReadout& r) {
    std::optional<double> value;
    if (!r.AskNumber("anain v26\r", value)) return false;
    r.WriteVolts(IDC_INFO_DIGITAL, value);
    if (!r.AskNumber("anain v27\r", value)) return false;
    r.WriteVolts(IDC_INFO_PSE, value);
    if (!ReadMotorPower(r, true)) return false;
    // A single temperature is read here, because ReadTemperaturePair would write its second value
    // into the auxiliary field that the line above has just filled.
    if (!ReadTemperatureText(r)) return false;
    if (!r.AskNumber("anain v23\r", value)) return false;
    r.WriteVolts(IDC_INFO_IO, value);
    return true;
}

// Models 0x8 and 0x10: the amplifier supply is read once and serves two fields.
bool ReadAmplifierSupply(InfoReadout& r) {
    std::optional<double> raw;
    if (!r.AskNumber(Channel(12), raw)) return false;
    // Without a number both fields keep their texts and the remaining values are still read.
    if (!raw) return true;
    const double counts = *raw;
    const bool modelU = (g_ControllerType & 0x10) != 0;
    // Model 0x10 has a smaller factor from firmware 1.57 on: a reading of 677 then gives 24.00 V.
    // The limit lies a little under 1.57 so that this version is included.
    const double scale = modelU && g_FirmwareVersion > 1.569959 ? 0.03544921875 : 0.0578662109375;
    const std::string volts = Volts(counts * scale);
    if (!modelU) {
        r.Write(IDC_INFO_PSE, volts);
        r.Write(IDC_INFO_MOTOR, volts);
        return true;
    }
    r.WriteSignal(IDC_INFO_PSE, counts);
    // Up to this version a reading of 0.1 or less shows as not available; later firmware can be
    // asked on another channel, as below.
    if (g_FirmwareVersion <= 1.67699) {
        if (counts > 0.1) {
            r.Write(IDC_INFO_MOTOR, volts);
        } else {
            r.WriteWords(IDC_INFO_MOTOR, g_TextInfo, kTextNotAvailable);
        }
        return true;
    }
    if (counts >= 0.1) {
        r.Write(IDC_INFO_MOTOR, volts);
        return true;
    }
    std::optional<double> motor;
    // Asked when the amplifier channel reads below 0.1; the same factor applies to this reading.
    if (!r.AskNumber("anain v16\r", motor)) return false;
    r.WriteVolts(IDC_INFO_MOTOR, motor, scale);
    return true;
}

bool ReadSupplyXj(InfoReadout& r) {
    std::optional<double> value;
    if (!r.AskNumber(Channel(13), value)) return false;
    // A reading of 1024 gives 5.00 V here; the I/O channel below has twice the factor, so 1024
    // gives 10.00 V there.
    r.WriteVolts(IDC_INFO_DIGITAL, value, 0.0048828125);
    if (!ReadAmplifierSupply(r)) return false;
    if (!ReadTemperatureText(r)) return false;
    if (!r.AskNumber(Channel(10), value)) return false;
    r.WriteVolts(IDC_INFO_IO, value, 2.0 * 0.0048828125);
    return true;
}

// A reading of the older family: an empty reply counts as 0; one that holds anything but its
// value is no reading, and its field shows "-" as after a failed question.
template <class Value>
std::optional<Value> OlderReading(const std::string& reply,
                                  std::optional<Value> (*read)(const std::string&)) {
    // True for an empty reply as well as for one of blanks and line ends, since neither holds
    // another character.
    if (reply.find_first_not_of(" \t\r\n") == std::string::npos) return Value{0};
    return read(reply);
}

// Models 0x2, 0x40, 0x80: every value scales with the reference reading (0 is taken as 1); empty
// replies count as 0. A field whose reading, or the reference, is no reading shows "-".
bool ReadSupplyOlder(InfoReadout& r) {
    std::string reply;
    if (!r.Ask(Channel(15), reply)) return false;
    std::optional<int> reference = OlderReading(reply, OneInt);
    // Keeps the division below from dividing by 0. An empty reference does not compare equal to 0,
    // so it stays empty and the fields show "-".
    if (reference == 0) reference = 1;
    // The 1 just keeps the expression defined; without a reference, scaled does not use k.
    const double k = 2.5 / reference.value_or(1);
    const auto scaled = [&reference, k](const std::optional<double>& value, double factor) {
        return reference && value ? Volts(value.value_or(0.0) * k * factor) : std::string("-");
    };
    // Both supplies follow from the reference alone: a reference of 512 gives 2.5 / 512 * 1024 =
    // 5.00 V in both fields.
    r.Write(IDC_INFO_DIGITAL, scaled(1.0, 1024));
    r.Write(IDC_INFO_IO, scaled(1.0, 1024));
    if (!r.Ask(Channel(11), reply)) return false;
    // With a reference of 512, a reading of 800 gives 800 * 2.5 / 512 * 3.1277 = 12.22 V.
    r.Write(IDC_INFO_PSE, scaled(OlderReading(reply, OneNumber), 3.1277));
    if (!r.Ask(Channel(12), reply)) return false;
    r.Write(IDC_INFO_MOTOR, scaled(OlderReading(reply, OneNumber), 11.851));
    if (g_FirmwareVersion > 1.319) return ReadTemperatureText(r);
    if (!r.Ask(Channel(14), reply)) return false;
    const std::optional<int> counts = OlderReading(reply, OneInt);
    // Whole degrees, rounded down by the integer division: 51 counts with a reference of 512 give
    // 12750 / 512 = 24. The product is formed in long long so that a large count cannot overflow.
    r.Write(IDC_INFO_TEMP,
            counts && reference
                ? Format("%lld °C", static_cast<long long>(counts.value_or(0)) * 250 / reference.value_or(1))
                : std::string("-"));
    return true;
}

bool ReadSupply(InfoReadout& r) {
    const unsigned type = g_ControllerType;
    // The first group that matches decides, and a type with none of these bits counts as one of
    // the older family.
    if ((type & 0x4) != 0) return ReadSupplyQrny(r);
    if ((type & 0x1700) != 0) return ReadSupplyWorkbay(r);
    if ((type & 0x820) != 0) return ReadSupplyRuba(r);
    if ((type & 0x18) != 0) return ReadSupplyXj(r);
    return ReadSupplyOlder(r);
}

void ReadLiveValues(InfoReadout& r) {
    // Type 1 has no live values here, so its fields are left alone.
    if (g_ControllerType == 1) return;
    if (!ReadAmplifiers(r) || !r.MayGoOn() || !ReadSupply(r)) return;
    // The page needs neither the returned id nor the wheel state, just the text.
    r.worker().GetHdiIdText(kPage, IDC_INFO_HDI, nullptr);
}

// The device id and the text behind its name, from the input-device query of the firmware.
struct HdiReading {
    int id = kNoDevice;
    std::string tail;
};

bool ReadHdiDevice(InfoReadout& r, HdiReading& reading) {
    std::string reply;
    if (g_FirmwareVersion >= 1.38) {
        if (!r.Ask("hdi\r", reply)) return false;
        const auto device = TwoInts(reply);
        // A reply without two numbers is treated like a failed query: the fields are reset and the
        // read-out ends.
        if (!device) {
            r.worker().ResetControllerInfo();
            return false;
        }
        const auto [id, load] = *device;
        // Id 3 at 45 percent gives " [ID: 3  45%]"; the fixed widths keep the text from shifting
        // as the load changes.
        reading = {id, Format(" [ID:%2d %3d%%]", id, load)};
        return true;
    }
    if (!r.Ask("?anain c 9\r", reply)) return false;
    // A reply that is no number counts as 0, which HdiIdFromDivider turns into device id 0.
    const int divider = OneInt(reply).value_or(0);
    reading = {HdiIdFromDivider(divider), Format(" [ID_DAC:%2d]", divider)};
    return true;
}

}  // namespace

void ReadControllerInfoTask(CMorvaThread& worker, std::int32_t part, std::int32_t) {
    // Fits the method to the two-number form of a worker task; the second number is not used.
    worker.ReadControllerInfo(part);
}

void CMorvaThread::ReadControllerInfo(int part) {
    InfoReadout r(*this);
    if (!r.MayGoOn()) return;
    if (part == 0) {
        ReadIdentity(r);
    } else {
        ReadLiveValues(r);
    }
}

void CMorvaThread::ResetControllerInfo() {
    // Does nothing once stopped or disconnected, so "-" does not replace the "---" the page sets
    // without a connection.
    if (!WorkerMayGoOn(*this)) return;
    for (int id : kInfoValueFields) SetWindowTextIfChanged(kPage, id, "-");
    for (int id : kResetEmpty) SetWindowTextIfChanged(kPage, id, "");
}

int CMorvaThread::GetHdiIdText(WorkerTarget target, int controlId, int* wheel) {
    // Cleared before the first possible return, so the caller gets a defined value even when
    // nothing could be asked.
    if (wheel != nullptr) *wheel = 0;
    InfoReadout r(*this);
    // Looked at again after each exchange, because the window can be gone by the time a reply is
    // in.
    const auto targetExists = [&] { return m_pMainDlg != nullptr && m_pMainDlg->window(target) != nullptr; };
    if (!r.MayGoOn() || !targetExists()) return kNoDevice;
    bool wheelFound = false;
    // Older firmware and type 1 are not asked for the wheel, which then counts as absent.
    if (g_ControllerType != 1 && g_FirmwareVersion > 1.373) {
        std::string reply;
        if (!r.Ask("?zwheel\r", reply)) return kNoDevice;
        wheelFound = OneInt(reply).value_or(0) == 1;
        if (wheel != nullptr) *wheel = wheelFound ? 1 : 0;
    }
    if (!r.MayGoOn() || !targetExists()) return kNoDevice;
    HdiReading reading;
    if (!ReadHdiDevice(r, reading)) return kNoDevice;
    // Keeps a negative id away from the table index below. Ids above 17 pass through, are shown by
    // their tail alone and are returned as they are.
    const int id = reading.id < 0 ? kNoDevice : reading.id;
    if (!r.MayGoOn() || !targetExists()) return kNoDevice;
    // Holds copies of the id, the wheel flag and the tail, since the locals of this call may be
    // gone when it runs.
    SetWindowTextIfChanged(target, controlId, [id, wheelFound, tail = reading.tail] {
        if (id > kLastNamedDevice) return tail;
        std::string text = g_TextHdiDevices[static_cast<std::size_t>(id)];
        if (wheelFound) text += g_TextInfo[kTextWheel];
        return text + tail;
    });
    return id;
}

// ---- Reply rules -------------------------------------------------------------------

int HardwareRevision(const std::string& serial, unsigned controllerType) {
    // The revision is the fifth of nine characters; -1 means that none is known and leads
    // ModelWord to its general name.
    if (controllerType == 1 || serial.size() != 9) return -1;
    const char c = serial[4];
    // A serial is text ("13110-021"): the number it begins with tells one that was never set.
    if (c == '0' && FirstInt(serial).value_or(0) == 0) return -1;
    // "13110-021" has '0' there and begins with 13110, so its revision is 0. Letters go on from
    // 10: 'C' gives 12, while a lower-case letter gives -1.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

const char* ModelWord(int revision, int qrn) {
    static constexpr const char* kByRevision[] = {
        "Workbay, ",          "Workbay-E, ",   "V2/Hexum, ", "V3/Tesmo/wob, ", "Ruba, ",
        "Merant, ",           "Palvorine, ",   "HYD, ",      "3 ruba, ",       "FPK1987V02, ",
        "MORVA Workbay HE, ", "Palvorine 2, ", "QRNY 2, ",   "3 ruba 2, ",     "osKelan, ",
    };
    // Tested before the "?qrn" value, so an unknown revision gives the general name whatever the
    // controller answered.
    if (revision < 0) return "MORVA, ";
    // The table is indexed by revision: 0 is "Workbay, " and 12 is "QRNY 2, ". Revisions past its
    // end fall back to the general name, so new entries belong at the end.
    if (qrn == 0)
        return revision < static_cast<int>(std::size(kByRevision)) ? kByRevision[revision] : "MORVA, ";
    // Revisions 12 and 1 have their own words here; the others share "QRN, ".
    if (qrn == 1) return revision == 12 ? "QRN-Y2, " : revision == 1 ? "QRN-Y, " : "QRN, ";
    return "Unknown Controller, ";
}

std::string DetText(int code) {
    const auto bits = static_cast<unsigned>(code);
    // Six digits are used once bit 20 or a higher one is set: 0x120034 gives "DET=0x120034",
    // 0x20034 gives "DET=0x20034". A negative code takes the five-digit form. The page cuts the
    // first four characters to read the code back, so the "DET=" must stay that long.
    if (code >= 0x100000) return Format("DET=0x%06x", bits & 0xFFFFFFu);
    return Format("DET=0x%05x", bits & 0xFFFFFu);
}

std::string EncoderAxesText(const std::string& enctypeReply) {
    static constexpr const char* kKinds[] = {" [MR]",        " [TTL]", " [1Vpp]",    " [BiSS]",
                                             " [BiSS+1Vpp]", " [SSI]", " [SSI+1Vpp]"};
    int kinds[4] = {};
    const int n = IntList(enctypeReply, kinds, 4);
    std::string text = " ";
    for (int axis = 0; axis < 4; ++axis) {
        const int kind = kinds[axis];
        // The count has to be checked because entries not filled in are 0, which would read as "
        // [MR]". Three kinds 1, 1 and 4 give " [TTL]" twice, then " [BiSS+1Vpp]" and "[---]" for
        // A.
        if (axis >= n || kind < 0) {
            text += "[---]";
        } else if (kind < static_cast<int>(std::size(kKinds))) {
            text += kKinds[kind];
        } else {
            // A kind beyond the table is shown by its number, so a new one still can be told
            // apart.
            text += Format("[%d]", kind);
        }
    }
    return text;
}

std::string EncoderKindName(int code, int language) {
    static constexpr std::pair<unsigned, int> kRows[] = {
        {0x1, 17}, {0x2, 18}, {0x4, 19}, {0x8, 21}, {0x200008, 22}, {0x200000, 23},
    };
    const unsigned kind = static_cast<unsigned>(code) & 0x20000Fu;
    // The masked bits must match a row exactly, so the order of the rows does not matter, and a
    // mix such as 0x3 counts as not available.
    for (const auto& [bits, row] : kRows)
        if (kind == bits) return g_TextClosedLoopEncoder.at(language, static_cast<std::size_t>(row));
    static constexpr const char* kNone[] = {"Not available", "Nicht verfügbar", "Non-existante"};
    return kNone[TextRow(language)];
}

std::string MaxCurrentText(const std::string& reply) {
    double amps[4] = {};
    const int n = NumberList(reply, amps, 4);
    // Returns nothing at all, without the leading comma, so the model line does not end in a stray
    // separator.
    if (n == 0) return {};
    std::string text = ",";
    for (int axis = 0; axis < n; ++axis) text += Format(" [%c %.2lfA]", kAxisLetters[axis], amps[axis]);
    return text;
}

std::string AxisStateText(const std::string& reply) {
    int states[4] = {};
    const int n = IntList(reply, states, 4);
    if (n == 0) return {};
    std::string text = ",";
    for (int axis = 0; axis < n; ++axis) {
        const char letter = kAxisLetters[axis];
        // States 1, 0 and -1 give ", [X Ena] [Y Dis] [Z Off]"; an axis with another value is left
        // out.
        if (states[axis] == 1) text += Format(" [%c Ena]", letter);
        if (states[axis] == 0) text += Format(" [%c Dis]", letter);
        if (states[axis] == -1) text += Format(" [%c Off]", letter);
    }
    return text;
}

const char* AccessorySuffix(unsigned controllerType, int loaderSubType) {
    // Compares the whole type, not single bits as the model masks do, so a type with one more bit
    // set gets no suffix until it has its own case.
    switch (controllerType) {
        case 0x1000004:
        case 0x1000100:
            return " PQ";
        case 0x3000004:
            return " QB";
        case 0x1000010:
            return " LINDOW";
        case 0x5000004:
        case 0x15000100:
            // The subtype tells apart accessories that share a type: 0x15000100 with 0x3000 gives
            // " KX+KXL", and an unlisted subtype gives nothing.
            if (loaderSubType == 0x2000) return " KX";
            if (loaderSubType == 0x3000) return " KX+KXL";
            if (loaderSubType == 0x4000) return " KXL";
            return "";
        case 0x9000100:
            return " BRASK";
        case 0x5000100:
            if (loaderSubType == 0x6000) return " KRD Scanner (Manual)";
            if (loaderSubType == 0x7000) return " KRD Scanner Master";
            if (loaderSubType == 0x8000) return " KRD Loader";
            return "";
        default:
            return "";
    }
}

int HdiIdFromDivider(int reading) {
    // Also catches negative readings, which the rounding below is not meant for.
    if (reading < 32) return 0;
    // Rounds to the nearest multiple of 64: 95 gives 127 / 64 = 1 and 96 gives 128 / 64 = 2. The
    // sum is formed in long long so that adding 32 cannot overflow, and results above 16 are held
    // at 16.
    const long long id = (static_cast<long long>(reading) + 32) / 64;
    return id > kNoDevice ? kNoDevice : static_cast<int>(id);
}
