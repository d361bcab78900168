#pragma once
// The one way the program writes a file: the whole content goes to a temporary file
// beside the target (a name of its own for every process and call), is flushed to the
// disk and renamed over the target, so the target holds either its old or its new
// content, never a part, whoever else writes it at the same time.
#include <cerrno>
#include <string>
#include <string_view>

namespace files {

// The reason for a target that exists and is no regular file nor folder (a device, a pipe,
// a socket), itself or through a link: renamed over, it would become a file, and a device
// of the system (/dev/null, which a settings file is often linked to) would be lost to every
// program. The program's own meaning of this errno value; no file operation gives it here.
inline constexpr int kNoRegularFile = ENODEV;

// 0 when the file was written, else the reason as an errno value; the old file and its
// folder are then as they were. A file or folder the user made read-only (no write
// permission bit at all) is never written, whoever runs the program: EACCES. A target
// that is a folder gives EISDIR, one that is no regular file kNoRegularFile: nothing is
// written there. A symbolic link is followed and the file it names replaced.
int safeWrite(const std::string& path, std::string_view bytes);

// The reason safeWrite would give at once, without writing anything (a folder, no regular
// file, a read-only file or folder); 0 when the write can be tried. Every writer of the
// program asks this, through safeWrite or before it asks the controller for the content.
int writeRefusal(const std::string& path);

// True when path exists and is no regular file (a folder, a device, a pipe, a socket),
// itself or through a link: no writer replaces it, nor removes it.
bool isNoRegularFile(const std::string& path);

// True when path is an existing file, or folder, without any write permission bit.
bool isReadOnlyFile(const std::string& path);
bool isReadOnlyFolder(const std::string& path);

}  // namespace files
