#pragma once
// The one road by which every reader of the program takes a file's bytes before it looks at
// them: a name that is no regular file (a device such as /dev/zero, a pipe, a socket) is
// refused at once, without waiting for a writer or reading without end, and so is a file
// larger than its format can be, before it is read whole. Each format gives its bound beside
// its reader. The opener itself is the Qt-free files::readRegularFile (platform/read_file.h),
// which the port map of the driver and the simulator reads through too; this names its
// outcome as the program's refusals do.
#include <string>

#include "files/file_values.h"

// The bytes of the file at path, when it is a regular file (a link followed) of at most
// maxBytes bytes: an empty refusal. Otherwise bytes is left as it was and the refusal says
// why: it does not exist, it is a folder, it is no regular file (NotAFile), it is larger
// than maxBytes (FileTooLarge, limit maxBytes), or it cannot be read (no permission, a link
// that leads in a circle, a read that failed).
FileRefusal ReadFileBytes(const std::string& path, long long maxBytes, std::string& bytes);
