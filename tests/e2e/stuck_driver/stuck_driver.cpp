// A driver library for the shut-down test: its status read-out waits, deaf to the abort
// flag, until the test lets it go; every other export is the real library's, which this
// one links, so a binding to this file finds them there.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<bool> g_hold{true};
std::atomic<int> g_entered{0};
std::atomic<int> g_returned{0};

using GetStatus = int (*)(int, char*, int);

GetStatus RealGetStatus() {
    static const auto real =
        reinterpret_cast<GetStatus>(dlsym(dlopen("Morva_DLL.so", RTLD_NOW | RTLD_NOLOAD), "TVQ_GetStatus"));
    return real;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int TVQ_GetStatus(int id, char* text, int size) {
    ++g_entered;
    while (g_hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int result = RealGetStatus()(id, text, size);
    ++g_returned;
    return result;
}

__attribute__((visibility("default"))) void StuckDriver_Release() {
    g_hold = false;
}

__attribute__((visibility("default"))) int StuckDriver_Entered() {
    return g_entered.load();
}

__attribute__((visibility("default"))) int StuckDriver_Returned() {
    return g_returned.load();
}
}
