#pragma once
// Names of the kinds a writer or a reader of the program meets besides a regular file, made by
// a test in a folder of its own: a pipe, a socket and a null device of the test's own (making a
// device node needs root: for another account the kind is left out; the system's devices are
// never touched), with a regular file beside them.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace name_kinds {

using Type = std::filesystem::file_type;

struct Kind {
    const char* name;
    Type type;
};

// Makes a name of the type at path (a regular file holding content); false when it could not
// be made, errno telling why.
inline bool Make(Type type, const std::filesystem::path& path, const std::string& content = "old") {
    switch (type) {
        case Type::fifo:
            return ::mkfifo(path.c_str(), 0600) == 0;
        case Type::socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool bound =
                fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            if (fd >= 0) ::close(fd);
            return bound;
        }
        case Type::character:
            return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
        case Type::regular: {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << content;
            return static_cast<bool>(out);
        }
        default:
            return false;
    }
}

// Of the types given (pipe, socket, device, regular file), those this account can make, in
// the order given.
inline std::vector<Kind> Makeable(std::initializer_list<Type> types) {
    std::vector<Kind> kinds;
    for (const Type type : types) {
        switch (type) {
            case Type::fifo:
                kinds.push_back({"pipe", type});
                break;
            case Type::socket:
                kinds.push_back({"socket", type});
                break;
            case Type::character:
                if (::geteuid() == 0) kinds.push_back({"device", type});
                break;
            case Type::regular:
                kinds.push_back({"file", type});
                break;
            default:
                break;
        }
    }
    return kinds;
}

}  // namespace name_kinds
