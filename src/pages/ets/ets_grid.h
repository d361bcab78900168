#pragma once
// The stage-data grid of the ETS editor: its constant row table, the control ids of its
// cells, which field of an axis record each cell shows, which assignment bits each row's
// apply box stands for, and the switch-list mapping. The grid's controls themselves are
// members of CDialogEts (ets_page.h); these tables and functions need no window.
#include <cstdint>
#include <string>

#include "core/ets_image.h"

enum EtsCellKind : int {
    EtsCellEdit = 0,
    EtsCellCombo = 1,
    EtsCellCheck = 2,
    EtsCellDirPair = 3,
    EtsCellFiveRows = 4,
};

struct EtsGridRow {
    int Parameter;  // 0 to 39 (15 has no row)
    int Tab;        // 1 Drive, 2 Encoder, 3 CAL / RM, 4 Correction
    EtsCellKind Kind;
    int Label;         // row of g_TextEts; -1: a fixed text
    const char* Unit;  // the same in every language
    int Separator;     // 1: the caption "Absolute Encoder (BiSS / SSI)" comes first
};

inline constexpr int kEtsGridRowCount = 39;
inline constexpr int kEtsGridParameters = 40;
extern const EtsGridRow kEtsGridRows[kEtsGridRowCount];

// The row of a parameter; nullptr for 15 and anything outside 0 to 39.
const EtsGridRow* EtsGridRowOf(int parameter);

// Control ids of the grid (parameter p, axis a, sub-row s).
constexpr int EtsColumnCheckId(int a) {
    return 14080 + a;
}
constexpr int EtsApplyCheckId(int p, int a) {
    return 12288 + 4 * p + a;
}
constexpr int EtsCellId(int p, int a) {
    return 12800 + 4 * p + a;
}
constexpr int EtsListId(int p, int a) {
    return 14336 + 4 * p + a;
}
constexpr int EtsSubEditId(int p, int a, int s) {
    return 14848 + 20 * p + 5 * a + s;
}

// Sub-rows of a row: 5 for five-row kinds, 2 for the direction pair, else 1.
int EtsSubRowCount(EtsCellKind kind);

// One number field of an axis record and how its cell prints it: n decimals, trailing
// zeros cut down to m. Exactly one of the three members is set.
struct EtsGridField {
    double EtsAxisData::*real = nullptr;
    std::int32_t EtsAxisData::*integer = nullptr;
    std::uint32_t EtsAxisData::*whole = nullptr;  // unsigned
    int n = 0;
    int m = 0;
};

// The number field behind the edit of parameter p, sub-row s; no member set for
// parameters whose cells are lists or check boxes.
EtsGridField EtsGridFieldOf(int p, int s);
double EtsFieldValue(const EtsAxisData& record, const EtsGridField& field);
// Stores a parsed number: integer fields take it truncated toward zero (limited to their
// range), MotCR is clamped to 0.9 to 1.1.
void SetEtsFieldValue(EtsAxisData& record, const EtsGridField& field, double value);
// The check-box field of parameters 10, 11, 18 and 34; nullptr for the others.
std::int32_t EtsAxisData::*EtsCheckFieldOf(int p);

// The assignment bits a row's apply box shows and sets: bits of the word W
// (AssignBits | AssignBitsExt << 16) and of AssignBitsAux. Parameters 36 to 39 show W bit
// 31 but set nothing (setsBits false).
struct EtsApplyBits {
    std::uint32_t word = 0;
    std::uint16_t aux = 0;
    bool setsBits = true;
};
EtsApplyBits EtsApplyBitsOf(int p);

// The switch list of parameters 8 and 9: the index shown for a switch's three fields, and
// the fields an index stores (no selection, -1, changes nothing).
int EtsSwitchIndex(int active, int type, int polarity);
void StoreEtsSwitchIndex(int index, std::int32_t& active, std::int32_t& type, std::int32_t& polarity);

// The apply box ids linked to p's in one axis (8 and 9, 32 and 33, 30/31/36-39), p's own
// included; a list ended by -1.
struct EtsLinkedRows {
    int rows[6] = {-1, -1, -1, -1, -1, -1};
};
EtsLinkedRows EtsLinkedRowsOf(int p);

// Label text of a row in a language: the fixed texts of parameters 2 and 36 to 39, else
// g_TextEts at the row's Label.
std::string EtsRowLabel(const EtsGridRow& row, int language);

// Items of the three lists besides the switch list, in the current language.
extern const char* const kEtsEncoderTypes[7];
extern const char* const kEtsSwitchItems[5];
