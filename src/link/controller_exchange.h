#pragma once
// Exchanges of the connect page and the identification with the controller, through
// the driver's command channel.
#include <string>

// True when the driver library is loaded with every export it needs.
bool DriverReady();

// Sends the command and waits up to timeoutMs for one reply line of at most maxChars
// characters. Returns the driver's result, -1 without a driver; the reply is empty
// unless a line came.
int SendQuery(const char* command, std::string& reply, int maxChars, int timeoutMs);

// Sends the command without waiting for a reply.
int SendCommand(const char* command, int timeoutMs);

// The result of the last exchange through these helpers that found the link lost
// (4004, 4008), and how many did so far; a caller compares the count before and after
// a sequence of exchanges.
int LinkLossCount();
int LastLinkLoss();

// True when the driver found the link of the connection lost (driver/README.md, "A lost
// link"): the controller closed it, sending failed, or a serial controller stopped
// answering. False without a driver, a connection, or a driver that cannot tell.
bool DriverLinkLost();

// Integer at the start of a reply (after blanks), or the fallback when there is none; one
// beyond the int range is held at its end.
int LeadingInt(const std::string& reply, int fallback);
