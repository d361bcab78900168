#pragma once
// Services of the Manual Move and Command Terminal pages that the main window's function
// keys, STOP and file drop call, and the Connect page when the link is lost. The pages set them when their
// windows are created; until then they do nothing, and a dropped macro file counts as not loaded.
#include <functional>
#include <string>

struct ToolPageHooks {
    // CDialog1::ShowCursorJoystickValues: the cursor-joystick speeds or steps into the fields.
    std::function<void()> showCursorJoystickValues;
    // CDialog1::ShowLinkState: greys the moving buttons while the link is lost.
    std::function<void()> showLinkState;
    // CDialog3::OnStop: raises the reply-read countdown to at least 1, so that the terminal
    // waits one more timer step before it reads a reply, and selects the command line.
    std::function<void()> holdTerminalReplyRead;
    // CDialog3::EndCutMacroDefinition: a macro definition that STOP cut short is ended, so
    // that the controller carries out the stop command and what follows.
    std::function<void()> endCutMacroDefinition;
    // CDialog3::SendMacroFile: true when the file was opened and sent to its end.
    std::function<bool(const std::string& path)> sendMacroFile;
};

extern ToolPageHooks g_ToolPageHooks;
