#include "link/unit_gate.h"

#include <chrono>
#include <shared_mutex>
#include <string>
#include <thread>

#include "core/controller_units.h"
#include "core/format_text.h"
#include "core/parameter_image.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_exchange.h"
#include "pages/axis/axis_units.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "platform/ui/ui_thread.h"
#include "sync/error_protocol.h"
#include "sync/reply_patterns.h"
#include "sync/store_steps.h"
#include "texts/text_tables.h"

namespace {

constexpr char kAxisLetters[] = "xyza";
constexpr int kReplyChars = 128;
constexpr int kHighestUnit = 10;
constexpr int kTextWriteToController = 10;
constexpr std::size_t kTextNotWritten = 0;
constexpr std::size_t kTextChangedBehind = 1;
constexpr std::size_t kTextNotRead = 2;
constexpr auto kLockSlice = std::chrono::milliseconds(5);
// A wait that STOP, not time, ends: the longest send is a move the driver awaits.
constexpr auto kHeldLockWait = std::chrono::hours(1);

// Sends share the units; a line that may change them has them alone.
std::shared_timed_mutex g_UnitsLock;
// The outermost send this thread holds, and how many lines that may change a unit it
// sends now: what a thread holds already, it does not wait for again.
thread_local UnitSend* t_Send = nullptr;
thread_local int t_Changing = 0;

// Takes the lock, exclusive or shared, as the thread may wait for it: held work on the
// user-interface thread, which STOP ends; elsewhere until the worker is told to stop.
bool Acquire(bool exclusive) {
    const auto tryNow = [exclusive] {
        return exclusive ? g_UnitsLock.try_lock() : g_UnitsLock.try_lock_shared();
    };
    if (tryNow()) return true;
    if (ui::isUiThread()) {
        bool locked = false;
        ui::waitHeld([&] { return (locked = tryNow()) || ui::heldWorkAborted(); }, kHeldLockWait);
        return locked;
    }
    for (;;) {
        const CMorvaThread* worker = g_WorkerThread;
        if (worker != nullptr && !worker->NotStopped()) return false;
        if (exclusive ? g_UnitsLock.try_lock_for(kLockSlice) : g_UnitsLock.try_lock_shared_for(kLockSlice))
            return true;
    }
}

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

// The controller's answer to "?dim" for the axis, awaited as long as any reply of the
// driver's own; noted as asked before any mark that comes while it is on its way. replied:
// a line came, whether or not it gave a unit.
std::optional<int> AskControllerUnit(int axis, bool& replied) {
    replied = false;
    if (!DriverReady()) return std::nullopt;
    const unsigned asked = ControllerUnitMarks();
    char reply[kReplyChars + 1] = {};
    const std::string command = FormatText("?dim %c\r", kAxisLetters[axis]);
    if (const int result =
            WorkerExchange(command.c_str(), reply, static_cast<int>(sizeof reply), MORVA_QUERY_TIMEOUT_MS);
        result != 0) {
        if (ExchangeBroken(result)) {
            NoteFailedExchange(command, result);
        } else {
            // A question the controller refused leaves its error, which the error query of the
            // value behind it would take for the value's.
            ClearControllerError();
        }
        return std::nullopt;
    }
    replied = true;
    const std::optional<int> unit = OneInt(reply);
    // A line of another shape (one the controller sent unasked) was no answer: the answer
    // behind it reaches no one, and a store under way ends at the question.
    if (!unit) {
        ReplyNotAnAnswer();
        NoteFailedStep(command, StepFault::NotAnAnswer);
    }
    if (!unit || *unit < 0 || *unit > kHighestUnit) return std::nullopt;
    NoteControllerUnit(axis, *unit, asked);
    return unit;
}

}  // namespace

UnitSend::UnitSend() : root_(t_Send != nullptr ? t_Send : this) {
    if (root_ != this) {
        held_ = root_->held_;
        return;
    }
    t_Send = this;
    // A line this thread sends has the units alone already.
    if (t_Changing > 0) {
        held_ = true;
        return;
    }
    locked_ = Acquire(false);
    held_ = locked_;
}

UnitSend::~UnitSend() {
    if (root_ != this) return;
    t_Send = nullptr;
    if (locked_) g_UnitsLock.unlock_shared();
}

std::optional<int> UnitSend::ControllerUnitForSend(int axis) {
    if (axis < 0 || axis > 3 || !held_) return std::nullopt;
    if (ControllerUnitCurrent(axis)) return ControllerUnit(axis);
    // A question this send asked in vain is not asked again for each of its values. Where no
    // answer came, a unit this send wrote and the controller took is the one it uses; a reply
    // that came and gives no unit (no answer, no code of a unit) leaves the unit unknown.
    const auto i = static_cast<std::size_t>(axis);
    bool& asked = root_->asked_[i];
    if (asked) return root_->taken_[i];
    asked = true;
    bool replied = false;
    const std::optional<int> unit = AskControllerUnit(axis, replied);
    if (unit) return unit;
    if (replied) root_->taken_[i] = std::nullopt;
    return root_->taken_[i];
}

bool UnitSend::AxisUnitsWritten(int axisMask) {
    for (int axis = 0; axis < 4 && axis < g_AxisCount; ++axis) {
        if ((axisMask & (1 << axis)) == 0) continue;
        const std::optional<int> unit = ControllerUnitForSend(axis);
        if (unit && *unit == g_AxisParams[axis].Dimension) continue;
        CMorvaThread* worker = g_WorkerThread;
        // A question STOP cut short, or a run it ended, says nothing more.
        if (!held_) return false;
        if (ui::isUiThread()) {
            if (unit || !ui::heldWorkAborted()) ShowRefusal(axis, unit);
        } else if (worker != nullptr && worker->NotStopped()) {
            ui::callOnUiThread([axis, unit] { ShowRefusal(axis, unit); }, worker->m_bExit);
        }
        return false;
    }
    return true;
}

void UnitSend::UnitsWritten(int axisMask) {
    for (int axis = 0; axis < 4; ++axis) {
        if ((axisMask & (1 << axis)) == 0) continue;
        // A unit code outside 0..10 forgets the axis's unit.
        NoteControllerUnit(axis, -1, ControllerUnitMarks());
        root_->asked_[static_cast<std::size_t>(axis)] = false;
        root_->taken_[static_cast<std::size_t>(axis)] = std::nullopt;
    }
}

void UnitSend::UnitsTaken(int axisMask, const std::array<int, 4>& units) {
    UnitsWritten(axisMask);
    for (int axis = 0; axis < 4; ++axis) {
        const int unit = units[static_cast<std::size_t>(axis)];
        if ((axisMask & (1 << axis)) != 0 && unit >= 0 && unit <= kHighestUnit)
            root_->taken_[static_cast<std::size_t>(axis)] = unit;
    }
}

int UnitSend::BeginUnitsWrite(int axisMask) {
    const int before = root_->written_ & axisMask;
    root_->written_ |= axisMask;
    return before;
}

UnitsMayChange::UnitsMayChange() {
    if (t_Send != nullptr || t_Changing > 0) {
        // This thread holds the units already: nobody else sends in them meanwhile.
        ready_ = true;
    } else {
        locked_ = Acquire(true);
        ready_ = locked_;
    }
    if (ready_) ++t_Changing;
}

UnitsMayChange::~UnitsMayChange() {
    if (!ready_) return;
    --t_Changing;
    ControllerUnitsMayHaveChanged();
    if (locked_) g_UnitsLock.unlock();
}
