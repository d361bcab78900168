#pragma once
// The PC function keys page: what the selected key F2 to F12 does (its record in g_FKeys):
// the kind of action, its velocities, cursor-joystick speeds or steps, a command list, a
// command file or a page to jump to, and the name the page tree shows for the key. Every
// edit goes straight into the record; the page never talks to the controller.
#include <QString>

#include "app/page_base.h"

struct FKeyRecord;

enum FKeysSetupControl : int {
    IDC_FKEY_HEADER = 1098,
    IDC_FKEY_FUNCTION_GROUP = 1302,
    IDC_FKEY_VALUE_GROUP = 1303,
    IDC_FKEY_NAME_GROUP = 1309,
    IDC_FKEY_USE_NAME = 1300,
    IDC_FKEY_NAME = 1301,
    IDC_FKEY_LIST_GROUP = 1320,
    IDC_FKEY_COMMANDS = 1304,
    IDC_FKEY_FILE_GROUP = 1306,
    IDC_FKEY_OPEN = 1312,
    IDC_FKEY_FILE = 1310,
    IDC_FKEY_JUMP_GROUP = 1317,
    IDC_FKEY_JUMP = 1318,
};

// The type radios in the order of the types 0 to 7, the value edits and their unit labels
// (axes X to A).
inline constexpr int kFKeyTypeRadios[8] = {1022, 1027, 1308, 1026, 1307, 1028, 1029, 1024};
inline constexpr int kFKeyValueEdits[4] = {1294, 1295, 1296, 1297};
inline constexpr int kFKeyUnitLabels[4] = {1039, 1040, 1041, 1042};

// The command list after one change of its edit, and where the selection goes: at 63
// characters the one before the caret goes again (the list holds 62); query marks are taken
// out, as the list is sent without reading replies; otherwise the first comma becomes a
// point. changed is false when the text stays as typed.
struct FKeyCommandEdit {
    QString text;
    int start = 0;
    int end = 0;
    bool changed = false;
};
FKeyCommandEdit EditFKeyCommands(const QString& typed, int start, int end);

class CDialogFKeysSetup : public PageBase {
  public:
    CDialogFKeysSetup();

    void RefreshPage();
    void StorePage();
    void ShowFKeyType();

    void OnTypeClicked(int type);
    void OnValueChanged(int axis);
    void OnNameChanged();
    void OnUseNameClicked();
    void OnCommandsChanged();
    void OnOpenCommandFile();
    void OnPageJumpSelected();

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;

  private:
    void ConnectControls();
    void FillPageJumpList();
    void EnableValueEdits(bool enable);
    void ShowValues(const double (&values)[4], int textEntry, bool axisUnits);

    FKeyRecord* m_pRecord = nullptr;
    bool m_bShowing = false;
};

extern CDialogFKeysSetup g_DialogFKeysSetup;
