/*
 * Lets a test script the replies of a fake controller, run a read through g_DialogLoadSave and
 * check what it left in the global image, in the protocol window and in the journal of lines sent.
 * The order is fixed by that: replies first, then Read, then the checks, because the journal and
 * the window show what has already happened. Image, identity and settings are globals shared with
 * other tests, so they are reset around each test.
 */
#pragma once
// The read engine against the fake controller, with the image, the identity and the
// protocol window put back after each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "fake_driver.h"
#include "sync/load_save_page.h"
#include "sync/parameter_read.h"
#include "sync/position_units.h"

class ReadEngineTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetImage();
        // Without this setting the window is destroyed at the end of a failed read, and Lines and
        // Caption would come back empty.
        g_Settings.ShowErrorProtocol = 1;
    }

    void TearDown() override {
        // After a read without failures this hands over null, since no window is left then.
        g_DialogLoadSave.ReleaseErrorProtocol(g_DialogLoadSave.CurrentErrorProtocol());
        ResetImage();
        g_Settings.ShowErrorProtocol = 0;
        g_ControllerType = 0;
        g_FirmwareVersion = g_ReportedFirmwareVersion = 0.0;
        g_AxisCount = 0;
        g_ConfigCompat = 0;
        g_CapIoCard1 = g_CapIoCard2 = g_CapOvraModule = 0;
        g_ReadMotCP = 0;
        g_BatchAction = 0;
        g_BatchAxisCount = -1;
        g_LastInternalError = 0;
        g_Language = 0;
    }

    // The unit decimals belong to the reset because a read that takes a resolution rewrites them,
    // which would shift the expectations of later tests.
    static void ResetImage() {
        for (AxisParams& p : g_AxisParams) p = AxisParams{};
        g_CtrlParams = ControllerParams{};
        g_HdiSettings = HdiSettings{};
        g_IoCardParams[0] = g_IoCardParams[1] = IoCardParams{};
        g_IoMonitorSettings = IoMonitorSettings{};
        std::fill(std::begin(g_AxisLockState), std::end(g_AxisLockState), 0);
        std::fill(std::begin(g_AxisEncoderType), std::end(g_AxisEncoderType), 0);
        ResetUnitDecimals();
    }

    // first and last are axis indexes from 0 for X to 3 for A, both included. The result is 1 for
    // a whole read and 0 when it failed or did not start.
    int Read(int first = 0, int last = 3) { return g_DialogLoadSave.ReadParameters(first, last, 0); }

    // The lines of the read's protocol window; empty once it was destroyed.
    std::vector<std::string> Lines() const {
        const ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
        return window == nullptr ? std::vector<std::string>{} : window->Lines();
    }
    bool HasLine(const std::string& line) const {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::string Caption() const {
        const ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
        return window == nullptr ? std::string() : window->windowTitle().toStdString();
    }

    // Journal lines from the first one that starts with from.
    std::vector<std::string> JournalFrom(const std::string& from) const {
        const auto& j = controller_.journal;
        // rfind from position 0 is a test for the prefix. If no line matches, the result is empty.
        const auto it =
            std::find_if(j.begin(), j.end(), [&](const std::string& l) { return l.rfind(from, 0) == 0; });
        return {it, j.end()};
    }

    // Must stay declared before controller_, which refers into it; members are set up in the order
    // of their declaration.
    fake::Driver driver_;
    fake::Controller& controller_ = driver_.controller();
};
