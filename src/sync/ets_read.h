#pragma once
// One read of the stage memories into the ETS image: the result the slot steps lower
// when a query fails, whether every value came from a reply that parsed, and the slot
// they read.
#include <array>
#include <optional>
#include <string>

#include "files/file_values.h"
#include "link/read_failure.h"

// Each failure is noted, as what its last question got (link/read_failure.h).
class EtsRead {
  public:
    explicit EtsRead(int slot) : m_nSlot(slot) {}

    int Slot() const { return m_nSlot; }
    int Result() const { return m_nResult; }
    void Fail() {
        NoteReadFailure();
        m_nResult = 0;
        m_bWhole = false;
    }
    // A value left as it was because its query failed where a failure does not lower the
    // result: the image then holds something the stage memory did not say.
    void Gap() {
        NoteReadFailure();
        m_bWhole = false;
    }
    bool Whole() const { return m_bWhole; }
    // A value the file it ends up in would refuse (sync/read_checks.h): the read fails,
    // and the first such value is kept to tell the user.
    void Refuse(FileRefusal refusal) {
        NoteReadFailure(ReadFailure::Refusal(refusal));
        m_nResult = 0;
        m_bWhole = false;
        if (!m_Refusal) m_Refusal = std::move(refusal);
    }
    const FileRefusal& Refusal() const { return m_Refusal; }

    // The command with the slot filled in for its "%d" (after the axis letter for "%c").
    std::string Command(const char* format) const;
    std::string AxisCommand(const char* format, int axis) const;

    // Queries whose failure lowers the result; nothing then.
    std::optional<std::array<int, 4>> Ints(int n, const std::string& command);
    std::optional<std::array<double, 4>> Numbers(int n, const std::string& command);
    std::optional<int> Int(const std::string& command);
    std::optional<double> Number(const std::string& command);

    // Four integers of "?keyword <slot>" as flags: 1 where the value is 1, else 0.
    // False after a failure (the flags are then left alone).
    bool Flags(const char* format, std::int32_t (&flags)[4]);
    // The same, where a value of 1 sets the flag and others leave it.
    void SetFlags(const char* format, std::int32_t (&flags)[4]);

  private:
    int m_nSlot;
    int m_nResult = 1;
    bool m_bWhole = true;
    FileRefusal m_Refusal;
};

// The stage data of the slot's four axes (the compact or the full form).
void ReadEtsAxisData(EtsRead& read);

// The stage memory of a slot read back after a write stored into it: the memory copied into
// the controller's working data ("!etsread"), then its content flags and the data groups of
// a save mask (0x02 the stage data, 0x10 the descriptor sets, 0x20 the wheel, 0x80 the brake,
// 0x1000 the piezo data) into the ETS image, whose records are reset first. True when every
// value came from a reply that parsed and every exchange went whole.
bool ReadEtsSlotBack(int slot, int groups);
