#include "link/connect_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/language.h"
#include "link/morva_driver.h"
#include "platform/port_map.h"
#include "texts/text_tables.h"

namespace {

constexpr int kHighestComPort = 255;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

ConnectTarget ParseComText(const std::string& text, std::size_t com) {
    // Every digit counts: a listed COM100 must not open COM10.
    std::size_t end = com + 3;
    int number = 0;
    while (end < text.size() && IsDigit(text[end]) && number <= kHighestComPort) {
        number = number * 10 + (text[end] - '0');
        ++end;
    }
    if (end == com + 3 || number < 1 || number > kHighestComPort) return {-4, false, {}};
    char name[24];
    std::snprintf(name, sizeof name, number < 10 ? "COM%d" : "\\\\.\\COM%d", number);
    return {0, false, name};
}

ConnectTarget ParseAddressText(const std::string& text) {
    const bool shaped = text.size() >= 7 && text.size() <= 15 && text.find('C') == std::string::npos &&
                        text.find('.') != std::string::npos;
    if (!shaped) return {-3, false, {}};
    return {0, true, text};
}

enum class PortFault { Missing, InUse, NotOpenable };

// Opens the port's device once more to tell a missing port from one held by another
// program; the driver holds its ports exclusively, as other serial programs do.
PortFault TrialOpen(const std::string& port) {
    const std::string device = portmap::resolve(port);
    if (device.empty()) return PortFault::Missing;
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ENXIO || errno == ENODEV)
            return PortFault::Missing;
        if (errno == EBUSY || errno == EACCES) return PortFault::InUse;
        return PortFault::NotOpenable;
    }
    ::close(fd);
    return PortFault::NotOpenable;
}

// The seven connection-failure texts, English, German, French.
enum Case {
    kTimeoutCom,
    kTimeoutAddress,
    kPortMissing,
    kPortInUse,
    kPortNotOpenable,
    kUnreachable,
    kOutOfRange
};

const char* const kCaseTexts[3][7] = {
    {
        "%s: no response (switched off, wrong baud rate, or no MORVA).",
        "%s is not responding (probably already connected or in use, only one connection allowed, or not a "
        "MORVA device).",
        "%s does not exist (port not present).",
        "%s is already in use (by another application).",
        "%s could not be opened (not present or in use).",
        "%s is not reachable (switched off, not present, or network problem).",
        "%s is invalid (port/address out of range).",
    },
    {
        "%s: keine Rückmeldung (ausgeschaltet, falsche Baudrate oder keine MORVA).",
        "%s antwortet nicht (vermutlich bereits verbunden bzw. belegt, da nur eine Verbindung möglich, oder "
        "kein "
        "MORVA-Gerät).",
        "%s existiert nicht (Port nicht vorhanden).",
        "%s ist bereits belegt (durch eine andere Anwendung).",
        "%s konnte nicht geöffnet werden (nicht vorhanden oder belegt).",
        "%s ist nicht erreichbar (ausgeschaltet, nicht vorhanden oder Netzwerkproblem).",
        "%s ist ungültig (Port/Adresse außerhalb des erlaubten Bereichs).",
    },
    {
        "%s : pas de réponse (éteinte, mauvaise vitesse, ou pas de MORVA).",
        "%s ne répond pas (probablement déjà connectée ou occupée, une seule connexion possible, ou pas un "
        "appareil MORVA).",
        "%s n'existe pas (port absent).",
        "%s est déjà utilisé (par une autre application).",
        "%s n'a pas pu être ouvert (absent ou occupé).",
        "%s n'est pas accessible (éteint, absent ou problème de réseau).",
        "%s est invalide (port/adresse hors plage).",
    },
};

std::string CaseText(Case which, const std::string& port) {
    const std::string pattern = kCaseTexts[TextRow(g_Language)][which];
    const std::size_t at = pattern.find("%s");
    return pattern.substr(0, at) + port + pattern.substr(at + 2);
}

Case FaultCase(PortFault fault) {
    if (fault == PortFault::Missing) return kPortMissing;
    return fault == PortFault::InUse ? kPortInUse : kPortNotOpenable;
}

bool StartsWithCom(const std::string& port) {
    return port.size() >= 3 && (port[0] | 0x20) == 'c' && (port[1] | 0x20) == 'o' && (port[2] | 0x20) == 'm';
}

}  // namespace

ConnectTarget ParsePortText(const std::string& text) {
    const std::size_t com = text.find("COM");
    return com != std::string::npos ? ParseComText(text, com) : ParseAddressText(text);
}

std::string FormatConnectError(int result, const std::string& port) {
    const bool comPort = StartsWithCom(port);
    switch (result) {
        case MORVA_ERR_COMM:  // the link was lost while the controller was being asked
        case MORVA_ERR_TIMEOUT:
        case MORVA_ERR_SEND:
            return CaseText(comPort ? kTimeoutCom : kTimeoutAddress, port);
        case MORVA_ERR_OPEN:
            return CaseText(comPort ? FaultCase(TrialOpen(port)) : kUnreachable, port);
        case MORVA_ERR_RANGE:
            return CaseText(kOutOfRange, port);
        default:
            return g_TextConnect[16];
    }
}

ui::Answer AskUser(const std::string& text, const char* caption, ui::Buttons buttons, ui::Icon icon,
                   int defaultButton) {
    return ui::prompter().messageBox({text, caption, buttons, icon, defaultButton, std::nullopt});
}
