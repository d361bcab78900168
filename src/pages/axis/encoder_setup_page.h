#pragma once
// The encoder setup page: one column per axis with the encoder's interface type, signal
// period, counting direction, NAS signal, velocity, referencing and position shift.
#include <string>
#include <vector>

#include "pages/axis/encoder_setup_base.h"

// Controls of the page, column X; the columns Y, Z and A are in the arrays of the page.
enum EncoderSetupControl : int {
    IDC_ENC_ACTIVE_X = 1129,
    IDC_ENC_TYPE_X = 1175,
    IDC_ENC_TYPE_LABEL_X = 1819,
    IDC_ENC_PERIOD_X = 1130,
    IDC_ENC_PERIOD_LABEL_X = 1955,
    IDC_ENC_DIR_X = 1159,
    IDC_ENC_NAS_X = 1162,
    IDC_ENC_VEL_X = 1136,
    IDC_ENC_SEARCH_DIR_X = 1186,
    IDC_ENC_REF_X = 1172,
    IDC_ENC_REF_LABEL_X = 1815,
    IDC_ENC_REF_SPEED_X = 1134,
    IDC_ENC_REF_SPEED_UNIT_X = 1349,
    IDC_ENC_REF_SPEED_LABEL_X = 1667,
    IDC_ENC_SHIFT_X = 1131,
    IDC_ENC_SHIFT_LABEL_X = 1967,
    IDC_ENC_SHIFT_UNIT_X = 2056,
    IDC_ENC_GROUP_X = 2034,
};

// The ids of one column.
struct EncoderColumnIds {
    int active, type, typeLabel, period, periodLabel, periodUnit, dir, nas, vel, velLabel, velUnit, searchDir,
        ref, refLabel, refSpeed, refSpeedUnit, refSpeedLabel, shift, shiftLabel, shiftUnit, group;
};
extern const EncoderColumnIds kEncoderColumns[4];

// The interface types the controller offers, by type number: the universal interface and
// the absolute types when the controller has them, worded "not configured" while the
// encoder configuration is missing.
std::vector<std::string> EncoderTypeList();

class CEncoderSetup : public EncoderSetupBase {
  public:
    CEncoderSetup();

    void RefreshPage() override;
    void StorePage() override;
    std::vector<int> NumberFields() const override;
    void UpdateActiveEnables();
    void UpdateTypeEnables();
    void OnTypeSelected(int axis);

  protected:
    void OnInitDialog() override;

  private:
    bool Active(int axis) const;
    void FillTypeList(int axis, const std::vector<std::string>& types);
    void FillReferencingList(int axis);
    void ShowTypeListColour();
};

extern CEncoderSetup g_EncoderSetup;
