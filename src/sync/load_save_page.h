#pragma once
// The Synchronize Settings page and the parameter engines it owns: read, send and store
// the whole parameter image and its snapshot, trigger and module groups, load and save
// it as a file, and the error protocol of every transfer.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/page_base.h"
#include "files/file_values.h"
#include "link/read_failure.h"
#include "sync/error_protocol.h"

struct IniKeyNotTaken;

// Controls of the Synchronize Settings page.
enum LoadSaveControl : int {
    IDC_LOADSAVE_SAVE_INI = 1053,
    IDC_LOADSAVE_EXPORT_VRX = 1055,
    IDC_LOADSAVE_LOAD_INI = 1126,
    IDC_LOADSAVE_FRAME = 1138,
    IDC_LOADSAVE_CONTROLLER_GROUP = 1139,
    IDC_LOADSAVE_FILE_GROUP = 1141,
    IDC_LOADSAVE_STATUS = 1143,
    IDC_LOADSAVE_READ = 1378,
    IDC_LOADSAVE_SEND = 1379,
    IDC_LOADSAVE_STORE = 1380,
    IDC_LOADSAVE_DEFAULTS = 1381,
    IDC_LOADSAVE_SHOW_PROTOCOL = 1383,
    IDC_LOADSAVE_CONTROLLER_PICTURE = 1747,
    IDC_LOADSAVE_FILE_PICTURE = 1748,
};

// The pictures of the page: the controller and the file picture, plain and for the
// button under the mouse.
enum LoadSavePicture : int {
    kPicSyncController = 206,
    kPicSyncRead = 291,
    kPicSyncSend = 292,
    kPicSyncStore = 293,
    kPicSyncFile = 207,
    kPicSyncLoadIni = 220,
    kPicSyncSaveIni = 221,
    kPicSyncExportVrx = 299,
    kPicSyncDefaults = 309,
};

// Results of the store actions besides the count of parameters not accepted.
inline constexpr int kStoreNotSent = -1;
inline constexpr int kStoreNotOk = -2;
inline constexpr int kStoreCancelled = -3;

// The trigger counter of the controller; no INI key.
extern int g_TriggerCount;

class EtsWrite;

class CDialogLoadSave : public PageBase {
  public:
    CDialogLoadSave();

    // The page's refresh hook: captions, the protocol box, the export button and the
    // controller buttons' enable state.
    void SetCaptions();

    // ---- Read --------------------------------------------------------------------------
    // Reads the parameters of the axes firstAxis to lastAxis (0 to 3) from the controller,
    // with the stage memories when withEts is set. 1 when every parameter was read, 0 when
    // one failed or the read could not start.
    int ReadParameters(int firstAxis, int lastAxis, int withEts);
    // The whole image: every axis with the stage memories, then trigger, snapshot, loader
    // and module groups; all run, the result is 1 only when each of them succeeded.
    int ReadAllParameters();
    // The axis count from "?det", limited in a batch run to the configured axes (the
    // driver is told); the hardware code goes to *code when given.
    int QueryDetConfiguration(int* code);
    // The controller identified for a transfer (IdentifyForTransfer) and the axis count
    // the transfer works with; 0 when either is unknown.
    int IdentifyTransferAxes();

    // ---- Send and store ------------------------------------------------------------------
    // Sends the whole image, the groups included, without storing it. -1 when nothing
    // could be sent (not connected, no version, no axes) or an exchange did not go whole
    // (a reply that was no answer to its question, the link lost, STOP), else the number of
    // parameters the controller did not accept. pauseWorker stops the worker's task first.
    int SendParameters(int pauseWorker);
    // Sends "prefix value\r" with the value's trailing zeros and point removed from the
    // given decimals; the driver's result (a command over 63 characters is not sent).
    int SendTrimmedValue(double value, const char* prefix, int decimals);

    // The actions behind the Read, Send and Store buttons of every page, with the status
    // line of this page and a refresh of all pages. Read: 1 or 0. Write: as SendParameters.
    int ReadFromController();
    int WriteToController();
    // Asks (confirm, outside a batch run), sends and stores: 0 stored with everything
    // accepted, n > 0 stored with n not accepted, kStoreNotSent not connected or the send
    // failed (nothing is stored then), kStoreNotOk the controller did not store (a store
    // reply without "OK", and its store counter did not grow), kStoreCancelled asked and
    // cancelled.
    int StoreInController(int confirm, int pauseWorker);
    // The same store without status texts, refresh, batch status and button.
    int StoreParameters(int confirm, int pauseWorker);
    // Sends and stores the module's parameters: 1 when it has a module, took every
    // parameter and answered its store with "OK".
    int StoreOvraParameters();

    // ---- Groups ----------------------------------------------------------------------------
    // 1 when every value was read or sent (or the controller lacks the group), else 0. The
    // sends ask and store with store set, and write their lines into protocol when given.
    int ReadSnapshotParameters();
    int ReadTriggerParameters();
    int ReadOvraParameters();
    int SendSnapshotParameters(int store, ErrorProtocolWindow* protocol);
    int SendTriggerParameters(int store, ErrorProtocolWindow* protocol);
    int SendOvraParameters(ErrorProtocolWindow* protocol);
    // Sends one module command and judges it by the controller's and the module's error
    // registers: 0 accepted, -1 no module, else the driver's or the error's code, which a
    // given protocol window lists. Where a register's answer did not come, readBack tells
    // whether the module holds the value sent (as JudgeValue reads a value back).
    int CheckOvraError(const std::string& command, ErrorProtocolWindow* protocol,
                       const std::function<std::optional<bool>()>& readBack);
    // The trigger page's own buttons: 1 when done (or without a trigger output), else 0.
    int ReadTrigCount();
    int SendTrigger();
    int SendTrigCount();

    // The stage memories (ETS). ScanEts makes the controller scan its bus, then reads
    // the ETS image (readEts) and the parameters (readParameters) when asked: 1 when the
    // scan answered and the ETS read, if any, succeeded. ReadEts reads slot 0 to 3, or all
    // four for -1, into the ETS image: 1 when every query succeeded, also without
    // stage-memory support (nothing is read then); 0 after any failure or without a
    // stage memory in the range. ReadEtsXjSet reads the descriptor set of axis 0 to 2 when
    // the slot has one: 1, or 0 when a query failed or the arguments are out of range.
    int ScanEts(int readEts, int readParameters);
    int ReadEts(int slot);
    // ReadEts that is 1 only when every value it put into the image came from a reply that
    // parsed, the ones whose failure ReadEts does not count included (stage serial number,
    // part name and number, brake assignment, temperature compensation, the copy into the
    // working data): what a file written from the slot needs.
    int ReadEtsWhole(int slot);
    int ReadEtsXjSet(int slot, int axis);
    // The last ReadEts failed because the controller gave a value that the file it ends up
    // in would refuse: EtsReadRefusal the first value of a slot (by the .ets file's keys, the
    // temperature compensation by the .cor file's), EtsModeRefusal the mode (by the
    // parameter file's [ETS] Mode); else empty refusals.
    const FileRefusal& EtsReadRefusal() const { return m_EtsReadRefusal; }
    const FileRefusal& EtsModeRefusal() const { return m_EtsModeRefusal; }
    // The last ReadEts asked for the mode and did not take it (no reply, no number, or
    // refused): g_EtsModes.Mode does not hold the controller's mode.
    bool EtsModeMissed() const { return m_bEtsModeMissed; }
    // Why the last ReadEts failed: its first failure (link/read_failure.h), and why it did
    // not take the mode, if it did not. ReadEtsWhole notes its failure for the read around it.
    const ReadFailure& EtsReadFailure() const { return m_EtsReadFailure; }
    const ReadFailure& EtsModeFailure() const { return m_EtsModeFailure; }
    // Writes slot 0 to 3 of the ETS image, or every present slot for -1, into the stage
    // memories and saves it: 1 when every command was accepted and every save succeeded (a
    // save the memory's content flags cannot confirm is read back). Refused commands are
    // listed in the protocol, which comes up with "Program ETS: n errors" also when only a
    // serial number, name or part number could not be sent.
    int SendEtsSlot(int slot);
    // The descriptor set of axis 0 to 3 when the slot uses it; refusals add to *errors.
    // 0 when the arguments are out of range or a command could not be sent.
    int SendEtsXjSet(ErrorProtocolWindow* protocol, int* errors, int slot, int axis);
    // Sends the parameter image and saves it as the user data of the present slots of the
    // range: 1 when everything was accepted and saved. Where only the controller's answer
    // tells a save (the memory held user data), the message line says so (ShowUserDataNote).
    int SendUserDataToEts(int slot);
    // Where the last SendUserDataToEts stored user data that only the controller's answer
    // tells, the main window's message line says that nothing read them back. A rescan after
    // the store writes the controller's line there again: a page that rescans shows it after.
    void ShowUserDataNote() const;
    // Saves the data groups of mask in a present slot 0 to 3: 1 when the controller
    // answered in time without an error number and its content flags report the groups
    // saved, or, where they were set before or none tells, the memory read back holds what the
    // working data held (MemoryHoldsSaves). Nothing reads user data back: a save of user data
    // the memory held already is judged by the controller's answer alone (0 in time: 1).
    int SaveEtsSlot(int slot, int mask);
    // Erases the data groups of mask (negative: everything) of axis 'x' to 'a', or ' ' for
    // all, in slot 0 to 3 or every present slot (-1). 1 when erased, also without
    // stage-memory support.
    int ClearEtsSlot(int slot, char axis, int mask);
    // Erases the user data of the slot (or of every present slot, -1) that Program ETS wrote
    // without them: 1 when erased. An erase that failed comes up in the protocol as a failure of
    // Program ETS, with the step it ended at (ProgramEtsNote, sync/ets_write.h).
    int EraseUserDataOfEts(int slot);
    void ReleaseErrorProtocolHideBusy(ErrorProtocolWindow* window);

    // The page's protocol window, emptied and hidden; destroyed again by ReleaseErrorProtocol.
    ErrorProtocolWindow* OpenErrorProtocol();
    void ReleaseErrorProtocol(ErrorProtocolWindow* window);
    ErrorProtocolWindow* CurrentErrorProtocol() const { return m_ErrorProtocol.Current(); }
    // The lines of a snippet that the program did not take (IniKeyNotTaken), each a row of the
    // error protocol ("[Morva\X] Vell:  line 2 holds no key of its section: not taken") and, in
    // batch mode, a row not taken of the store, which standard error names (NoteHeldBackRow).
    // NoteLinesNotTaken adds them to the protocol of the store under way (a new one where it
    // has none) and gives their number; ShowLinesNotTaken, for a snippet loaded into the image,
    // shows them in a protocol of their own captioned with the load (none: no window).
    int NoteLinesNotTaken(const std::vector<IniKeyNotTaken>& lines);
    void ShowLinesNotTaken(const std::vector<IniKeyNotTaken>& lines);

    // ---- Page --------------------------------------------------------------------------
    void OnBnClickedReadController();
    void OnBnClickedSendController();
    void OnBnClickedStoreController();
    void OnBnClickedResetDefaults();
    void OnBnClickedShowErrorProtocol();
    void OnBnClickedLoadIni();
    void OnBnClickedSaveIni();
    void OnBnClickedExportVorix();
    // The pictures for the control under the mouse (0: the page itself).
    void OnHover(int id);

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;

  private:
    void ShowBusyPicture(bool busy);
    void SetStatus(const std::string& text);
    // Stores the sent image: 0 when every store reply held "OK", else kStoreNotOk.
    int StoreSentParameters(int sent);
    bool TakeControllerButton(int id);
    void ReleaseControllerButton(int id);
    void ShowPicture(int control, int picture, int& shown);
    bool BeginEtsWrite(EtsWrite& write, int slot, int& first, int& last);
    // ReadEts after the given identification; ReadEtsSlots the read itself.
    int ReadEtsIdentified(int slot, int (*identify)());
    int ReadEtsSlots(int slot, int (*identify)());
    ErrorProtocol m_ErrorProtocol;
    bool m_bEtsReadWhole = false;
    FileRefusal m_EtsReadRefusal;
    FileRefusal m_EtsModeRefusal;
    ReadFailure m_EtsReadFailure;
    ReadFailure m_EtsModeFailure;
    bool m_bEtsModeMissed = false;
    bool m_bUserDataAnswered = false;
    int m_nControllerPicture = 0;
    int m_nFilePicture = 0;
};

extern CDialogLoadSave g_DialogLoadSave;

// The question before parameters are stored in the controller; true for OK.
bool ConfirmStore();
// Stores a group's settings with "!save" after it was sent: the pending error dropped,
// the store repeated in the QUIRA set, the reply shown in the main window's status text.
// The judgement of the store under "Save" (0 accepted).
int StoreSentGroup(ErrorProtocolWindow* protocol, int replySize);

// A store command ("!save", "!xsave") and the controller's reply, which holds "OK" when it
// stored. A line without "OK" may be one the controller sent unasked in front of the reply:
// with useCounter, on a controller whose store counter the transfer's identification has
// just read (g_SaveCounter), the counter says whether it stored; otherwise the lines that
// follow within waitMs are read for the "OK". True when the controller stored; reply is
// the last line read, result (when given) the result of the exchange of the command.
bool StoreCommand(const char* command, int replySize, int waitMs, bool useCounter, std::string& reply,
                  int* result = nullptr);
