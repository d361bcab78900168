#pragma once
// What long work tells the user while it runs. Work the program holds the window for
// (platform/ui/held_work.h) that takes longer than about a second shows on the main
// window's message line how far it is, in the current language; when the work has
// ended the line shows again what it showed before. Work that names no progress of its
// own shows how long it has been waiting for the controller.
#include <chrono>
#include <string>

class CKelvaneDlg;

// One piece of long work while it runs; the innermost one speaks for the line.
class WorkProgress {
  public:
    // The parameter transfers count their exchanges: "Reading parameters: 240 of 486".
    // The total is what the last transfer of the same kind and key needed, else the
    // estimate given.
    enum class Count { ReadingParameters, SendingParameters };
    WorkProgress(Count kind, std::string key, int estimate);
    // A command the controller takes long for, named by what the user pressed: "INIT:
    // 12 s (at most 120 s)".
    WorkProgress(std::string name, int timeoutMs);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // The exchanges made so far.
    int Done() const;
    // The transfer ran to its end: its count is the total of the next one of its key.
    void Completed();

    // The line's text at the given moment, in the current language.
    std::string Text() const;

  private:
    std::string Key() const;

    bool counting_ = false;
    Count kind_ = Count::ReadingParameters;
    std::string key_;
    int firstCall_ = 0;
    int total_ = 0;
    std::string name_;
    int timeoutMs_ = 0;
    std::chrono::steady_clock::time_point begun_;
    WorkProgress* outer_ = nullptr;
    bool speaks_ = false;
};

// The message line's text for held work that has run elapsedMs; empty before it is
// worth showing.
std::string WorkProgressText(int elapsedMs);

// The main window's message line follows held work from now on, or no longer.
void InstallWorkProgress(CKelvaneDlg& dlg);
void RemoveWorkProgress();
