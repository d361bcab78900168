#pragma once
// The byte transports under a session: a serial port or a TCP connection.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace morva {

enum class Wait { Readable, Woken, TimedOut };

// What a wait for bytes brought: bytes (their count), the end of the connection (the peer
// closed it or the transport failed), a reason to look again (the wake handle was
// signalled, a slice of the wait passed, or the bytes the wait saw were gone when read),
// or nothing within the time.
struct Arrival {
    enum Kind { Bytes, Closed, LookAgain, TimedOut } kind;
    std::size_t count = 0;
};

class Link {
  public:
    virtual ~Link();
    // Writes every byte; false when the transport failed.
    virtual bool write(std::string_view bytes) = 0;
    // Reads what has arrived without waiting, ever: the byte count, kNothingArrived, or 0
    // when the peer closed the connection or the transport failed.
    static constexpr long kNothingArrived = -1;
    virtual long readArrived(char* buffer, std::size_t size) = 0;
    // Waits up to timeoutMs for bytes and reads them; looks again early when wakeFd is
    // signalled. It never waits longer: bytes that another program with the port open
    // read first leave the read after the wait with nothing, and the caller looks again.
    virtual Arrival receive(char* buffer, std::size_t size, int wakeFd, long long timeoutMs);
    virtual int handle() = 0;
    // Gives up the claim on the port (a serial port's lock and exclusive mode), so that the
    // next open of it succeeds, also while a call that took the link before still ends
    // with it; the descriptor closes with the link.
    virtual void letGo() {}

  private:
    // Waits up to timeoutMs until the link can be read (data, end of file or error) or
    // wakeFd is signalled. The two are watched as one set kept for the link's life, so that
    // the wait costs a single call.
    Wait waitReadable(int wakeFd, long long timeoutMs);

    int waitSet_ = -1;
    int waitSetWake_ = -1;
};

// Opens a COM name ("COM3", "\\.\COM12") as a serial port at the baud rate, or an IPv4
// address over TCP (port from MORVA_TCP_PORT, else 50023). Returns 0, MORVA_ERR_RANGE for
// a name, number or rate out of range and for a MORVA_TCP_PORT that holds no port,
// MORVA_ERR_OPEN when opening failed.
int openLink(const std::string& name, int baud, std::unique_ptr<Link>& link);

// The TCP port of an address; 0 when MORVA_TCP_PORT holds no port.
int tcpPort();

// Waits up to timeoutMs until fd can be read (data, end of file or error) or wakeFd is
// signalled.
Wait waitReadable(int fd, int wakeFd, long long timeoutMs);

}  // namespace morva
