#pragma once
// Whether a window reads well: every visible control's text fits its control (captions,
// the current and every list entry of a combo box, the text of an edit, the titles of
// group boxes and list columns), every visible control lies inside the part of the
// window the user sees, no two visible controls lie over each other (a control may lie
// inside a group box but not across its frame), and a caption greys with its field and only
// then (a caption left of its field, a unit right of it, a caption above it). The findings
// name the control by id.
#include <QRect>
#include <functional>
#include <string>
#include <vector>

namespace ui {
class Dialog;
}

struct FitFinding {
    int id;
    std::string what;
};

// What a window does on purpose: a control whose text is cut (and readable some other way),
// two controls laid over each other.
struct FitAllowances {
    std::function<bool(int id)> elides = [](int) { return false; };
    std::function<bool(int first, int second)> overlays = [](int, int) { return false; };
};

// visible: the part of the window the user sees, in the window's own coordinates.
std::vector<FitFinding> CheckFit(const ui::Dialog& window, const QRect& visible,
                                 const FitAllowances& allowances = {});
