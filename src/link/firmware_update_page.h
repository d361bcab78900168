#pragma once
// The Firmware Update page. For now the window with its hooks; its controls come with the page's own work.
#include <string>

#include "app/page_base.h"

// Controls of the Firmware Update page that a dropped firmware file sets.
enum FirmwareUpdateControl : int {
    IDC_FIRMWARE_UPDATE = 1561,
    IDC_FIRMWARE_FILE = 1563,
    IDC_FIRMWARE_STATUS = 1061,
};

// The selected firmware file: its folder (ending in its separator), its name and the path.
extern std::string g_FirmwareFolder;
extern std::string g_FirmwareFileName;
extern std::string g_FirmwarePath;

class CFirmwareUpdate : public PageBase {
  public:
    CFirmwareUpdate();

    void SetCaptions();

    // The file filter of the connected controller's firmware; 1 for a known controller type,
    // 0 when the generic filter was written.
    int GetFirmwareFilter(std::string& filter);
    // 1 when the name matches a pattern of the filter. Matches nothing until the filters exist.
    int MatchFileFilter(const std::string& name, const std::string& filter);
    // Reads g_FirmwarePath into the firmware buffer; 1 when accepted. Accepts nothing until
    // the HEX reader exists.
    int LoadFirmwareFile();

  protected:
    void OnPageShown() override;
    // Only the language and the protocol window switch from this page.
    const char* ForwardedAltKeys() const override { return "LP"; }
};

extern CFirmwareUpdate g_FirmwareUpdate;
