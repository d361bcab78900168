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

// The stage memory of a slot copied into the controller's working data ("!etsread"), so that
// the questions after it read what the memory holds: true when the controller answered 0 to
// the error query behind it (the copy is done) and the exchange went whole. A copy it refused
// (an error number) or did not answer leaves the working data as they were: false.
bool LoadEtsSlot(int slot);

// What the controller's working data hold of a slot's stage memory, as a save stores it: its
// content flags and the data groups of a save mask (0x02 the stage data, 0x10 the descriptor
// sets, 0x20 the wheel, 0x40 the temperature compensation, 0x80 the brake, 0x1000 the piezo
// data) into the ETS image, whose records of the slot are reset first. True when every value
// came from a reply that parsed and every exchange went whole.
bool ReadEtsSlotGroups(int slot, int groups);
