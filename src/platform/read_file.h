#pragma once
// The one opener by which the program, its driver and the simulator read a file: a name that
// is no regular file (a device such as /dev/zero, a pipe, a socket) is refused at once,
// without waiting for a writer or reading without end, and so is a file larger than the
// bound its reader gives, before it is read whole. Plain C++ without Qt; the program's
// readers take it through ReadFileBytes (files/file_bytes.h), which names each refusal.
#include <string>

namespace files {

enum class ReadOutcome {
    Read,        // bytes holds the file (or its start, for readFileStart)
    NotFound,    // the name, or a folder on its way, does not exist
    Folder,      // a folder
    NotAFile,    // a device, a pipe or a socket, itself or through a link
    TooLarge,    // a regular file larger than the bound (readRegularFile only)
    Unreadable,  // no permission, a link that leads in a circle, a read that failed
};

// The bytes of the file at path, when it is a regular file (a link followed) of at most
// maxBytes bytes; otherwise bytes is left as it was and the outcome says why.
ReadOutcome readRegularFile(const std::string& path, long long maxBytes, std::string& bytes);

// The first maxBytes bytes (or fewer, as the file holds) of the regular file at path, for a
// reader that looks at a file's start only, whatever its size; otherwise as readRegularFile.
ReadOutcome readFileStart(const std::string& path, long long maxBytes, std::string& bytes);

}  // namespace files
