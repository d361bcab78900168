/*
 * Loads the controller driver at run time and looks its exports up by name. Construction opens the
 * library, fills the entry pointers that the header's operations call through, and requests a
 * driver id only while m_nStatus is still 0. Destruction goes the other way, id before library,
 * because the freeing function lives in that library.
 */
#include "link/morva_driver.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/folders.h"

CMorvaDriver* g_Driver = nullptr;
double g_DllVersion = 0.0;

namespace {

constexpr const char* kLibraryName = "Morva_DLL.so";

// KELVANE_DRIVER names the one file to load; otherwise the program folder first, then
// the usual search by plain name.
void* loadLibrary() {
    // An empty variable counts as unset; a named file that fails to load gives null, with no
    // fallback.
    if (const char* file = std::getenv("KELVANE_DRIVER"); file != nullptr && *file != '\0')
        return dlopen(file, RTLD_NOW | RTLD_LOCAL);
    const std::string beside = folders::programDir() + kLibraryName;
    if (void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    return dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
}

// Exports whose absence leaves the library usable.
bool isOptional(const char* name) {
    return std::strcmp(name, "TVQ_GetDLLVersionString") == 0 || std::strcmp(name, "TVQ_GetHdiKeys") == 0;
}

template <class Fn>
void bind(void* library, const char* name, Fn& entry, int& status) {
    entry = reinterpret_cast<Fn>(dlsym(library, name));
    // Status is never set back to 0 here, so one missing required export outlasts later successes.
    if (entry == nullptr && !isOptional(name)) status = -2;
}

}  // namespace

CMorvaDriver::CMorvaDriver() {
    m_hDll = loadLibrary();
    if (m_hDll == nullptr) {
        m_nStatus = -1;
        return;
    }
#define MORVA_BIND_ID(name) bind(m_hDll, #name, m_p##name, m_nStatus);
    MORVA_ID_EXPORTS(MORVA_BIND_ID)
#undef MORVA_BIND_ID
#define MORVA_BIND(name) bind(m_hDll, #name, name.entry, m_nStatus);
    MORVA_SESSION_EXPORTS(MORVA_BIND)
#undef MORVA_BIND
#define MORVA_BIND_PROGRAM(name) name.entry = reinterpret_cast<decltype(name.entry)>(dlsym(m_hDll, #name));
    MORVA_PROGRAM_EXPORTS(MORVA_BIND_PROGRAM)
#undef MORVA_BIND_PROGRAM
    if (m_nStatus == 0) m_pTVQ_CreateVRXID(&m_nSessionId);
}

CMorvaDriver::~CMorvaDriver() {
    if (m_hDll == nullptr) return;
    if (m_pTVQ_FreeVRXID != nullptr) m_pTVQ_FreeVRXID(m_nSessionId);
    dlclose(m_hDll);
}

void ReadDllVersion(CMorvaDriver& driver) {
    char text[160] = {};
    // A missing export also yields -1, so no separate check is needed.
    if (driver.TVQ_GetDLLVersionString(text, 159) == -1) return;
    const char* version = std::strstr(text, "Version ");
    if (version == nullptr) return;
    double value = 0.0;
    // "Version 2.15b" gives 2.15, since parsing stops at the first character that cannot continue
    // the number.
    if (std::sscanf(version + std::strlen("Version "), "%lf", &value) == 1) g_DllVersion = value;
}
