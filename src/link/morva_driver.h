#pragma once
// The binding of the controller driver library: loads Morva_DLL.so at run time and
// binds every TVQ_ export by name.
#include <string_view>

#include "../../driver/morva_exports.h"
#include "platform/ui/held_work.h"

// The exports that ask the controller nothing and wait for nothing: the driver answers
// them at once from what it knows (the link's state, its version, its protocol and
// settings) or only tells its waiting call to end.
constexpr bool AsksNothing(std::string_view name) {
    for (std::string_view local :
         {"TVQ_GetLinkState", "TVQ_SetAbortFlag", "TVQ_SetProtocolSink", "TVQ_GetDLLVersionString",
          "TVQ_SetShowProt", "TVQ_ClearProtocolWindow", "TVQ_SetLanguage", "TVQ_SetDllNumOfAxes"}) {
        if (name == local) return true;
    }
    return false;
}

// One bound export: its entry point and the call through it with the driver id in front.
template <class Fn, bool Held = true>
class MorvaOperation;

template <bool Held, class... Args>
class MorvaOperation<int (*)(int, Args...), Held> {
  public:
    using Entry = int (*)(int, Args...);
    explicit MorvaOperation(const int* sessionId) : sessionId_(sessionId) {}

    // The export's result unchanged, or -1 without a call when the export is missing. On
    // the user-interface thread a call that asks the controller is held work
    // (platform/ui/held_work.h): the window keeps painting meanwhile, STOP gets through,
    // and once STOP aborted the work its later calls end at once as aborted. A call that
    // asks nothing runs at once on the calling thread.
    int operator()(Args... args) const {
        if (entry == nullptr) return -1;
        if constexpr (!Held) {
            return entry(*sessionId_, args...);
        } else {
            return ui::runHeld(MORVA_ERR_ABORTED, [&] { return entry(*sessionId_, args...); });
        }
    }

    // Address of the export; null when it is missing or the library was not loaded.
    Entry entry = nullptr;

  private:
    const int* sessionId_;
};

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

    // The two driver-id exports, which the binding calls itself.
    decltype(&::TVQ_CreateVRXID) m_pTVQ_CreateVRXID = nullptr;
    decltype(&::TVQ_FreeVRXID) m_pTVQ_FreeVRXID = nullptr;

    // One operation per export, named like it: called with the export's arguments after
    // the driver id, e.g. g_Driver->TVQ_SendString("?err\r", reply, 127, 1, 250).
#define MORVA_OPERATION(name) MorvaOperation<decltype(&::name), !AsksNothing(#name)> name{&m_nSessionId};
    MORVA_SESSION_EXPORTS(MORVA_OPERATION)
    // Bound when the library has them; their absence changes nothing else.
    MORVA_PROGRAM_EXPORTS(MORVA_OPERATION)
#undef MORVA_OPERATION
};

// The binding of the run; null before start-up and after shut-down.
extern CMorvaDriver* g_Driver;

// Version of the driver library, read once at start-up; 0 until then.
extern double g_DllVersion;

// Reads the driver's version text into g_DllVersion: the number behind "Version ".
// g_DllVersion keeps its value when the export is missing or the text holds none.
void ReadDllVersion(CMorvaDriver& driver);
