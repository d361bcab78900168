#pragma once
// The absolute encoder page: the interface parameters of BiSS-C and SSI encoders, one
// column per axis, under a bold title naming the axis's encoder type.
#include <QFont>
#include <string>

#include "pages/axis/encoder_setup_base.h"

// The ids of one column.
struct AbsEncoderColumnIds {
    int resolution, dataBits, maxFreq, timeout, ackLen, ssiShift, group, title;
};
extern const AbsEncoderColumnIds kAbsEncoderColumns[4];

// The name of an encoder type number; "-" for a number without one.
std::string EncoderTypeName(int type);

class CDialogAbsEncoder : public EncoderSetupBase {
  public:
    CDialogAbsEncoder();

    void RefreshPage() override;
    void StorePage() override;
    std::vector<int> NumberFields() const override;
    void UpdateEnables();

  protected:
    void OnInitDialog() override;

  private:
    QFont m_BoldFont;
};

extern CDialogAbsEncoder g_DialogAbsEncoder;
