#pragma once
// The Synchronize Settings page and the parameter engines it owns. For now the window
// with its hooks and the read engine; its controls come with the page's own work.
#include "app/page_base.h"
#include "sync/error_protocol.h"

class CDialogLoadSave : public PageBase {
  public:
    CDialogLoadSave();

    void SetCaptions();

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
    // Sends the whole image: -1 when nothing could be sent, else the number of refused
    // parameters.
    int SendParameters(int pauseWorker);

    // The stage memories (ETS). ScanEts makes the controller scan its bus, then reads
    // the ETS image (readEts) and the parameters (readParameters) when asked: 1 when the
    // scan answered and the ETS read, if any, succeeded. ReadEts reads slot 0 to 3, or all
    // four for -1, into the ETS image: 1 when every query succeeded, also without
    // stage-memory support (nothing is read then); 0 after any failure or without a
    // stage memory in the range. ReadEtsXjSet reads the descriptor set of axis 0 to 2 when
    // the slot has one: 1, or 0 when a query failed or the arguments are out of range.
    int ScanEts(int readEts, int readParameters);
    int ReadEts(int slot);
    int ReadEtsXjSet(int slot, int axis);
    // Writes slot 0 to 3 of the ETS image, or every present slot for -1, into the stage
    // memories and saves it: 1 when every command was accepted and every save succeeded.
    // Refused commands are listed in the protocol, which comes up with "Program ETS: n
    // errors" also when only the serial number, name or part number was refused.
    int SendEtsSlot(int slot);
    // The descriptor set of axis 0 to 3 when the slot uses it; refusals add to *errors.
    // 0 when the arguments are out of range or a command could not be sent.
    int SendEtsXjSet(ErrorProtocolWindow* protocol, int* errors, int slot, int axis);
    // Sends the parameter image and saves it as the user data of the present slots of the
    // range: 1 when everything was accepted and saved.
    int SendUserDataToEts(int slot);
    // Saves the data groups of mask in a present slot 0 to 3: 1 when the controller
    // answered in time and without error 71.
    int SaveEtsSlot(int slot, int mask);
    // Erases the data groups of mask (negative: everything) of axis 'x' to 'a', or ' ' for
    // all, in slot 0 to 3 or every present slot (-1). 1 when erased, also without
    // stage-memory support.
    int ClearEtsSlot(int slot, char axis, int mask);
    void ReleaseErrorProtocolHideBusy(ErrorProtocolWindow* window);

    // The transfers of other groups; until they exist they report that nothing failed.
    int ReadTriggerParameters();
    int ReadSnapshotParameters();
    int ReadOvraParameters();

    // The page's protocol window, emptied and hidden; destroyed again by ReleaseErrorProtocol.
    ErrorProtocolWindow* OpenErrorProtocol();
    void ReleaseErrorProtocol(ErrorProtocolWindow* window);
    ErrorProtocolWindow* CurrentErrorProtocol() const { return m_ErrorProtocol.Current(); }

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;

  private:
    void ShowBusyPicture(bool busy);
    ErrorProtocol m_ErrorProtocol;
};

extern CDialogLoadSave g_DialogLoadSave;
