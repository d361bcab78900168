// The rows of the Position List page: inserting, deleting and renumbering them, moving the
// stage to one, the page's popup menu, and the controller's snapshot position array.
#include <QCursor>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/format_text.h"
#include "core/number_input.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "pages/axis/axis_units.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/position_list_page.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "sync/position_units.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

constexpr const char* kProgramName = "Kelvane";
constexpr int kTextWritePosition = 8;
constexpr int kTextReadSnapshots = 9;
constexpr int kTextWriteSnapshots = 10;
constexpr int kTextInsertRow = 1;
constexpr int kResultOk = 0;

void ShowError(const std::string& text) {
    if (g_BatchAction != 0) return;
    ui::MessageRequest box;
    box.text = text;
    box.caption = kProgramName;
    box.icon = ui::Icon::Error;
    ui::prompter().messageBox(box);
}

// The leading integer of a text as the C conversion reads it, 0 when there is none.
long LeadingInteger(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

bool Connected() {
    return g_Connected != 0 && g_Driver != nullptr;
}

int AxesPresent() {
    return g_AxisCount < 0 ? 0 : (g_AxisCount > 4 ? 4 : g_AxisCount);
}

}  // namespace

// ---- Rows ---------------------------------------------------------------------------------

int PositionListDecimals(int axis) {
    const int unit = g_AxisParams[axis].Dimension;
    return std::abs(g_UnitDecimals[unit >= 0 && unit < kUnitCount ? unit : 2]);
}

std::string CDialog5::TimeStampText() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%4d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

PositionListCells CDialog5::RowCells(int index, const ListFileRow& row) const {
    PositionListCells cells;
    cells[kListNrColumn] = std::to_string(index + 1);
    for (int axis = 0; axis < std::min(row.count, 4); ++axis)
        cells[static_cast<std::size_t>(axis + 1)] =
            TrimmedDouble(row.values[axis], PositionListDecimals(axis) + 2, true);
    if (g_Settings.TimeStamp != 0) cells[kListTimeColumn] = TimeStampText();
    return cells;
}

void CDialog5::SetPositionRow(int renumber, int row, int count, double x, double y, double z, double a) {
    const int rows = m_list.GetItemCount();
    int index = row;
    if (index < 0) {
        const int selected = m_list.GetSelectedRow();
        index = selected >= 0 ? selected + 1 : rows;
    }
    index = std::min(index, rows);
    m_list.InsertItem(index, RowCells(index, ListFileRow{count, {x, y, z, a}}));
    if (renumber != 0) RenumberRows();
    m_list.SelectRow(index);
}

// A list filled row by row would select and show every row on its way, each time laying out
// the rows before it anew.
void CDialog5::ReplaceRows(const std::vector<ListFileRow>& rows) {
    std::vector<PositionListCells> cells;
    cells.reserve(rows.size());
    for (const ListFileRow& row : rows) cells.push_back(RowCells(static_cast<int>(cells.size()), row));
    m_list.DeleteAllItems();
    m_list.InsertItems(0, cells);
}

void CDialog5::RenumberRows() {
    m_list.NumberRows();
}

void CDialog5::OnInsertRow() {
    SetPositionRow(1, -1, g_AxisCount, 0.0, 0.0, 0.0, 0.0);
}

// The list keeps its positions in the axes' units as the page shows them: the
// controller's positions are taken only while it uses those units.
void CDialog5::OnInsertCurrentPosition() {
    UnitSend units;
    if (!Connected() || !units.AxisUnitsWritten(ListAxes())) return;
    double pos[4] = {};
    if (g_Driver->TVQ_GetPos(&pos[0], &pos[1], &pos[2], &pos[3]) != 0) return;
    SetPositionRow(1, -1, g_AxisCount, pos[0], pos[1], pos[2], pos[3]);
}

void CDialog5::OnDeleteRow() {
    const int rows = m_list.GetItemCount();
    if (rows == 0) return;
    int row = m_list.GetSelectedRow();
    if (row < 0) row = rows - 1;
    m_list.DeleteItem(row);
    RenumberRows();
    m_list.SelectRow(std::min(row, rows - 2));
}

void CDialog5::OnDeleteAll() {
    m_list.DeleteAllItems();
    g_QplFile.clear();
}

// ---- Moving to a row ------------------------------------------------------------------------

void CDialog5::MoveToSelectedRow() {
    const int row = m_list.GetSelectedRow();
    if (row < 0 || row >= m_list.GetItemCount()) return;
    // A row whose number was edited is no row to move to.
    if (LeadingInteger(m_list.GetItemText(row, kListNrColumn)) != row + 1) return;
    m_list.SelectRow(row);
    if (g_Connected != 0 && g_WorkerThread != nullptr) g_WorkerThread->m_nListJumpRow = row;
    if (g_PositionListSettings.MoveOnDoubleClick == 0 || Window()->isChecked(IDC_POSLIST_RELATIVE) ||
        RunningList())
        return;
    MoveStageToRow(row);
    if (g_Connected != 0 && g_PollState == 0) {
        m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
        g_PollState = 2;
    }
}

// A row is a target when a cell holds a value and every filled cell a number; a cell that
// holds something else is refused with the message of the number fields.
bool CDialog5::RowHoldsTarget(int row) {
    bool filled = false;
    for (int axis = 0; axis < 4; ++axis) {
        const std::string cell = m_list.GetItemText(row, axis + 1);
        if (cell.empty()) continue;
        filled = true;
        if (ParseNumber(cell)) continue;
        ShowNotANumber(FormatText("Nr. %d, %c", row + 1, "XYZA"[axis]), cell);
        return false;
    }
    return filled;
}

// The Manual Move page moves its checked axes to the row: its four target texts carry the
// row's values for that move and get their own texts back afterwards.
void CDialog5::MoveStageToRow(int row) {
    ui::Page* manualMove = g_Dialog1.Window();
    if (manualMove == nullptr || !RowHoldsTarget(row)) return;
    std::string saved[4];
    for (int axis = 0; axis < 4; ++axis) {
        saved[axis] = manualMove->itemText(IDC_MM_TARGET_X + axis);
        const std::string cell = m_list.GetItemText(row, axis + 1);
        manualMove->setItemText(IDC_MM_TARGET_X + axis, cell.empty() ? "0" : cell);
    }
    g_Dialog1.MoveSelectedAxes(0);
    for (int axis = 0; axis < 4; ++axis) manualMove->setItemText(IDC_MM_TARGET_X + axis, saved[axis]);
}

void CDialog5::OnPageDoubleClick() {
    if (g_Connected == 0 || RunningList() || g_WorkerThread == nullptr) return;
    if (g_WorkerThread->m_nListJumpRow < 0) return;
    g_WorkerThread->m_nListJumpRow = -1;
    m_list.SelectRow(-1);
}

// ---- Popup menu -------------------------------------------------------------------------------

void CDialog5::OnContextMenu() {
    if (RunningList()) return;
    const bool snapshots = g_CapSnapshotInput != 0;
    ui::PopupRequest menu;
    menu.items = {
        {ID_POSLIST_WRITE_POSITION, g_TextPositionList[kTextWritePosition], m_list.GetSelectedRow() >= 0},
        {ID_POSLIST_READ_SNAPSHOTS, g_TextPositionList[kTextReadSnapshots], snapshots},
        {ID_POSLIST_WRITE_SNAPSHOTS, g_TextPositionList[kTextWriteSnapshots], snapshots},
        {ID_PAGEMENU_CANCEL, "Cancel / do nothing"},
    };
    const QPoint at = QCursor::pos();
    menu.x = at.x();
    menu.y = at.y();
    switch (ui::prompter().popupMenu(menu)) {
        case ID_POSLIST_MOVE_TO_ROW:
            MoveToSelectedRow();
            break;
        case ID_POSLIST_WRITE_POSITION:
            WriteActualPosition();
            break;
        case ID_POSLIST_READ_SNAPSHOTS:
            ReadSnapshotArray();
            break;
        case ID_POSLIST_WRITE_SNAPSHOTS:
            OnTransmitSnapshotArray();
            break;
        default:
            break;
    }
}

void CDialog5::WriteActualPosition() {
    const int row = m_list.GetSelectedRow();
    UnitSend units;
    if (!Connected() || row < 0 || !units.AxisUnitsWritten(ListAxes())) return;
    double pos[4] = {};
    if (g_Driver->TVQ_GetPos(&pos[0], &pos[1], &pos[2], &pos[3]) != 0) return;
    for (int axis = 0; axis < AxesPresent(); ++axis)
        m_list.SetItemText(row, axis + 1, TrimmedDouble(pos[axis], 6, true));
    m_list.SelectRow(row);
}

// ---- Snapshot array ---------------------------------------------------------------------------

void CDialog5::FlashInsertRowOk() {
    ui::showResultWord(*Window(), IDC_POSLIST_INSERT_ROW, g_TextResult[kResultOk], 1000);
    Window()->setItemText(IDC_POSLIST_INSERT_ROW, g_TextPositionList[kTextInsertRow]);
}

void CDialog5::ReadSnapshotArray() {
    g_PollingSuspended = 1;
    WaitForThreadIdle(1000);
    int count = 0;
    UnitSend units;
    if (Connected() && g_CapSnapshotInput != 0 && units.AxisUnitsWritten(ListAxes()) &&
        g_Driver->TVQ_GetSnapshotCount(&count) == 0) {
        if (count == 0) {
            ShowError("No Snapshot entries read!");
        } else {
            m_list.DeleteAllItems();
            g_QplFile.clear();
            std::vector<ListFileRow> rows;
            for (int i = 1; i <= count; ++i) {
                ListFileRow row{g_AxisCount, {}};
                double* pos = row.values;
                if (g_Driver->TVQ_GetSnapshotPosArray(i, &pos[0], &pos[1], &pos[2], &pos[3]) != 0) break;
                for (int axis = AxesPresent(); axis < 4; ++axis) pos[axis] = 0.0;
                rows.push_back(row);
            }
            ReplaceRows(rows);
            // "OK." only when every entry arrived.
            if (static_cast<int>(rows.size()) == count) FlashInsertRowOk();
            m_list.SelectRow(0);
            if (g_Connected != 0 && g_WorkerThread != nullptr) g_WorkerThread->m_nListJumpRow = -1;
        }
    }
    g_PollingSuspended = 0;
}

void CDialog5::OnTransmitSnapshotArray() {
    g_PollingSuspended = 1;
    WaitForThreadIdle(1000);
    TransmitSnapshotArray();
    g_PollingSuspended = 0;
}

int CDialog5::ListAxes() {
    return (1 << AxesPresent()) - 1;
}

void CDialog5::TransmitSnapshotArray() {
    const int rows = m_list.GetItemCount();
    UnitSend units;
    if (!Connected() || g_CapSnapshotInput == 0 || rows == 0 || !units.AxisUnitsWritten(ListAxes())) return;
    if (g_Driver->TVQ_SendString("!snsa 0\r", nullptr, 0, 0, 100) != 0) return;
    int count = 0;
    if (g_Driver->TVQ_GetSnapshotCount(&count) != 0) return;
    if (count != 0) {
        ShowError("Error: Snapshot Array couldn't be resetted!");
        return;
    }
    // Empty cells at the end of a row are left out from firmware 1.6499 on.
    const bool dropEmpty = g_FirmwareVersion > 1.6499;
    int replyError = 0;
    for (int row = 0; row < rows && replyError == 0; ++row) {
        std::string command = "!snsa " + std::to_string(row + 1);
        for (int column = 1; column <= AxesPresent(); ++column) {
            const std::string cell = m_list.GetItemText(row, column);
            if (column >= 2 && cell.empty() && dropEmpty) break;
            command += " " + (CellHoldsNumber(cell) ? cell : std::string("0"));
        }
        command += "\rerr\r";
        char reply[64] = {};
        if (g_Driver->TVQ_SendString(command.c_str(), reply, 63, 1, 150) != 0) return;
        // A reply that is no error number ends the send as one that did not come.
        const std::optional<int> error = OneInt(reply);
        if (!error) return;
        replyError = *error;
    }
    int code = 0;
    if (g_Driver->TVQ_GetError(&code) != 0 || g_Driver->TVQ_GetSnapshotCount(&count) != 0) return;
    // The appended "err" has read and cleared the error the refused row left.
    if (code == 0) code = replyError;
    if (code == 10) {
        ShowError("Error: Snapshot is not configured!");
    } else if (code >= 1 && code <= 9) {
        ShowError("Error code " + std::to_string(code) + " while transmitting snapshot positions!");
    } else if (count == 0) {
        ShowError("Error: No Snapshot position transmitted!");
    } else if (count != rows) {
        ShowError("Error: Not all Snapshot positions transmitted!");
    } else {
        FlashInsertRowOk();
    }
}
