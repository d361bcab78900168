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

    // The transfers of other groups; until they exist they report that nothing failed,
    // and the stage-memory scan that there is no stage-memory bus.
    int ScanEts(int scanAll, int quiet);
    int ReadEts(int slot);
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
