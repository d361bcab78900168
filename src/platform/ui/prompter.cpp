#include "platform/ui/prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "platform/ui/held_work.h"

namespace ui {
namespace {

using ButtonList = std::vector<std::pair<QMessageBox::StandardButton, Answer>>;

ButtonList buttonList(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return {{QMessageBox::Ok, Answer::Ok}};
        case Buttons::OkCancel:
            return {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}};
        case Buttons::YesNo:
            return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
        case Buttons::YesNoCancel:
            return {{QMessageBox::Yes, Answer::Yes},
                    {QMessageBox::No, Answer::No},
                    {QMessageBox::Cancel, Answer::Cancel}};
    }
    return {{QMessageBox::Ok, Answer::Ok}};
}

// An index outside the buttons falls back to the first one.
std::size_t defaultIndex(const MessageRequest& request, std::size_t buttonCount) {
    const auto index = static_cast<std::size_t>(request.defaultButton);
    return request.defaultButton >= 0 && index < buttonCount ? index : 0;
}

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
        case Icon::None:
            return QMessageBox::NoIcon;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The window a box, dialog or menu of the program belongs to: the innermost box or modal
// window of the program that is open, else the active window. Qt blocks a window that does
// not belong to the modal one (a dialog's) behind it, also while another program is the
// active one and no window of this one is.
QWidget* ownerWindow() {
    if (QWidget* open = activeQuestion()) return open;
    return QApplication::activeWindow();
}

// A message box that is open, shown or scripted.
struct OpenBox {
    QMessageBox* box = nullptr;                   // nullptr for a scripted one
    QAbstractButton* unattendedButton = nullptr;  // the button batch mode would answer with
    bool dismissed = false;
};

// The message boxes open, innermost last.
std::vector<OpenBox>& openBoxes() {
    static std::vector<OpenBox> boxes;
    return boxes;
}

// While it lives, the box is one of the open boxes; it tells whether it was put away.
class OpenBoxEntry {
  public:
    OpenBoxEntry(QMessageBox* box, QAbstractButton* unattendedButton) : index_(openBoxes().size()) {
        openBoxes().push_back({box, unattendedButton, false});
    }
    ~OpenBoxEntry() { openBoxes().resize(index_); }
    OpenBoxEntry(const OpenBoxEntry&) = delete;
    OpenBoxEntry& operator=(const OpenBoxEntry&) = delete;
    bool dismissed() const { return openBoxes()[index_].dismissed; }

  private:
    std::size_t index_;
};

bool asks(const MessageRequest& request) {
    return request.buttons != Buttons::Ok;
}

// The box is no modal window for Qt, which would block the stop button with the rest of
// the window: the input rules of an open question (held_work.h) keep the other windows
// from acting instead, so that STOP and Esc still do.
Answer showMessageBox(const MessageRequest& request) {
    QMessageBox box(qtIcon(request.icon), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::NoButton, ownerWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::NonModal);
    const ButtonList buttons = buttonList(request.buttons);
    for (const auto& [button, answer] : buttons) box.addButton(button);
    box.setDefaultButton(buttons[defaultIndex(request, buttons.size())].first);
    const Answer unattended = request.batchAnswer.value_or(defaultAnswer(request));
    QAbstractButton* unattendedButton = box.defaultButton();
    for (const auto& [button, answer] : buttons) {
        if (answer == unattended) unattendedButton = box.button(button);
    }
    const OpenQuestion open(&box, asks(request));
    const OpenBoxEntry entry(&box, unattendedButton);
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();
    if (entry.dismissed()) return dismissedAnswer(request);
    const auto clicked = box.standardButton(box.clickedButton());
    const auto it =
        std::find_if(buttons.begin(), buttons.end(), [clicked](const auto& b) { return b.first == clicked; });
    return it != buttons.end() ? it->second : Answer::Cancel;
}

// "Text|*.a;*.b|Other (*.c)|*.c||" as Qt's name filters "Text (*.a *.b) (*.a *.b)" and
// "Other (*.c) (*.c)" with what the dialog shows of them, "Text (*.a *.b)" and "Other (*.c)":
// the dialog hides the last parentheses, the patterns it filters by, and shows the rest. A
// description that names its patterns already is shown as it stands, any other with its
// patterns added.
struct NameFilters {
    QStringList filters;
    QStringList shown;
};

NameFilters nameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    NameFilters result;
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns = QStringLiteral("(%1)").arg(patterns.trimmed());
        QString shown = parts[i].trimmed();
        if (!shown.endsWith(QLatin1Char(')'))) shown += QLatin1Char(' ') + patterns;
        result.filters << shown + QLatin1Char(' ') + patterns;
        result.shown << shown;
    }
    return result;
}

// The filter the dialog reports as chosen, counted from 1; it names it in full or as shown.
int chosenFilterOf(const NameFilters& filters, const QString& selected) {
    qsizetype index = filters.filters.indexOf(selected);
    if (index < 0) index = filters.shown.indexOf(selected);
    return static_cast<int>(index) + 1;
}

std::optional<std::string> showFileDialog(const FileRequest& request, int* chosenFilter) {
    QFileDialog dialog(ownerWindow(), QString::fromStdString(request.title),
                       QString::fromStdString(request.initialDir));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const NameFilters filters = nameFilters(request.filter);
    dialog.setNameFilters(filters.filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.filters.size())
        dialog.selectNameFilter(filters.filters[request.filterIndex - 1]);
    QString suffix = QString::fromStdString(request.defaultExt);
    if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.promptOverwrite);
    if (!request.initialName.empty()) dialog.selectFile(QString::fromStdString(request.initialName));
    // The dialog waits for the user, whatever held work did before.
    showUsualPointer();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    if (chosenFilter != nullptr) *chosenFilter = chosenFilterOf(filters, dialog.selectedNameFilter());
    return dialog.selectedFiles().constFirst().toStdString();
}

int showPopupMenu(const PopupRequest& request) {
    QMenu menu(ownerWindow());
    for (const MenuItem& item : request.items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setData(item.id);
        action->setEnabled(item.enabled);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
    // The menu waits for the user, whatever held work did before.
    showUsualPointer();
    const QAction* chosen = menu.exec(QPoint(request.x, request.y));
    return chosen ? chosen->data().toInt() : 0;
}

// What a test does while a scripted box is open, in the box's own event loop; true when
// the box was put away meanwhile.
bool whileBoxOpen(const MessageRequest& request, const std::function<void()>& whileOpen) {
    const OpenQuestion open(nullptr, asks(request));
    const OpenBoxEntry entry(nullptr, nullptr);
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        whileOpen();
        loop.quit();
    });
    loop.exec();
    return entry.dismissed();
}

bool offersItem(const PopupRequest& request, int id) {
    return std::any_of(request.items.begin(), request.items.end(), [id](const MenuItem& item) {
        return !item.separator && item.enabled && item.id == id;
    });
}

const char* answerName(Answer answer) {
    switch (answer) {
        case Answer::Ok:
            return "Ok";
        case Answer::Cancel:
            return "Cancel";
        case Answer::Yes:
            return "Yes";
        case Answer::No:
            return "No";
    }
    return "?";
}

bool offersAnswer(const MessageRequest& request, Answer answer) {
    const ButtonList buttons = buttonList(request.buttons);
    return std::any_of(buttons.begin(), buttons.end(),
                       [answer](const auto& b) { return b.second == answer; });
}

std::string boxTitle(const MessageRequest& request) {
    return "message box \"" + request.text + "\"";
}

std::string fileTitle(const FileRequest& request) {
    return std::string(request.save ? "save" : "open") + " file dialog \"" + request.title + "\"";
}

std::string menuTitle(const PopupRequest& request) {
    std::string title = "popup menu";
    for (const MenuItem& item : request.items) {
        if (!item.separator) return title + " \"" + item.text + "\"...";
    }
    return title;
}

}  // namespace

Answer defaultAnswer(const MessageRequest& request) {
    const ButtonList buttons = buttonList(request.buttons);
    return buttons[defaultIndex(request, buttons.size())].second;
}

Answer dismissedAnswer(const MessageRequest& request) {
    for (const Answer answer : {Answer::Cancel, Answer::No}) {
        if (offersAnswer(request, answer)) return answer;
    }
    return Answer::Ok;
}

void Prompter::scriptError(std::string error) {
    scriptErrors_.push_back(std::move(error));
    if (errorHandler_) errorHandler_(scriptErrors_.back());
}

template <class T>
std::optional<T> Prompter::nextScripted(const std::string& question) {
    if (script_.empty()) {
        scriptError("no scripted answer for the " + question);
        return std::nullopt;
    }
    if (!std::holds_alternative<T>(script_.front())) {
        scriptError("the next scripted answer (" + pendingDescriptions().front() + ") does not fit the " +
                    question);
        return std::nullopt;
    }
    T answer = std::get<T>(std::move(script_.front()));
    script_.pop_front();
    return answer;
}

Answer Prompter::messageBox(const MessageRequest& request) {
    if (mode_ == Mode::Interactive) return showMessageBox(request);
    messages_.push_back(request);
    const Answer batch = request.batchAnswer.value_or(defaultAnswer(request));
    if (mode_ == Mode::Batch) return batch;
    const std::optional<BoxAnswer> scripted = nextScripted<BoxAnswer>(boxTitle(request));
    if (!scripted) return batch;
    if (scripted->whileOpen && whileBoxOpen(request, scripted->whileOpen)) return dismissedAnswer(request);
    if (offersAnswer(request, scripted->answer)) return scripted->answer;
    scriptError(std::string("the scripted answer ") + answerName(scripted->answer) + " is no button of the " +
                boxTitle(request));
    return batch;
}

std::optional<std::string> Prompter::fileDialog(const FileRequest& request, int* chosenFilter) {
    if (mode_ == Mode::Interactive) return showFileDialog(request, chosenFilter);
    fileDialogs_.push_back(request);
    if (chosenFilter != nullptr) *chosenFilter = nextFilter_.value_or(request.filterIndex);
    nextFilter_.reset();
    if (mode_ == Mode::Batch) return request.batchAnswer;
    return nextScripted<std::optional<std::string>>(fileTitle(request)).value_or(request.batchAnswer);
}

int Prompter::popupMenu(const PopupRequest& request) {
    if (mode_ == Mode::Interactive) return showPopupMenu(request);
    popups_.push_back(request);
    if (mode_ == Mode::Batch) return 0;
    const std::optional<PopupChoice> choice = nextScripted<PopupChoice>(menuTitle(request));
    if (!choice || choice->id == 0) return 0;
    if (!offersItem(request, choice->id)) {
        scriptError("item " + std::to_string(choice->id) + " not offered by the " + menuTitle(request));
        return 0;
    }
    return choice->id;
}

void Prompter::beep() {
    if (mode_ == Mode::Interactive) {
        QApplication::beep();
        return;
    }
    ++beeps_;
}

bool Prompter::answerOpenBoxUnattended() {
    for (auto it = openBoxes().rbegin(); it != openBoxes().rend(); ++it) {
        if (it->box == nullptr) continue;
        it->unattendedButton->click();
        return true;
    }
    return false;
}

bool Prompter::dismissOpenBox() {
    if (openBoxes().empty()) return false;
    OpenBox& open = openBoxes().back();
    open.dismissed = true;
    if (open.box != nullptr) open.box->reject();
    return true;
}

void Prompter::scriptPopup(int itemId) {
    script_.emplace_back(PopupChoice{itemId});
}

void Prompter::scriptAnswer(Answer answer) {
    script_.emplace_back(BoxAnswer{answer, nullptr});
}

void Prompter::scriptAnswer(Answer answer, std::function<void()> whileOpen) {
    script_.emplace_back(BoxAnswer{answer, std::move(whileOpen)});
}

void Prompter::scriptFile(std::optional<std::string> path) {
    script_.emplace_back(std::move(path));
}

std::vector<std::string> Prompter::pendingDescriptions() const {
    std::vector<std::string> out;
    for (const Scripted& s : script_) {
        if (const auto* a = std::get_if<BoxAnswer>(&s)) {
            out.emplace_back(answerName(a->answer));
        } else if (const auto* f = std::get_if<std::optional<std::string>>(&s)) {
            out.push_back(*f ? "file " + **f : "file dialog cancelled");
        } else {
            out.push_back("popup item " + std::to_string(std::get<PopupChoice>(s).id));
        }
    }
    return out;
}

void Prompter::reset() {
    script_.clear();
    messages_.clear();
    fileDialogs_.clear();
    popups_.clear();
    scriptErrors_.clear();
    nextFilter_.reset();
    beeps_ = 0;
}

Prompter& prompter() {
    static Prompter instance;
    return instance;
}

}  // namespace ui
