/*
 * Replaces a file by a single rename, so that its path holds either the old or the new content.
 * CanWriteTerminalFile tests the target's type and mode as WriteTerminalFile does, but reserves
 * nothing, so the result of the write still counts.
 */
#include "pages/tools/terminal_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace {

std::string FolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

int WriteTerminalFile(const std::string& path, std::string_view bytes) {
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) return EISDIR;
        // rename needs rights on the folder only and would replace a read-only file, hence this
        // test of the mode bits.
        if ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    }
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno;
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept now, because fchmod and close may overwrite errno.
    const int error = written ? 0 : errno;
    ::fchmod(fd, 0644);
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        const int reason = written ? errno : error;
        ::unlink(temp.c_str());
        // A write that returns 0 may leave errno at 0, which the caller would take for success.
        return reason == 0 ? EIO : reason;
    }
    return 0;
}

bool CanWriteTerminalFile(const std::string& path) {
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) return false;
        if ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    }
    return ::access(FolderOf(path).c_str(), W_OK | X_OK) == 0;
}
