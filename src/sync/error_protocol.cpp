/*
 * Turns the results of controller exchanges into rows of a list window. A transfer result goes
 * through PendingTransferError, which settles the code and who reported it, then
 * ListTransferError, which filters and words it, and Append, which writes the row. ErrorProtocol
 * keeps one window: Open hands it out empty and hidden before a run, and Finish shows or deletes
 * it afterwards. g_LastInternalError is shared by all targets and keeps a lasting condition from
 * filling the list.
 */
#include "sync/error_protocol.h"

#include <QListWidget>
#include <algorithm>

#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "platform/codepage.h"
#include "sync/error_texts.h"
#include "sync/store_steps.h"

// The lasting code listed last; Clear() does not reset it. Only a direct repeat is dropped: 27,
// 27, 29, 27 gives three rows.
int g_LastInternalError = 0;

namespace {

constexpr std::size_t kMaxLineChars = 191;
constexpr std::size_t kErrorTextChars = 94;

const ui::Control kControls[] = {
    {ErrorProtocolWindow::kListId, ui::ControlKind::ListBox, "", {0, 0, 232, 191}, 0},
};

// Accessory prefix of the errors 150 to 199 that the controller reported itself.
const char* AccessoryPrefix(int code) {
    if (code < 150 || code > 199) return "";
    const unsigned type = g_ControllerType;
    // The exact type must be tested first: 0x1000010 also contains the bit 0x1000000 and would
    // otherwise come out as Pallora.
    if (type == 0x1000010) return "Lindow ";
    if (type & 0x2000000) return "Quenby ";
    if (type & 0x4000000) return "Korvinel ";
    if (type & 0x8000000) return "Brask ";
    if (type & 0x1000000) return "Pallora ";
    return "";
}

void Append(ProtocolTarget target, const std::string& line) {
    ErrorProtocolWindow* window = target.Window();
    if (window == nullptr) return;
    // Once the link is lost every further row fails alike: one line says why.
    if (DriverLinkLost()) {
        window->NoteLinkLost();
        return;
    }
    window->AddLine(cp1252::truncateChars(line, kMaxLineChars));
}

}  // namespace

ErrorProtocolWindow::ErrorProtocolWindow(QWidget* owner) : ui::Dialog(owner, Qt::Window) {
    setWindowTitle("List");
    setSizeDlu(232, 191);
    createControls(kControls);
    hide();
}

void ErrorProtocolWindow::AddLine(const std::string& line) {
    addString(kListId, line);
}

void ErrorProtocolWindow::NoteLinkLost() {
    if (m_bLinkLostNoted) return;
    m_bLinkLostNoted = true;
    AddLine("Link lost: the remaining parameters were skipped");
}

void ErrorProtocolWindow::Clear() {
    resetContent(kListId);
    m_bLinkLostNoted = false;
}

std::vector<std::string> ErrorProtocolWindow::Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < count(kListId); ++i) lines.push_back(textAt(kListId, i));
    return lines;
}

// Closing only hides the window, so its rows stay readable and a run still under way can go on
// adding to it.
void ErrorProtocolWindow::onCancel() {
    m_bClosedByUser = true;
    hide();
}

bool LastingCondition(int code) {
    return code == 27 || code == 29 || code == 78 || code == 91 || code == 94;
}

// A lasting condition does not count as a failed store: code 27 is listed and 0 returned, while
// code 5 comes back as 5 without a row.
int StoreAnswerError(ProtocolTarget target, const std::string& name, int code) {
    if (!LastingCondition(code)) return code;
    // A command is named by its first line, without its carriage return.
    const std::string line = name.substr(0, name.find_first_of("\r\n"));
    ListTransferError(target, line.c_str(), TransferError{code, true}, -1);
    return 0;
}

// Axis 2 with name "Gain" and message "skipped" gives "Gain Z:  skipped"; an axis outside 0 to 3
// adds no letter.
int AddProtocolLine(ProtocolTarget target, int axis, const char* name, const char* message) {
    if (!target.Given()) return 0;
    std::string line = name != nullptr ? name : "";
    if (axis >= 0 && axis <= 3) line += std::string(" ") + "XYZA"[axis];
    if (message != nullptr && *message != '\0') line += std::string(":  ") + message;
    Append(target, line);
    return 1;
}

int LogTransferError(ProtocolTarget target, const char* name, int result, int ignoreCode) {
    return ListTransferError(target, name, PendingTransferError(result), ignoreCode);
}

int LogPendingError(ProtocolTarget target, const char* name, int ignoreCode) {
    const TransferError error = PendingTransferError(0);
    if (!error.fromController) NoteStepResult("?err", error.code);
    return ListTransferError(target, name, error, ignoreCode);
}

// A nonzero result is kept as the driver's own code. Only 0 makes it ask the controller for its
// error, and if that query fails, its result (-1 without a ready driver) becomes the code.
TransferError PendingTransferError(int result) {
    TransferError error{result, false};
    if (result == 0) {
        int pending = 0;
        const int query = DriverReady() ? g_Driver->TVQ_GetError(&pending) : -1;
        error.fromController = query == 0;
        error.code = error.fromController ? pending : query;
    }
    // A result of the driver's own that breaks the exchange breaks the transfer under way.
    if (!error.fromController) NoteExchangeResult(error.code);
    return error;
}

// Returns 0 for no error, a repeated lasting condition or the ignored code, otherwise the code,
// even when no target is given.
int ListTransferError(ProtocolTarget target, const char* name, const TransferError& error, int ignoreCode) {
    const int code = error.code;
    const bool fromController = error.fromController;
    if (code == 0) return 0;
    std::string prefix = fromController ? AccessoryPrefix(code) : "";
    if (LastingCondition(code)) {
        if (code == g_LastInternalError) return 0;
        // Without a target the code is not remembered, so a later call that has one still lists
        // it.
        if (target.Given()) {
            g_LastInternalError = code;
            prefix = "Internal ";
        }
    }
    if (code == ignoreCode) return 0;
    char text[kErrorTextChars + 2] = {};
    GetErrorText(text, static_cast<int>(kErrorTextChars + 1), code);
    std::string line =
        std::string(name != nullptr ? name : "") + ":  " + prefix + "Error " + std::to_string(code);
    if (text[0] != '\0') line += std::string(" (") + text + ")";
    Append(target, line);
    return code;
}

void ClearControllerError() {
    if (g_Connected == 0 || !DriverReady()) return;
    g_Driver->TVQ_SendString("nn\r!err 0\r", nullptr, 0, 0, 250);
}

std::string ProtocolCaption(const std::string& title, int failures) {
    return title + ": " + std::to_string(failures) + " error" + (failures == 1 ? "" : "s");
}

ErrorProtocolWindow* ErrorProtocol::Open(QWidget* owner) {
    if (m_pWindow && !m_pWindow->Exists()) Release(m_pWindow);
    if (!m_pWindow) m_pWindow = new ErrorProtocolWindow(owner);
    m_pWindow->Clear();
    m_pWindow->hide();
    return m_pWindow;
}

// The pointer is compared before it is used, so one that is not the current window is left alone.
void ErrorProtocol::Release(ErrorProtocolWindow* window) {
    if (window == nullptr || window != m_pWindow) return;
    delete window;
}

// With show false the window is deleted here, and the caller's pointer must not be used again.
void ErrorProtocol::Finish(ErrorProtocolWindow* window, bool show, const std::string& title, int failures) {
    if (window == nullptr) return;
    if (!show) {
        Release(window);
        return;
    }
    window->setWindowTitle(QString::fromStdString(ProtocolCaption(title, failures)));
    window->show();
    window->raise();
    window->update();
}
