/*
 * Edits the I/O options of either run in one modal dialog. DoModal has OnInitDialog copy the run's
 * settings into g_IoOptionsWork, show them and disable what the controller lacks; each click on an
 * input radio then runs UpdateIoOptionControls. OnOK reads the controls back into the copy, checks
 * the keys and writes the copy to the run, while OnCancel leaves the settings alone. ListVariant
 * is evaluated anew at every use, so g_IoOptionsListVariant must keep its value while the dialog
 * is open.
 */
#include "pages/tools/run_io_options_dialog.h"

#include "core/settings.h"
#include "link/controller_identity.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

namespace {

using ui::ControlKind;
namespace style = ui::style;

// Template 266. The radios of one group follow each other.
constexpr ui::Control kControls[] = {
    {IDC_IO_GROUP_INPUT, ControlKind::GroupBox, "Input", {7, 5, 200, 138}, 0},
    {IDC_IO_GROUP_OUTPUT, ControlKind::GroupBox, "Output", {214, 5, 110, 58}, 0},
    {IDC_IO_INPUT_NONE, ControlKind::Radio, "None (Disabled)", {14, 18, 186, 10}, style::Group},
    {IDC_IO_INPUT_PC_KEY,
     ControlKind::Radio,
     "PC Keyboard Key",
     {14, 31, 186, 10},
     style::Hidden | style::Disabled},
    {IDC_IO_INPUT_HDI_KEY, ControlKind::Radio, "HDI Key", {14, 31, 186, 10}, 0},
    {IDC_IO_INPUT_AUX, ControlKind::Radio, "AUX-I/O Input", {14, 64, 186, 10}, 0},
    {IDC_IO_ACTIVE_LOW, ControlKind::Radio, "Active Low", {24, 95, 72, 10}, style::Group},
    {IDC_IO_ACTIVE_HIGH, ControlKind::Radio, "Active High", {100, 95, 90, 10}, 0},
    {IDC_IO_OUTPUT_NONE, ControlKind::Radio, "None (Disabled)", {221, 18, 98, 10}, style::Group},
    {IDC_IO_OUTPUT_TRIGGER, ControlKind::Radio, "AUX-I/O Trigger Out", {221, 31, 98, 10}, 0},
    {IDC_IO_OUTPUT_SHUTTER, ControlKind::Radio, "AUX-I/O Shutter Out", {221, 44, 98, 10}, style::Disabled},
    {IDC_IO_PC_KEY, ControlKind::ComboBox, "", {24, 44, 70, 60}, style::Hidden},
    {IDC_IO_FORWARD_LABEL, ControlKind::Static, "FWD >>", {24, 46, 30, 9}, 0},
    {IDC_IO_FORWARD_KEY, ControlKind::ComboBox, "", {56, 44, 50, 60}, 0},
    {IDC_IO_BACK_LABEL, ControlKind::Static, "<< BACK", {114, 46, 34, 9}, 0},
    {IDC_IO_BACK_KEY, ControlKind::ComboBox, "", {150, 44, 50, 60}, 0},
    {IDC_IO_AUX_INPUT, ControlKind::ComboBox, "", {24, 77, 80, 60}, 0},
    {IDC_IO_EDGE, ControlKind::CheckBox, "Edge sensitive", {24, 112, 176, 10}, 0},
    {IDC_IO_JOYSTICK_NOTE,
     ControlKind::Static,
     "** Meander Option \"Joystick\" must be enabled!",
     {214, 68, 110, 20},
     style::Hidden},
    {IDC_IO_STOP_LABEL, ControlKind::Static, "HDI Stop Key Option:", {214, 72, 110, 9}, 0},
    {IDC_IO_STOP_KEY, ControlKind::ComboBox, "", {214, 83, 60, 60}, 0},
    {IDC_IO_OK, ControlKind::Button, "OK", {214, 128, 52, 15}, 0},
    {IDC_IO_CANCEL, ControlKind::Button, "Cancel", {272, 128, 52, 15}, 0},
};

constexpr int kMeanderTextNone = 22;
constexpr int kMeanderTextEdge = 23;

// The position in this list is the stored key number: 0 is Disabled, 3 is F3. SelectOrFirst and
// curSel pass it through unchanged, so reordering the entries would change what stored options
// mean.
const char* const kKeyEntries[] = {"Disabled", "F1", "F2", "F3", "F4"};

// Firmware from which each input and output works on a current controller.
constexpr double kFwAuxInput = 1.423;
constexpr double kFwHdiKey = 1.15;
constexpr double kFwTrigger = 1.263;

// A stored value outside the list falls back to entry 0, which is Disabled in every combo box
// here. With the three entries of IDC_IO_PC_KEY, 2 is selected as it is, while 3 or -1 selects 0.
void SelectOrFirst(ui::Dialog& dialog, int id, int value) {
    dialog.setCurSel(id, value >= 0 && value < dialog.count(id) ? value : 0);
}

}  // namespace

// Fills the combo boxes once, here, because SelectOrFirst later checks values against their entry
// counts. The run's settings are not read until DoModal.
CMeanderIoOptions::CMeanderIoOptions(QWidget* parent) : ui::Dialog(parent, Qt::Dialog) {
    setObjectName("dialog266");
    setSizeDlu(331, 150);
    createControls(kControls);
    for (const char* entry : {"Disabled", "SPACE", "CURSOR >"}) addString(IDC_IO_PC_KEY, entry);
    for (int id : {IDC_IO_FORWARD_KEY, IDC_IO_BACK_KEY, IDC_IO_STOP_KEY}) {
        for (const char* entry : kKeyEntries) addString(id, entry);
    }
    for (const char* entry : {"Disabled", "V/R In", "SnapShot2"}) addString(IDC_IO_AUX_INPUT, entry);
    for (int radio : {IDC_IO_INPUT_NONE, IDC_IO_INPUT_PC_KEY, IDC_IO_INPUT_HDI_KEY, IDC_IO_INPUT_AUX})
        onNotify(radio, ui::Notify::Clicked, [this] { UpdateIoOptionControls(); });
    onNotify(IDC_IO_OK, ui::Notify::Clicked, [this] { OnOK(); });
    onNotify(IDC_IO_CANCEL, ui::Notify::Clicked, [this] { OnCancel(); });
}

// Reloads the settings at each call, before the modal loop starts, so edits dropped by an earlier
// Cancel do not show up again.
int CMeanderIoOptions::DoModal() {
    OnInitDialog();
    return runModal();
}

bool CMeanderIoOptions::ListVariant() const {
    return g_IoOptionsListVariant == 1;
}

void CMeanderIoOptions::OnInitDialog() {
    setItemText(IDC_IO_INPUT_NONE, g_TextMeander[kMeanderTextNone]);
    setItemText(IDC_IO_OUTPUT_NONE, g_TextMeander[kMeanderTextNone]);
    setItemText(IDC_IO_EDGE, g_TextMeander[kMeanderTextEdge]);
    const bool german = g_Language == 1;
    if (ListVariant()) {
        setWindowTitle(
            QString::fromUtf8(german ? "Positions-Liste I/O Optionen" : "Position List I/O Options"));
        g_IoOptionsWork = g_PositionListSettings.Io;
    } else {
        setWindowTitle(QString::fromUtf8(german ? "Mäander I/O Optionen" : "Meander I/O Options"));
        g_IoOptionsWork = g_MeanderSettings.Io;
        // The back key is hidden for a meander. Zero keeps a leftover value from failing the
        // comparison of the two keys in OnOK, where the user could not see the cause.
        g_IoOptionsWork.HdiKey2 = 0;
    }
    showItem(IDC_IO_STOP_LABEL, ListVariant());
    // The stop key comes from the position list in both variants; OnOK writes it back only for the
    // list.
    g_IoOptionsWork.HdiStopKey = g_PositionListSettings.Io.HdiStopKey;
    ShowWorkingCopy();
    GateByController();
    showItem(IDC_IO_BACK_KEY, ListVariant());
    showItem(IDC_IO_BACK_LABEL, ListVariant());
    UpdateIoOptionControls();
}

void CMeanderIoOptions::ShowWorkingCopy() {
    const RunIoOptions& w = g_IoOptionsWork;
    static constexpr int kInputs[] = {IDC_IO_INPUT_NONE, IDC_IO_INPUT_PC_KEY, IDC_IO_INPUT_HDI_KEY,
                                      IDC_IO_INPUT_AUX};
    // The stored number is the index into kInputs, so that order must match the numbers in
    // ReadIoOptionControls: 2 checks HDI Key. Anything outside 1 to 3 shows as None.
    const int input = w.OptionInput >= 1 && w.OptionInput <= 3 ? w.OptionInput : 0;
    for (int i = 0; i < 4; ++i) check(kInputs[i], i == input);
    check(IDC_IO_ACTIVE_HIGH, w.IoInPol != 0);
    check(IDC_IO_ACTIVE_LOW, w.IoInPol == 0);
    check(IDC_IO_EDGE, w.Edge != 0);
    static constexpr int kOutputs[] = {IDC_IO_OUTPUT_NONE, IDC_IO_OUTPUT_TRIGGER, IDC_IO_OUTPUT_SHUTTER};
    // Outputs are numbered the same way, 1 for the trigger and 2 for the shutter; a stored 3 shows
    // as None.
    const int output = w.OptionOutput >= 1 && w.OptionOutput <= 2 ? w.OptionOutput : 0;
    for (int i = 0; i < 3; ++i) check(kOutputs[i], i == output);
    SelectOrFirst(*this, IDC_IO_PC_KEY, w.Keyboard);
    SelectOrFirst(*this, IDC_IO_FORWARD_KEY, w.HdiKey);
    SelectOrFirst(*this, IDC_IO_BACK_KEY, w.HdiKey2);
    SelectOrFirst(*this, IDC_IO_AUX_INPUT, w.AuxIoIn);
    SelectOrFirst(*this, IDC_IO_STOP_KEY, w.HdiStopKey);
}

// The older family knows neither input nor the trigger output; current controllers
// from the firmware that brought each. The shutter output is never offered.
void CMeanderIoOptions::GateByController() {
    // Type 1 loses all three whatever its firmware. Otherwise the version decides: 1.2 passes 1.15
    // for the HDI key but stays below 1.263 for the trigger and 1.423 for the AUX input.
    const bool older = g_ControllerType == 1;
    enableItem(IDC_IO_INPUT_AUX, !older && g_FirmwareVersion >= kFwAuxInput);
    enableItem(IDC_IO_INPUT_HDI_KEY, !older && g_FirmwareVersion >= kFwHdiKey);
    enableItem(IDC_IO_OUTPUT_TRIGGER, !older && g_FirmwareVersion >= kFwTrigger);
    enableItem(IDC_IO_OUTPUT_SHUTTER, false);
}

// Starts with the dependent controls disabled and then enables the group of the checked radio, so
// nothing of a previously chosen input stays active. With None checked, the whole set stays
// disabled. It goes by the checked radio, so OnInitDialog must call it after ShowWorkingCopy.
void CMeanderIoOptions::UpdateIoOptionControls() {
    showItem(IDC_IO_JOYSTICK_NOTE, false);
    setItemText(IDC_IO_INPUT_HDI_KEY, "HDI Key");
    for (int id :
         {IDC_IO_EDGE, IDC_IO_ACTIVE_LOW, IDC_IO_ACTIVE_HIGH, IDC_IO_PC_KEY, IDC_IO_FORWARD_KEY,
          IDC_IO_BACK_KEY, IDC_IO_FORWARD_LABEL, IDC_IO_BACK_LABEL, IDC_IO_AUX_INPUT, IDC_IO_STOP_KEY})
        enableItem(id, false);
    showItem(IDC_IO_STOP_KEY, false);
    if (isChecked(IDC_IO_INPUT_PC_KEY)) {
        enableItem(IDC_IO_PC_KEY, true);
    } else if (isChecked(IDC_IO_INPUT_HDI_KEY)) {
        for (int id :
             {IDC_IO_FORWARD_KEY, IDC_IO_BACK_KEY, IDC_IO_FORWARD_LABEL, IDC_IO_BACK_LABEL, IDC_IO_EDGE})
            enableItem(id, true);
        if (ListVariant()) {
            enableItem(IDC_IO_STOP_KEY, true);
            showItem(IDC_IO_STOP_KEY, true);
        }
    } else if (isChecked(IDC_IO_INPUT_AUX)) {
        for (int id : {IDC_IO_AUX_INPUT, IDC_IO_ACTIVE_LOW, IDC_IO_ACTIVE_HIGH, IDC_IO_EDGE})
            enableItem(id, true);
    }
}

// Takes over the selections of inputs that are not chosen as well, so a key picked earlier
// survives a switch to another input.
void CMeanderIoOptions::ReadIoOptionControls() {
    RunIoOptions& w = g_IoOptionsWork;
    w.OptionInput = isChecked(IDC_IO_INPUT_PC_KEY)    ? 1
                    : isChecked(IDC_IO_INPUT_HDI_KEY) ? 2
                    : isChecked(IDC_IO_INPUT_AUX)     ? 3
                                                      : 0;
    w.IoInPol = isChecked(IDC_IO_ACTIVE_LOW) ? 0 : 1;
    w.Edge = isChecked(IDC_IO_EDGE) ? 1 : 0;
    w.OptionOutput = isChecked(IDC_IO_OUTPUT_TRIGGER) ? 1 : (isChecked(IDC_IO_OUTPUT_SHUTTER) ? 2 : 0);
    w.Keyboard = curSel(IDC_IO_PC_KEY);
    w.HdiKey = curSel(IDC_IO_FORWARD_KEY);
    w.HdiKey2 = curSel(IDC_IO_BACK_KEY);
    w.AuxIoIn = curSel(IDC_IO_AUX_INPUT);
    w.HdiStopKey = curSel(IDC_IO_STOP_KEY);
}

// Always returns true, so that it can close an && chain in OnOK: the box appears only once the
// conditions before it hold, and the caller then returns.
bool CMeanderIoOptions::Refused(const char* text) {
    ui::MessageRequest box;
    box.text = text;
    box.caption = "Kelvane";
    box.icon = ui::Icon::Error;
    ui::prompter().messageBox(box);
    return true;
}

// A refusal returns without endDialog, so the dialog stays open; by then the working copy has the
// new values, but the run's settings are untouched. Keys are checked only for the HDI input, so a
// clash left in the key boxes does not block another input.
void CMeanderIoOptions::OnOK() {
    ReadIoOptionControls();
    const RunIoOptions& w = g_IoOptionsWork;
    if (w.OptionInput == 2) {
        // Equal numbers clash only if they name a real key: forward 2 and back 2 are refused,
        // forward 0 and back 3 pass with one direction disabled. For a meander the back key is 0,
        // so the next check demands a forward key.
        if (w.HdiKey != 0 && w.HdiKey2 == w.HdiKey &&
            Refused(
                "Please specify different HDI Keys for forward and back\nor disable one of the directions."))
            return;
        if (w.HdiKey == 0 && w.HdiKey2 == 0 && Refused("Please specify a HDI Key.")) return;
        if (ListVariant() && w.HdiKey != 0 && w.HdiStopKey == w.HdiKey &&
            Refused("Please specify a different HDI Stop Key."))
            return;
    }
    RunIoOptions& target = ListVariant() ? g_PositionListSettings.Io : g_MeanderSettings.Io;
    target.IoInPol = w.IoInPol;
    target.Edge = w.Edge;
    target.OptionOutput = w.OptionOutput;
    target.OptionInput = w.OptionInput;
    target.Keyboard = w.Keyboard;
    target.HdiKey = w.HdiKey;
    target.AuxIoIn = w.AuxIoIn;
    // For a meander the copy holds a zeroed back key and the list's stop key, so copying them
    // would overwrite the meander's own values.
    if (ListVariant()) {
        target.HdiKey2 = w.HdiKey2;
        target.HdiStopKey = w.HdiStopKey;
    }
    endDialog(1);
}

void CMeanderIoOptions::OnCancel() {
    endDialog(0);
}
