#include "files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

FileRefusal RefusalOfErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return FileRefusal::Of(FileRefusal::Kind::NotFound);
        case EISDIR:
            return FileRefusal::Of(FileRefusal::Kind::Folder);
        default:
            return FileRefusal::Of(FileRefusal::Kind::Unreadable);
    }
}

FileRefusal TooLarge(long long maxBytes) {
    FileRefusal refusal = FileRefusal::Of(FileRefusal::Kind::FileTooLarge);
    refusal.limit = maxBytes;
    return refusal;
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

}  // namespace

FileRefusal ReadFileBytes(const std::string& path, long long maxBytes, std::string& bytes) {
    // Without O_NONBLOCK the open of a pipe would wait for a writer; a regular file reads the
    // same with it.
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.fd() < 0) return RefusalOfErrno(errno);
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) return RefusalOfErrno(errno);
    if (S_ISDIR(info.st_mode)) return FileRefusal::Of(FileRefusal::Kind::Folder);
    if (!S_ISREG(info.st_mode)) return FileRefusal::Of(FileRefusal::Kind::NotAFile);
    if (info.st_size > maxBytes) return TooLarge(maxBytes);
    // The file may grow while it is read: no more than one byte beyond the bound is taken.
    std::string read;
    read.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    while (static_cast<long long>(read.size()) <= maxBytes) {
        const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return RefusalOfErrno(errno);
        if (n == 0) break;
        read.append(buffer, static_cast<std::size_t>(n));
    }
    if (static_cast<long long>(read.size()) > maxBytes) return TooLarge(maxBytes);
    bytes = std::move(read);
    return {};
}
