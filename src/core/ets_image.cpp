/*
 * Defines the shared image of the stage memories and returns parts of it to defaults by assigning
 * fresh records, so the member initialisers in the header decide the values. ResetEtsSlot and
 * ResetEtsOptionData go through ForSlots, where a negative slot means all four; the piezo and
 * temperature resets need one valid index. InitEtsImageDefaults covers only part of each slot, and
 * those two resets supply the rest.
 */
#include "core/ets_image.h"

EtsImage g_EtsImage;
int CurrentEtsSlot = 0;
int WriteUserData = 0;
int g_ReadBacklashAngleCorr = 0;
int g_EtsPresentMask = 0;

namespace {

bool IsSlot(int slot) {
    return slot >= 0 && slot < kEtsSlotCount;
}

// Runs reset for one slot 0 to 3, or for all four when slot is negative.
template <typename Reset>
void ForSlots(int slot, Reset reset) {
    if (slot >= kEtsSlotCount) return;
    if (slot >= 0) {
        reset(slot);
        return;
    }
    for (int s = 0; s < kEtsSlotCount; ++s) reset(s);
}

// Of an axis record only Apply and the assignment word are cleared here; descriptor, brake and
// wheel records stay untouched.
void InitSlot(int slot) {
    EtsSlotHeader& header = g_EtsImage.Header[slot];
    header = EtsSlotHeader{};
    header.StageSN = "--------";
    g_EtsImage.OptionUse[slot] = EtsOptionUse{};
    for (int a = 0; a < 4; ++a) {
        EtsAxisData& axis = g_EtsImage.Axis[slot][a];
        axis.Apply = 0;
        axis.SetAssignWord(0);
        ResetTempComp(slot, a);
    }
    g_EtsImage.Piezo[slot] = EtsPiezoData{};
}

}  // namespace

void ResetEtsAxisRecord(EtsAxisData& axis) {
    EtsAxisData fresh;
    // Copied out before the whole record is overwritten; a further field to be kept needs its line
    // here.
    fresh.EncRef = axis.EncRef;
    fresh.EncFreq = axis.EncFreq;
    fresh.EncTout = axis.EncTout;
    fresh.EncAck = axis.EncAck;
    fresh.SsiShift = axis.SsiShift;
    axis = fresh;
}

void ResetEtsSlot(int slot) {
    ForSlots(slot, [](int s) {
        for (EtsAxisData& axis : g_EtsImage.Axis[s]) ResetEtsAxisRecord(axis);
        g_EtsImage.Brake[s] = EtsBrakeData{};
        g_EtsImage.Wheel[s] = EtsWheelData{};
    });
}

void ResetEtsOptionData(int slot) {
    ForSlots(slot, [](int s) {
        for (EtsDescriptorAxis& descriptor : g_EtsImage.Descriptor[s]) descriptor = EtsDescriptorAxis{};
        g_EtsImage.OptionUse[s] = EtsOptionUse{};
    });
}

void ResetEtsPiezoData(int slot) {
    // Unlike in ResetEtsSlot, -1 does nothing here.
    if (!IsSlot(slot)) return;
    g_EtsImage.Piezo[slot] = EtsPiezoData{};
}

void ResetTempComp(int slot, int axis) {
    if (!IsSlot(slot) || axis < 0 || axis > 3) return;
    g_EtsImage.TempComp[slot][axis] = EtsTempCompAxis{};
}

void InitEtsImageDefaults() {
    g_EtsPresentMask = 0;
    for (int s = 0; s < kEtsSlotCount; ++s) InitSlot(s);
    WriteUserData = 0;
}
