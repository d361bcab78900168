/*
 * Redirects chosen entries of a driver object to captureless functions that write each call as
 * text and return a preset result. Such functions carry no object, so they reach the recorder
 * through one static pointer, set by the constructor before it binds the entries. One recorder is
 * current at a time, and a newer one takes over. The call list is guarded by a mutex; the result
 * fields are plain members, to be set before the calls that read them.
 */
#pragma once
// The main window's driver with the exports the key, STOP and settings tests watch pointed
// at recorders: each call is logged as a line of text (from any thread) and answered with
// the result the test sets; the other exports stay with the library.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "link/morva_driver.h"

class RecordingDriver {
  public:
    explicit RecordingDriver(CMorvaDriver& driver) {
        Current() = this;
        Bind(driver);
    }
    ~RecordingDriver() {
        // Clears the pointer only if it is still its own, so a newer recorder stays current. The
        // driver keeps the bound entries, which answer 0 while there is no recorder.
        if (Current() == this) Current() = nullptr;
    }
    RecordingDriver(const RecordingDriver&) = delete;
    RecordingDriver& operator=(const RecordingDriver&) = delete;

    std::vector<std::string> Calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    void Clear() {
        const std::lock_guard lock(mutex_);
        calls_.clear();
    }
    int Count(const std::string& call) const {
        int n = 0;
        // Works on the copy that Calls returns. Taking the mutex here as well would lock it twice,
        // which a std::mutex does not allow.
        for (const std::string& c : Calls()) n += c == call ? 1 : 0;
        return n;
    }

    // Results of the recorded calls.
    int sendResult = 0;
    int setVelResult = 0;
    int getErrorResult = 0;
    int errorNumber = 0;

  private:
    static RecordingDriver*& Current() {
        static RecordingDriver* current = nullptr;
        return current;
    }

    static int Log(const std::string& call, int result = 0) {
        RecordingDriver* d = Current();
        if (d == nullptr) return result;
        const std::lock_guard lock(d->mutex_);
        d->calls_.push_back(call);
        return result;
    }

    // Spells a carriage return as a backslash and an r, so that expected lines stay readable; a
    // null pointer gives an empty text.
    static std::string Visible(const char* text) {
        std::string out;
        for (const char* c = text; c != nullptr && *c != '\0'; ++c)
            out += *c == '\r' ? std::string("\\r") : std::string(1, *c);
        return out;
    }

    static void Bind(CMorvaDriver& d) {
        d.TVQ_SetAbortFlag.entry = [](int) { return Log("SetAbortFlag"); };
        d.TVQ_StopAxes.entry = [](int) { return Log("StopAxes"); };
        // Command, size, read flag and timeout make up the line, as in "SendString ?x 64 1 500".
        // The reply buffer is left untouched.
        d.TVQ_SendString.entry = [](int, const char* command, char*, int size, int read, int timeoutMs) {
            return Log("SendString " + Visible(command) + " " + std::to_string(size) + " " +
                           std::to_string(read) + " " + std::to_string(timeoutMs),
                       Current() != nullptr ? Current()->sendResult : 0);
        };
        d.TVQ_GetError.entry = [](int, int* error) {
            *error = Current() != nullptr ? Current()->errorNumber : 0;
            return Log("GetError", Current() != nullptr ? Current()->getErrorResult : 0);
        };
        d.TVQ_SetVel.entry = [](int, double x, double y, double z, double a) {
            return Log("SetVel " + Number(x) + " " + Number(y) + " " + Number(z) + " " + Number(a),
                       Current() != nullptr ? Current()->setVelResult : 0);
        };
        d.TVQ_SetShowProt.entry = [](int, int level) { return Log("SetShowProt " + std::to_string(level)); };
        d.TVQ_SetLanguage.entry = [](int, const char* language) {
            return Log(std::string("SetLanguage ") + language);
        };
        d.TVQ_GetPosEx.entry = [](int, double* x, double* y, double* z, double* a, int) {
            *x = *y = *z = *a = 0.0;
            return Log("GetPosEx");
        };
        // Answered but not logged, so it does not show up in the calls.
        d.TVQ_ClearProtocolWindow.entry = [](int) { return 0; };
    }

    // Six significant digits without trailing zeros: 10.0 becomes "10" and 0.5 stays "0.5".
    static std::string Number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};
