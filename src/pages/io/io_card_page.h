#pragma once
// The I/O-1 port card page: pull-up or pull-down per block of four of the 24 inputs,
// inversion of each input and the preset level of each of the 8 outputs.
#include "pages/io/io_card_common.h"

inline constexpr int kIoCard1Invert[24] = {1272, 1273, 1274, 1275, 1276, 1277, 1290, 1291,
                                           1292, 1294, 1295, 1296, 1297, 1298, 1303, 1304,
                                           1305, 1306, 1310, 1311, 1317, 1318, 1319, 1320};
inline constexpr int kIoCard1PullUp[6] = {1734, 1736, 1738, 1740, 1749, 1751};
inline constexpr int kIoCard1PullDown[6] = {1735, 1737, 1739, 1741, 1750, 1752};
inline constexpr int kIoCard1Pictures[6] = {1753, 1754, 1755, 1756, 1757, 1758};
inline constexpr int kIoCard1Presets[8] = {1225, 1256, 1257, 1258, 1259, 1260, 1261, 1262};

class CDialogIoCardSetup : public IoCardPage {
  public:
    CDialogIoCardSetup();

  protected:
    void OnInitDialog() override;
    bool LabelsEnabled() const override;
};

extern CDialogIoCardSetup g_DialogIoCardSetup;
