#include "pages/io/hdi_readout.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_exchange.h"
#include "link/worker_messages.h"
#include "pages/io/hdi_info_page.h"
#include "pages/io/hdi_rules.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

constexpr WorkerTarget kPage = WorkerTarget::HdiInfoPage;
constexpr int kReplySize = 63;
constexpr int kReadMs = 200;
constexpr int kIdentifyMs = 250;
constexpr int kKeyLatchMs = 150;
constexpr int kIdentifying = 17;
constexpr int kNotConnected = 16;
constexpr unsigned kNoAnalogChannels = 0x1FF0;
constexpr unsigned kKeyReference = 0x18;
constexpr unsigned kUnscaledKeys = 0x200008;

// Worker only; atomic so that tests may look while it rests.
std::atomic<int> s_digitalTick{0};
std::atomic<int> s_digitalLastId{kIdentifying};
std::atomic<int> s_digitalWheel{0};
std::atomic<int> s_analogCounter{0};
std::atomic<int> s_analogLastId{kHdiNoDevice};
std::atomic<int> s_analogWheel{0};

// The worker may go on: no stop request and the diagnosis page still there.
bool MayGoOn(CMorvaThread& worker) {
    return worker.NotStopped() && !worker.MainWindowGone() && worker.m_pMainDlg->window(kPage) != nullptr;
}

void Flush() {
    if (g_Driver != nullptr) g_Driver->TVQ_FlushBuffer(0);
}

// One reply line; a null command reads the next line of an earlier multi-command string.
bool Ask(const char* command, char* reply, int timeoutMs = kReadMs) {
    reply[0] = '\0';
    return g_Driver != nullptr && WorkerExchange(command, reply, kReplySize, timeoutMs) == 0;
}

// Up to four integers of a reply; how many were read (0 for none, or for a reply that is no
// such list as a whole).
int ScanInts(const char* reply, int (&v)[4]) {
    return IntList(reply, v, 4);
}

// The one integer of a reply line, when it holds exactly one.
bool OneValue(const char* reply, int& value) {
    const std::optional<int> one = OneInt(reply);
    if (!one) return false;
    value = *one;
    return true;
}

// A sine/cosine pair of a reply line, when it holds exactly two.
bool Pair(const char* reply, int& sine, int& cosine) {
    const auto pair = TwoInts(reply);
    if (!pair) return false;
    sine = (*pair)[0];
    cosine = (*pair)[1];
    return true;
}

bool IsCoaxialDrive(int id) {
    return id == 1 || id == 3;
}

bool IsJoystick(int id) {
    return id == 10 || id == 12 || id == 15;
}

// How a read-out step ended: on to the next, or the request is over.
enum class Step { Next, End };

// A failed exchange: the input is flushed and the request ends.
Step Failed() {
    Flush();
    return Step::End;
}

// ---- Steps both read-outs share ----------------------------------------------------------

// The four keys, latched unless the sequence restarts; an answer of another count is passed over.
Step ReadKeys(CMorvaThread& worker, int wParam) {
    const bool latched = g_FirmwareVersion >= 1.333 && wParam != 1;
    char reply[kReplySize + 1];
    if (!Ask(latched ? "keyl\r" : "key\r", reply)) return Failed();
    int v[4] = {};
    const int n = ScanInts(reply, v);
    if (n == 0) return Failed();
    if (n != 4) return Step::Next;
    constexpr int kBits[4] = {0x1, 0x10, 0x100, 0x1000};
    int bits = 0;
    for (int k = 0; k < 4; ++k) {
        if (v[k] == 1) bits |= kBits[k];
    }
    worker.PostToWindow(kPage, WM_HDI_KEYS, bits, 0);
    return Step::Next;
}

// "?isvel": the velocities read, the fields beyond them cleared. The bool tells whether the
// exchange itself failed (as against a reply without numbers).
Step ReadVelocities(CMorvaThread& worker, bool& exchangeFailed) {
    char reply[kReplySize + 1];
    exchangeFailed = !Ask("?isvel\r", reply);
    if (exchangeFailed) return Failed();
    double v[4] = {};
    const int n = NumberList(reply, v, 4);
    if (n <= 0) return Failed();
    for (int k = 0; k < 4; ++k) {
        char text[32] = "";
        if (k < n) std::snprintf(text, sizeof text, "%.3lf", v[k]);
        worker.SetWindowTextIfChanged(kPage, kHdiVelocities[k], text);
    }
    return Step::Next;
}

// "?hdisi": the speed indices read; fields beyond them keep their text.
Step ReadSpeedIndices(CMorvaThread& worker, bool& exchangeFailed) {
    char reply[kReplySize + 1];
    exchangeFailed = !Ask("?hdisi\r", reply);
    if (exchangeFailed) return Failed();
    int v[4] = {};
    const int n = ScanInts(reply, v);
    if (n == 0) return Failed();
    for (int k = 0; k < n; ++k)
        worker.SetWindowTextIfChanged(kPage, kHdiSpeedIndices[k], std::to_string(v[k]));
    return Step::Next;
}

// "?hdisiw" or "?zwpos" into its field; a reply of another count than one is passed over.
Step ReadWheelValue(CMorvaThread& worker, const char* command, int field, bool& exchangeFailed) {
    char reply[kReplySize + 1];
    exchangeFailed = !Ask(command, reply);
    if (exchangeFailed) return Failed();
    int v[4] = {};
    const int n = ScanInts(reply, v);
    if (n == 0) return Failed();
    if (n == 1) worker.SetWindowTextIfChanged(kPage, field, std::to_string(v[0]));
    return Step::Next;
}

// The wheel's speed index and position count, as far as the firmware has them.
Step ReadWheel(CMorvaThread& worker, bool& exchangeFailed) {
    exchangeFailed = false;
    if (g_FirmwareVersion >= 1.6 &&
        ReadWheelValue(worker, "?hdisiw\r", IDC_HDIINFO_WHEEL_INDEX, exchangeFailed) == Step::End)
        return Step::End;
    if (!MayGoOn(worker)) return Step::End;
    if (g_FirmwareVersion >= 1.649 &&
        ReadWheelValue(worker, "?zwpos\r", IDC_HDIINFO_WHEEL_POS, exchangeFailed) == Step::End)
        return Step::End;
    return Step::Next;
}

// ---- Digital read-out --------------------------------------------------------------------

// An identification that went wrong: the next request identifies again and posts the device.
Step IdentificationLost() {
    s_digitalTick = 3;
    s_digitalLastId = kIdentifying;
    return Step::End;
}

Step IdentifyDigital(CMorvaThread& worker) {
    char reply[kReplySize + 1];
    if (!Ask("hdi\rzwheel\r", reply, kIdentifyMs)) {
        Flush();
        return IdentificationLost();
    }
    const auto identity = TwoInts(reply);
    if (!identity) {
        Flush();
        return IdentificationLost();
    }
    // The second number of the line means nothing to this read-out.
    const int received = (*identity)[0];
    if (!MayGoOn(worker) || g_Driver == nullptr) return IdentificationLost();
    int wheels = 0;
    if (!Ask(nullptr, reply, kIdentifyMs) || !OneValue(reply, wheels)) {
        Flush();
        s_digitalTick = 3;
        s_digitalWheel = 0;
        return Step::End;
    }
    const int shown = received < 0 ? kNotConnected : received;
    const int wheel = wheels > 0 ? 1 : 0;
    if (shown != s_digitalLastId || shown != g_HdiInfo.DeviceId() || wheel != s_digitalWheel) {
        s_digitalLastId = shown;
        s_digitalWheel = wheel;
        const int flags = (g_FirmwareVersion > 1.67 && IsCoaxialDrive(shown) ? 1 : 0) | (wheel != 0 ? 2 : 0);
        worker.PostToWindow(kPage, WM_HDI_DEVICE, shown, flags);
    }
    worker.SetWindowTextIfChanged(kPage, IDC_HDIINFO_DEVICE_TEXT, [received, wheel] {
        return DigitalDeviceText(received, wheel != 0, g_Language);
    });
    return Step::Next;
}

Step ReadDigitalAmplitudes(CMorvaThread& worker) {
    char reply[kReplySize + 1];
    if (!Ask("hdiamp\r", reply)) return Failed();
    int v[4] = {};
    const int n = ScanInts(reply, v);
    if (n == 0) return Failed();
    if (n >= 2) worker.PostToWindow(kPage, WM_HDI_AMPLITUDE, v[0], v[1]);
    return Step::Next;
}

// The deflection of a digital joystick in percent, channels 40 to 43 into the first four fields.
Step ReadJoystickDeflection(CMorvaThread& worker) {
    char reply[kReplySize + 1];
    if (!Ask("anain c40\ranain c41\ranain c42\ranain c43\r", reply)) {
        s_digitalTick = 3;
        return Failed();
    }
    for (int k = 0; k < 4; ++k) {
        int value = 0;
        if ((k > 0 && !Ask(nullptr, reply)) || !OneValue(reply, value)) {
            s_digitalTick = 3;
            return Failed();
        }
        worker.SetWindowTextIfChanged(kPage, kHdiChannelFields[k], std::to_string(value));
    }
    return Step::Next;
}

Step ReadDigitalDeviceValues(CMorvaThread& worker) {
    const int id = s_digitalLastId;
    if (g_FirmwareVersion > 1.67 && IsCoaxialDrive(id)) return ReadDigitalAmplitudes(worker);
    if (g_FirmwareVersion > 1.6 && IsJoystick(id)) return ReadJoystickDeflection(worker);
    return Step::Next;
}

// A periodic query of the digital read-out; a failed exchange makes the next request
// identify again. False ends the request.
template <class Read>
bool Periodic(CMorvaThread& worker, Read read) {
    if (!MayGoOn(worker)) return false;
    bool exchangeFailed = false;
    const Step step = read(exchangeFailed);
    if (step == Step::End && exchangeFailed) s_digitalTick = 3;
    return step == Step::Next;
}

void RunDigital(CMorvaThread& worker, int wParam) {
    int tick = s_digitalTick + 1;
    if (wParam == 1) tick = 0;
    s_digitalTick = tick;
    if ((tick & 3) == 0 && IdentifyDigital(worker) == Step::End) return;
    if (!MayGoOn(worker) || ReadDigitalDeviceValues(worker) == Step::End) return;
    if (!MayGoOn(worker) || ReadKeys(worker, wParam) == Step::End) return;
    if ((tick & 1) != 0 &&
        !Periodic(worker, [&worker](bool& failed) { return ReadVelocities(worker, failed); }))
        return;
    if ((tick & 3) == 3 &&
        !Periodic(worker, [&worker](bool& failed) { return ReadSpeedIndices(worker, failed); }))
        return;
    if ((tick & 3) == 2) Periodic(worker, [&worker](bool& failed) { return ReadWheel(worker, failed); });
}

// ---- Analog read-out ---------------------------------------------------------------------

// The device's raw channels 0 to 9; the newer families have none to show.
Step ReadAnalogChannels(CMorvaThread& worker) {
    constexpr int kFieldOfChannel[10] = {1567, 1569, 1571, 1573, 1575, 1568, 1570, 1572, 1574, 1576};
    const bool none = (g_ControllerType & kNoAnalogChannels) != 0;
    for (int channel = 0; channel < 10; ++channel) {
        if (!MayGoOn(worker)) return Step::End;
        int value = 0;
        if (!none) {
            char command[24];
            char reply[kReplySize + 1];
            std::snprintf(command, sizeof command, "?anain c%d\r", channel);
            if (!Ask(command, reply) || !OneValue(reply, value)) {
                s_analogLastId = kHdiNoDevice;
                s_analogCounter = 0;
                return Failed();
            }
        }
        worker.SetWindowTextIfChanged(kPage, kFieldOfChannel[channel], none ? "" : std::to_string(value));
    }
    return Step::Next;
}

void IdentifyAnalog(CMorvaThread& worker) {
    int wheel = 0;
    const int id = worker.GetHdiIdText(kPage, IDC_HDIINFO_DEVICE_TEXT, &wheel);
    s_analogWheel = wheel;
    if (id == s_analogLastId && id == g_HdiInfo.DeviceId()) return;
    s_analogLastId = id;
    const int flags = (g_FirmwareVersion > 1.5 && IsCoaxialDrive(id) ? 1 : 0) | (wheel != 0 ? 2 : 0);
    worker.PostToWindow(kPage, WM_HDI_DEVICE, id, flags);
}

// An exchange of the key voltage or the offsets and factors went wrong: the sequence restarts.
Step CounterLost() {
    s_analogCounter = 0;
    return Failed();
}

// The key voltage of a coaxial drive, against the reference where the controller has one.
Step ReadKeyVoltage(CMorvaThread& worker) {
    char reply[kReplySize + 1];
    int voltage = 0;
    if (!Ask("?anain c 4\r", reply)) return CounterLost();
    if (!OneValue(reply, voltage)) return Failed();
    if ((g_ControllerType & kKeyReference) != 0) {
        if (!MayGoOn(worker)) return Step::End;
        int reference = 0;
        if (!Ask("?anain c 11\r", reply)) return CounterLost();
        if (!OneValue(reply, reference)) return Failed();
        if ((g_ControllerType & kUnscaledKeys) != kUnscaledKeys && reference > 0)
            voltage = static_cast<int>(static_cast<long long>(voltage) * 1024 / reference);
    }
    worker.PostToWindow(kPage, WM_HDI_KEY_VOLTAGE, voltage, 0);
    return Step::Next;
}

// Offsets and factors of both channels, sent at once and read line by line.
Step ReadOffsetsAndFactors(CMorvaThread& worker) {
    if (g_Driver == nullptr ||
        g_Driver->TVQ_SendString("?anain c 34\r?anain c 35\r?anain c 36\r?anain c 37\r", nullptr, 0, 0,
                                 kReadMs) != 0)
        return CounterLost();
    constexpr unsigned kMessages[4] = {WM_HDI_JOY1_OFFSET, WM_HDI_JOY2_OFFSET, WM_HDI_PAIR_C36,
                                       WM_HDI_PAIR_C37};
    for (unsigned message : kMessages) {
        char reply[kReplySize + 1];
        int sine = 0;
        int cosine = 0;
        if (!Ask(nullptr, reply)) return CounterLost();
        if (!Pair(reply, sine, cosine)) return Failed();
        worker.PostToWindow(kPage, message, sine, cosine);
    }
    return Step::Next;
}

Step ReadCoaxialDrive(CMorvaThread& worker, int counter) {
    char reply[kReplySize + 1];
    int sine = 0;
    int cosine = 0;
    if (!Ask("?anain c 32\r?anain c 33\r", reply) || !Pair(reply, sine, cosine)) return Failed();
    worker.PostToWindow(kPage, WM_HDI_JOY1, sine, cosine);
    if (!Ask(nullptr, reply) || !Pair(reply, sine, cosine)) return Failed();
    worker.PostToWindow(kPage, WM_HDI_JOY2, sine, cosine);
    if (s_analogLastId == 3 && (g_ControllerType & kNoAnalogChannels) == 0 &&
        (!MayGoOn(worker) || ReadKeyVoltage(worker) == Step::End))
        return Step::End;
    if ((counter & 3) == 0 && (!MayGoOn(worker) || ReadOffsetsAndFactors(worker) == Step::End))
        return Step::End;
    return Step::Next;
}

void RunAnalog(CMorvaThread& worker, int wParam) {
    if (wParam == 1) s_analogCounter = 0;
    if (ReadAnalogChannels(worker) == Step::End || !MayGoOn(worker)) return;
    const int counter = ++s_analogCounter;
    if ((counter & 3) == 1) IdentifyAnalog(worker);
    if (!MayGoOn(worker)) return;
    if (g_FirmwareVersion > 1.5 && IsCoaxialDrive(s_analogLastId) &&
        ReadCoaxialDrive(worker, counter) == Step::End)
        return;
    if (g_ControllerType != 1 && g_FirmwareVersion >= 1.22 &&
        (!MayGoOn(worker) || ReadKeys(worker, wParam) == Step::End))
        return;
    bool failed = false;
    if ((counter & 1) != 0 && g_FirmwareVersion >= 1.38 &&
        (!MayGoOn(worker) || ReadVelocities(worker, failed) == Step::End))
        return;
    if ((counter & 3) == 0 && g_FirmwareVersion >= 1.4589 &&
        (!MayGoOn(worker) || ReadSpeedIndices(worker, failed) == Step::End))
        return;
    if ((counter & 3) == 2 && MayGoOn(worker)) ReadWheel(worker, failed);
}

}  // namespace

void ReadDigitalHdiInfo(CMorvaThread& worker, std::int32_t wParam, std::int32_t) {
    if (!MayGoOn(worker)) return;
    RunDigital(worker, wParam);
}

void ReadAnalogHdiInfo(CMorvaThread& worker, std::int32_t wParam, std::int32_t) {
    if (!MayGoOn(worker)) return;
    RunAnalog(worker, wParam);
}

HdiReadoutState HdiReadoutStateNow() {
    return {s_digitalTick, s_digitalLastId, s_digitalWheel, s_analogCounter, s_analogLastId, s_analogWheel};
}

void ResetHdiReadoutState() {
    s_digitalTick = 0;
    s_digitalLastId = kIdentifying;
    s_digitalWheel = 0;
    s_analogCounter = 0;
    s_analogLastId = kHdiNoDevice;
    s_analogWheel = 0;
}
