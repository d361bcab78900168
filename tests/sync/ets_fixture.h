#pragma once
// The stage-memory engines against the fake controller: a Workbay with one stage
// memory in slot 0 whose replies are those of a blank memory, so that a read without
// changes has no failure; the ETS image and the identity are put back after each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "fake_driver.h"
#include "link/controller_identity.h"
#include "sync/error_protocol.h"
#include "sync/load_save_page.h"

class EtsEngineTest : public testing::Test {
  protected:
    void SetUp() override {
        InitEtsImageDefaults();
        g_EtsModes = EtsModes{};
        for (const auto& [key, reply] : BlankMemoryReplies()) controller_.Reply(key, reply);
    }

    void TearDown() override {
        g_DialogLoadSave.ReleaseErrorProtocol(g_DialogLoadSave.CurrentErrorProtocol());
        InitEtsImageDefaults();
        for (AxisParams& p : g_AxisParams) p = AxisParams{};
        g_ControllerType = 0;
        g_FirmwareVersion = g_ReportedFirmwareVersion = 0.0;
        g_AxisCount = 0;
        g_QuiraSwitched = 0;
        g_Settings.ShowErrorProtocol = 0;
        g_LastInternalError = 0;
    }

    static std::vector<std::pair<std::string, std::string>> BlankMemoryReplies() {
        const std::string zeros = "0 0 0 0";
        std::vector<std::pair<std::string, std::string>> replies = {
            {"etsmode", "4"},
            {"etspresent", "1000"},
            {"err", "0"},
            {"etsscan", "1000"},
            {"!etstest", "0"},
            {"etsfirmware", "6"},
            {"stagesn", "240312010"},
            {"etsname", "-"},
            {"etspartno", "-"},
            {"etsophours", "152.25"},
            {"etsswact", "1 0 1"},
            {"etsswpol", "0 0 0"},
            {"etsswtyp", "1 1 1"},
            {"etsencperiod", "0.5"},
            {"etscallrnpos", "0 0"},
            {"etscallrnposmot", "0 0"},
            {"etspitchcomp", "0 0 0 0 0"},
            {"etsmotorsteps", "200 200 200 200"},
            {"etspitch", "1 1 1 1"},
            {"etspitchtol", "0.01 0.01 0.01 0.01"},
            {"etsgear", "1 1 1 1"},
            {"etscur", "1 1 1 1"},
            {"etsmaxcur", "1.25 1.25 1.25 1.25"},
            {"etsmaxvel", "200 200 200 200"},
            {"etsmaxaccel", "2 2 2 2"},
            {"etsmaxjerk", "10 10 10 10"},
            {"etsmotcr", "1 1 1 1"},
            {"etsencres", "78.125 78.125 78.125 78.125"},
            {"etsencform", "24 24 24 24"},
        };
        for (const char* key : {"etsassign", "etsassignext", "etsassignaux"})
            replies.emplace_back(key, "0000000000000000");
        for (const char* key :
             {"etsfix",       "etsparstruct",    "etsopt",        "etsparam",   "etscorr",     "etstempcomp",
              "etsaddstruct", "etsextparstruct", "etsmotortable", "etsaxisdir", "etsswdir",    "etsencttl",
              "etsenctype",   "etsbacklash",     "etsanglecorr",  "etshdidir",  "etsaxlen",    "etslockpos",
              "etscaloffset", "etsrmoffset",     "etsmotcpa",     "etsmotcpb",  "etsmotcpc",   "etsmotcps",
              "etsencref",    "etscaldir",       "etsrefdir",     "etsencdir",  "etsposshift", "etsencfreq",
              "etsenctout",   "etsencack",       "etsssishift",   "etsstopdist"})
            replies.emplace_back(key, zeros);
        return replies;
    }

    // The controller's version line, and with it the model and firmware of the read.
    void Controller(const std::string& version) { controller_.Reply("version", version); }

    bool Asked(const std::string& line) const { return controller_.Asked(line); }

    // The journal lines from the first that starts with from, on.
    std::vector<std::string> JournalFrom(const std::string& from) const {
        const auto& j = controller_.journal;
        const auto it =
            std::find_if(j.begin(), j.end(), [&](const std::string& l) { return l.rfind(from, 0) == 0; });
        return {it, j.end()};
    }

    // True when the lines come in this order (others may lie between them).
    bool InOrder(const std::vector<std::string>& lines) const {
        auto it = controller_.journal.begin();
        for (const std::string& line : lines) {
            it = std::find(it, controller_.journal.end(), line);
            if (it == controller_.journal.end()) return false;
        }
        return true;
    }

    fake::Driver driver_;
    fake::Controller& controller_ = driver_.controller();
};
