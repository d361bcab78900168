#include "link/connect_target.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/language.h"
#include "link/morva_driver.h"
#include "platform/port_map.h"
#include "platform/tcp_port.h"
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

enum class PortFault { Missing, InUse, NoPermission, NotOpenable };

// Opens the port's device once more to tell a missing port from one held by another
// program (the driver locks the ports it holds, as other serial programs do) and
// from one this user may not open.
PortFault TrialOpen(const std::string& port) {
    const std::string device = portmap::resolve(port);
    if (device.empty()) return PortFault::Missing;
    switch (portmap::trialOpen(device)) {
        case ENOENT:
        case ENOTDIR:
        case ENXIO:
        case ENODEV:
            return PortFault::Missing;
        case EBUSY:
            return PortFault::InUse;
        case EACCES:
        case EPERM:
            return PortFault::NoPermission;
        default:
            return PortFault::NotOpenable;
    }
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

// A port this user may not open, with the way to the right to open it. "%s" is one port
// or several, each with its device; "%g" the group that may open them. The serial ports of
// Debian belong to "dialout"; another group is named as it is; where the device's group may
// not open it either (a pseudo-terminal, root:root 0600), joining a group does not help,
// and "%o" is its owner, "%m" its permission bits. A device that cannot be looked at gets
// the first sentence only.
enum PermissionCase { kDialoutGroup, kOtherGroup, kNoGroup, kUnknownDevice };

const char* const kPermissionTexts[3][4] = {
    {
        "Permission denied on %s: this user account may not open serial ports.\n\n"
        "On Debian, join the group \"dialout\" (sudo adduser $USER dialout), then log out and "
        "log in again.",
        "Permission denied on %s: this user account may not open devices of the group \"%g\".\n\n"
        "Join the group \"%g\" (sudo adduser $USER %g), then log out and log in again.",
        "Permission denied on %s: this user account may not open it (owner \"%o\", group \"%g\", "
        "mode %m), and joining a group does not help.",
        "Permission denied on %s: this user account may not open it.",
    },
    {
        "Zugriff verweigert auf %s: dieses Benutzerkonto darf keine seriellen Schnittstellen "
        "öffnen.\n\nUnter Debian der Gruppe \"dialout\" beitreten (sudo adduser $USER dialout), "
        "dann ab- und wieder anmelden.",
        "Zugriff verweigert auf %s: dieses Benutzerkonto darf keine Geräte der Gruppe \"%g\" "
        "öffnen.\n\nDer Gruppe \"%g\" beitreten (sudo adduser $USER %g), dann ab- und wieder "
        "anmelden.",
        "Zugriff verweigert auf %s: dieses Benutzerkonto darf es nicht öffnen (Besitzer \"%o\", "
        "Gruppe \"%g\", Modus %m), und ein Gruppenbeitritt hilft nicht.",
        "Zugriff verweigert auf %s: dieses Benutzerkonto darf es nicht öffnen.",
    },
    {
        "Permission refusée sur %s : ce compte utilisateur n'a pas le droit d'ouvrir les ports "
        "série.\n\nSous Debian, rejoindre le groupe \"dialout\" (sudo adduser $USER dialout), puis "
        "fermer la session et se reconnecter.",
        "Permission refusée sur %s : ce compte utilisateur n'a pas le droit d'ouvrir les "
        "périphériques du groupe \"%g\".\n\nRejoindre le groupe \"%g\" (sudo adduser $USER %g), "
        "puis fermer la session et se reconnecter.",
        "Permission refusée sur %s : ce compte utilisateur n'a pas le droit de l'ouvrir "
        "(propriétaire \"%o\", groupe \"%g\", mode %m), et rejoindre un groupe n'y change rien.",
        "Permission refusée sur %s : ce compte utilisateur n'a pas le droit de l'ouvrir.",
    },
};

const char* const kPermissionShortTexts[3] = {
    "%s: permission denied",
    "%s: Zugriff verweigert",
    "%s : permission refusée",
};

// An address that cannot be reached because MORVA_TCP_PORT names no port: "%s" the
// address, "%v" the variable's text.
const char* const kTcpPortTexts[3] = {
    "%s cannot be reached: MORVA_TCP_PORT is \"%v\", which is no TCP port (1 to 65535).",
    "%s ist nicht erreichbar: MORVA_TCP_PORT ist \"%v\", kein TCP-Port (1 bis 65535).",
    "%s n'est pas accessible : MORVA_TCP_PORT vaut \"%v\", ce qui n'est pas un port TCP (1 à 65535).",
};

// That the link of a connection was lost, and, on the message line while the program
// still counts the connection open, the way back.
const char* const kLinkLostTexts[3] = {
    "The link to %s was lost.",
    "Die Verbindung zu %s ist verloren.",
    "La liaison avec %s est perdue.",
};
const char* const kReconnectTexts[3] = {
    " Disconnect and connect again (or Alt+R).",
    " Trennen und neu verbinden (oder Alt+R).",
    " Déconnecter et reconnecter (ou Alt+R).",
};

// A controller that answers only on its boot loader's link, and the way to repeat the
// update that left it there.
const char* const kBootLoaderTexts[3] = {
    "%s: the controller waits in its boot loader: a firmware update was not completed.\n\nTo repeat "
    "the update, press Alt+B on the Connect page to connect to the boot loader, then click \"Select "
    "Firmware File\" on the Firmware Update page (Alt+U shows the page).",
    "%s: Die Steuerung wartet in ihrem Bootloader: ein Firmware Update wurde nicht abgeschlossen.\n\nUm "
    "das Update zu wiederholen, auf der Seite Verbinden Alt+B drücken, um mit dem Bootloader zu "
    "verbinden, und dann auf der Seite Firmware Update \"Firmware Datei wählen\" klicken (Alt+U zeigt "
    "die Seite).",
    "%s : la commande attend dans son chargeur d'amorçage : une mise à jour du firmware n'a pas été "
    "terminée.\n\nPour refaire la mise à jour, appuyez sur Alt+B sur la page Connecter le contrôleur "
    "pour vous connecter au chargeur d'amorçage, puis cliquez sur \"Select Firmware File\" sur la "
    "page Mise à jour du firmware (Alt+U affiche la page).",
};

// The message line once a firmware job left the program unconnected: the new firmware
// written whole, or the controller waiting in its boot loader.
const char* const kFirmwareWrittenLineTexts[3] = {
    "%s: firmware written completely; the controller restarts with it. Connect again.",
    "%s: Firmware vollständig geschrieben; die Steuerung startet damit neu. Neu verbinden.",
    "%s : firmware entièrement écrit ; le contrôleur redémarre avec celui-ci. Reconnectez-vous.",
};
const char* const kInBootLoaderLineTexts[3] = {
    "%s waits in its boot loader (update not completed): press Alt+B on the Connect page.",
    "%s wartet im Bootloader (Update nicht abgeschlossen): Alt+B auf der Seite Verbinden drücken.",
    "%s attend dans son chargeur d'amorçage (mise à jour inachevée) : Alt+B sur la page Connecter le "
    "contrôleur.",
};

// A controller still defining a macro that a cut-short send left open: "%s" the port,
// "%d" the macro.
const char* const kMacroDefinitionTexts[3] = {
    "%s: the controller was still defining macro %d, left open by a macro send that was cut short: it "
    "stored every line it received in the macro instead of answering. The definition is now ended, and "
    "the program connects again.\n\nMacro %d holds only a part of its file and the lines of the "
    "connects since: send its macro file again before the macro is run.",
    "%s: Die Steuerung definierte noch Makro %d, offen gelassen von einer abgebrochenen "
    "Makro-Übertragung: sie speicherte jede empfangene Zeile im Makro, statt zu antworten. Die "
    "Definition ist jetzt beendet, und das Programm verbindet erneut.\n\nMakro %d enthält nur einen "
    "Teil seiner Datei und die Zeilen der Verbindungsversuche seither: die Makro-Datei erneut senden, "
    "bevor das Makro ausgeführt wird.",
    "%s : la commande définissait encore la macro %d, laissée ouverte par un envoi de macro "
    "interrompu : elle enregistrait chaque ligne reçue dans la macro au lieu de répondre. La définition "
    "est maintenant terminée et le programme se reconnecte.\n\nLa macro %d ne contient qu'une partie "
    "de son fichier et les lignes des connexions depuis : renvoyez son fichier de macro avant "
    "d'exécuter la macro.",
};

std::string WithPort(const char* pattern, const std::string& port) {
    const std::string text = pattern;
    const std::size_t at = text.find("%s");
    return text.substr(0, at) + port + text.substr(at + 2);
}

// text with every two-character mark replaced.
std::string Replaced(std::string text, const char* mark, const std::string& by) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, 2, by);
    return text;
}

bool IsIpv4Address(const std::string& text) {
    in_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

std::string CaseText(Case which, const std::string& port) {
    return WithPort(kCaseTexts[TextRow(g_Language)][which], port);
}

Case FaultCase(PortFault fault) {
    if (fault == PortFault::Missing) return kPortMissing;
    return fault == PortFault::InUse ? kPortInUse : kPortNotOpenable;
}

std::string OpenFailureText(const std::string& port) {
    const PortFault fault = TrialOpen(port);
    if (fault == PortFault::NoPermission) return PermissionDeniedText({port});
    return CaseText(FaultCase(fault), port);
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
            return comPort ? OpenFailureText(port) : CaseText(kUnreachable, port);
        case MORVA_ERR_RANGE:
            if (!comPort && tcpport::fromEnvironment() == 0 && IsIpv4Address(port))
                return Replaced(WithPort(kTcpPortTexts[TextRow(g_Language)], port), "%v", tcpport::text());
            return CaseText(kOutOfRange, port);
        default:
            return g_TextConnect[16];
    }
}

bool PortPermissionDenied(const std::string& port) {
    return TrialOpen(port) == PortFault::NoPermission;
}

std::string PortWithDevice(const std::string& port) {
    const std::string device = portmap::resolve(port);
    return device.empty() ? port : port + " (" + device + ")";
}

namespace {

// Which of the permission texts fits the device, and its words.
struct PermissionAdvice {
    PermissionCase which = kUnknownDevice;
    std::string owner;
    std::string group;
    std::string mode;
    bool operator==(const PermissionAdvice&) const = default;
};

PermissionAdvice AdviceFor(const std::string& port) {
    const portmap::DeviceAccess access = portmap::deviceAccess(portmap::resolve(port));
    PermissionAdvice advice;
    if (!access.found) return advice;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", access.mode);
    advice.owner = access.owner;
    advice.group = access.group;
    advice.mode = mode;
    // The driver opens a port for reading and writing.
    const bool groupMayOpen = (access.mode & 060u) == 060u && access.groupNamed;
    if (!groupMayOpen) {
        advice.which = kNoGroup;
    } else {
        advice.which = access.group == "dialout" ? kDialoutGroup : kOtherGroup;
        advice.owner.clear();
        advice.mode.clear();
    }
    return advice;
}

}  // namespace

std::string PermissionDeniedText(const std::vector<std::string>& ports) {
    // Ports with the same advice share one paragraph; the texts that name one device's
    // owner and bits have one port each.
    std::vector<std::pair<PermissionAdvice, std::string>> paragraphs;
    for (const std::string& port : ports) {
        const PermissionAdvice advice = AdviceFor(port);
        const bool shared = advice.which == kDialoutGroup || advice.which == kOtherGroup;
        auto same = std::find_if(paragraphs.begin(), paragraphs.end(),
                                 [&](const auto& p) { return shared && p.first == advice; });
        if (same == paragraphs.end()) {
            paragraphs.emplace_back(advice, PortWithDevice(port));
        } else {
            same->second += ", " + PortWithDevice(port);
        }
    }
    std::string text;
    for (const auto& [advice, names] : paragraphs) {
        std::string paragraph = kPermissionTexts[TextRow(g_Language)][advice.which];
        paragraph = Replaced(paragraph, "%g", advice.group);
        paragraph = Replaced(paragraph, "%o", advice.owner);
        paragraph = Replaced(paragraph, "%m", advice.mode);
        text += (text.empty() ? "" : "\n\n") + WithPort(paragraph.c_str(), names);
    }
    return text;
}

std::string PermissionDeniedLine(const std::string& port) {
    return WithPort(kPermissionShortTexts[TextRow(g_Language)], port);
}

std::string LinkLostText(const std::string& port) {
    return ConnectLinkLostText(port) + kReconnectTexts[TextRow(g_Language)];
}

std::string ConnectLinkLostText(const std::string& port) {
    return WithPort(kLinkLostTexts[TextRow(g_Language)], port);
}

std::string BootLoaderFoundText(const std::string& port) {
    return WithPort(kBootLoaderTexts[TextRow(g_Language)], port);
}

std::string FirmwareWrittenLine(const std::string& port) {
    return WithPort(kFirmwareWrittenLineTexts[TextRow(g_Language)], port);
}

std::string InBootLoaderLine(const std::string& port) {
    return WithPort(kInBootLoaderLineTexts[TextRow(g_Language)], port);
}

std::string MacroDefinitionEndedText(const std::string& port, int macro) {
    return Replaced(WithPort(kMacroDefinitionTexts[TextRow(g_Language)], port), "%d", std::to_string(macro));
}

ui::Answer AskUser(const std::string& text, const char* caption, ui::Buttons buttons, ui::Icon icon,
                   int defaultButton) {
    return ui::prompter().messageBox({text, caption, buttons, icon, defaultButton, std::nullopt});
}
