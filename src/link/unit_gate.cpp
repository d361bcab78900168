#include "link/unit_gate.h"

#include <string>

#include "core/controller_units.h"
#include "core/format_text.h"
#include "core/parameter_image.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_thread.h"
#include "link/worker_exchange.h"
#include "pages/axis/axis_units.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "platform/ui/ui_thread.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

constexpr char kAxisLetters[] = "xyza";
constexpr int kReplyChars = 128;
constexpr int kReplyTimeoutMs = 150;
constexpr int kHighestUnit = 10;
constexpr int kTextWriteToController = 10;
constexpr std::size_t kTextNotWritten = 0;
constexpr std::size_t kTextChangedBehind = 1;
constexpr std::size_t kTextNotRead = 2;

// The warning of an axis whose values would reach the controller in another unit; put
// together on the user-interface thread, which owns the language.
void ShowRefusal(int axis, std::optional<int> unit) {
    const char letter[] = {"XYZA"[axis], '\0'};
    std::string button = g_TextAxisSetup[kTextWriteToController];
    for (char& c : button) {
        if (c == '\n') c = ' ';
    }
    const std::string page = UnitListName(g_AxisParams[axis].Dimension);
    ui::MessageRequest box;
    if (!unit) {
        box.text = FormatText(g_TextUnitAwaitsWrite[kTextNotRead], letter);
    } else if (ControllerUnitChangedBehind(axis)) {
        box.text = FormatText(g_TextUnitAwaitsWrite[kTextChangedBehind], letter, UnitListName(*unit).c_str(),
                              page.c_str(), button.c_str());
    } else {
        box.text = FormatText(g_TextUnitAwaitsWrite[kTextNotWritten], letter, page.c_str(),
                              UnitListName(*unit).c_str(), button.c_str());
    }
    box.caption = "Kelvane";
    box.icon = ui::Icon::Warning;
    ui::prompter().messageBox(box);
}

}  // namespace

std::optional<int> ControllerUnitForSend(int axis) {
    if (axis < 0 || axis > 3) return std::nullopt;
    if (ControllerUnitCurrent(axis)) return ControllerUnit(axis);
    if (!DriverReady()) return std::nullopt;
    char reply[kReplyChars + 1] = {};
    const std::string command = FormatText("?dim %c\r", kAxisLetters[axis]);
    if (WorkerExchange(command.c_str(), reply, static_cast<int>(sizeof reply), kReplyTimeoutMs) != 0)
        return std::nullopt;
    const std::optional<int> unit = OneInt(reply);
    if (!unit || *unit < 0 || *unit > kHighestUnit) return std::nullopt;
    NoteControllerUnit(axis, *unit);
    return unit;
}

bool AxisUnitsWritten(int axisMask) {
    for (int axis = 0; axis < 4 && axis < g_AxisCount; ++axis) {
        if ((axisMask & (1 << axis)) == 0) continue;
        const std::optional<int> unit = ControllerUnitForSend(axis);
        if (unit && *unit == g_AxisParams[axis].Dimension) continue;
        CMorvaThread* worker = g_WorkerThread;
        // A question STOP cut short, or a run it ended, says nothing more.
        if (ui::isUiThread()) {
            if (unit || !ui::heldWorkAborted()) ShowRefusal(axis, unit);
        } else if (worker != nullptr && worker->NotStopped()) {
            ui::callOnUiThread([axis, unit] { ShowRefusal(axis, unit); }, worker->m_bExit);
        }
        return false;
    }
    return true;
}
