#pragma once
// The texts of controller error numbers (1 to 3999) and driver error codes (4000 up).
#include <string>

// The text of a code: the code when it has a text of its own, -1 for "unknown error (n)"
// and "DLL communication Error (n)", 0 with an empty text for codes of 0 and below.
int ErrorText(int code, std::string& text);

// ErrorText into a caller's buffer of size characters, cut to size - 1 and terminated.
// A null buffer or a size below 1 gives 0 and writes nothing.
int GetErrorText(char* buffer, int size, int code);
