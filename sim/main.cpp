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
    "usage: morva-sim [--port N] [--pty COMn] [--profile NAME] [--baud N] [--pace N] [--control N]\n"
    "                 [--fault MATCH:KIND[=VALUE][:TIMES]]...\n"
    "                 [--silent] [--delay MS] [--garbage] [--drop-after N]\n"
    "                 [--refuse KEYWORD[=ERROR]]... [--list-profiles]\n";

bool parseInt(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 1000000000) return false;
    out = static_cast<int>(v);
    return true;
}

bool addRefusal(const std::string& arg, sim::ServerOptions& options) {
    const auto eq = arg.find('=');
    int error = 4;
    if (eq != std::string::npos && !parseInt(arg.c_str() + eq + 1, error)) return false;
    const std::string keyword = arg.substr(0, eq);
    if (keyword.empty()) return false;
    options.refuse[keyword] = error;
    return true;
}

// Options that take a number. The pace follows --baud unless --pace sets it.
bool numberOption(const std::string& name, const char* value, sim::ServerOptions& o, int& pace) {
    if (name == "--port") return parseInt(value, o.port);
    if (name == "--control") return parseInt(value, o.controlPort);
    if (name == "--baud") return parseInt(value, o.baud);
    if (name == "--pace") return parseInt(value, pace);
    if (name == "--delay") return parseInt(value, o.delayMs);
    if (name == "--drop-after") return parseInt(value, o.dropAfter);
    return false;
}

bool parseArgs(int argc, char** argv, sim::ServerOptions& o) {
    int pace = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--silent") {
            o.silent = true;
        } else if (a == "--garbage") {
            o.garbage = true;
        } else if (i + 1 >= argc) {
            return false;
        } else if (a == "--pty") {
            o.pty = argv[++i];
        } else if (a == "--profile") {
            o.profile = argv[++i];
        } else if (a == "--fault") {
            o.faults.emplace_back(argv[++i]);
        } else if (a == "--refuse") {
            if (!addRefusal(argv[++i], o)) return false;
        } else if (!numberOption(a, argv[++i], o, pace)) {
            return false;
        }
    }
    o.pace = pace >= 0 ? pace : o.baud;
    return true;
}

void listProfiles() {
    for (const sim::Profile& p : sim::profiles())
        std::printf("%-14s %s\n", p.name.c_str(), p.summary.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list-profiles") {
        listProfiles();
        return 0;
    }
    sim::ServerOptions options;
    if (!parseArgs(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options.port < 0 && options.pty.empty()) options.port = 0;

    // The serving thread inherits the blocked signals, so only sigwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    sim::Server server(options);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "morva-sim: %s\n", error.c_str());
        return 1;
    }
    if (server.port() >= 0) std::printf("port %d\n", server.port());
    if (server.controlPort() >= 0) std::printf("control %d\n", server.controlPort());
    if (!server.ptyDevice().empty())
        std::printf("pty %s %s\n", options.pty.c_str(), server.ptyDevice().c_str());
    std::fflush(stdout);

    int sig = 0;
    sigwait(&signals, &sig);
    server.stop();
    return 0;
}
