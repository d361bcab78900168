/*
 * Sets up one controller session for a test by way of process-wide state: environment variables,
 * g_Driver and g_Connected. The constructor sets the folders, starts the server, publishes its
 * port and only then creates the driver; the destructor undoes the driver and server in reverse.
 * Sessions must not overlap, since each one replaces g_Driver, and the environment variables stay
 * set afterwards.
 */
#pragma once
// A simulated controller served in-process on an ephemeral loopback port, and the
// program's driver binding to it; settings and port map live in a temporary folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "sim/server.h"

class SimSession {
  public:
    explicit SimSession(sim::ServerOptions options) {
        setenv("KELVANE_SETTINGS_DIR", dir_.path().toStdString().c_str(), 1);
        setenv("KELVANE_PORT_MAP", (dir_.path() + "/ports.map").toStdString().c_str(), 1);
        server_ = std::make_unique<sim::Server>(std::move(options));
        std::string error;
        started_ = server_->start(&error);
        EXPECT_TRUE(started_) << error;
        // With port 0 requested, the real port is known only after start(); without one, the
        // variable keeps its earlier value.
        if (server_->port() > 0) setenv("MORVA_TCP_PORT", std::to_string(server_->port()).c_str(), 1);
        g_Driver = new CMorvaDriver();
        EXPECT_EQ(g_Driver->m_nStatus, 0);
    }
    ~SimSession() {
        // Disconnects while the server still runs and g_Driver is still valid.
        g_Driver->TVQ_Disconnect();
        delete g_Driver;
        g_Driver = nullptr;
        g_Connected = 0;
        server_->stop();
    }
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    static sim::ServerOptions Tcp(const std::string& profile) {
        sim::ServerOptions options;
        options.profile = profile;
        options.port = 0;
        return options;
    }

    sim::Server& server() { return *server_; }
    std::string dir() const { return dir_.path().toStdString(); }
    int ConnectTcp() { return g_Driver->TVQ_ConnectSimple(6, "127.0.0.1", 57600, 0); }

  private:
    // Declared before server_, so the folder is removed only after the server object is destroyed.
    QTemporaryDir dir_;
    std::unique_ptr<sim::Server> server_;
    bool started_ = false;
};
