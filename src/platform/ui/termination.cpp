/*
 * Turns signals into ordinary calls by way of a pipe. The handler writes one byte, the notifier on
 * the read end wakes the event loop, and there the pipe is emptied and the callback runs. The
 * write end is a global because a signal handler is given no context.
 */
#include "platform/ui/termination.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

#include "platform/ui/held_work.h"

namespace ui {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// Written by the signal handler, read on the user-interface thread.
int g_wakeWrite = -1;

// Calls nothing but write, which is async-signal-safe, and restores errno so that the interrupted
// code does not see a value left by it.
void onSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const auto n = ::write(g_wakeWrite, &byte, 1);
    errno = saved;
}

}  // namespace

struct TerminationRequests::Impl {
    int fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    std::array<struct sigaction, kSignals.size()> previous{};
};

TerminationRequests::TerminationRequests(std::function<void()> onRequest) : impl_(std::make_unique<Impl>()) {
    // Non-blocking on both ends: a full pipe cannot stall the handler, and the read loop below
    // ends when nothing is left.
    if (::pipe2(impl_->fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_wakeWrite = impl_->fds[1];
    impl_->notifier = std::make_unique<QSocketNotifier>(impl_->fds[0], QSocketNotifier::Read);
    const int readEnd = impl_->fds[0];
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [readEnd, onRequest] {
        char bytes[16];
        // Signals that piled up before the loop ran are read together and lead to one request.
        while (::read(readEnd, bytes, sizeof bytes) > 0) {
        }
        // Nothing the user did while work held the window starts once it is over.
        discardHeldInput();
        onRequest();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &impl_->previous[i]);
}

TerminationRequests::~TerminationRequests() {
    if (impl_->fds[0] < 0) return;
    // The old handlers return before the pipe closes, so no signal writes to a closed descriptor.
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &impl_->previous[i], nullptr);
    impl_->notifier.reset();
    g_wakeWrite = -1;
    ::close(impl_->fds[0]);
    ::close(impl_->fds[1]);
}

}  // namespace ui
