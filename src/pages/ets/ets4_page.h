#pragma once
// The ETS piezo page: the 16 X and 16 Y piezo values of the current slot in
// hexadecimal and whether the slot carries them.
#include <cstdint>
#include <optional>
#include <string>

#include "pages/ets/ets_slot_page_base.h"

enum Ets4Control : int {
    IDC_ETS4_ASSIGN_PIEZO = 2251,
    IDC_ETS4_CLEAR_ALL = 2252,
};

// The edits of the values 1 to 16, X and Y.
inline constexpr int kEts4PiezoXIds[16] = {2249, 2253, 2254, 2255, 2256, 2257, 2258, 2259,
                                           2260, 2261, 2262, 2263, 2264, 2265, 2266, 2267};
inline constexpr int kEts4PiezoYIds[16] = {2250, 2268, 2269, 2270, 2271, 2272, 2273, 2274,
                                           2275, 2276, 2277, 2278, 2279, 2281, 2282, 2283};

// A piezo value typed into an edit: 1 to 8 hexadecimal digits between optional blanks;
// nothing for any other text.
std::optional<std::uint32_t> ParsePiezoValue(const std::string& text);

class CDialogEts4 : public EtsSlotPageBase {
  public:
    CDialogEts4();

    void RefreshPage(int) override;
    // The edits into the slot last refreshed, while the page is shown; an edit that holds
    // no piezo value keeps the value it had.
    void StorePage();
    void EnablePiezoControls();
    void OnAssignPiezoClicked();
    void OnClearAll();

  protected:
    void OnInitDialog() override;
    void StoreSlot() override { StorePage(); }

  private:
    void CreateControls();
};

extern CDialogEts4 g_DialogEts4;
