#pragma once
// One write of the ETS image into the stage memories: its protocol window, the count
// of commands the controller refused, the count of serial numbers, names and part numbers
// the write could not send (which only open the protocol), and the result flag.
#include <string>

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
