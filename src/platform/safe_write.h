#pragma once
// The one way the program writes a file: the whole content goes to a temporary file
// beside the target (a name of its own for every process and call), is flushed to the
// disk and renamed over the target, so the target holds either its old or its new
// content, never a part, whoever else writes it at the same time.
#include <string>
#include <string_view>

namespace files {

// 0 when the file was written, else the reason as an errno value; the old file and its
// folder are then as they were. A file or folder the user made read-only (no write
// permission bit at all) is never written, whoever runs the program: EACCES. A target
// that is a folder gives EISDIR. A symbolic link is followed and the file it names
// replaced.
int safeWrite(const std::string& path, std::string_view bytes);

// True when path is an existing file, or folder, without any write permission bit.
bool isReadOnlyFile(const std::string& path);
bool isReadOnlyFolder(const std::string& path);

}  // namespace files
