// Round trip of "?err\r" to the simulated controller: through the driver's
// TVQ_SendString and through a bare socket client, against the same simulator.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "morva_exports.h"
#include "sim/server.h"

namespace {

sim::Server& simulator() {
    static std::unique_ptr<sim::Server> server = [] {
        const auto dir =
            std::filesystem::temp_directory_path() / ("kelvane-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        setenv("KELVANE_SETTINGS_DIR", dir.c_str(), 1);
        sim::ServerOptions options;
        options.port = 0;
        auto s = std::make_unique<sim::Server>(options);
        std::string error;
        if (!s->start(&error)) std::abort();
        setenv("MORVA_TCP_PORT", std::to_string(s->port()).c_str(), 1);
        return s;
    }();
    return *server;
}

void DriverSendString(benchmark::State& state) {
    simulator();
    int id = 0;
    TVQ_CreateVRXID(&id);
    if (TVQ_ConnectSimple(id, 6, "127.0.0.1", 0, 0) != 0) {
        state.SkipWithError("no connection");
        return;
    }
    char reply[128];
    for (auto _ : state) {
        if (TVQ_SendString(id, "?err\r", reply, 127, 1, 500) != 0) state.SkipWithError("no reply");
        benchmark::DoNotOptimize(reply);
    }
    TVQ_Disconnect(id);
    TVQ_FreeVRXID(id);
}

int connectBare(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Writes the query and reads up to the CR of its reply.
bool bareRoundTrip(int fd, char* reply) {
    static const char query[] = "?err\r";
    if (::write(fd, query, sizeof query - 1) != static_cast<ssize_t>(sizeof query - 1)) return false;
    for (std::size_t n = 0; n < 127;) {
        const ssize_t got = ::read(fd, reply + n, 127 - n);
        if (got <= 0) return false;
        n += static_cast<std::size_t>(got);
        if (reply[n - 1] == '\r') return true;
    }
    return false;
}

void BareSocketClient(benchmark::State& state) {
    const int fd = connectBare(simulator().port());
    if (fd < 0) {
        state.SkipWithError("no connection");
        return;
    }
    char reply[128];
    for (auto _ : state) {
        if (!bareRoundTrip(fd, reply)) state.SkipWithError("no reply");
        benchmark::DoNotOptimize(reply);
    }
    ::close(fd);
}

}  // namespace

BENCHMARK(DriverSendString)->UseRealTime();
BENCHMARK(BareSocketClient)->UseRealTime();

BENCHMARK_MAIN();
