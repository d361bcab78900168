// morva-sim: a simulated controller on a loopback TCP port and/or a pseudo-terminal.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "sim/profiles.h"
#include "sim/server.h"

namespace {

const char* kUsage =
    "usage: morva-sim [--port N] [--pty COMn] [--profile NAME] [OPTION]... (see morva-sim --help)\n";

// Every option with what it does, for --help.
const char* kHelp =
    "usage: morva-sim [OPTION]...\n"
    "A simulated MORVA controller on a loopback TCP port and/or a pseudo-terminal.\n"
    "\n"
    "  --port N            serve TCP on 127.0.0.1:N; 0 takes a free port (printed as \"port N\")\n"
    "  --pty COMn          serve a pseudo-terminal, registered as COMn in the program's ports.map\n"
    "  --profile NAME      the controller to simulate (default workbay)\n"
    "  --list-profiles     list the profiles with what each exercises, and exit\n"
    "  --baud N            answer the pseudo-terminal only at N baud, paced like a serial line\n"
    "  --pace N            pace the pseudo-terminal at N baud, every rate answered (0: unpaced)\n"
    "  --control N         take test commands on 127.0.0.1:N (0: a free port, printed as \"control N\")\n"
    "  --fault SPEC        inject a fault MATCH[@STEP]:KIND[=VALUE][:TIMES], repeatable;\n"
    "                      KIND error=N, none, late=MS, garbage, status, noise=N[/L], cut, lost or "
    "reply=TEXT\n"
    "  --silent            answer nothing (the fault *:none)\n"
    "  --delay MS          send every reply MS milliseconds late (*:late=MS)\n"
    "  --garbage           send a garbage line before the first reply (*@1:garbage)\n"
    "  --drop-after N      lose the link after N lines (*@N:lost)\n"
    "  --refuse KW[=ERR]   refuse the keyword KW with error ERR (default 4), repeatable\n"
    "  --help              show this help, and exit\n"
    "\n"
    "Without --port and --pty it serves TCP on a free port. SIGINT, SIGTERM and SIGHUP end it.\n"
    "The program reaches an address on the TCP port MORVA_TCP_PORT (default 50023), so\n"
    "\"morva-sim --port 50023\" is what \"kelvane 127.0.0.1\" connects to; with --pty COM7 it is\n"
    "\"kelvane COM7\".\n";

// Takes decimal numbers from 0 to 1000000000 and leaves out untouched on failure. Negative values
// are refused, which leaves them free to mean "not given" elsewhere, as with the pace.
bool parseInt(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // end == text catches an empty value, and the upper bound keeps the result within int; it also
    // catches the LONG_MAX that strtol returns on overflow.
    if (end == text || *end != '\0' || v < 0 || v > 1000000000) return false;
    out = static_cast<int>(v);
    return true;
}

bool addRefusal(const std::string& arg, sim::ServerOptions& options) {
    const auto eq = arg.find('=');
    int error = 4;
    // "vel=7" refuses vel with error 7 and "vel" with 4, but "vel=" fails because no digits
    // follow.
    if (eq != std::string::npos && !parseInt(arg.c_str() + eq + 1, error)) return false;
    const std::string keyword = arg.substr(0, eq);
    if (keyword.empty()) return false;
    // Naming the same keyword again replaces its earlier error number.
    options.refuse[keyword] = error;
    return true;
}

// Options that take a number: false with the reason when the option is none of them or
// its value is no number. The pace follows --baud unless --pace sets it.
bool numberOption(const std::string& name, const char* value, sim::ServerOptions& o, int& pace,
                  std::string& why) {
    // The pace has a target outside the options, because parseArgs must still know afterwards
    // whether it was given.
    int* target = nullptr;
    if (name == "--port") target = &o.port;
    if (name == "--control") target = &o.controlPort;
    if (name == "--baud") target = &o.baud;
    if (name == "--pace") target = &pace;
    if (name == "--delay") target = &o.delayMs;
    if (name == "--drop-after") target = &o.dropAfter;
    // An option added to kValueOptions also needs a branch in parseArgs or an entry above;
    // otherwise it ends here as unknown.
    if (target == nullptr) {
        why = "unknown option " + name;
        return false;
    }
    if (parseInt(value, *target)) return true;
    why = name + " takes a number, not \"" + value + "\"";
    return false;
}

// The options followed by a value.
const std::string kValueOptions =
    " --port --pty --profile --baud --pace --control --fault --delay --drop-after --refuse ";

// False with the reason when the command line is no valid one.
bool parseArgs(int argc, char** argv, sim::ServerOptions& o, std::string& why) {
    // -1 stands for no --pace, as 0 is a valid value meaning unpaced.
    int pace = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--silent") {
            o.silent = true;
        } else if (a == "--garbage") {
            o.garbage = true;
        } else if (a == "--list-profiles") {
            // main handles this option when it stands alone, so reaching this branch means that
            // something else was given with it.
            why = "--list-profiles takes no other option";
            return false;
        } else if (kValueOptions.find(" " + a + " ") == std::string::npos) {
            // The lookup puts blanks around the argument, so "--po" is not found inside "--port"
            // and ends up here.
            why = a.rfind("--", 0) == 0 ? "unknown option " + a : "unexpected argument \"" + a + "\"";
            return false;
        } else if (i + 1 >= argc) {
            // This test precedes the branches that read argv[++i], so none of them can run past
            // the last argument.
            why = a + " needs a value";
            return false;
        } else if (a == "--pty") {
            o.pty = argv[++i];
        } else if (a == "--profile") {
            o.profile = argv[++i];
        } else if (a == "--fault") {
            o.faults.emplace_back(argv[++i]);
        } else if (a == "--refuse") {
            if (!addRefusal(argv[++i], o)) {
                // i already points at the value by now, so the message quotes what was refused and
                // not the option.
                why = std::string("--refuse takes KEYWORD[=ERROR], not \"") + argv[i] + "\"";
                return false;
            }
        } else if (!numberOption(a, argv[++i], o, pace, why)) {
            return false;
        }
    }
    // Settled after the loop so that the order of the options does not matter: "--baud 9600" alone
    // gives a pace of 9600, and with "--pace 0" before or after it the pace is 0.
    o.pace = pace >= 0 ? pace : o.baud;
    return true;
}

void listProfiles() {
    for (const sim::Profile& p : sim::profiles())
        std::printf("%-14s %s\n", p.name.c_str(), p.summary.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for before anything is parsed, so it is shown even when other arguments are
    // malformed.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
    }
    if (argc == 2 && std::string(argv[1]) == "--list-profiles") {
        listProfiles();
        return 0;
    }
    sim::ServerOptions options;
    std::string why;
    if (!parseArgs(argc, argv, options, why)) {
        std::fprintf(stderr, "morva-sim: %s\n%s", why.c_str(), kUsage);
        // Status 2 means a bad command line; a server that fails to start ends with 1 instead.
        return 2;
    }
    // A negative port means that no TCP port was asked for; 0 lets the system choose one.
    if (options.port < 0 && options.pty.empty()) options.port = 0;

    // The serving thread inherits the blocked signals, so only sigwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // This has to come before the server starts, because a thread takes over the signal mask of
    // its creator at creation. Unblocked, a signal would by default end the process without
    // reaching server.stop().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    sim::Server server(options);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "morva-sim: %s\n", error.c_str());
        return 1;
    }
    // The number comes from the server and not from the options, since a requested 0 has become a
    // real port by now.
    if (server.port() >= 0) std::printf("port %d\n", server.port());
    if (server.controlPort() >= 0) std::printf("control %d\n", server.controlPort());
    if (!server.ptyDevice().empty())
        std::printf("pty %s %s\n", options.pty.c_str(), server.ptyDevice().c_str());
    // Output to a pipe is buffered, and main blocks next; without the flush, a program waiting to
    // read the port would get nothing until the simulator ends.
    std::fflush(stdout);

    int sig = 0;
    // Which of the three signals arrived makes no difference: each leads to the same stop and to
    // status 0.
    sigwait(&signals, &sig);
    server.stop();
    return 0;
}
