/*
 * Holds the fixed description of the stage-data grid and the stateless lookups that go with it,
 * all keyed by the parameter number. A caller finds a row, looks at its kind, and then asks for
 * the matching member pointer: a number field or a check field of an axis record. EtsFieldValue
 * and SetEtsFieldValue read and write a record through such a pointer, so display and storage
 * share one mapping. The assignment masks and the groups of linked rows belong together, because
 * rows that share a bit must also share the state of their apply boxes.
 */
#include "pages/ets/ets_grid.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "texts/text_tables.h"

// Rows stand in display order within their tab, not in parameter order (21 follows 7), so a
// parameter is looked up with EtsGridRowOf and not used as an index. Rows 32 and 33 show the same
// record field on two tabs and therefore share label 71.
const EtsGridRow kEtsGridRows[kEtsGridRowCount] = {
    {0, 1, EtsCellEdit, 40, "mm", 0},
    {1, 1, EtsCellEdit, 41, "mm", 0},
    {2, 1, EtsCellEdit, 42, "", 0},
    {3, 1, EtsCellEdit, 43, "", 0},
    {4, 1, EtsCellEdit, 44, "A", 0},
    {5, 1, EtsCellEdit, 45, "A", 0},
    {6, 1, EtsCellEdit, 46, "mm/s", 0},
    {7, 1, EtsCellEdit, 47, "m/s\u00b2", 0},
    {21, 1, EtsCellEdit, 60, "m/s\u00b3", 0},
    {11, 1, EtsCellCheck, 51, "", 0},
    {19, 1, EtsCellEdit, 58, "mm", 0},
    {20, 1, EtsCellEdit, 59, "mm", 0},
    {35, 1, EtsCellEdit, 74, "mm", 0},
    {12, 2, EtsCellCombo, 52, "", 0},
    {13, 2, EtsCellEdit, 53, "mm", 0},
    {34, 2, EtsCellCheck, 73, "", 0},
    {18, 2, EtsCellCheck, 57, "", 0},
    {28, 2, EtsCellCombo, 67, "", 0},
    {30, 2, EtsCellEdit, 69, "nm", 1},
    {31, 2, EtsCellEdit, 70, "bit", 0},
    {36, 2, EtsCellEdit, -1, "MHz", 0},
    {37, 2, EtsCellEdit, -1, "\u00b5s", 0},
    {38, 2, EtsCellEdit, -1, "\u00b5s|bit", 0},
    {39, 2, EtsCellEdit, -1, "bit", 0},
    {32, 2, EtsCellEdit, 71, "mm", 0},
    {8, 3, EtsCellCombo, 48, "", 0},
    {9, 3, EtsCellCombo, 49, "", 0},
    {29, 3, EtsCellCombo, 68, "", 0},
    {10, 3, EtsCellCheck, 50, "", 0},
    {22, 3, EtsCellEdit, 61, "mm", 0},
    {23, 3, EtsCellEdit, 62, "mm", 0},
    {33, 3, EtsCellEdit, 71, "mm", 0},
    {25, 3, EtsCellDirPair, 64, "", 0},
    {26, 3, EtsCellDirPair, 65, "", 0},
    {16, 4, EtsCellEdit, 55, "\u00b5m", 0},
    {17, 4, EtsCellEdit, 56, "\u00b5m/100mm", 0},
    {27, 4, EtsCellFiveRows, 66, "", 0},
    {14, 4, EtsCellEdit, 54, "", 0},
    {24, 4, EtsCellFiveRows, 63, "", 0},
};

// The position in this list is the stored EncType value, so entries can't be reordered or removed.
const char* const kEtsEncoderTypes[7] = {
    "0 - MR   sin/cos analog", "1 - TTL  A/B", "2 - 1Vpp sin/cos analog", "3 - Abs. BiSS-C",
    "4 - Abs. BiSS-C + 1Vpp",  "5 - Abs. SSI", "6 - Abs. SSI    + 1Vpp",
};

// The order is tied to EtsSwitchIndex and StoreEtsSwitchIndex: 0 is off, 1 and 2 are type 1, 3 and
// 4 are type 0, with polarity 0 first in each pair.
const char* const kEtsSwitchItems[5] = {
    "Disabled", "PU,NO active low*", "PU,NC active high", "PD,NC active low", "PD,NO active high",
};

const EtsGridRow* EtsGridRowOf(int parameter) {
    for (const EtsGridRow& row : kEtsGridRows) {
        if (row.Parameter == parameter) return &row;
    }
    return nullptr;
}

int EtsSubRowCount(EtsCellKind kind) {
    if (kind == EtsCellFiveRows) return 5;
    return kind == EtsCellDirPair ? 2 : 1;
}

namespace {

using D = EtsAxisData;

// These three makers set one member pointer and leave the others null, which is how EtsFieldValue
// and SetEtsFieldValue tell the field's type.
EtsGridField Real(double D::*field, int n, int m) {
    EtsGridField f;
    f.real = field;
    f.n = n;
    f.m = m;
    return f;
}

// Leaves n and m at 0, so the cell prints without decimals.
EtsGridField Integer(std::int32_t D::*field) {
    EtsGridField f;
    f.integer = field;
    return f;
}

EtsGridField Whole(std::uint32_t D::*field) {
    EtsGridField f;
    f.whole = field;
    return f;
}

// Expects p from 24 to 27 and s from 0 to 4, which EtsGridFieldOf has checked. The default case is
// parameter 27 and indexes its table with s directly.
EtsGridField SubRowField(int p, int s) {
    switch (p) {
        case 24: {
            std::int32_t D::*const ints[4] = {&D::MotCPA, &D::MotCPB, &D::MotCPC, &D::MotCPS};
            // The first four sub-rows are integers; the fifth, MotCR, is a double shown with two
            // decimals.
            return s < 4 ? Integer(ints[s]) : Real(&D::MotCR, 2, 2);
        }
        case 25:
            return Integer(s == 0 ? &D::CalLrnPos0 : &D::CalLrnPos1);
        case 26:
            return Integer(s == 0 ? &D::CalLrnPosMot0 : &D::CalLrnPosMot1);
        default: {
            struct Comp {
                double D::*field;
                int decimals;
            };
            const Comp comps[5] = {{&D::PitchComp_Lin, 1},
                                   {&D::PitchComp_Amp, 1},
                                   {&D::PitchComp_Ph, 2},
                                   {&D::PitchComp_GA, 2},
                                   {&D::PitchComp_GP, 2}};
            return Real(comps[s].field, comps[s].decimals, comps[s].decimals);
        }
    }
}

}  // namespace

// Checks s against the largest sub-row count, 5. For a parameter with a single field s has no
// further effect, so (0, 3) still gives PitchDefault.
EtsGridField EtsGridFieldOf(int p, int s) {
    if (s < 0 || s > 4) return {};
    if (p >= 24 && p <= 27) return SubRowField(p, s);
    switch (p) {
        case 0:
            return Real(&D::PitchDefault, 6, 4);
        case 1:
            return Real(&D::PitchTolerance, 6, 4);
        case 2:
            return Real(&D::GearDefault, 6, 4);
        case 3:
            return Whole(&D::MotorSteps);
        case 4:
            return Real(&D::CurDefault, 3, 3);
        case 5:
            return Real(&D::CurMax, 3, 3);
        case 6:
            return Real(&D::VelMax, 3, 3);
        case 7:
            return Real(&D::AccelMax, 3, 2);
        case 13:
            // Sixteen decimals keep a fine period readable, while trailing zeros go down to three:
            // 0.02 shows as 0.020.
            return Real(&D::EncPeriod, 16, 3);
        case 14:
            return Integer(&D::MotorTable);
        case 16:
            return Real(&D::BackLash, 1, 1);
        case 17:
            return Real(&D::AngleCorr, 1, 1);
        case 19:
            return Real(&D::AxLen, 4, 4);
        case 20:
            return Real(&D::LockPos, 4, 4);
        case 21:
            return Real(&D::JerkMax, 4, 2);
        case 22:
            return Real(&D::CalibOffset, 4, 4);
        case 23:
            return Real(&D::RmOffset, 4, 4);
        case 30:
            return Real(&D::EncRes, 6, 3);
        case 31:
            return Integer(&D::EncForm);
        // Both parameters lead to one field, so a value typed in one cell has to be carried to the
        // other before both are stored.
        case 32:
        case 33:
            return Real(&D::PosShift, 4, 4);
        case 35:
            return Real(&D::StopDist, 4, 4);
        case 36:
            return Real(&D::EncFreq, 3, 3);
        case 37:
            return Real(&D::EncTout, 1, 1);
        case 38:
            return Real(&D::EncAck, 1, 1);
        case 39:
            return Integer(&D::SsiShift);
        default:
            return {};
    }
}

// A 32-bit integer fits a double exactly, so reading through double loses nothing. A field with no
// member set reads as 0.
double EtsFieldValue(const EtsAxisData& record, const EtsGridField& field) {
    if (field.real != nullptr) return record.*field.real;
    if (field.integer != nullptr) return record.*field.integer;
    if (field.whole != nullptr) return record.*field.whole;
    return 0.0;
}

namespace {

// A typed number truncated toward zero, limited to the range of the field's type (a
// negative or huge motor step count would otherwise be undefined to convert).
template <class Int>
Int Truncated(double value) {
    // NaN would fail both range tests below and reach the cast, so it is turned into 0 first.
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    // Both 32-bit limits are exact as doubles. For the unsigned type -5 becomes 0 and 3e10 becomes
    // 4294967295; 200.9 becomes 200 for either type.
    if (t <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    if (t >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(t);
}

}  // namespace

// The MotCR test has to come before the general double branch, which would otherwise store the
// value without its limits. A field with no member set changes nothing.
void SetEtsFieldValue(EtsAxisData& record, const EtsGridField& field, double value) {
    if (field.integer != nullptr) {
        record.*field.integer = Truncated<std::int32_t>(value);
    } else if (field.whole != nullptr) {
        record.*field.whole = Truncated<std::uint32_t>(value);
    } else if (field.real == &D::MotCR) {
        // For example 0.5 is stored as 0.9 and 1.3 as 1.1.
        record.MotCR = value < 0.9 ? 0.9 : (value > 1.1 ? 1.1 : value);
    } else if (field.real != nullptr) {
        record.*field.real = value;
    }
}

// The four cases must match the rows of kind EtsCellCheck in the table, because the page
// dereferences the result for such rows without testing for null.
std::int32_t EtsAxisData::*EtsCheckFieldOf(int p) {
    switch (p) {
        case 10:
            return &D::SwDirection;
        case 11:
            return &D::AxisDir;
        case 18:
            return &D::HdiDir;
        case 34:
            return &D::EncDir;
        default:
            return nullptr;
    }
}

// Gives the masks to test and to write. Parameter 15 and numbers outside 0 to 39 get empty masks
// and setsBits false.
EtsApplyBits EtsApplyBitsOf(int p) {
    EtsApplyBits bits;
    if (p < 0 || p > 39 || p == 15) return {0, 0, false};
    // These parameters use the bit of their own number: 13 gives 0x2000.
    if (p <= 7 || p == 10 || p == 11 || p == 13 || p == 14 || p == 16 || p == 17) {
        bits.word = 1u << p;
        return bits;
    }
    switch (p) {
        case 8:
        case 9:
            // Bits 8 and 9 together, for either parameter, so the two rows can't be assigned
            // separately.
            bits.word = 0x300;
            break;
        case 12:
            // Bits 12 and 21 together.
            bits.word = 0x201000;
            break;
        case 18:
            bits.word = 1u << 19;
            break;
        case 19:
            bits.word = 1u << 20;
            break;
        case 20:
            bits.word = 1u << 22;
            break;
        case 21:
            bits.word = 1u << 23;
            break;
        case 22:
            bits.word = 1u << 24;
            break;
        case 23:
            bits.word = 1u << 25;
            break;
        case 24:
            bits.word = 1u << 26;
            break;
        case 25:
            // Bit 18 is free for this because parameter 18 itself uses bit 19. From here the bits
            // no longer follow the parameter number, hence the explicit cases.
            bits.word = 1u << 18;
            break;
        case 26:
            bits.word = 1u << 28;
            break;
        case 27:
            bits.word = 1u << 29;
            break;
        case 28:
            bits.word = 1u << 27;
            break;
        case 29:
            bits.word = 1u << 30;
            break;
        case 32:
        case 33:
            bits.aux = 0x1;
            break;
        case 34:
            bits.aux = 0x4;
            break;
        case 35:
            bits.aux = 0x8;
            break;
        default:  // 30, 31 and 36 to 39
            bits.word = 1u << 31;
            // Six rows show bit 31, but only 30 and 31 may write it, so the other four can't
            // change it on a store.
            bits.setsBits = p <= 31;
            break;
    }
    return bits;
}

// Combines three fields into a list position: active with type 0 and polarity 1 gives 3 + 1 = 4. A
// type or polarity outside 0 and 1 shows as 0, like an inactive switch.
int EtsSwitchIndex(int active, int type, int polarity) {
    if (active == 0) return 0;
    if (type == 1 && (polarity == 0 || polarity == 1)) return 1 + polarity;
    if (type == 0 && (polarity == 0 || polarity == 1)) return 3 + polarity;
    return 0;
}

void StoreEtsSwitchIndex(int index, std::int32_t& active, std::int32_t& type, std::int32_t& polarity) {
    if (index < 0 || index > 4) return;
    // Switching off clears the active field alone; type and polarity keep their values.
    if (index == 0) {
        active = 0;
        return;
    }
    active = 1;
    // The inverse of EtsSwitchIndex: index 3 stores type 0 and polarity 0, which maps back to 3 +
    // 0.
    type = index <= 2 ? 1 : 0;
    polarity = (index == 2 || index == 4) ? 1 : 0;
}

// The groups match the rows that EtsApplyBitsOf gives common bits. If such a row were left out,
// its box could stay ticked and set the shared bit again after another was cleared.
EtsLinkedRows EtsLinkedRowsOf(int p) {
    EtsLinkedRows linked;
    if (p == 8 || p == 9) {
        linked.rows[0] = 8;
        linked.rows[1] = 9;
    } else if (p == 32 || p == 33) {
        linked.rows[0] = 32;
        linked.rows[1] = 33;
    } else if (p == 30 || p == 31 || (p >= 36 && p <= 39)) {
        const int group[6] = {30, 31, 36, 37, 38, 39};
        // This group fills all six entries and leaves no -1, so a loop has to stop at the array's
        // size as well.
        for (int i = 0; i < 6; ++i) linked.rows[i] = group[i];
    } else {
        linked.rows[0] = p;
    }
    return linked;
}

std::string EtsRowLabel(const EtsGridRow& row, int language) {
    switch (row.Parameter) {
        case 2:
            return language == 1 ? "Getriebe-Faktor:" : "Gear Factor:";
        case 36:
            return "Max. Freq.:";
        case 37:
            return "Timeout:";
        case 38:
            return "Ack:";
        case 39:
            return "SSI-Shift:";
        default:
            // Rows with a negative Label must not index the text table; their texts come from the
            // cases above, and any other such row gets an empty label.
            return row.Label >= 0 ? g_TextEts.at(language, static_cast<std::size_t>(row.Label))
                                  : std::string();
    }
}
