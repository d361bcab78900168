#pragma once
// The open the program tries again to find out why the driver could not open a serial
// port, failing with the errno a test gives for one device: the tests run as a user that
// may open every port, so a port this user may not open is faked through the port layer.
// The device belongs to root and the group dialout with mode 0660, as a serial port of
// Debian.
#include <cerrno>
#include <string>

#include "platform/port_map.h"

class FakedOpen {
  public:
    explicit FakedOpen(std::string device) : device_(std::move(device)) {
        portmap::setTrialOpen([this](const std::string& d) { return d == device_ ? error_ : ENOENT; });
        portmap::setDeviceAccess([this](const std::string& d) {
            return d == device_ ? portmap::DeviceAccess{true, "root", "dialout", true, 0660}
                                : portmap::DeviceAccess{};
        });
    }
    ~FakedOpen() {
        portmap::setTrialOpen({});
        portmap::setDeviceAccess({});
    }
    FakedOpen(const FakedOpen&) = delete;
    FakedOpen& operator=(const FakedOpen&) = delete;

    void Fails(int error) { error_ = error; }

  private:
    std::string device_;
    int error_ = 0;
};
