#pragma once
// Every question to the person at the screen (message boxes, file dialogs) goes
// through the one prompter. Interactive: Qt dialogs. Batch: nothing is shown and
// the answer the caller names for batch runs is taken. Scripted (tests): answers
// are taken from a queue in order, and every request is recorded so that a test
// can assert the exact text the user would have seen; a question without a fitting
// answer is a script error, reported the moment it happens.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No };

struct MessageRequest {
    std::string text;
    std::string caption;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int defaultButton = 0;              // 0 first, 1 second, 2 third button
    std::optional<Answer> batchAnswer;  // batch mode's answer; the default button's when empty
};

struct FileRequest {
    bool save = false;
    std::string title;
    std::string filter;      // "Description|*.a;*.b|Description|*.c||"
    std::string defaultExt;  // appended to a name typed without one, e.g. ".ini" or "ini"
    std::string initialName;
    std::string initialDir;
    bool promptOverwrite = false;
    int filterIndex = 1;                     // the filter shown first, counted from 1
    std::optional<std::string> batchAnswer;  // batch mode's answer; cancelled when empty
};

// One line of a popup menu. A separator has id 0 and no text.
struct MenuItem {
    int id = 0;
    std::string text;  // "Caption\tShortcut" puts the part after the tab at the right
    bool enabled = true;
    bool checked = false;
    bool separator = false;
};

struct PopupRequest {
    std::vector<MenuItem> items;
    int x = 0;  // global screen position of the menu's top-left corner
    int y = 0;
};

class Prompter {
  public:
    enum class Mode { Interactive, Batch, Scripted };

    void setMode(Mode mode) { mode_ = mode; }
    Mode mode() const { return mode_; }

    Answer messageBox(const MessageRequest& request);
    // The chosen path, or nullopt when cancelled. chosenFilter, when given, gets the
    // filter the dialog showed when the path was chosen, counted from 1.
    std::optional<std::string> fileDialog(const FileRequest& request, int* chosenFilter = nullptr);
    // The id of the chosen item, 0 when the menu was dismissed (batch mode always).
    int popupMenu(const PopupRequest& request);
    // The default system sound; batch and scripted runs only count it.
    void beep();

    // Interactive: the innermost message box the prompter shows closes with the answer
    // batch mode would give it (its batch answer, else its default button), as if no one
    // had been there to ask. False when none is open.
    bool answerOpenBoxUnattended();

    // The innermost message box that is open, shown or scripted, is put away: it closes
    // with the answer that asks for nothing (dismissedAnswer), whatever its buttons or the
    // script say. False when none is open.
    bool dismissOpenBox();

    // Scripted mode: the next answers, in the order the questions will come. An
    // answer that is no button of its message box is a script error.
    void scriptAnswer(Answer answer);
    // An answer given once whileOpen has run while the box is open: in an event loop of
    // the box's own, with the box counted as open as a shown one is (held_work.h).
    void scriptAnswer(Answer answer, std::function<void()> whileOpen);
    void scriptFile(std::optional<std::string> path);
    // The filter the next file dialog reports as chosen; without it, the one it showed first.
    void scriptFileFilter(int filterIndex) { nextFilter_ = filterIndex; }
    // The item a scripted popup menu chooses; 0 dismisses it. Choosing an id the menu
    // does not hold, or holds greyed, is a script error and dismisses the menu.
    void scriptPopup(int itemId);

    // Recorded in batch and scripted mode.
    const std::vector<MessageRequest>& messages() const { return messages_; }
    const std::vector<FileRequest>& fileDialogs() const { return fileDialogs_; }
    const std::vector<PopupRequest>& popups() const { return popups_; }
    int beeps() const { return beeps_; }
    // Scripted answers not yet used, and questions that found no fitting answer
    // (they were given the batch answer).
    std::size_t pendingAnswers() const { return script_.size(); }
    // The answers not yet used, as text ("Yes", "file /tmp/a.ini", "popup item 3").
    std::vector<std::string> pendingDescriptions() const;
    const std::vector<std::string>& scriptErrors() const { return scriptErrors_; }
    // Called with each script error as it arises (tests turn it into a failure).
    void onScriptError(std::function<void(const std::string&)> handler) {
        errorHandler_ = std::move(handler);
    }

    // Clears the script and the records.
    void reset();

  private:
    struct PopupChoice {
        int id;
    };
    struct BoxAnswer {
        Answer answer;
        std::function<void()> whileOpen;
    };
    using Scripted = std::variant<BoxAnswer, std::optional<std::string>, PopupChoice>;

    template <class T>
    std::optional<T> nextScripted(const std::string& question);
    void scriptError(std::string error);

    Mode mode_ = Mode::Interactive;
    std::deque<Scripted> script_;
    std::vector<MessageRequest> messages_;
    std::vector<FileRequest> fileDialogs_;
    std::vector<PopupRequest> popups_;
    std::vector<std::string> scriptErrors_;
    std::function<void(const std::string&)> errorHandler_;
    std::optional<int> nextFilter_;
    int beeps_ = 0;
};

// The program's prompter.
Prompter& prompter();

// The answer a message box gives for its default button.
Answer defaultAnswer(const MessageRequest& request);

// The answer of a message box put away: Cancel where it offers Cancel, else No where it
// offers No, else Ok. What the box asked for is not done.
Answer dismissedAnswer(const MessageRequest& request);

}  // namespace ui
