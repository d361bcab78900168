#pragma once
// The input-device key functions page: the function, parameter and command text of the
// device keys F1 to F4, and the controller's write protection of them.
#include "app/page_base.h"

enum HdiSetup2Control : int {
    IDC_HDIKEY_TEXT = 2260,
    IDC_HDIKEY_LOCK = 2248,
    IDC_HDIKEY_CLEAR_ALL = 2247,
    IDC_HDIKEY_CLEAR_KEYS = 2262,
    IDC_HDIKEY_SET_LOCK = 2249,
};

// Keys F1 to F4.
inline constexpr int kHdiKeyFunction[4] = {2245, 2250, 2252, 2254};
inline constexpr int kHdiKeyParam[4] = {2246, 2256, 2257, 2258};

class CHdiSetup2 : public PageBase {
  public:
    CHdiSetup2();

    void RefreshPage();
    void StorePage();
    std::vector<int> NumberFields() const override;
    void OnClearAll();
    void OnClearKeys();
    void OnSetKeyFunctionLock();

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageRead() override;
    void OnPageSend() override;
    void OnPageStore() override;
};

extern CHdiSetup2 g_HdiSetup2;
