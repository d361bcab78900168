#include "platform/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace files {
namespace {

ReadOutcome outcomeOfErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return ReadOutcome::NotFound;
        case EISDIR:
            return ReadOutcome::Folder;
        default:
            return ReadOutcome::Unreadable;
    }
}

// Closes the descriptor whichever way the read ends.
class OpenFile {
  public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// cut: the bytes beyond maxBytes are left unread; otherwise they refuse the file.
ReadOutcome readBounded(const std::string& path, long long maxBytes, bool cut, std::string& bytes) {
    // Without O_NONBLOCK the open of a pipe would wait for a writer; a regular file reads the
    // same with it.
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.fd() < 0) return outcomeOfErrno(errno);
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) return outcomeOfErrno(errno);
    if (S_ISDIR(info.st_mode)) return ReadOutcome::Folder;
    if (!S_ISREG(info.st_mode)) return ReadOutcome::NotAFile;
    if (!cut && info.st_size > maxBytes) return ReadOutcome::TooLarge;
    // The file may grow while it is read: no more than one byte beyond the bound is taken.
    const long long wanted = cut ? maxBytes : maxBytes + 1;
    std::string read;
    read.reserve(static_cast<std::size_t>(std::min<long long>(info.st_size, wanted)));
    char buffer[65536];
    while (static_cast<long long>(read.size()) < wanted) {
        const long long left = wanted - static_cast<long long>(read.size());
        const auto size = static_cast<std::size_t>(std::min<long long>(left, sizeof buffer));
        const ssize_t n = ::read(file.fd(), buffer, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return outcomeOfErrno(errno);
        if (n == 0) break;
        read.append(buffer, static_cast<std::size_t>(n));
    }
    if (static_cast<long long>(read.size()) > maxBytes) return ReadOutcome::TooLarge;
    bytes = std::move(read);
    return ReadOutcome::Read;
}

}  // namespace

ReadOutcome readRegularFile(const std::string& path, long long maxBytes, std::string& bytes) {
    return readBounded(path, maxBytes, false, bytes);
}

ReadOutcome readFileStart(const std::string& path, long long maxBytes, std::string& bytes) {
    return readBounded(path, maxBytes < 0 ? 0 : maxBytes, true, bytes);
}

}  // namespace files
