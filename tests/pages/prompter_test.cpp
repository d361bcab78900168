/*
 * Exercises the prompter through which the program raises message boxes, file dialogs, popup menus
 * and beeps, in scripted, batch and interactive mode. In scripted mode a test queues answers first
 * and then makes the request, which takes its answer from that queue; a request without a fitting
 * answer gets a fallback result and leaves a script error. Batch mode opens nothing and relies on
 * the answer the caller supplies, while interactive mode opens real Qt windows that the tests
 * operate from timers queued beforehand. Most tests own their prompter; those that use the
 * program-wide one must not leave answers in it for later tests.
 */
#include "platform/ui/prompter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ui;

class PrompterTest : public testing::Test {
  protected:
    // Each test gets a new fixture and thus its own prompter, so answers left over by one test
    // cannot reach the next.
    PrompterTest() { prompter.setMode(Prompter::Mode::Scripted); }

    Prompter prompter;
};

// Buttons count from 0, so default button 1 of a Yes/No box is No. A test that scripts Yes can
// therefore tell the scripted answer from the fallback.
MessageRequest quiraQuestion() {
    MessageRequest request;
    request.text = "Switch to the native instruction set?";
    request.caption = "QUIRA INTERPRETER";
    request.buttons = Buttons::YesNo;
    request.icon = Icon::Warning;
    request.defaultButton = 1;
    return request;
}

TEST_F(PrompterTest, ScriptedAnswersComeInOrderAndEveryTextIsRecorded) {
    prompter.scriptAnswer(Answer::Yes);
    prompter.scriptAnswer(Answer::Ok);
    EXPECT_EQ(prompter.messageBox(quiraQuestion()), Answer::Yes);
    EXPECT_EQ(prompter.messageBox({"PDF Help File not found.", "Kelvane", Buttons::Ok, Icon::Warning, 0, {}}),
              Answer::Ok);
    // ASSERT instead of EXPECT, because the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(prompter.messages().size(), 2u);
    EXPECT_EQ(prompter.messages()[0].text, "Switch to the native instruction set?");
    EXPECT_EQ(prompter.messages()[0].caption, "QUIRA INTERPRETER");
    EXPECT_EQ(prompter.messages()[1].text, "PDF Help File not found.");
    EXPECT_EQ(prompter.messages()[1].icon, Icon::Warning);
    EXPECT_EQ(prompter.pendingAnswers(), 0u);
    EXPECT_TRUE(prompter.scriptErrors().empty());
}

TEST_F(PrompterTest, FileDialogsTakeTheirScriptedPathOrCancel) {
    prompter.scriptFile("/tmp/stage.ini");
    // An empty optional queues a cancelled dialog. It takes a place in the queue just as a path
    // does, so the second request gets it.
    prompter.scriptFile(std::nullopt);
    FileRequest open;
    open.title = "Load MORVA INI File: ";
    open.filter = "INI files (*.ini) |*.ini||";
    EXPECT_EQ(prompter.fileDialog(open), "/tmp/stage.ini");
    EXPECT_EQ(prompter.fileDialog(open), std::nullopt);
    ASSERT_EQ(prompter.fileDialogs().size(), 2u);
    EXPECT_EQ(prompter.fileDialogs()[0].title, "Load MORVA INI File: ");
    // The record keeps the filter text as the caller wrote it, with its bars, and not the form
    // shown to a user.
    EXPECT_EQ(prompter.fileDialogs()[0].filter, "INI files (*.ini) |*.ini||");
}

TEST_F(PrompterTest, AMissingOrMismatchedAnswerIsReportedAndTheDefaultTaken) {
    EXPECT_EQ(prompter.messageBox(quiraQuestion()), Answer::No);  // default button 1 of Yes/No
    // A path is queued although a message box comes next. The kinds do not match, so the box takes
    // its default and the path stays in the queue: two errors in all, one for the empty queue and
    // one for the mismatch, with one answer still pending.
    prompter.scriptFile("/tmp/x.ets");
    EXPECT_EQ(prompter.messageBox(quiraQuestion()), Answer::No);
    EXPECT_EQ(prompter.scriptErrors().size(), 2u);
    EXPECT_EQ(prompter.pendingAnswers(), 1u);
    // Reset drops the records and errors along with the queue, so a test that needs them has to
    // read them first.
    prompter.reset();
    EXPECT_EQ(prompter.pendingAnswers(), 0u);
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_TRUE(prompter.scriptErrors().empty());
}

TEST_F(PrompterTest, ScriptErrorsReachTheHandlerAtOnceWithTheQuestion) {
    std::vector<std::string> seen;
    // The handler keeps a reference to the local vector, so this prompter must get no further
    // requests once the test body has ended.
    prompter.onScriptError([&seen](const std::string& error) { seen.push_back(error); });
    prompter.scriptAnswer(Answer::Ok);  // no button of a Yes/No box
    EXPECT_EQ(prompter.messageBox(quiraQuestion()), Answer::No);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0],
              "the scripted answer Ok is no button of the message box "
              "\"Switch to the native instruction set?\"");
    FileRequest save;
    save.save = true;
    save.title = "Save MORVA INI File: ";
    EXPECT_EQ(prompter.fileDialog(save), std::nullopt);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "no scripted answer for the save file dialog \"Save MORVA INI File: \"");
    // The handler does not replace the error list: both receive the same texts in the same order.
    EXPECT_EQ(prompter.scriptErrors(), seen);
}

TEST_F(PrompterTest, UnusedAnswersAreListed) {
    prompter.scriptAnswer(Answer::Yes);
    prompter.scriptFile("/tmp/a.ini");
    prompter.scriptFile(std::nullopt);
    prompter.scriptPopup(7);
    // Answers of different kinds share one queue and are listed in the order they were scripted,
    // each kind with its own wording.
    EXPECT_EQ(prompter.pendingDescriptions(),
              (std::vector<std::string>{"Yes", "file /tmp/a.ini", "file dialog cancelled", "popup item 7"}));
    prompter.reset();
    EXPECT_TRUE(prompter.pendingDescriptions().empty());
}

TEST(PrompterBatch, ShowsNothingAndTakesTheCallersAnswer) {
    Prompter prompter;
    prompter.setMode(Prompter::Mode::Batch);
    MessageRequest comPort;
    comPort.text = "The selected INI file has a different COM port selection.";
    comPort.caption = "COM Port Change";
    comPort.buttons = Buttons::YesNo;
    comPort.batchAnswer = Answer::No;
    EXPECT_EQ(prompter.messageBox(comPort), Answer::No);
    // The batch answer wins while it is set; once it is empty, the default button decides.
    comPort.batchAnswer.reset();
    EXPECT_EQ(prompter.messageBox(comPort), Answer::Yes);  // the default button

    FileRequest save;
    save.save = true;
    // A file dialog has no default button to fall back on, so without a batch answer it counts as
    // cancelled.
    EXPECT_EQ(prompter.fileDialog(save), std::nullopt);
    save.batchAnswer = "/tmp/MORVA_READOUT.ini";
    EXPECT_EQ(prompter.fileDialog(save), "/tmp/MORVA_READOUT.ini");
    // Message boxes are recorded in batch mode as well, although none was shown.
    EXPECT_EQ(prompter.messages().size(), 2u);
}

TEST(PrompterDefaults, DefaultButtonPerButtonSet) {
    struct Case {
        Buttons buttons;
        int defaultButton;
        Answer answer;
    };
    // The index picks a button of the set, so 1 of Ok/Cancel gives Cancel. An index past the last
    // button falls back to the first one: 2 on Yes/No gives Yes.
    const Case cases[] = {
        {Buttons::Ok, 0, Answer::Ok},
        {Buttons::OkCancel, 1, Answer::Cancel},
        {Buttons::YesNo, 0, Answer::Yes},
        {Buttons::YesNo, 1, Answer::No},
        {Buttons::YesNoCancel, 2, Answer::Cancel},
        {Buttons::YesNo, 2, Answer::Yes},  // no third button
    };
    for (const Case& c : cases) {
        MessageRequest request;
        request.buttons = c.buttons;
        request.defaultButton = c.defaultButton;
        EXPECT_EQ(defaultAnswer(request), c.answer) << c.defaultButton;
    }
}

// A box put away (STOP, Esc or Close while its action runs) gives the answer that asks for
// nothing, shown or scripted, whatever button was to be pressed.
TEST(PrompterDismiss, ABoxPutAwayAnswersWhatAsksForNothing) {
    struct Case {
        Buttons buttons;
        Answer scripted;
        Answer dismissed;
    };
    // Apart from the lone Ok box, the expected answer differs from both the scripted answer and
    // the default button, so a dismissal without effect would be noticed.
    const Case cases[] = {
        {Buttons::Ok, Answer::Ok, Answer::Ok},
        {Buttons::OkCancel, Answer::Ok, Answer::Cancel},
        {Buttons::YesNo, Answer::Yes, Answer::No},
        {Buttons::YesNoCancel, Answer::Yes, Answer::Cancel},
    };
    for (const bool shown : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(shown ? "shown " : "scripted ") +
                         std::to_string(static_cast<int>(c.buttons)));
            Prompter prompter;
            prompter.setMode(shown ? Prompter::Mode::Interactive : Prompter::Mode::Scripted);
            MessageRequest request;
            request.text = "Are you sure to Calibrate Z axis?";
            request.buttons = c.buttons;
            request.defaultButton = 0;
            bool dismissed = false;
            const auto dismiss = [&] { dismissed = prompter.dismissOpenBox(); };
            if (shown) {
                // The interactive box blocks its caller until it is closed. The dismissal is
                // therefore queued beforehand and runs from the event loop of the open box.
                QTimer::singleShot(0, dismiss);
            } else {
                // The action given with the answer runs while the scripted box still counts as
                // open, and the dismissal then overrides the answer: Yes on a Yes/No box becomes
                // No.
                prompter.scriptAnswer(c.scripted, dismiss);
            }
            EXPECT_EQ(prompter.messageBox(request), c.dismissed);
            EXPECT_TRUE(dismissed);
            EXPECT_TRUE(prompter.scriptErrors().empty());
            EXPECT_EQ(dismissedAnswer(request), c.dismissed);
        }
    }
    // With no box open there is nothing to put away, which the return value tells the caller.
    EXPECT_FALSE(prompter().dismissOpenBox());
}

TEST(PrompterInstance, IsOneForTheProgram) {
    EXPECT_EQ(&prompter(), &prompter());
}

// The tests run the program's prompter scripted: an unscripted box or a button the
// box lacks fails the test there and then, with the box's text.
TEST(PrompterInstance, TestsFailAtAnUnscriptedBoxOrAnAnswerItDoesNotOffer) {
    EXPECT_EQ(prompter().mode(), Prompter::Mode::Scripted);
    MessageRequest box;
    box.text = "Store the parameters now?";
    box.buttons = Buttons::YesNo;
    // The macro catches the failure raised inside its statement and passes if exactly one occurs
    // whose message contains the given text. A part of the message is enough, so the second
    // expectation can stop in the middle of the question.
    EXPECT_NONFATAL_FAILURE(prompter().messageBox(box),
                            "no scripted answer for the message box \"Store the parameters now?\"");
    prompter().scriptAnswer(Answer::Cancel);
    EXPECT_NONFATAL_FAILURE(prompter().messageBox(box), "Cancel is no button of the message box \"Store the");
    // This prompter outlives the test, so its queue and records are emptied for the tests that
    // follow in the same process.
    prompter().reset();
}

}  // namespace

namespace {

// The menu has a greyed first entry and an empty third one that becomes the separator. Items that
// leave out the third value are enabled, which is why choosing 32805 is accepted.
PopupRequest copyAxisMenu() {
    PopupRequest request;
    request.items = {{32803, "Copy to X", false}, {32804, "Copy to Y"}, {}, {32805, "Copy to Z"}};
    request.items[2].separator = true;
    return request;
}

TEST_F(PrompterTest, ScriptedPopupMenusChooseOfferedItemsAndAreRecorded) {
    prompter.scriptPopup(32805);
    // 0 stands for a menu dismissed without a choice. It is a valid scripted outcome and raises no
    // error.
    prompter.scriptPopup(0);
    EXPECT_EQ(prompter.popupMenu(copyAxisMenu()), 32805);
    EXPECT_EQ(prompter.popupMenu(copyAxisMenu()), 0);
    ASSERT_EQ(prompter.popups().size(), 2u);
    EXPECT_EQ(prompter.popups()[0].items[1].text, "Copy to Y");
    EXPECT_FALSE(prompter.popups()[0].items[0].enabled);
    EXPECT_TRUE(prompter.scriptErrors().empty());
}

TEST_F(PrompterTest, AGreyedUnknownOrMissingPopupChoiceIsAScriptErrorAndDismisses) {
    prompter.scriptPopup(32803);  // greyed
    prompter.scriptPopup(4711);   // not in the menu
    // All three requests return 0, just as a dismissed menu does, so only the error list tells a
    // bad script from a dismissal.
    EXPECT_EQ(prompter.popupMenu(copyAxisMenu()), 0);
    EXPECT_EQ(prompter.popupMenu(copyAxisMenu()), 0);
    EXPECT_EQ(prompter.popupMenu(copyAxisMenu()), 0);  // nothing scripted
    EXPECT_EQ(prompter.scriptErrors().size(), 3u);
}

TEST(PrompterBatch, PopupMenusAreDismissedInBatchMode) {
    Prompter batch;
    batch.setMode(Prompter::Mode::Batch);
    EXPECT_EQ(batch.popupMenu(copyAxisMenu()), 0);
    EXPECT_EQ(batch.popups().size(), 1u);
}

TEST_F(PrompterTest, BeepsAreCountedUntilReset) {
    prompter.beep();
    prompter.beep();
    EXPECT_EQ(prompter.beeps(), 2);
    prompter.reset();
    EXPECT_EQ(prompter.beeps(), 0);
}

}  // namespace

namespace {

// Runs what the user does in the next file dialog once it is open.
void InFileDialog(std::function<void(QFileDialog&)> user) {
    // Has to be called before the dialog is opened, since opening it blocks; the timer then fires
    // inside the dialog's own event loop. The function is captured by copy because this call has
    // returned by that time.
    QTimer::singleShot(0, [user] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (dialog != nullptr && dialog->isVisible()) return user(*dialog);
        }
        ADD_FAILURE() << "no file dialog open";
    });
}

// Reads the combo box by the object name it has in Qt's own widget dialog. Where no such box is
// found the list stays empty, and the comparison in the test fails instead of crashing.
QStringList ShownFilters(const QFileDialog& dialog) {
    QStringList shown;
    const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    for (int i = 0; types != nullptr && i < types->count(); ++i) shown << types->itemText(i);
    return shown;
}

TEST(PrompterFileDialog, ShowsEachFilterOnceWithItsPatterns) {
    struct Case {
        const char* filter;
        QStringList shown;
    };
    // A filter is a row of name and pattern pairs parted by single bars and closed by a double
    // bar. Names that already carry their patterns are shown unchanged; "Macro files" with
    // *.mac;*.txt gets them appended, parted by a space.
    const Case cases[] = {
        {"INI files (*.ini) |*.ini||", {"INI files (*.ini)"}},
        {"MORVA Position List File (*.qpl) |*.qpl|Excel File (*.csv) |*.csv||",
         {"MORVA Position List File (*.qpl)", "Excel File (*.csv)"}},
        {"Macro files|*.mac;*.txt||", {"Macro files (*.mac *.txt)"}},
    };
    // No mode is set here: a new prompter is interactive and opens real dialogs.
    Prompter prompter;
    for (const Case& c : cases) {
        FileRequest open;
        open.filter = c.filter;
        QStringList shown;
        InFileDialog([&shown](QFileDialog& dialog) {
            shown = ShownFilters(dialog);
            // Closes the dialog, without which the blocking call below would not return.
            dialog.reject();
        });
        EXPECT_EQ(prompter.fileDialog(open), std::nullopt);
        EXPECT_EQ(shown, c.shown) << c.filter;
    }
}

TEST(PrompterFileDialog, ReportsTheFilterTheUserChose) {
    QTemporaryDir dir;
    for (const char* name : {"stage.vrx", "notes.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    FileRequest open;
    // The pattern part holds *.vrx, which the name leaves out; the name is still expected on
    // screen exactly as written.
    open.filter = "INI files (*.ini, *.ins)|*.ini;*.ins;*.vrx|All files (*.*)|*.*||";
    open.initialDir = dir.path().toStdString();
    // Filters count from 1, so the dialog opens on "All files". The user then picks the first one,
    // and the expected 1 differs both from this preset and from the 0 that the result variable
    // starts with.
    open.filterIndex = 2;
    Prompter prompter;
    QStringList shown;
    InFileDialog([&](QFileDialog& dialog) {
        shown = ShownFilters(dialog);
        dialog.selectNameFilter(dialog.nameFilters().constFirst());
        dialog.selectFile(dir.filePath("stage.vrx"));
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    });
    int chosen = 0;
    EXPECT_EQ(prompter.fileDialog(open, &chosen), dir.filePath("stage.vrx").toStdString());
    EXPECT_EQ(shown, (QStringList{"INI files (*.ini, *.ins)", "All files (*.*)"}));
    EXPECT_EQ(chosen, 1);
}

}  // namespace
