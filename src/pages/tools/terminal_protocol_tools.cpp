// The tools around the terminal's protocol list: clearing, saving, copying, selecting,
// the popup menu and the Find box.
#include <QCursor>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "files/save_error.h"
#include "pages/tools/terminal_commands.h"
#include "pages/tools/terminal_find_box.h"
#include "pages/tools/terminal_page.h"
#include "platform/codepage.h"
#include "platform/safe_write.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

// Serves the list tools by asking the list itself for its lines, selection and caret on each call,
// so no second copy of the protocol has to be kept in step. The popup menu leads to the same
// methods, except that copying goes through a posted message. SearchText and WholeWord belong to
// the page, so the menu's Find Next repeats what the Find box last searched for, and the list's
// caret marks where a search goes on. Whatever removes lines must then call UpdateProtocolExtent,
// or the horizontal extent would no longer fit the remaining lines.
std::string g_ProtocolFileName = "CommandLine.txt";

namespace {

constexpr int kSearchChars = 127;

// Follows the std::filesystem rules: "trace.2" counts as having an extension and is saved under
// that name, while "trace" and also ".trace" have none and get ".txt" added.
bool HasExtension(const std::string& path) {
    return std::filesystem::path(path).has_extension();
}

// Caption and pattern alternate between bars, and a double bar ends the list. The fixed parts take
// 29 characters, which leaves 226 bytes for the two captions together; snprintf cuts off anything
// beyond that.
std::string SaveFilter() {
    char filter[256];
    std::snprintf(filter, sizeof filter, "%s (*.txt) |*.txt|%s (*.*) |*.*||", g_TextTerminal[8],
                  g_TextTerminal[9]);
    return filter;
}

}  // namespace

void CDialog3::OnClearSel() {
    ui::Page* wnd = Window();
    wnd->enableItem(IDC_TERMINAL_CLEAR_SEL, false);
    const int caret = wnd->caretIndex(IDC_TERMINAL_PROTOCOL);
    // Each deletion moves the lines below up by one, so the selection is read again every time:
    // with 2 and 5 selected, deleting 2 turns the other into 4.
    for (std::vector<int> selected = wnd->selItems(IDC_TERMINAL_PROTOCOL); !selected.empty();
         selected = wnd->selItems(IDC_TERMINAL_PROTOCOL))
        wnd->deleteString(IDC_TERMINAL_PROTOCOL, selected.front());
    const int count = wnd->count(IDC_TERMINAL_PROTOCOL);
    if (caret >= count) wnd->setTopIndex(IDC_TERMINAL_PROTOCOL, count - 1);
    if (count != ExtentLineCount) {
        // The longest line may be among the deleted ones, and a maximum cannot be lowered without
        // looking at every line left, so it is reset and each line is measured again.
        LongestLine = -1;
        UpdateProtocolExtent(nullptr);
        for (int i = 0; i < count; ++i) {
            const std::string line = ProtocolLine(i);
            UpdateProtocolExtent(&line);
        }
    }
    wnd->enableItem(IDC_TERMINAL_CLEAR_SEL, true);
}

void CDialog3::OnClearAll() {
    ui::Page* wnd = Window();
    wnd->enableItem(IDC_TERMINAL_CLEAR_ALL, false);
    wnd->resetContent(IDC_TERMINAL_PROTOCOL);
    UpdateProtocolExtent(nullptr);
    wnd->enableItem(IDC_TERMINAL_CLEAR_ALL, true);
}

void CDialog3::OnSaveProtocol() {
    ui::Page* wnd = Window();
    const int count = wnd->count(IDC_TERMINAL_PROTOCOL);
    if (count == 0) return;
    ui::FileRequest request;
    request.save = true;
    request.title = g_TextTerminal[10];
    request.filter = SaveFilter();
    request.initialName = g_ProtocolFileName;
    request.promptOverwrite = true;
    std::optional<std::string> chosen = ui::prompter().fileDialog(request);
    if (!chosen || chosen->empty()) return;
    std::string path = *chosen;
    if (!HasExtension(path)) path += ".txt";
    std::string bytes;
    // Every line ends in CR LF, the last one too. The whole text is built in memory first, so the
    // file is written in a single call.
    for (int i = 0; i < count; ++i) bytes += cp1252::lineToFile(ProtocolLine(i)) + "\r\n";
    const int error = files::safeWrite(path, bytes);
    if (error != 0) {
        // The protocol's box names the reason only, not the file the user just chose.
        ShowSaveError(error, {});
        return;
    }
    // Reached only after a successful write, so a cancelled or failed save leaves the earlier
    // suggestion in place. The stored path includes an added ".txt".
    g_ProtocolFileName = path;
}

void CDialog3::CopySelection() {
    std::string text;
    // A flag is needed because text.empty() would not do: when the first selected line is empty
    // and the second is "A", the result must still be a line break followed by "A".
    bool first = true;
    for (const int index : Window()->selItems(IDC_TERMINAL_PROTOCOL)) {
        if (!first) text += '\n';
        text += ProtocolLine(index);
        first = false;
    }
    if (!text.empty()) ui::setClipboardText(text);
}

void CDialog3::SelectAllLines() {
    ui::Page* wnd = Window();
    if (wnd->count(IDC_TERMINAL_PROTOCOL) == 0) return;
    const int top = wnd->topIndex(IDC_TERMINAL_PROTOCOL);
    // Index -1 addresses all lines at once. The top line is put back afterwards so that the view
    // stays where the user had it.
    wnd->setSel(IDC_TERMINAL_PROTOCOL, -1, true);
    wnd->setTopIndex(IDC_TERMINAL_PROTOCOL, top);
}

void CDialog3::OnProtocolRightClick() {
    const bool selected = Window()->selCount(IDC_TERMINAL_PROTOCOL) > 0;
    ui::PopupRequest menu;
    menu.items = {
        {ID_TERMINAL_FIND, g_TextTerminal[11], true, false, false},
        {ID_TERMINAL_FIND_NEXT, g_TextTerminal[12], true, false, false},
        {0, "", true, false, true},
        {ID_TERMINAL_COPY, "Copy to Clipboard", selected, false, false},
        {ID_TERMINAL_DELETE, "Delete selected", selected, false, false},
        {ID_TERMINAL_CANCEL, "Cancel", true, false, false},
    };
    const QPoint at = QCursor::pos();
    menu.x = at.x();
    menu.y = at.y();
    switch (ui::prompter().popupMenu(menu)) {
        case ID_TERMINAL_FIND:
            OpenFindBox();
            return;
        case ID_TERMINAL_FIND_NEXT:
            if (SearchText.empty()) {
                OpenFindBox();
                return;
            }
            {
                const bool found = FindNextInProtocol();
                // The result field is updated only while the box is on screen; the beep reports a
                // miss in either case.
                if (m_findBox && m_findBox->isVisible()) SetFindResult(found);
                if (!found) ui::prompter().beep();
            }
            return;
        case ID_TERMINAL_COPY:
            ui::postMessage(Window(), WM_TERMINAL_COPY);
            return;
        case ID_TERMINAL_DELETE:
            OnClearSel();
            return;
        default:
            return;
    }
}

// ---- Find -----------------------------------------------------------------------------

CDlg3Find* CDialog3::FindBox() const {
    return m_findBox;
}

void CDialog3::OpenFindBox() {
    if (!WindowExists()) return;
    // The box is built and centred once, then reused, so it stays where the user moved it. The
    // QPointer turns null when the box is destroyed, and the next call builds another.
    if (!m_findBox) {
        m_findBox = new CDlg3Find(
            Window(), [this] { FindNextFromBox(); }, [this] { OpenFindBox(); });
        m_findBox->CentreOverPage();
    }
    m_findBox->SetCaptions();
    m_findBox->setItemText(IDC_FIND_TEXT, SearchText);
    m_findBox->check(IDC_FIND_WHOLE_WORD, WholeWord != 0);
    m_findBox->setItemText(IDC_FIND_RESULT, "");
    m_findBox->show();
    m_findBox->raise();
    m_findBox->setItemFocus(IDC_FIND_TEXT);
    m_findBox->selectAllText(IDC_FIND_TEXT);
}

// Needs an existing box, as does SetFindResult. The text is stored before the search because
// FindNextInProtocol reads only the page's fields.
void CDialog3::FindNextFromBox() {
    SearchText = cp1252::truncateChars(m_findBox->itemText(IDC_FIND_TEXT), kSearchChars);
    WholeWord = m_findBox->isChecked(IDC_FIND_WHOLE_WORD) ? 1 : 0;
    SetFindResult(FindNextInProtocol());
}

void CDialog3::SetFindResult(bool found) {
    m_findBox->setItemText(IDC_FIND_RESULT, found ? "" : g_TextTerminal[18]);
}

// From the line after the caret on, wrapping, so that the caret line itself comes last.
bool CDialog3::FindNextInProtocol() {
    ui::Page* wnd = Window();
    const int count = wnd->count(IDC_TERMINAL_PROTOCOL);
    if (count == 0 || SearchText.empty()) return false;
    int caret = wnd->caretIndex(IDC_TERMINAL_PROTOCOL);
    if (caret < 0 || caret >= count) caret = -1;
    for (int step = 1; step <= count; ++step) {
        // With 5 lines and the caret on 3, the order is 4, 0, 1, 2, 3.
        const int index = (caret + step) % count;
        if (!LineMatches(ProtocolLine(index), SearchText, WholeWord != 0)) continue;
        // The old selection goes first, so that the hit is the only selected line. Moving the
        // caret to it lets the next search continue below, and up to three lines stay visible
        // above it.
        wnd->setSel(IDC_TERMINAL_PROTOCOL, -1, false);
        wnd->setSel(IDC_TERMINAL_PROTOCOL, index, true);
        wnd->setCaretIndex(IDC_TERMINAL_PROTOCOL, index);
        wnd->setTopIndex(IDC_TERMINAL_PROTOCOL, std::max(index - 3, 0));
        return true;
    }
    return false;
}
