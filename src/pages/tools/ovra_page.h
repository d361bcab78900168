#pragma once
// The auxiliary module page: moves, CAL and RM of the module's three axes, speed moves
// while an arrow is held, zeroing, clearing the stop state, and the module's positions
// and status word as lamps, axis state bars and limit marks.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "app/page_base.h"

struct ReadFailure;

// The controls of axis 1; those of axes 2 and 3 are in kOvraRows.
struct OvraRowIds {
    int target, abs, rel, cal, rm, position, zero, left, right, speed, lower, state, upper;
};
extern const OvraRowIds kOvraRows[3];

enum OvraControl : int {
    IDC_OVRA_STOP0 = 1905,
    IDC_OVRA_VERSION = 2243,
};

// The lamps by the status bit they show.
struct OvraLamp {
    int id;
    int bit;
};
extern const OvraLamp kOvraLamps[8];

// Every picture the status word gives: the lamps in kOvraLamps order, then per axis its
// state bar, lower and upper mark.
struct OvraStatusPictures {
    std::array<int, 8> lamps{};
    std::array<int, 3> bars{};
    std::array<int, 3> lower{};
    std::array<int, 3> upper{};
};
OvraStatusPictures StatusPictures(std::uint32_t word);

class CDialogOvra : public PageBase {
  public:
    CDialogOvra();

    void RefreshPage();
    void StorePage();

    // Asks the module for its firmware version into g_OvraVersion (0.0 without a module
    // or a reply of one number), by the rule of a read's question (AskKnown,
    // sync/controller_queries.h): a reply lost or spoilt is asked again. 0 when the version
    // came; otherwise the driver's result, or 4004 for a reply that is no answer; missed, when
    // given, then holds what the question got. 0 at once without a module.
    int ReadModuleVersion(ReadFailure* missed = nullptr);

    // The worker's reports.
    void OnModuleStatus(std::uint32_t word);
    void OnModulePositions();

    // Mouse on the arrows: a press starts a speed move, a release or leaving the arrow
    // stops all three axes.
    void OnLeftButtonDown();
    void ReleaseArrow();

    // The picture a picture control of the page shows; 0 before the first.
    int ShownPicture(int id) const;

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;

  private:
    // An empty speed edit keeps the speed it had.
    void StoreSpeed(int axis);
    void OnMoveBox(int axis, int box);
    void OnZero(int axis);
    void SendModuleCommand(const std::string& command);
    void ReleaseMoveBoxes(int axis);
    void SetPicture(int id, int picture);

    int m_nLastModuleStatus = -1;
    int m_nPressedArrow = 0;  // control id of the held arrow, 0 when none
    int m_nPressedNormal = 0;
    std::map<int, int> m_shown;  // the picture each picture control shows, by id
};

extern CDialogOvra g_DialogOvra;
