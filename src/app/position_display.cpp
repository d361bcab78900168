/*
 * Shows the state of up to four axes as pictures and reacts when the controller has changed.
 * ChooseAxisStatePictures and PosMarkPicture turn bit words into picture numbers without touching
 * the window; the handlers registered by InstallPositionDisplay put them into the dialog.
 * OnAxisState also records in g_AmplifiersOff whether the amplifiers are off, which decides if a
 * right click on the axis area offers to switch them on again. OnCtrlChanged holds polling back
 * while it reads the new controller and asks the user before it reads more.
 */
#include "app/position_display.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include "app/kelvane_dlg.h"
#include "app/page_messages.h"
#include "app/page_state.h"
#include "core/language.h"
#include "core/log.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "platform/ui/prompter.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

std::atomic<int> g_AmplifiersOff{0};

namespace {

// Picture numbers that end up in SetItemPicture; they must match the dialog's pictures.
enum Picture : int {
    kBlank = 311,
    kDisabled = 246,
    kActive = 245,
    kMotorFlag = 310,
    kLoopEngaged = 269,
    kLoopSelected = 308,
    kLoopInWindow = 375,
    kLoopStateFlag = 372,
    kLoopLimitFlag = 373,
    kNotEnabled = 374,
    kAmplifierOff = 247,
    kAmplifierOffElsewhere = 366,
    kNoSwitch = 300,
    kMinus = 301,
    kPlus = 302,
    kBoth = 303,
    kMinusFlag4 = 330,
    kBothFlag4 = 331,
    kMinusFlag8 = 396,
    kBothFlag8 = 397,
    kYellowFlag = 400,
    kMarkNone = 304,
    kMarkB = 305,
    kMarkA = 306,
    kMarkBC = 333,
    kMarkAC = 334,
    kTcOnly = 419,
    kTcActive = 420,
};

bool Bit(unsigned word, int bit) {
    return ((word >> bit) & 1u) != 0;
}

int AmplifierOffIcon(unsigned status, double firmware, int axisCount, int axis) {
    if (firmware < 1.649) return kAmplifierOff;
    // Newer firmware tells which axes the switched-off amplifiers concern.
    const bool affected = axis < axisCount && !Bit(status, 20 + axis) && !Bit(status, 24 + axis);
    return affected ? kAmplifierOff : kAmplifierOffElsewhere;
}

// The tests are ordered by priority and the first match wins. For axis 1 with status bits 9 and 29
// set and the others tested here clear, the result is kLoopStateFlag; limit bit 29 would go before
// it.
int ActiveAxisIcon(unsigned status, unsigned limit, int axis) {
    if (Bit(limit, 24 + axis)) return kLoopInWindow;
    if (Bit(status, 12 + axis)) return kLoopEngaged;
    if (!Bit(status, 8 + axis)) return kActive;
    if (Bit(limit, 28 + axis)) return kLoopLimitFlag;
    return Bit(status, 28 + axis) ? kLoopStateFlag : kLoopSelected;
}

int InactiveAxisIcon(unsigned status, int axis) {
    if (Bit(status, 16 + axis)) return kMotorFlag;
    return Bit(status, 20 + axis) ? kDisabled : kBlank;
}

int LimitBar(unsigned limit, int axis) {
    // Each axis has four bits in the lower half of the word; the two low ones choose the bar. A
    // limit of 0x50 gives axis 1 the value 5, so the minus bar in its bit 2 variant. The plus bar
    // has no variants, and bit 16 + axis matters only if both low bits are clear.
    const unsigned nibble = (limit >> (4 * axis)) & 0xF;
    switch (nibble & 0x3) {
        case 0x1:
            return Bit(nibble, 3) ? kMinusFlag8 : (Bit(nibble, 2) ? kMinusFlag4 : kMinus);
        case 0x2:
            return kPlus;
        case 0x3:
            return Bit(nibble, 3) ? kBothFlag8 : (Bit(nibble, 2) ? kBothFlag4 : kBoth);
        default:
            return Bit(limit, 16 + axis) ? kYellowFlag : kNoSwitch;
    }
}

// 0 means no mark, and OnAxisState then leaves the picture as it is.
int TcMark(unsigned extra, int axis) {
    if (!Bit(extra, axis)) return 0;
    return Bit(extra, 4 + axis) ? kTcActive : kTcOnly;
}

}  // namespace

AxisStatePictures ChooseAxisStatePictures(unsigned status, unsigned limit, unsigned extra, double firmware,
                                          int axisCount) {
    AxisStatePictures p;
    p.amplifiersOff = (status & 0x80) != 0;
    const bool enabled = (status & 0x40) != 0;
    for (int i = 0; i < 4; ++i) {
        // Switched-off amplifiers go before the missing enable bit, and both go before the single
        // axis bits. Limit bars and Tc marks are worked out in every case.
        if (p.amplifiersOff) {
            p.icon[i] = AmplifierOffIcon(status, firmware, axisCount, i);
        } else if (!enabled) {
            p.icon[i] = kNotEnabled;
        } else {
            p.icon[i] = Bit(status, i) ? ActiveAxisIcon(status, limit, i) : InactiveAxisIcon(status, i);
        }
        p.bar[i] = LimitBar(limit, i);
        p.tc[i] = TcMark(extra, i);
    }
    return p;
}

// The word has three groups of four bits, one bit per axis. A goes before B, and C counts only
// together with one of them: 0x110 gives axis 0 the BC picture, 0x100 alone gives none.
int PosMarkPicture(unsigned marks, int axis) {
    const bool a = Bit(marks, axis);
    const bool b = Bit(marks, 4 + axis);
    const bool c = Bit(marks, 8 + axis);
    if (a && c) return kMarkAC;
    if (b && c) return kMarkBC;
    if (a) return kMarkA;
    return b ? kMarkB : kMarkNone;
}

// Language 1 gets the German text, any other value the English one. The text says that version,
// type and axis count are already re-read, so it may be asked only after QueryControllerVersion
// has succeeded.
std::string ControllerChangedQuestion(int language, const std::string& oldSerial,
                                      const std::string& newSerial) {
    const std::string serials = "SN " + oldSerial + " --> SN " + newSerial;
    if (language == 1) {
        return "Andere Steuerung erkannt:\n" + serials +
               "\n\nVersion, Typ und Achszahl wurden neu eingelesen.\n\nAuch die Einstellungen und das ETS "
               "der "
               "NEUEN Steuerung jetzt einlesen?\n(Nein behaelt die aktuellen Daten im Speicher, z.B. um sie "
               "auf "
               "die\nneue Steuerung zu uebertragen)";
    }
    return "Different controller detected:\n" + serials +
           "\n\nVersion, type and axis count have been re-read.\n\nAlso read the settings and ETS of the NEW "
           "controller now?\n(No keeps the current data in memory, e.g. for transferring\nit to the new "
           "controller)";
}

// ---- The main window's handlers -------------------------------------------------------

namespace {

constexpr int kPopupReactivate = 6;
constexpr int kPopupCancel = 7;

// Right clicks on the axis-state area reach the main window, whose pictures pass them on.
class AxisStateClicks : public QObject {
  public:
    // The dialog is the parent and deletes the filter with itself.
    explicit AxisStateClicks(CKelvaneDlg* dlg) : QObject(dlg), dlg_(dlg) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != dlg_ || event->type() != QEvent::ContextMenu) return false;
        const QPoint global = static_cast<QContextMenuEvent*>(event)->globalPos();
        // Returning false lets the event go on to its normal handling; true consumes it once the
        // popup has been shown.
        if (!dlg_->AxisStatePopupOffered(global)) return false;
        dlg_->ShowAxisStatePopup(global);
        return true;
    }

  private:
    CKelvaneDlg* dlg_;
};

// The task number counts only while the worker is not idle; an idle or absent worker runs no move.
bool WorkerRunsAMove() {
    const CMorvaThread* worker = g_WorkerThread;
    if (worker == nullptr || worker->m_bIdle != 0) return false;
    const unsigned task = static_cast<unsigned>(worker->m_nCurrentMsg.load());
    return task == WM_TASK_MOVE_TO_CENTER || task == WM_TASK_RUN_MEANDER || task == WM_TASK_RUN_POSLIST;
}

}  // namespace

// Offered only over the axis frame, with the axis state shown, the amplifiers off and no move
// running.
bool CKelvaneDlg::AxisStatePopupOffered(const QPoint& globalPos) const {
    if (g_AxisStateShown == 0 || g_AmplifiersOff == 0 || WorkerRunsAMove()) return false;
    const QWidget* frame = item(IDC_AXIS_FRAME);
    return frame != nullptr && frame->rect().contains(frame->mapFromGlobal(globalPos));
}

void CKelvaneDlg::ShowAxisStatePopup(const QPoint& globalPos) {
    QMenu menu(this);
    QAction* reactivate = menu.addAction(QString::fromStdString(g_TextMain[kPopupReactivate]));
    menu.addAction(QString::fromStdString(g_TextMain[kPopupCancel]));
    const QPoint centred = globalPos - QPoint(menu.sizeHint().width() / 2, 0);
    // exec waits for the choice and returns null if the menu is dismissed, so closing it has the
    // same effect as Cancel.
    if (menu.exec(centred) == reactivate) OnReactivateAmplifiers();
}

void CKelvaneDlg::InstallPositionDisplay() {
    installEventFilter(new AxisStateClicks(this));
    onMessage(WM_AXIS_STATE, [this](ui::WParam w, ui::LParam l) {
        OnAxisState(static_cast<unsigned>(w), static_cast<unsigned>(l));
        return ui::MsgResult{0};
    });
    onMessage(WM_POS_MARKS, [this](ui::WParam w, ui::LParam) {
        OnPosMarks(static_cast<unsigned>(w));
        return ui::MsgResult{0};
    });
    onMessage(WM_CTRL_CHANGED, [this](ui::WParam, ui::LParam) {
        OnCtrlChanged();
        return ui::MsgResult{0};
    });
}

// State reports arrive again and again with the same content; comparing first leaves an unchanged
// picture alone.
void CKelvaneDlg::SetPictureIfChanged(int id, int bitmap) {
    if (ItemPicture(id) != bitmap) SetItemPicture(id, bitmap);
}

void CKelvaneDlg::OnAxisState(unsigned status, unsigned limit) {
    // In any other display type the report is dropped whole, so g_AmplifiersOff keeps its last
    // value too.
    if (g_DisplayType != kDisplayLive) return;
    const AxisStatePictures p =
        ChooseAxisStatePictures(status, limit, g_AxisExtraWord.load(), g_FirmwareVersion, g_AxisCount);
    g_AmplifiersOff = p.amplifiersOff ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        SetPictureIfChanged(kAxisStateIds[i], p.icon[i]);
        SetPictureIfChanged(kLimitBarIds[i], p.bar[i]);
        if (p.tc[i] != 0) SetPictureIfChanged(kTcMarkIds[i], p.tc[i]);
    }
}

void CKelvaneDlg::OnPosMarks(unsigned marks) {
    for (int i = 0; i < 4; ++i) SetPictureIfChanged(kPosMarkIds[i], PosMarkPicture(marks, i));
}

void CKelvaneDlg::OnReactivateAmplifiers() {
    if (g_Connected == 0 || g_Driver == nullptr) return;
    // Firmware from 1.58 on gets the command with value 2, older firmware the one with value 1.
    g_Driver->TVQ_SendString(g_FirmwareVersion >= 1.58 ? "\r!pa2\r" : "\r!pa1\r", nullptr, 0, 0, 200);
}

void CKelvaneDlg::OnCtrlChanged() {
    if (g_Connecting != 0 || g_Connected == 0) return;
    // The former value is put back on each way out instead of 0, so polling that was already
    // suspended before stays suspended.
    const int suspended = g_PollingSuspended.load();
    g_QuiraUserChanged = 0;
    // Set before PauseWorker, so the timer's gate is closed and it adds no new read-outs
    // meanwhile.
    g_PollingSuspended = 1;
    // A read-out the worker is still running would mix its replies with ours.
    PauseWorker();
    qCDebug(logLink) << "controller changed:" << QString::fromStdString(g_PreviousSerialNumber) << "->"
                     << QString::fromStdString(g_SerialNumber);
    // If the version cannot be read, nothing is refreshed and no question is asked.
    if (QueryControllerVersion() != 0) {
        g_PollingSuspended = suspended;
        return;
    }
    RefreshAll(1, 1);
    // Polling gets its former state back before the question, so it is not held up while the box
    // waits for an answer.
    g_PollingSuspended = suspended;
    QApplication::alert(this);
    ui::MessageRequest question;
    question.text = ControllerChangedQuestion(g_Language, g_PreviousSerialNumber, g_SerialNumber);
    question.caption = "Kelvane";
    question.buttons = ui::Buttons::YesNo;
    question.icon = ui::Icon::Question;
    question.defaultButton = 1;
    if (ui::prompter().messageBox(question) != ui::Answer::Yes) return;
    g_PollingSuspended = 1;
    // The parameters are read only if the ETS scan returns 0. The axis range runs from 0 to
    // g_AxisCount - 1, so it relies on the count read from the new controller. The refresh below
    // follows either way.
    if (g_DialogLoadSave.ScanEts(1, 1) == 0) g_DialogLoadSave.ReadParameters(0, g_AxisCount - 1, 0);
    RefreshAll(1, 1);
    g_PollingSuspended = suspended;
}
