#pragma once
// The Firmware Update page: the choice of a firmware file for the connected model, its
// preparation into records, the INI file to program afterwards, the scan of the COM
// ports for a multi-controller update, and the hand-over of the job to the worker
// (link/firmware_download.h), which reports back through the page's methods below.
#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "app/page_base.h"

// Controls of the Firmware Update page.
enum FirmwareUpdateControl : int {
    IDC_FIRMWARE_REDETECT = 1559,
    IDC_FIRMWARE_OPEN = 1560,
    IDC_FIRMWARE_UPDATE = 1561,
    IDC_FIRMWARE_MODEL = 1562,
    IDC_FIRMWARE_FILE = 1563,
    IDC_FIRMWARE_PROGRESS = 1564,
    IDC_FIRMWARE_GROUP = 1565,
    IDC_FIRMWARE_ASSIGN_INI = 1566,
    IDC_FIRMWARE_SELECT_INI = 1567,
    IDC_FIRMWARE_INI_FILE = 1568,
    IDC_FIRMWARE_MULTI = 1569,
    IDC_FIRMWARE_RESET_USER = 1570,
    IDC_FIRMWARE_FIND_INI = 1571,
    IDC_FIRMWARE_ETS_FILE = 1572,
    IDC_FIRMWARE_SCAN_FIRST = 1656,  // result line 0; lines 1 to 13 are 1660 to 1672
    IDC_FIRMWARE_STATUS = 1061,
};

// The selected firmware file: its folder (ending in its separator), its name and the path.
extern std::string g_FirmwareFolder;
extern std::string g_FirmwareFileName;
extern std::string g_FirmwarePath;
extern std::string g_IniFileName;
extern std::string g_IniFilePath;
// The prepared records of the selected file (files/hex_file.h); none until a file was
// loaded. Never released or replaced while a firmware job runs.
extern std::unique_ptr<const std::string> g_FirmwareData;
// Set from the posting of a firmware job until the worker has finished it.
extern std::atomic<int> g_FirmwareJobRunning;

// Entries 0 to 15: the Connect page's ports in list order; entry 16: the connection
// that was active when the scan began.
struct FirmwareScanTable {
    static constexpr int kEntries = 17;
    static constexpr int kInitial = 16;
    std::array<int, kEntries> type{};
    std::array<int, kEntries> port{};
    std::array<double, kEntries> version{};
    std::array<int, kEntries> compatible{};
    int found = 0;
};

// No firmware or INI file chosen and no records prepared, as at start.
void ResetFirmwareSelection();

// "OK", "UPD.ERR!", ... for a result of the firmware job in the multi-update list.
const char* FirmwareResultWord(int result, double firmwareVersion);
// A scan or multi-update line with the trailing zeros of its version removed.
std::string TrimTrailingZeros(std::string line);
// The line of a port the multi-controller update served: its port, the result word of the
// job's result, the model name of type and the version.
std::string MultiUpdateLine(const std::string& port, int result, unsigned type, double version);
// True when the same firmware fits both controller types.
bool FirmwareCompatible(int type, int initialType);

class CFirmwareUpdate : public PageBase {
  public:
    CFirmwareUpdate();

    void SetCaptions();
    void OnReDetect();
    void OnOpenFirmwareFile();
    void OnUpdate();
    void OnAssignIniClicked();
    void OnSelectIniFile();
    void OnFindIniClicked();
    // 1 when a firmware file was chosen and accepted.
    int OpenFirmwareFile();

    // The file filter of the connected controller's firmware; 1 for a known controller type,
    // 0 when the generic filter was written.
    int GetFirmwareFilter(std::string& filter);
    // 1 when the name matches a pattern of the filter (pieces in order, any letter case).
    int MatchFileFilter(std::string name, std::string filter);
    // Checks g_FirmwarePath and prepares its records into g_FirmwareData; 1 when accepted.
    int LoadFirmwareFile();
    // A negative mode only clears the table and the result lines.
    void ScanPortsForUpdate(int mode);
    void SetScanResult(int index, const std::string& text);
    void SetProgress(int pos);
    // Asks a controller that runs its boot loader which model it belongs to; 0 when the
    // reply was long enough to count, 1 otherwise. Sets g_ControllerType.
    int IdentifyBootLoader();

    // The ends of a job, on the user-interface thread.
    void SetStatus(const std::string& text);
    // Disable 1: the choice controls off. 0: every control back as the selection allows.
    void EnableFirmwarePageButtons(int disable);
    // Buttons back, Update! released, page tree enabled.
    void RestorePage();

    FirmwareScanTable m_Scan;
    // The port in the Connect page's field before a scan.
    std::string m_sPortBeforeScan;

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    // Only the language and the protocol window switch from this page, and Alt+D
    // disconnects, which the main window refuses while a firmware job runs.
    const char* ForwardedAltKeys() const override { return "DLP"; }

  private:
    void ForgetFirmwareFile();
    void RestoreAfterRefusal();
    bool CheckUpdateInputs();
    bool ConfirmSibling(const std::string& upperName);
    void ShowModelLine();
    int ReadHexFile(const std::string& content, std::string& buffer);
};

extern CFirmwareUpdate g_FirmwareUpdate;
