#include "app/work_progress.h"

#include <QPointer>
#include <algorithm>
#include <cstdio>
#include <map>

#include "app/kelvane_dlg.h"
#include "platform/ui/held_work.h"
#include "texts/text_tables.h"

namespace {

// Held work shorter than this shows nothing: it is over before the user looks.
constexpr int kShowAfterMs = 1000;

constexpr int kTextReading = 0;
constexpr int kTextSending = 1;
constexpr int kTextCommand = 2;
constexpr int kTextWaiting = 3;
constexpr int kTextStopHint = 4;

WorkProgress* g_innermost = nullptr;

// The exchanges the last complete transfer of each kind and key needed.
std::map<std::string, int>& Totals() {
    static std::map<std::string, int> totals;
    return totals;
}

template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The main window's message line while held work shows on it: what it showed before, to
// give back at the end, and what the progress wrote last, to see whether someone else
// wrote the line meanwhile.
class MessageLine {
  public:
    void attach(CKelvaneDlg* dlg) {
        dlg_ = dlg;
        written_.clear();
    }

    void show(const std::string& text) {
        if (dlg_.isNull() || text.empty()) return;
        const std::string now = dlg_->itemText(IDC_MESSAGE_LINE);
        if (now != written_) saved_ = now;
        if (now != text) dlg_->setItemText(IDC_MESSAGE_LINE, text);
        written_ = text;
    }

    void restore() {
        if (!dlg_.isNull() && !written_.empty() && dlg_->itemText(IDC_MESSAGE_LINE) == written_)
            dlg_->setItemText(IDC_MESSAGE_LINE, saved_);
        written_.clear();
    }

  private:
    QPointer<CKelvaneDlg> dlg_;
    std::string saved_;
    std::string written_;
};

MessageLine& messageLine() {
    static MessageLine line;
    return line;
}

}  // namespace

WorkProgress::WorkProgress(Count kind, std::string key, int estimate)
    : counting_(true),
      kind_(kind),
      key_(std::move(key)),
      firstCall_(ui::heldCallCount()),
      total_(estimate),
      begun_(std::chrono::steady_clock::now()),
      outer_(g_innermost) {
    // Inside a transfer that counts the same kind already, this part of it stays silent.
    for (const WorkProgress* p = outer_; p != nullptr; p = p->outer_) {
        if (p->counting_ && p->kind_ == kind_) return;
    }
    const auto known = Totals().find(Key());
    if (known != Totals().end()) total_ = known->second;
    speaks_ = true;
    g_innermost = this;
}

WorkProgress::WorkProgress(std::string name, int timeoutMs)
    : name_(std::move(name)),
      timeoutMs_(timeoutMs),
      begun_(std::chrono::steady_clock::now()),
      outer_(g_innermost),
      speaks_(true) {
    g_innermost = this;
}

WorkProgress::~WorkProgress() {
    if (speaks_) g_innermost = outer_;
}

int WorkProgress::Done() const {
    return ui::heldCallCount() - firstCall_;
}

void WorkProgress::Completed() {
    // An aborted transfer left rows out: its count is no measure of the next one.
    if (!speaks_ || ui::heldWorkAborted()) return;
    Totals()[Key()] = Done();
}

std::string WorkProgress::Key() const {
    return std::to_string(static_cast<int>(kind_)) + "/" + key_;
}

std::string WorkProgress::Text() const {
    if (counting_) {
        // A count beyond the expected total raises the total rather than overrun it.
        const int done = Done();
        const int total = std::max(total_, done);
        const int entry = kind_ == Count::ReadingParameters ? kTextReading : kTextSending;
        return Format(g_TextProgress[entry], done, total);
    }
    const auto elapsed = std::chrono::steady_clock::now() - begun_;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    return Format(g_TextProgress[kTextCommand], name_.c_str(), static_cast<int>(seconds), timeoutMs_ / 1000);
}

std::string WorkProgressText(int elapsedMs) {
    if (elapsedMs < kShowAfterMs) return {};
    const std::string text =
        g_innermost != nullptr ? g_innermost->Text() : Format(g_TextProgress[kTextWaiting], elapsedMs / 1000);
    return text + g_TextProgress[kTextStopHint];
}

void InstallWorkProgress(CKelvaneDlg& dlg) {
    messageLine().attach(&dlg);
    ui::setHeldWorkWatcher([](int elapsedMs) { messageLine().show(WorkProgressText(elapsedMs)); },
                           [] { messageLine().restore(); });
}

void RemoveWorkProgress() {
    ui::setHeldWorkWatcher({}, {});
    messageLine().attach(nullptr);
}
