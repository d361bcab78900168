// The PC function keys F2 to F12: what each one does by its type in g_FKeys, and the page
// tree's right-click menu that binds a node to a key.
#include <QCursor>
#include <QLabel>
#include <QTreeWidget>
#include <cstdio>
#include <optional>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "app/tool_page_hooks.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/command_file.h"
#include "files/file_values.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/unit_gate.h"
#include "link/worker_messages.h"
#include "pages/axis/scope_page.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/position_list_page.h"
#include "pages/tools/terminal_page.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

namespace {

enum FKeyType : int {
    kFKeyNone = 0,
    kFKeyVelocity = 1,
    kFKeyJoystickSpeed = 2,
    kFKeyJoystickSteps = 3,
    kFKeyCommandList = 4,
    kFKeyCommandFile = 5,
    kFKeyJumpToPage = 6,
    kFKeyAddPosition = 7,
};

// The pages whose work a command list or file belongs to.
bool CommandPageShown() {
    return g_CurrentPage == &g_Dialog1 || g_CurrentPage == &g_Dialog3 ||
           g_CurrentPage == &g_PositionListPage || g_CurrentPage == &g_DialogScope;
}

// The velocity of a key in the unit the controller uses for the axis: in a length unit
// (codes below 9) it is scaled by the axis's gear and pitch. A pitch of about zero counts
// as 1, so that no infinite velocity is ever sent. Nothing while the controller does not
// give its unit; an axis it lacks is taken in the image's unit.
std::optional<double> KeyVelocity(UnitSend& send, double velocity, int axis) {
    const std::optional<int> unit = axis < g_AxisCount ? send.ControllerUnitForSend(axis)
                                                       : std::optional<int>(g_AxisParams[axis].Dimension);
    if (!unit) return std::nullopt;
    if (*unit >= 9) return velocity;
    const AxisParams& p = g_AxisParams[axis];
    const double pitch = p.Pitch > 1e-8 ? p.Pitch : 1.0;
    return velocity * p.Gear / pitch;
}

std::string Formatted(const char* format, int number, const std::string& text) {
    char line[512];
    std::snprintf(line, sizeof line, format, number, text.c_str());
    return line;
}

const char* ByLanguage(const char* english, const char* german, const char* french) {
    return g_Language == 1 ? german : (g_Language == 2 ? french : english);
}

}  // namespace

void CKelvaneDlg::ExecuteFKey(int key) {
    if (key < static_cast<int>(ui::VK_F2) || key > static_cast<int>(ui::VK_F12)) return;
    FKeyRecord& fkey = g_FKeys[key - 111];
    const bool connected = g_Connected != 0 && g_Driver != nullptr;
    switch (fkey.FKeyType) {
        case kFKeyVelocity: {
            if (g_CurrentPage != &g_Dialog1 || !connected) return;
            UnitSend send;
            double v[4] = {};
            for (int i = 0; i < 4; ++i) {
                const std::optional<double> velocity = KeyVelocity(send, fkey.Vel[i], i);
                if (!velocity) return;
                v[i] = *velocity;
            }
            if (g_Driver->TVQ_SetVel(v[0], v[1], v[2], v[3]) == 0) flashWindow();
            return;
        }
        case kFKeyJoystickSpeed:
        case kFKeyJoystickSteps: {
            if (g_CurrentPage != &g_Dialog1) return;
            const bool speed = fkey.FKeyType == kFKeyJoystickSpeed;
            for (int i = 0; i < 4; ++i) {
                if (speed) {
                    g_ManualMoveSettings.CurJoySpeed[i] = fkey.KeyJSVel[i];
                } else {
                    g_ManualMoveSettings.CurJoyStep[i] = fkey.KeyJSVec[i];
                }
            }
            if (g_ToolPageHooks.showCursorJoystickValues) g_ToolPageHooks.showCursorJoystickValues();
            flashWindow();
            return;
        }
        case kFKeyCommandList: {
            if (!CommandPageShown() || !connected || fkey.FKeyCommands.str().empty()) return;
            enableItem(IDC_STOP, true);
            const std::string command = fkey.FKeyCommands.str() + "\r";
            // The user's commands may change an axis's unit behind the program.
            int sent = -1;
            if (const UnitsMayChange change; change.Ready())
                sent = g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, 0);
            if (sent == 0) flashWindow();
            return;
        }
        case kFKeyCommandFile: {
            if (!CommandPageShown() || !connected || fkey.FKeyFileName.str().empty()) return;
            if (ExecuteCommandFile(fkey.FKeyFileName.str())) flashWindow();
            return;
        }
        case kFKeyJumpToPage: {
            const int node = fkey.DialogCall;
            const bool exists = node >= 0 && node < kTreeNodeCount && NodeItem(node) != nullptr;
            SelectNode(exists ? node : kNodeManualMove);
            m_tree->setFocus(Qt::OtherFocusReason);
            flashWindow();
            return;
        }
        case kFKeyAddPosition:
            if (g_CurrentPage != &g_PositionListPage || !connected) return;
            ui::sendMessage(g_PositionListPage.Window(), WM_POSLIST_INSERT_POS);
            return;
        default:
            return;
    }
}

// Sends the file's lines one by one, each followed by an error query; true when at least
// one line was read and every line was taken without an error. The file is read and checked
// whole first: one that cannot be read (no regular file among them) or breaks the rules of its
// lines (cut inside its last line, a NUL, a stray carriage return, a line too long for the
// driver's buffer, a control character) sends nothing and says why.
bool CKelvaneDlg::ExecuteCommandFile(const std::string& path) {
    std::string bytes;
    const FileRefusal unread = ReadCommandFileBytes(path, bytes);
    const CommandFileContent content = unread ? CommandFileContent{0, {}, unread} : ReadCommandFile(bytes);
    if (content.refusal) {
        ReportFileRefusal(content.refusal, path);
        return false;
    }
    const UnitsMayChange change;
    if (!change.Ready()) return false;
    bool answered = true;
    int lastError = 0;
    for (const std::string& line : content.commands) {
        const std::string command = line + "\r";
        g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, 0);
        int error = 0;
        if (g_Driver->TVQ_GetError(&error) != 0) answered = false;
        lastError = error;
    }
    return content.lines > 0 && answered && lastError == 0;
}

void CKelvaneDlg::OnTreeRightClick() {
    if (!m_tree->isEnabled()) return;
    const QPoint global = QCursor::pos();
    const int node = FindNode(m_tree->itemAt(m_tree->viewport()->mapFromGlobal(global)));
    if (node < 0) return;
    const std::string caption = m_hNode[node]->text(0).toStdString();
    ui::PopupRequest menu;
    menu.x = global.x();
    menu.y = global.y();
    const char* heading =
        ByLanguage("Assign to F-key: ", "Auf F-Taste legen: ", "Assigner \u00e0 une touche F : ");
    menu.items.push_back({0, heading + caption, false, false, false});
    menu.items.push_back({0, "", true, false, true});
    for (int key = 2; key <= 12; ++key) {
        const FKeyRecord& fkey = g_FKeys[key];
        ui::MenuItem item{key, "", true, false, false};
        if (fkey.FKeyType == kFKeyNone) {
            item.text = Formatted(ByLanguage("F%d\t(free)", "F%d\t(frei)", "F%d\t(libre)"), key, "");
        } else if (fkey.FKeyType == kFKeyJumpToPage) {
            const int target = fkey.DialogCall;
            const bool exists = target >= 0 && target < kTreeNodeCount && m_hNode[target] != nullptr;
            item.text = Formatted("F%d\t> %s", key, exists ? m_hNode[target]->text(0).toStdString() : "-");
        } else {
            const int type =
                fkey.FKeyType >= 0 && fkey.FKeyType <= kFKeyAddPosition ? fkey.FKeyType : kFKeyNone;
            item.text = Formatted("F%d\t%s", key, g_TextFKeys[static_cast<std::size_t>(type + 1)]);
            item.enabled = false;
        }
        menu.items.push_back(item);
    }
    const int chosen = ui::prompter().popupMenu(menu);
    if (chosen < 2 || chosen > 12) return;
    g_FKeys[chosen].DialogCall = node;
    g_FKeys[chosen].FKeyType = kFKeyJumpToPage;
    if (g_StatusWordCtrl != nullptr)
        g_StatusWordCtrl->setText(QString::fromStdString(Formatted("F%d -> %s", chosen, caption)));
}
