#pragma once
// The driver's protocol window. The driver library has no windows of its own: it hands
// its protocol to this window through the sink registered here, from whichever thread
// calls it, and never waits for the window. The window shows the lines while the
// protocol is on (TVQ_SetShowProt 1 to 3, dark colours with 10 added), hides at 0, is
// emptied by TVQ_ClearProtocolWindow and takes its title from TVQ_SetLanguage. Its
// title begins with "MORVA ", as the driver's protocol windows do.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/dialog.h"

class CMorvaDriver;

class CProtocolWindow : public ui::Dialog {
  public:
    static constexpr int kListId = 1001;
    // Lines kept; older ones scroll away.
    static constexpr std::size_t kMaxLines = 5000;

    explicit CProtocolWindow(QWidget* owner);

    // The driver's sink: any thread, returns at once.
    static void Sink(void* context, int kind, int value, const char* text);

    // The level last shown (0 hidden).
    int Level() const { return m_nLevel; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // What arrived since the window last took it over.
    struct Pending {
        bool clear = false;
        std::optional<int> level;
        std::optional<std::string> language;
        std::deque<std::string> lines;
        bool drainPosted = false;
    };

    void Queue(int kind, int value, const char* text);
    void Drain();
    void ApplyLevel(int level);
    void SetLanguage(const std::string& language);
    void AddLines(const std::deque<std::string>& lines);

    const std::uint64_t m_nSerial;
    int m_nLevel = 0;
    std::mutex m_mutex;
    Pending m_pending;
};

// The protocol window of the run: created with the driver binding and registered with
// it, unregistered and destroyed before the binding goes.
void OpenProtocolWindow(CMorvaDriver& driver, QWidget* owner);
void CloseProtocolWindow(CMorvaDriver* driver);
CProtocolWindow* ProtocolWindow();
