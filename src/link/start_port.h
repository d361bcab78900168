#pragma once
// A port or address named on the command line without a batch action: the program
// starts normally and connects to it.
#include <string>
#include <vector>

// "COM7" or "192.168.0.10" from the arguments behind the program name; empty when they
// name none, or when they name a file or batch keyword (a batch run).
std::string StartPortFromArguments(const std::vector<std::string>& arguments);

// The words of a normal start that name neither a port nor an address.
std::vector<std::string> IgnoredStartArguments(const std::vector<std::string>& arguments);
