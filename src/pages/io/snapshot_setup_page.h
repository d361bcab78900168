#pragma once
// The snapshot page: the controller's snapshot mode (a list rebuilt for the connected
// controller so that a row's number is its mode), polarity, debounce filter, wrap-around
// and preset options, prehome, home and jump positions, the axes of the triggered start;
// the snapshot input switched on and off, the input device's keys forced by command, and
// the snapshot counter.
#include <string>
#include <vector>

#include "app/page_base.h"

enum SnapshotSetupControl : int {
    IDC_SNS_MODE = 1804,
    IDC_SNS_HIGH = 1022,
    IDC_SNS_LOW = 1027,
    IDC_SNS_FILTER = 1807,
    IDC_SNS_WRAP_CAPTURE = 2090,
    IDC_SNS_WRAP_POSITIONING = 2091,
    IDC_SNS_PRESET = 2092,
    IDC_SNS_ENABLE = 1830,
    IDC_SNS_COUNTER = 1831,
    IDC_SNS_COUNTER_READ = 1546,
    IDC_SNS_COUNTER_SET = 1544,
    IDC_SNS_POSITION_LIST = 1861,
};

inline constexpr int kSnsPrehome[4] = {1545, 1548, 1549, 1550};
inline constexpr int kSnsHome[4] = {1547, 1551, 1552, 1553};
inline constexpr int kSnsJump[4] = {1554, 1556, 1557, 1558};
inline constexpr int kSnsAxisBoxes[4] = {2088, 2089, 1487, 1488};
inline constexpr int kSnsHeaders[4] = {1832, 1833, 1834, 1835};
inline constexpr int kSnsHdiKeys[4] = {1825, 1826, 1827, 1828};

// The mode list's row texts for the controller: rows 0 to 10 always, 11 to 14 by type and
// firmware, then "Reserved" rows up to the stored mode (at most row 19).
std::vector<std::string> SnapshotModeRows(unsigned controllerType, double firmware, int storedMode);

class CDialogSnapshotSetup : public PageBase {
  public:
    CDialogSnapshotSetup();

    void RefreshPage();
    void StorePage();
    std::vector<int> NumberFields() const override;

    void UpdateSnapshotModeControls();
    void ReadSnapshotCounter();
    void ForceSnapshotKey(int key);
    void OnSetCounter();
    void OnEnableClicked();
    void OnModeSelected();
    void OnOpenPositionList();

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageRead() override;
    void OnPageSend() override;
    void OnPageStore() override;

  private:
    void ConnectControls();
    void FillModeList();
    void ShowPositions();
    void ShowHeaders();
    void EnableAxisBoxes();
    int ShownMode() const;
};

extern CDialogSnapshotSetup g_DialogSnapshotSetup;
