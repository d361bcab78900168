#pragma once
// What the two axis setup pages share: the axis they show, the side panel, their lists by
// firmware and model, their enable tables, the switch-type mapping, the switch-release
// velocity and the gear and pitch rule that keeps it.
#include <optional>
#include <string>
#include <vector>

#include "core/parameter_image.h"

class CKelvaneDlg;
namespace ui {
class Dialog;
}

// The text of controls that only the X page edits, on the other axes' pages.
inline constexpr const char* kAtX = "(@ X)";
// The side-panel buttons of both pages: Read, Send, Store and Defaults, all released.
inline constexpr int kAxisSidePanel = 0x10F;
// The largest stored start-up mode that gets numbered entries in the CAL Mode list.
inline constexpr int kMaxNumberedCalMode = 6;
// Numbered CAL direction and limit mode entries stop below this value.
inline constexpr int kNumberedListEnd = 16;

// 0 for an axis below 0, 3 for one above 3.
int ClampAxis(int axis);
char AxisLetter(int axis);

// "Read Axis", "Write to Controller", "Store in Controller" and "Defaults" on the side panel.
void SetAxisSidePanelCaptions(CKelvaneDlg* mainDlg);
// Selects a page-tree node and gives the tree the focus; nothing when the tree lacks it.
void SelectAxisNode(CKelvaneDlg* mainDlg, int node);


// The word and time a failed store shows: "---" for 500 ms when the user cancelled the
// store question, otherwise the error word.
std::string StoreFailWord(int result);
int StoreFailMs(int result);

// ---- Page 1 ------------------------------------------------------------------------------
// Entries of the start-up mode list: 6 from firmware 1.717, 5 from 1.714, else 3 (fewer on
// the loader models 0x5000004 and 0x1000004).
int CalModeEntryCount();
// The acceleration functions a controller offers, "(not supported)" where a stored function
// needs a feature the controller lacks.
std::vector<std::string> AccelFuncEntries(int accelFunc);
// The jerk unit: deg/s³ or rev/s³ for angular units, else m/s³.
std::string JerkUnit(int unit);

struct EnableRule {
    int id;
    bool enabled;
};
// The enable state of page 1's controls for an axis: stage-memory locks (lifted in service
// mode except on the piezo axes), the piezo axes X and Y, firmware and model thresholds.
std::vector<EnableRule> AxisPage1EnableRules(int axis);

// The gear or pitch rule: a text above 1e-6 becomes the field; the ratio new / old is
// returned when an old value (the field's, or the last one remembered) is known.
std::optional<double> FactorChange(const ui::Dialog& dialog, int id, double& field, double& last);

// ---- Page 2 ------------------------------------------------------------------------------
// The switch-type entry a switch shows: 0 when inactive, 1 to 4 by type and polarity, -1
// for a pair no entry stands for.
int SwitchEntry(int active, int type, int polarity);
// An entry taken into a switch's fields; "Disabled" (0) keeps type and polarity.
void StoreSwitchEntry(int entry, int& active, int& type, int& polarity);

// The switch-release velocity in the axis's velocity unit: CalBSpeed x k x Pitch / Gear
// (k 3.6 for degrees, else 0.01); nullopt while Pitch or Gear is below 1e-6.
std::optional<double> ReleaseVelocityShown(const AxisParams& p);
// A release velocity typed on an axis's page into CalBSpeed: on firmware 1.504 and later the
// axis's own; before, only from the X page, into X and by the pitch-to-gear ratios into Y, Z
// and A. Nothing for a value of 1e-4 or less or with Pitch or Gear below 1e-6.
void TakeReleaseVelocity(int axis, double shown);

// The CAL/RM velocity edits are in force (X's extended mode on a controller that has them).
bool CalRmVelocitiesEnabled();
