// The ETS editor's grid tables without a window: the control ids, the assignment bits
// of each row, the switch list, the fields behind the cells, the row rules by controller
// type and firmware, and the erase-all mask.
#include "pages/ets/ets_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "core/ets_image.h"
#include "link/controller_identity.h"
#include "pages/ets/ets_page.h"

namespace {

// Each id is a base plus a row-major offset. Apply boxes, cells and lists use parameter * 4 +
// column, so parameter 39 in column 3 lies 159 above its base: 12288 + 159 = 12447 and 12800 + 159
// = 12959. A formula change that let two of these ranges meet would give two controls one id.
TEST(EtsGrid, ControlIdsFollowTheFormulas) {
    EXPECT_EQ(EtsColumnCheckId(0), 14080);
    EXPECT_EQ(EtsColumnCheckId(3), 14083);
    EXPECT_EQ(EtsApplyCheckId(0, 0), 12288);
    EXPECT_EQ(EtsApplyCheckId(39, 3), 12447);
    EXPECT_EQ(EtsCellId(8, 2), 12800 + 32 + 2);
    EXPECT_EQ(EtsCellId(39, 3), 12959);
    EXPECT_EQ(EtsListId(12, 1), 14336 + 48 + 1);
    EXPECT_EQ(EtsListId(39, 3), 14495);
    // Sub-edits need a wider stride: parameter * 20 + column * 5 + sub-field. For 27, 3, 4 that is
    // 540 + 15 + 4 above the base.
    EXPECT_EQ(EtsSubEditId(24, 0, 4), 14848 + 480 + 4);
    EXPECT_EQ(EtsSubEditId(27, 3, 4), 14848 + 540 + 15 + 4);
}

// The set alone would hide a row listed twice, so the tab counts complete the check: 13 + 12 + 9 +
// 5 = 39 rows match the 39 distinct parameters.
TEST(EtsGrid, TheRowTableHoldsEveryParameterButFifteenOnce) {
    std::set<int> parameters;
    // Indexed directly by Tab, whose used values are 1 to 4; slot 0 stays spare so that no offset
    // is needed.
    int perTab[5] = {};
    for (const EtsGridRow& row : kEtsGridRows) {
        parameters.insert(row.Parameter);
        ++perTab[row.Tab];
    }
    EXPECT_EQ(parameters.size(), 39u);
    EXPECT_EQ(parameters.count(15), 0u);
    EXPECT_EQ(perTab[1], 13);
    EXPECT_EQ(perTab[2], 12);
    EXPECT_EQ(perTab[3], 9);
    EXPECT_EQ(perTab[4], 5);
    EXPECT_EQ(EtsGridRowOf(15), nullptr);
    EXPECT_EQ(EtsGridRowOf(40), nullptr);
    EXPECT_EQ(EtsGridRowOf(30)->Separator, 1);
}

// Pins which bits of the 32-bit word or of the separate aux word each parameter owns. The mapping
// is not a plain shift: 12 takes two bits (0x201000 is bit 12 plus bit 21), 18 takes bit 19 while
// 25 takes bit 18, and pairs such as 8 and 9 or 32 and 33 share their bits.
TEST(EtsGrid, ApplyBitMap) {
    struct Case {
        int p;
        std::uint32_t word;
        std::uint16_t aux;
        // False for rows that report a mask without setting it: 36 and 39 name bit 31, which 30
        // and 31 do set. Parameter 15 has neither bits nor the flag.
        bool sets;
    };
    const Case cases[] = {
        {0, 0x1, 0, true},       {7, 0x80, 0, true},       {8, 0x300, 0, true},      {9, 0x300, 0, true},
        {10, 0x400, 0, true},    {11, 0x800, 0, true},     {12, 0x201000, 0, true},  {13, 0x2000, 0, true},
        {14, 0x4000, 0, true},   {16, 0x10000, 0, true},   {17, 0x20000, 0, true},   {18, 1u << 19, 0, true},
        {19, 1u << 20, 0, true}, {20, 1u << 22, 0, true},  {21, 1u << 23, 0, true},  {22, 1u << 24, 0, true},
        {23, 1u << 25, 0, true}, {24, 1u << 26, 0, true},  {25, 1u << 18, 0, true},  {26, 1u << 28, 0, true},
        {27, 1u << 29, 0, true}, {28, 1u << 27, 0, true},  {29, 1u << 30, 0, true},  {30, 1u << 31, 0, true},
        {31, 1u << 31, 0, true}, {32, 0, 0x1, true},       {33, 0, 0x1, true},       {34, 0, 0x4, true},
        {35, 0, 0x8, true},      {36, 1u << 31, 0, false}, {39, 1u << 31, 0, false}, {15, 0, 0, false},
    };
    for (const Case& c : cases) {
        const EtsApplyBits bits = EtsApplyBitsOf(c.p);
        EXPECT_EQ(bits.word, c.word) << c.p;
        EXPECT_EQ(bits.aux, c.aux) << c.p;
        EXPECT_EQ(bits.setsBits, c.sets) << c.p;
    }
}

TEST(EtsGrid, SwitchListMapping) {
    struct Shown {
        int active, type, polarity, index;
    };
    // An inactive switch is index 0 whatever its type and polarity. Active ones count type 1
    // first, then type 0, each with polarity 0 before 1, so type 0 with polarity 1 gives 4. An
    // unknown type (2) or polarity (3) falls back to 0.
    const Shown shown[] = {{0, 1, 1, 0}, {1, 1, 0, 1}, {1, 1, 1, 2}, {1, 0, 0, 3},
                           {1, 0, 1, 4}, {1, 2, 0, 0}, {1, 1, 3, 0}};
    for (const Shown& s : shown) EXPECT_EQ(EtsSwitchIndex(s.active, s.type, s.polarity), s.index);

    struct Stored {
        int index, active, type, polarity;
    };
    // Index 0 keeps type and polarity; -1 (no selection) changes nothing.
    const Stored stored[] = {{0, 0, 7, 7}, {1, 1, 1, 0}, {2, 1, 1, 1},
                             {3, 1, 0, 0}, {4, 1, 0, 1}, {-1, 9, 7, 7}};
    for (const Stored& s : stored) {
        // The start values 9 and 7 are ones the mapping does not produce, so a field that still
        // holds its start value was not written.
        std::int32_t active = 9, type = 7, polarity = 7;
        StoreEtsSwitchIndex(s.index, active, type, polarity);
        EXPECT_EQ(active, s.active) << s.index;
        EXPECT_EQ(type, s.type) << s.index;
        EXPECT_EQ(polarity, s.polarity) << s.index;
    }
}

// Typed values go through a member chosen by parameter and sub-field, and the member decides the
// conversion. MotCR is held within 0.9 to 1.1, integer members drop their decimals, and PosShift
// keeps fraction and sign.
TEST(EtsGrid, FieldsTruncateClampAndKeepDecimals) {
    EtsAxisData r;
    SetEtsFieldValue(r, EtsGridFieldOf(24, 4), 2.0);
    EXPECT_DOUBLE_EQ(r.MotCR, 1.1);
    SetEtsFieldValue(r, EtsGridFieldOf(24, 4), 0.5);
    EXPECT_DOUBLE_EQ(r.MotCR, 0.9);
    SetEtsFieldValue(r, EtsGridFieldOf(24, 4), 0.95);
    EXPECT_DOUBLE_EQ(r.MotCR, 0.95);
    // Truncation goes towards zero: -3.9 becomes -3, where rounding down would give -4.
    SetEtsFieldValue(r, EtsGridFieldOf(14, 0), -3.9);
    EXPECT_EQ(r.MotorTable, -3);
    SetEtsFieldValue(r, EtsGridFieldOf(3, 0), 400.7);
    EXPECT_EQ(r.MotorSteps, 400u);
    // MotorSteps is unsigned, and C++ defines no result for converting a double of -5 to an
    // unsigned type, so negatives must be raised to 0 first.
    SetEtsFieldValue(r, EtsGridFieldOf(3, 0), -5);
    EXPECT_EQ(r.MotorSteps, 0u);
    SetEtsFieldValue(r, EtsGridFieldOf(26, 1), 1234.9);
    EXPECT_EQ(r.CalLrnPosMot1, 1234);
    SetEtsFieldValue(r, EtsGridFieldOf(33, 0), -1.25);
    EXPECT_DOUBLE_EQ(r.PosShift, -1.25);

    const EtsGridField encPeriod = EtsGridFieldOf(13, 0);
    EXPECT_EQ(encPeriod.n, 16);
    EXPECT_EQ(encPeriod.m, 3);
    const EtsGridField phase = EtsGridFieldOf(27, 2);
    EXPECT_EQ(phase.real, &EtsAxisData::PitchComp_Ph);
    EXPECT_EQ(phase.n, 2);
    // Row 8 has no double member behind it, and a null member pointer says so; test real before
    // reading through it.
    EXPECT_EQ(EtsGridFieldOf(8, 0).real, nullptr);
    EXPECT_EQ(EtsCheckFieldOf(10), &EtsAxisData::SwDirection);
    EXPECT_EQ(EtsCheckFieldOf(34), &EtsAxisData::EncDir);
}

// Rows that share assignment bits have to be applied together. The groups match ApplyBitMap: 8 and
// 9 share 0x300, 32 and 33 share aux bit 0x1, and 30, 31, 36 and 39 all name bit 31. A row without
// partners, such as 5, returns just itself.
TEST(EtsGrid, LinkedApplyRows) {
    const auto rows = [](int p) {
        std::set<int> set;
        // Negative entries are filler in the result's list and are skipped; the set makes the
        // comparison independent of order.
        for (int r : EtsLinkedRowsOf(p).rows)
            if (r >= 0) set.insert(r);
        return set;
    };
    EXPECT_EQ(rows(8), (std::set<int>{8, 9}));
    EXPECT_EQ(rows(33), (std::set<int>{32, 33}));
    EXPECT_EQ(rows(37), (std::set<int>{30, 31, 36, 37, 38, 39}));
    EXPECT_EQ(rows(5), (std::set<int>{5}));
}

// The row rules are static functions that read the controller type, firmware and capability flags
// from globals, so a test sets those first and then asks about rows.
class EtsRowRules : public testing::Test {
  protected:
    // Runs after a failed expectation too, so no controller or capability carries over into the
    // next test. CapabilityRows relies on that, since it expects cleared flags at its start.
    void TearDown() override {
        g_ControllerType = 0;
        g_FirmwareVersion = 0.0;
        g_CapEtsCorrData = g_CapEtsExtended = g_FeatStopDistCheck = 0;
    }
    static void Controller(unsigned type, double fw) {
        g_ControllerType = type;
        g_FirmwareVersion = fw;
    }
};

TEST_F(EtsRowRules, CompactTypesOfferOnlyBacklashAngleLengthAndLock) {
    Controller(0x8, 1.65);
    for (int p = 0; p <= 39; ++p) {
        const bool expected = p == 16 || p == 17 || p == 19 || p == 20;
        EXPECT_EQ(CDialogEts::IsRowAvailable(p), expected) << p;
    }
    Controller(0x10, 1.60);
    EXPECT_TRUE(CDialogEts::IsRowAvailable(19));
    EXPECT_FALSE(CDialogEts::IsRowAvailable(20));  // Lock Pos from 1.604
}

// The three answers are independent. Row 20 on 0x1000100 at 1.61 is available without allowing a
// value, row 19 on 0x4 at 1.5349 is supported but not yet available, and row 22 on 0x1000004 at
// 1.66 is available but unsupported until 1.67.
TEST_F(EtsRowRules, AvailabilityValueAndSupportByTypeAndFirmware) {
    struct Case {
        unsigned type;
        double fw;
        int p;
        bool available, value, supported;
    };
    // Many cases come in pairs just below and at a firmware limit, such as 1.5349 and 1.535 for
    // row 19, which fixes the limit itself as included. The limit also moves with the type: row 20
    // opens at 1.604 on 0x4 but at 1.623 on 0x1000004.
    const Case cases[] = {
        {0x4, 1.5349, 19, false, false, true},     {0x4, 1.535, 19, true, true, true},
        {0x1000004, 1.62, 20, false, false, true}, {0x1000004, 1.623, 20, true, true, true},
        {0x4, 1.604, 20, true, true, true},        {0x1000100, 1.61, 20, true, false, true},
        {0x4, 1.6491, 21, false, false, true},     {0x4, 1.6492, 21, true, true, true},
        {0x2, 1.70, 21, true, false, true},        {0x4, 1.6491, 22, false, false, false},
        {0x4, 1.6492, 22, true, true, true},       {0x40, 1.604, 23, false, false, false},
        {0x40, 1.605, 23, true, true, true},       {0x1000004, 1.66, 22, true, true, false},
        {0x1000004, 1.67, 22, true, true, true},   {0x100, 1.6792, 24, false, false, false},
        {0x100, 1.6793, 24, true, true, true},     {0x4, 1.50, 18, true, false, true},
        {0x400004, 1.4729, 18, true, true, true},  {0x4, 1.5269, 18, true, false, true},
        {0x2, 1.8, 22, false, false, false},       {0x4, 1.0, 17, true, true, true},
    };
    for (const Case& c : cases) {
        Controller(c.type, c.fw);
        EXPECT_EQ(CDialogEts::IsRowAvailable(c.p), c.available) << c.type << " " << c.fw << " " << c.p;
        EXPECT_EQ(CDialogEts::IsRowValueAllowed(c.p), c.value) << c.type << " " << c.fw << " " << c.p;
        EXPECT_EQ(CDialogEts::IsRowSupported(c.p), c.supported) << c.type << " " << c.fw << " " << c.p;
    }
}

TEST_F(EtsRowRules, CapabilityRows) {
    Controller(0x100, 1.85);
    for (int p : {25, 28, 29, 34, 35, 36, 39}) EXPECT_FALSE(CDialogEts::IsRowAvailable(p)) << p;
    // The capability flags gate availability only; the value of row 28 is allowed even while the
    // row is not available.
    EXPECT_TRUE(CDialogEts::IsRowValueAllowed(28));
    g_CapEtsCorrData = 1;
    g_CapEtsExtended = 1;
    g_FeatStopDistCheck = 1;
    for (int p : {25, 28, 29, 34, 35, 36, 39}) EXPECT_TRUE(CDialogEts::IsRowAvailable(p)) << p;
    Controller(0x100, 1.839);
    EXPECT_FALSE(CDialogEts::IsRowAvailable(36));  // the absolute-encoder timing from 1.8391
    Controller(0x1000, 1.85);
    EXPECT_FALSE(CDialogEts::IsRowAvailable(36));  // and only on the 0x700 types
}

// Firmware 1.464 widens the mask from four bits (15) to five (31). By 1.56 it is -1, which has
// every bit set; 1.5 still gives 31.
TEST(EtsGrid, EraseAllMaskByFirmware) {
    EXPECT_EQ(EtsEraseAllMask(1.4), 15);
    EXPECT_EQ(EtsEraseAllMask(1.4639), 15);
    EXPECT_EQ(EtsEraseAllMask(1.464), 31);
    EXPECT_EQ(EtsEraseAllMask(1.5), 31);
    EXPECT_EQ(EtsEraseAllMask(1.56), -1);
    EXPECT_EQ(EtsEraseAllMask(1.85), -1);
}

}  // namespace
