/*
 * Replaces a file as a whole: the bytes go into a new file beside the target, are flushed to disk,
 * and take the target's name by a rename, so a reader opens either the old content or the new.
 * Links are followed first, then refusalFor decides whether the target may be written;
 * writeRefusal gives that same answer without writing.
 */
#include "platform/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace files {
namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Together with the process id it keeps the temporary names of concurrent calls apart, between
// threads as well.
std::atomic<unsigned> g_tempCounter{0};

// The file a symbolic link names, so the link itself is kept.
std::string followLinks(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

std::string tempNameFor(const std::string& target) {
    return target + "." + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1)) +
           ".tmp";
}

// Opens a temporary file of this call beside the target; -1 with errno on failure.
int openTemp(const std::string& target, std::string& tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = tempNameFor(target);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try with the next counter value; other errors
        // would recur.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

int writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing and reports no error would loop forever, so it ends as EIO.
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The new file keeps the permissions of the file it replaces.
void keepMode(int fd, const struct stat& old) {
    ::fchmod(fd, old.st_mode & 07777);
}

std::string folderOf(const std::string& target) {
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    // A bare name such as "ports.map" has no parent path and lies in the current folder.
    return folder.empty() ? "." : folder.string();
}

// Makes the rename itself last through a crash. Failures are ignored, as the new content is
// already in place.
void syncFolder(const std::string& target) {
    const int fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int fail(const std::string& tempPath, int error) {
    ::unlink(tempPath.c_str());
    return error;
}

}  // namespace

bool isReadOnlyFile(const std::string& path) {
    struct stat st {};
    // Judged by the mode bits, so a file without write permission counts as read-only for root
    // too.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & kAnyWrite) == 0;
}

bool isReadOnlyFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & kAnyWrite) == 0;
}

namespace {

// Why the target (links already followed) is not written, 0 when it may be; old and exists
// say what it is.
int refusalFor(const std::string& target, struct stat& old, bool& exists) {
    exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : kNoRegularFile;
    if (exists && (old.st_mode & kAnyWrite) == 0) return EACCES;
    // The rename changes the folder, so its permissions matter as well as the file's.
    if (isReadOnlyFolder(folderOf(target))) return EACCES;
    return 0;
}

}  // namespace

bool isNoRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

int writeRefusal(const std::string& path) {
    struct stat st {};
    bool exists = false;
    return refusalFor(followLinks(path), st, exists);
}

int safeWrite(const std::string& path, std::string_view bytes) {
    const std::string target = followLinks(path);
    struct stat old {};
    bool exists = false;
    if (const int refusal = refusalFor(target, old, exists); refusal != 0) return refusal;
    std::string tempPath;
    const int fd = openTemp(target, tempPath);
    if (fd < 0) return errno;
    if (exists) keepMode(fd, old);
    int error = writeAll(fd, bytes);
    // Must come before the rename, or a crash could leave the target's name on a file whose data
    // never reached the disk.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return fail(tempPath, error);
    if (::rename(tempPath.c_str(), target.c_str()) != 0) return fail(tempPath, errno);
    syncFolder(target);
    return 0;
}

}  // namespace files
