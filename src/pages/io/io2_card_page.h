#pragma once
// The Multi I/O port card page: pull-up or pull-down and inversion of each of the 12
// inputs and the preset level of each of the 8 outputs.
#include "pages/io/io_card_common.h"

inline constexpr int kIoCard2Labels[12] = {1764, 1765, 1766, 1767, 1768, 1769,
                                           1770, 1771, 1772, 1773, 1774, 1775};
inline constexpr int kIoCard2Invert[12] = {1796, 1797, 1798, 1799, 1800, 1801,
                                           1278, 1279, 1280, 1281, 1282, 1283};
inline constexpr int kIoCard2PullUp[12] = {1734, 1736, 1738, 1740, 1749, 1751,
                                           1802, 1744, 1746, 1748, 1754, 1756};
inline constexpr int kIoCard2PullDown[12] = {1735, 1737, 1739, 1741, 1750, 1752,
                                             1743, 1745, 1747, 1753, 1755, 1757};
inline constexpr int kIoCard2Presets[8] = {1776, 1777, 1778, 1779, 1780, 1781, 1782, 1783};

class CDialogIo2CardSetup : public IoCardPage {
  public:
    CDialogIo2CardSetup();

  protected:
    void OnInitDialog() override;
    bool LabelsEnabled() const override;
};

extern CDialogIo2CardSetup g_DialogIo2CardSetup;
