#pragma once
// The error protocol of parameter and stage-memory transfers: a small list window
// that collects one line per parameter the controller did not give or take, and is
// shown at the end of a transfer that had failures.
#include <QPointer>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class ErrorProtocolWindow : public ui::Dialog {
  public:
    static constexpr int kListId = 1377;

    // Created hidden and captioned "List"; a window of its own that stays above its owner
    // and goes with it (no owner: a window of its own only).
    explicit ErrorProtocolWindow(QWidget* owner);

    void AddLine(const std::string& line);
    // The line that says the link was lost, once until the window is cleared.
    void NoteLinkLost();
    void Clear();
    std::vector<std::string> Lines() const;
    // False once the user closed the window: it is then replaced at the next transfer.
    bool Exists() const { return !m_bClosedByUser; }

  protected:
    void onCancel() override;

  private:
    bool m_bClosedByUser = false;
    bool m_bLinkLostNoted = false;
};

// Where the lines of one transfer go: a window, nowhere (no window), or nowhere while
// still counting as a window, so that repeat-suppressed errors are remembered.
class ProtocolTarget {
  public:
    ProtocolTarget(ErrorProtocolWindow* window) : m_pWindow(window), m_bGiven(window != nullptr) {}  // NOLINT
    static ProtocolTarget Unlisted() { return ProtocolTarget(nullptr, true); }

    bool Given() const { return m_bGiven; }
    ErrorProtocolWindow* Window() const { return m_pWindow; }

  private:
    ProtocolTarget(ErrorProtocolWindow* window, bool given) : m_pWindow(window), m_bGiven(given) {}
    ErrorProtocolWindow* m_pWindow;
    bool m_bGiven;
};

// The last of the repeat-suppressed controller errors (27, 29, 78, 91, 94) reported
// during the current transfer; the engines set it to 0 when a transfer starts.
extern int g_LastInternalError;

// Whether the controller reports the error while a condition lasts (27 the STOP input active,
// 29 the amplifiers off, 78 an input device error, 91 an encoder error, 94 a linear motor
// error): it answers it to the error query behind every command until the condition ends, so
// it is no refusal of the command it follows. Every transfer judges these errors by this one
// rule: the protocol names such an error once per run of repeats ("Internal Error 29"), as
// ListTransferError does, and a store goes on.
bool LastingCondition(int code);
// The error number the controller answered to a store's own error query (a save, an erase, a
// copy of the stage memory, a stage-memory or correction value), judged by that rule: a
// lasting condition is named under name (a command: its first line) in the protocol given
// (once per run of repeats) and counts as no error, 0; any other number is returned as it
// is, for the caller to judge.
int StoreAnswerError(ProtocolTarget target, const std::string& name, int code);

// Adds "name A:  message", "name A", "name:  message" or "name" (axis 0 to 3 adds its
// letter, any other value none; a null text counts as empty), cut to 191 characters.
// 1 after formatting, 0 without a target.
int AddProtocolLine(ProtocolTarget target, int axis, const char* name, const char* message);

// Reports the result of the driver call just made under the given name. A result of 0
// asks the controller for its pending error. Returns the error reported, or 0 when
// there was none, it equals ignoreCode, or it repeats the last repeat-suppressed error.
// A driver result that breaks the exchange (ExchangeBroken) is noted for the transfer's
// ExchangeWatch.
int LogTransferError(ProtocolTarget target, const char* name, int result, int ignoreCode);
// LogTransferError with result 0, for the error the controller holds from before a step (no
// command of its own just made): an error query whose exchange broke is noted as the step a
// store under way ended at ("?err"), by its name and not by whichever exchange comes last.
int LogPendingError(ProtocolTarget target, const char* name, int ignoreCode = -1);

// LogTransferError in its two halves, for a caller that judges an error query that got no
// answer itself. The error of the driver call just made: with result 0 the controller's
// pending error (fromController when the question was answered, else the driver's result
// of the question), any other result as it is; a driver result that breaks the exchange is
// noted for the transfer's ExchangeWatch.
struct TransferError {
    int code = 0;
    bool fromController = false;
};
TransferError PendingTransferError(int result);
// The line LogTransferError writes for such an error, and what it returns.
int ListTransferError(ProtocolTarget target, const char* name, const TransferError& error, int ignoreCode);

// Clears a pending controller error before a transfer; the result is not judged.
void ClearControllerError();

// "title: n error", with "s" unless n is 1.
std::string ProtocolCaption(const std::string& title, int failures);

// The one protocol window of a page, reused from transfer to transfer. The window goes
// with its owner, or when it is released.
class ErrorProtocol {
  public:
    // The window emptied and hidden; a window the user closed is replaced.
    ErrorProtocolWindow* Open(QWidget* owner);
    // Destroys the owner's window when it is the one given.
    void Release(ErrorProtocolWindow* window);
    // End of a transfer: with show, the window gets its caption and comes up on top;
    // without, it is destroyed.
    void Finish(ErrorProtocolWindow* window, bool show, const std::string& title, int failures);
    ErrorProtocolWindow* Current() const { return m_pWindow.data(); }

  private:
    QPointer<ErrorProtocolWindow> m_pWindow;
};
