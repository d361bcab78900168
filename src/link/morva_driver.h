#pragma once
// The binding of the controller driver library: loads Morva_DLL.so at run time and
// binds every TVQ_ export by name.
#include "../../driver/morva_exports.h"

class CMorvaDriver {
  public:
    // Loads the library and binds the exports; the outcome is in m_nStatus.
    CMorvaDriver();
    // Frees the driver id and unloads the library; does not disconnect.
    ~CMorvaDriver();
    CMorvaDriver(const CMorvaDriver&) = delete;
    CMorvaDriver& operator=(const CMorvaDriver&) = delete;

    // 0 loaded and every required export bound; -1 loading failed; -2 a required export is missing.
    int m_nStatus = 0;
    void* m_hDll = nullptr;
    // Driver id from TVQ_CreateVRXID, passed first to every call; 0 until then.
    int m_nSessionId = 0;

    // One entry point per export, null when the export is missing.
#define MORVA_ENTRY_POINT(name) decltype(&::name) m_p##name = nullptr;
    MORVA_ALL_EXPORTS(MORVA_ENTRY_POINT)
#undef MORVA_ENTRY_POINT

    // One operation per export, named like it: takes the export's arguments after the
    // driver id and returns its result unchanged, or -1 when the export is missing.
#define MORVA_OPERATION(name)            \
    template <class... Args>             \
    int name(Args... args) {             \
        return call(m_p##name, args...); \
    }
    MORVA_SESSION_EXPORTS(MORVA_OPERATION)
#undef MORVA_OPERATION

  private:
    template <class Fn, class... Args>
    int call(Fn fn, Args... args) const {
        return fn == nullptr ? -1 : fn(m_nSessionId, args...);
    }
};

// The binding of the run; null before start-up and after shut-down.
extern CMorvaDriver* g_Driver;

// Version of the driver library, read once at start-up; 0 until then.
extern double g_DllVersion;

// Reads the driver's version text into g_DllVersion: the number behind "Version ".
// g_DllVersion keeps its value when the export is missing or the text holds none.
void ReadDllVersion(CMorvaDriver& driver);
