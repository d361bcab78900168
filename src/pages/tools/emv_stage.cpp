// The stage functions of the EMI page: the CAL / INIT sequence that the page's timer
// advances step by step, continuous moves between the soft limits, and positions to 0.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/controller_units.h"
#include "core/parameter_image.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "pages/tools/emv_page.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "platform/ui/ui_thread.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

constexpr unsigned kLoaderType = 0x1000004;
// A single bit, tested with &, so it also covers types that LoaderVariant() refuses: 0x1000002
// would belong to the family but is not the exact type 0x1000004.
constexpr unsigned kTypeLoaderFamily = 0x1000000;
// Both end marks lie outside the running steps 1 to 5, so RunCalInitStep hands them to EndCalInit,
// which shows success for 99 alone.
constexpr int kStepDone = 99;
constexpr int kStepAborted = -99;
constexpr int kCommandTimeoutMs = 250;
constexpr int kLineTimeoutMs = 50;
constexpr int kSlideTimeoutMs = 30000;
constexpr int kLimitTimeoutMs = 500;
constexpr int kOkMs = 250;
constexpr int kErrorMs = 750;
constexpr int kTextConfirmSlide = 12;
constexpr int kIdleWaitMs = 500;

bool Send(const char* command, int timeoutMs = kCommandTimeoutMs) {
    return g_Driver->TVQ_SendString(command, nullptr, 0, 0, timeoutMs) == 0;
}

bool LoaderVariant() {
    return g_ControllerType == kLoaderType;
}

// Reads the line a step waits for, the end line of the sequence's move or the reply to its
// error question: 1 a line came, 0 none yet, -1 the read failed.
int ReadStepLine(MoveRun* move, char* line, int size) {
    // With a move, the run itself hands over its end line; without one, the empty command sends
    // nothing new and just reads the next line.
    const bool moveEnd = move != nullptr;
    std::string taken;
    const int r = moveEnd ? move->AwaitEnd(taken, kLineTimeoutMs)
                          : g_Driver->TVQ_SendString("", line, size - 1, 1, kLineTimeoutMs);
    if (moveEnd) std::snprintf(line, static_cast<std::size_t>(size), "%s", taken.c_str());
    // 4007 counts as "no line within the 50 ms", so the step stays as it is and the next tick asks
    // again. Other non-zero codes fail the step.
    if (r == 4007) return 0;
    return r == 0 ? 1 : -1;
}

// The end-of-move line of the automatic status: five characters, a point last, no error
// or time-out, and the flag the run leaves.
bool StatusLineShows(const char* line, char flag) {
    // The flag has to occur just once, on whichever axis: for 'A', "AA--." passes, "AAEA." is
    // refused because of its E and "AAAA" because of its length.
    return std::strlen(line) == 5 && line[4] == '.' && std::strchr(line, 'E') == nullptr &&
           std::strchr(line, 'T') == nullptr && std::strchr(line, flag) != nullptr;
}

void ErrorBox(const char* text) {
    ui::MessageRequest box;
    box.text = text;
    box.icon = ui::Icon::Error;
    ui::prompter().messageBox(box);
}

// The controller's limits are in the unit it uses (asked when not known for an axis it
// has); nothing while it does not give it.
std::optional<bool> MicrometreUnits(UnitSend& send, int axis) {
    const std::optional<int> unit =
        axis < g_AxisCount ? send.ControllerUnitForSend(axis) : PositionUnit(axis);
    if (!unit) return std::nullopt;
    return *unit == 1 || *unit == 10;
}

}  // namespace

// Acts on the state the click left: checked starts the sequence, unchecked stops one. A start only
// sets g_EmvCalInitStep to 1; the commands of the steps go out from RunCalInitStep, which leaves
// the button usable as a stop between ticks.
void CDialogEMV::OnCalInit() {
    ui::Page* wnd = Window();
    if (!ControllerReachable()) {
        wnd->check(IDC_EMV_CAL_INIT, false);
        return;
    }
    if (!wnd->isChecked(IDC_EMV_CAL_INIT)) {
        if (g_EmvCalInitStep <= 0) return;
        Send("!a\r");
        // The negative step sends the next RunCalInitStep straight to EndCalInit, which shows the
        // failure word and enables the other two buttons again.
        g_EmvCalInitStep = kStepAborted;
        g_PollingSuspended = 0;
        return;
    }
    g_PollingSuspended = 1;
    WaitForThreadIdle(kIdleWaitMs);
    wnd->setItemText(IDC_EMV_STATUS, "");
    if (wnd->isChecked(IDC_EMV_NOISE_MEASURE)) {
        // The button is cleared before its handler is called, so that the handler finds it
        // released and not pressed.
        wnd->check(IDC_EMV_NOISE_MEASURE, false);
        OnMeasureEncoderNoise();
    }
    if (wnd->isChecked(IDC_EMV_IO_MEASURE)) {
        wnd->check(IDC_EMV_IO_MEASURE, false);
        OnMeasureIo();
    }
    // Set again so that polling is held off during the question, whatever the two handlers above
    // did to the flag.
    g_PollingSuspended = 1;
    PauseServing(50);
    WaitForThreadIdle(kIdleWaitMs);
    ui::MessageRequest box;
    box.buttons = ui::Buttons::OkCancel;
    box.icon = ui::Icon::Warning;
    box.defaultButton = 1;
    box.text =
        LoaderVariant() ? g_TextLoader[kTextConfirmSlide] : "CAL + RM auf allen Achsen ausf\xC3\xBChren?";
    box.caption = LoaderVariant() ? g_LoaderName : "Kalibrieren";
    if (ui::prompter().messageBox(box) == ui::Answer::Ok) {
        wnd->enableItem(IDC_EMV_MOVE, false);
        wnd->enableItem(IDC_EMV_POS_ZERO, false);
        // Set after the answer, so no step of this sequence can run while the question is still
        // open.
        g_EmvCalInitStep = 1;
    } else {
        Send("!a\r");
        g_EmvCalInitStep = kStepAborted;
    }
    g_PollingSuspended = 0;
}

void CDialogEMV::RunCalInitStep() {
    // Steps that succeed at once follow each other within one call; the loop ends when a step has
    // to wait, fails or reaches 99.
    while (CalInitStepDone()) {
    }
    if (g_EmvCalInitStep >= 0 && g_EmvCalInitStep <= 6) return;
    EndCalInit();
}

// Runs the current step; true when the next one follows within the same tick.
bool CDialogEMV::CalInitStepDone() {
    const int step = g_EmvCalInitStep;
    const bool loader = LoaderVariant();
    // A failed step leaves its own number negated, such as -3 for step 3, and that ends the
    // sequence.
    auto next = [step](bool ok, int success) {
        g_EmvCalInitStep = ok ? success : -step;
        return ok && success != kStepDone;
    };
    auto start = [this](const char* command) {
        m_calInitMove = MoveRun(command);
        return m_calInitMove.Start(kCommandTimeoutMs) == 0;
    };
    // Flag 0 means a plain reply, good when it starts with '0'; another flag waits for the end
    // line of the move. While no line has come the step number is untouched, so the same wait is
    // repeated on the next tick.
    auto waitFor = [this, step](char flag, int success) {
        char line[257] = {};
        const int got = ReadStepLine(flag != 0 ? &m_calInitMove : nullptr, line, sizeof line);
        if (got == 0) return false;
        const bool ok = got > 0 && (flag != 0 ? StatusLineShows(line, flag) : line[0] == '0');
        g_EmvCalInitStep = ok ? success : -step;
        return ok && success != kStepDone;
    };
    switch (step) {
        case 1:
            RestoreEncoderMode();
            // Needed before the move starts: step 2 recognises the end of the move by its
            // automatic status line.
            g_Driver->TVQ_SetAutoStatus(1);
            return next(start(loader ? "!gripper 0 0 0 0\r!cal\r" : "!cal\r"), 2);
        case 2:
            return waitFor('A', 3);
        case 3: {
            if (!loader) return next(start("!rm\r"), 4);
            char reply[257] = {};
            // This call may block for up to 30 s. The text of its reply is not examined; step 4
            // reads the line that follows and judges that one.
            return next(
                g_Driver->TVQ_SendString("!getslide 0 0\r?err\r", reply, 256, 1, kSlideTimeoutMs) == 0, 4);
        }
        case 4:
            // Without the loader, the 'D' line of the range measure completes the sequence; only
            // the loader goes on to step 5.
            return loader ? waitFor(0, 5) : waitFor('D', kStepDone);
        case 5:
            return next(loader && Send("\r!anaout c 0 100\r!adigout 0 0\r"), kStepDone);
        default:
            return false;
    }
}

void CDialogEMV::EndCalInit() {
    ui::Page* wnd = Window();
    const bool done = g_EmvCalInitStep == kStepDone;
    ui::showResultWord(*wnd, IDC_EMV_CAL_INIT, g_TextResult[done ? 0 : 1], done ? kOkMs : kErrorMs);
    wnd->setItemText(IDC_EMV_CAL_INIT, "CAL / INIT");
    wnd->check(IDC_EMV_CAL_INIT, false);
    wnd->enableItem(IDC_EMV_MOVE, true);
    wnd->enableItem(IDC_EMV_POS_ZERO, true);
    // With 0, later ticks find nothing to do and releasing the button sends no abort.
    g_EmvCalInitStep = 0;
}

void CDialogEMV::OnLimitMoveTest() {
    ui::Page* wnd = Window();
    if (!ControllerReachable()) {
        wnd->check(IDC_EMV_MOVE, false);
        return;
    }
    g_PollingSuspended = 1;
    PauseServing(50);
    WaitForThreadIdle(kIdleWaitMs);
    if (!wnd->isChecked(IDC_EMV_MOVE)) {
        Send("!limmove 0 0 0 0\r!randmove 0 0 0 0\r");
        // Replaces the low speeds that StartLimitMoves set for the loader family.
        if ((g_ControllerType & kTypeLoaderFamily) != 0) Send("!vel 25 25 20\r");
    } else if (!StartLimitMoves()) {
        wnd->check(IDC_EMV_MOVE, false);
    }
    g_PollingSuspended = 0;
}

// The checks before the moves and the limits they move between; false when refused.
bool CDialogEMV::StartLimitMoves() {
    Window()->setItemText(IDC_EMV_STATUS, "");
    char status[65] = {};
    g_Driver->TVQ_SendString("?statuslimit\r", status, 64, 1, kCommandTimeoutMs);
    const std::size_t length = std::strlen(status);
    // Positions past the end of the reply read as '\0', so an empty or short reply fails the tests
    // below and no move starts.
    auto at = [&](std::size_t i) { return i < length ? status[i] : '\0'; };
    const int axes = LoaderVariant() ? std::min(g_AxisCount, 3) : g_AxisCount;
    // Characters 0 to 3 hold the CAL state of X to A and 4 to 7 the RM state: Z (k = 2) needs 'A'
    // at 2 and 'D' at 6. The loader is checked for three axes at most.
    for (int k = 0; k < axes && k < 4; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (at(i) != 'A') {
            ErrorBox("CAL nicht auf allen Achsen ausgef\xC3\xBChrt!");
            return false;
        }
        if (at(i + 4) != 'D') {
            ErrorBox("RM nicht auf allen Achsen ausgef\xC3\xBChrt!");
            return false;
        }
    }
    // Past the loop these two can only be true if A was not checked there, that is with fewer than
    // four axes or with the loader type.
    const bool aNotCalibrated = at(3) != 'A';
    const bool aNotMeasured = at(7) != 'D';
    g_Driver->TVQ_SetAutoStatus(1);
    double limits[4][2] = {};
    UnitSend send;
    const std::optional<bool> zUnit = MicrometreUnits(send, 2);
    const std::optional<bool> aUnit = MicrometreUnits(send, 3);
    if (!zUnit || !aUnit || !ReadSoftLimits(limits)) {
        ErrorBox("Fehler beim Abfragen der Softwarelimits");
        return false;
    }
    const bool zMicrometres = *zUnit;
    const double zl = zMicrometres ? limits[2][0] / 1000.0 : limits[2][0];
    // The lower Z limit must be 0 or 45 mm, each within 0.00001. A reading of 45000 in micrometres
    // becomes 45.0 and passes; 12000 becomes 12.0 and is refused.
    if (std::fabs(zl) > 0.00001 && (zl < 44.99999 || zl > 45.00001)) {
        ErrorBox("Achse wurde manuell auf Pos=0 gesetzt.\n\nBitte CAL / INIT nochmals ausf\xC3\xBChren");
        return false;
    }
    const bool loaderFamily = (g_ControllerType & kTypeLoaderFamily) != 0;
    // The number has to be in the unit of the axis: 45000 and 45 are the same length. The check
    // above accepts 45 as well as 0, so a limit already at 45 does not block the next start.
    if (loaderFamily && zl < 45.0) Send(zMicrometres ? "!lim z 45000\r" : "!lim z 45\r");
    const bool aMicrometres = *aUnit;
    // Without CAL, A is set to 0 where it stands and gets 15 mm to either side; with CAL but no RM
    // it gets 0 to 15 mm.
    if (aNotCalibrated) {
        Send("!pos a 0\r");
        Send(aMicrometres ? "!lim a -15000 15000\r" : "!lim a -15 15\r");
    } else if (aNotMeasured) {
        Send(aMicrometres ? "!lim a 0 15000\r" : "!lim a 0 15\r");
    }
    if (loaderFamily) Send("!vel 5 5 10 10\r");
    // Sent last, because the moves use the limits and speeds set above.
    Send("!limmove 1 1 1 1\r");
    return true;
}

bool CDialogEMV::ReadSoftLimits(double limits[4][2]) {
    // All four questions go out in one string and the replies are fetched one at a time below, so
    // the loop has to keep the order x, y, z, a.
    g_Driver->TVQ_SendString("?lim x\r?lim y\r?lim z\r?lim a\r", nullptr, 0, 0, kLimitTimeoutMs);
    bool ok = true;
    for (int axis = 0; axis < 4; ++axis) {
        char line[65] = {};
        const auto read = g_Driver->TVQ_SendString("", line, 64, 1, kCommandTimeoutMs) == 0
                              ? TwoNumbers(line)
                              : std::nullopt;
        if (!read) {
            // The loop goes on after a failure so that the replies of the remaining axes are still
            // fetched and not left for a later command.
            ok = false;
            continue;
        }
        limits[axis][0] = (*read)[0];
        limits[axis][1] = (*read)[1];
    }
    return ok;
}

void CDialogEMV::OnPosZero() {
    ui::Page* wnd = Window();
    // The button works as a push button: the handler releases it at the end, so an unchecked state
    // means there is nothing to do.
    if (!wnd->isChecked(IDC_EMV_POS_ZERO)) return;
    if (ControllerReachable()) {
        g_PollingSuspended = 1;
        wnd->setItemText(IDC_EMV_STATUS, "");
        RestoreEncoderMode();
        Send("!pos 0 0 0 0\r");
        g_PollingSuspended = 0;
    }
    wnd->check(IDC_EMV_POS_ZERO, false);
}
