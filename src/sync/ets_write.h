#pragma once
// One write of the ETS image into the stage memories: its protocol window, the count
// of commands the controller refused, the count of serial numbers, names and part numbers
// the write could not send (which only open the protocol), and the result flag.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sync/error_protocol.h"

class EtsWrite {
  public:
    explicit EtsWrite(ErrorProtocolWindow* protocol) : m_pProtocol(protocol) {}

    ErrorProtocolWindow* Protocol() const { return m_pProtocol; }
    int& Errors() { return m_nErrors; }
    int ConfigErrors() const { return m_nConfigErrors; }
    int Result() const { return m_nResult; }
    void Fail() { m_nResult = 0; }
    void Require(int result) { m_nResult &= result != 0 ? 1 : 0; }

    // Sends a command without reply and judges it under its protocol name; a refusal
    // adds one error. False when it could not be sent at all: the write then ends.
    bool Send(const std::string& name, const std::string& command, int timeoutMs = 50);
    // A serial number, part name or part number: a failed send, and a refusal by the
    // controller (an error counted and the step noted), lower the result; a text that cannot
    // be sent whole only counts as a configuration error. Taken when the controller named no
    // error (the text is then read back), Refused when it named one, Invalid when the text
    // was not sent.
    enum class Config { NotSent, Refused, Invalid, Taken };
    Config SendConfig(const std::string& name, const std::string& command, const std::string& refusedName);

  private:
    ErrorProtocolWindow* m_pProtocol;
    int m_nErrors = 0;
    int m_nConfigErrors = 0;
    int m_nResult = 1;
};

// "Program ETS" of a slot: its values written into the stage memory (SendEtsSlot), then its
// user data. With WriteUserData set, the parameters are stored as the slot's user data
// (SendUserDataToEts); without it, the user data the memory held are erased, since the slot
// programmed holds none, but only after a write that succeeded: a failed write leaves them in
// the memory. 1 when the write, and the store or the erase of the user data, succeeded: an
// erase that failed is named in the protocol ("Program ETS: 1 error") and in ProgramEtsNote.
int ProgramEtsSlot(int slot);
// Where the erase of the user data of the last ProgramEtsSlot ended and what became of it, for
// the box of a failed Program ETS; empty unless that erase failed.
const std::string& ProgramEtsNote();

// Sends a command of the write and judges it; the driver's result, or nonzero for a
// command that is too long to be sent (which then counts as refused).
int SendEtsCommand(ErrorProtocolWindow* protocol, int& errors, const std::string& name,
                   const std::string& command, int timeoutMs = 50);

// "?etsmode" and "?etspresent" before a write or an erase: the mode into g_EtsModes, the
// present slots into g_EtsPresentMask. 0 when one of them failed. With write given, the
// controller's answers are judged in its protocol and refusals counted.
int QueryEtsPresence(EtsWrite* write);

// The stage data of one present slot's axes (the compact or the full form); false when a
// command could not be sent.
bool SendEtsAxisData(EtsWrite& write, int slot);

// "0"/"1" for bits 0 to 15 of the value, bit 0 first.
std::string EtsBitString(unsigned bits);

// A save into the stage memory of a slot that nothing the controller reports confirms: the
// content flags of its groups were set before it, or no flag tells of them, or the controller
// named the slot of a correction table before its store. The memory read back confirms it
// (MemoryHoldsSaves).
struct UnconfirmedSave {
    std::string command;  // the save as it went out
    // The data groups of a stage-memory save ("!etssave" mask, with its axis bits) that the
    // stage-memory read reaches: what they hold is read once for every such save, as the
    // commands the write sends for them. 0 for a save held reads back.
    int groups = 0;
    // What the controller's working data hold of what the save stores, as the texts that read
    // it; nothing when they could not be read whole. Without it, and without groups, nothing
    // reads the save back (user data).
    std::function<std::optional<std::vector<std::string>>()> held;
    // What the store sent for it, where it knows; else what the working data hold before the
    // memory is copied into them is what the save stored.
    std::optional<std::vector<std::string>> sent;
    // Sends what the save stores once more, and the save: its values (for a save of data
    // groups, the commands sent gives) and then the save itself. False when a value or the
    // save was refused or not answered.
    std::function<bool(const std::vector<std::string>& sent)> again;
};

// A save of data groups ("!etssave" and its mask) as an unconfirmed save: its groups read back
// by the stage-memory read, sent again as the write sends them and saved as the stage-memory
// engine saves. With fromImage, what the store sent is what the ETS image gives for the groups
// (the commands the write sends for them). User data, which no question reads, are never held.
UnconfirmedSave UnconfirmedEtsSave(int slot, int mask, bool fromImage);

// Whether the stage memory of the slot holds what the saves stored. Nothing is sent again
// first: the memory is copied into the working data ("!etsread") and what they hold of each
// save must be what it stored. A save the memory does not hold was lost on its way: its
// values and the save go out once more (again), and the memory is read back once more for
// it. A read that is not whole is read once more, and what failed in it is no step of the
// store; the ETS image keeps what it held. 1 when the memory holds every save (each noted
// done); else 0, with the first save the memory still does not hold noted as not done, or,
// where the memory could not be read back (or nothing reads the save back), the first such
// save noted as not confirmed. 1 for no save.
int MemoryHoldsSaves(int slot, const std::vector<UnconfirmedSave>& saves);
