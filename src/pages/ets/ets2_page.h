#pragma once
// The ETS descriptor page: for X, Y and Z of the current slot whether the descriptor
// is used, the fields of one position mode ("Variable", "Smooth", "Fast") and the
// input-device settings. The values live in the ETS image; the page shows them and
// stores them back when the mode changes or the page is left.
#include <array>
#include <cstdint>

#include "core/ets_image.h"
#include "pages/ets/ets_slot_page_base.h"

enum Ets2Control : int {
    IDC_ETS2_USE_X = 1822,
    IDC_ETS2_USE_Y = 1823,
    IDC_ETS2_USE_Z = 1824,
    IDC_ETS2_VARIABLE = 1022,
    IDC_ETS2_SMOOTH = 1027,
    IDC_ETS2_FAST = 1308,
    IDC_ETS2_RESET = 1031,
};

// One row of the page: its controls for X, Y and Z, and the field of each position mode
// (the same field three times for the rows outside the modes). A row shows either a
// decimal field, an integer field or (the "On from Start" row) a check box.
struct Ets2Row {
    int ids[3];
    const char* label;
    const char* unit;
    int decimals;
    std::array<double EtsDescriptorAxis::*, 3> real;
    std::array<std::int32_t EtsDescriptorAxis::*, 3> integer;
    bool checkBox;
};
extern const Ets2Row kEts2Rows[13];

// The position mode the page shows, 0 "Variable", 1 "Smooth", 2 "Fast"; one for all slots.
extern int g_DescriptorMode;

class CDialogEts2 : public EtsSlotPageBase {
  public:
    CDialogEts2();

    void RefreshPage(int) override;
    // The controls into the slot last refreshed, once the page was refreshed and while
    // it is shown.
    void StoreControls();
    std::vector<int> NumberFields() const override;
    void EnableControls();

    void OnAxisUseClicked();
    void OnModeClicked(int mode);
    void OnResetDefaults();

  protected:
    void OnInitDialog() override;
    void StoreSlot() override { StoreControls(); }

  private:
    void CreateControls();
    void ShowValues();
};

extern CDialogEts2 g_DialogEts2;
