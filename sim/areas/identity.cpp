// Identity and error register: what the controller says about itself, the pending
// error, and the keywords its firmware does not have.
#include <algorithm>

#include "sim/area.h"

namespace sim {
namespace {

class IdentityArea : public Area {
  public:
    explicit IdentityArea(ControllerState& s) : Area(s) {
        on("nn", kBare, &IdentityArea::onNop);
        on("err", kAll, &IdentityArea::onErr);
        on("status", kRead, &IdentityArea::onStatus);
        on("version", kRead, &IdentityArea::onVersion);
        for (const char* keyword : {"ver", "xjver", "readsn", "det", "qrn", "configencoder", "configzonly",
                                    "configcompat", "motortype", "boottime"})
            on(keyword, kRead, &IdentityArea::onIdentity);
        on("maxcur", kRead, &IdentityArea::onMaxCur);
        on("encsearchdir", kAll, &IdentityArea::onEncSearchDir);
        on("enctype", kAll, &IdentityArea::onEncType);
        on("service", kRead, &IdentityArea::onService);
        on("simsn", kSet, &IdentityArea::onSimSerial);
    }

    // A line without a keyword, or one this firmware lacks, is an unknown keyword
    // whatever area would otherwise answer it. An entry with '?' or '!' in front is
    // unknown in that form only.
    bool handle(const Command& cmd) override {
        const auto& unknown = s_.profile.unknownKeywords;
        const bool lacking = std::any_of(unknown.begin(), unknown.end(), [&](const std::string& entry) {
            if (entry == cmd.keyword) return true;
            return !entry.empty() && entry[0] == cmd.kind &&
                   entry.compare(1, std::string::npos, cmd.keyword) == 0;
        });
        if (cmd.keyword.empty() || lacking) {
            s_.fail(kErrUnknownKeyword);
            return true;
        }
        return Area::handle(cmd);
    }

  private:
    void onNop(const Command&) {}

    void onErr(const Command& cmd) {
        if (cmd.kind != '!') {
            s_.emit(std::to_string(s_.currentError()));
            s_.pendingError = 0;
            return;
        }
        if (cmd.args.size() != 1) return s_.fail(kErrArgCount);
        if (cmd.args[0] != "0") return s_.fail(kErrRange);
        s_.pendingError = 0;
    }

    void onStatus(const Command&) {
        const int e = s_.currentError();
        s_.emit(e == 0 ? "OK" : "ERR " + std::to_string(e));
    }

    void onVersion(const Command&) {
        if (!s_.profile.answersVersion) return s_.fail(kErrUnknownKeyword);
        s_.emit(s_.profile.versionLine);
    }

    void onIdentity(const Command& cmd) {
        const Profile& p = s_.profile;
        const std::string& k = cmd.keyword;
        if (k == "ver") return s_.emit(p.verText);
        if (k == "xjver") return s_.emit(p.xjVersion.empty() ? "0.000000" : p.xjVersion);
        if (k == "readsn") return s_.emit(p.serial);
        if (k == "det") return s_.emit(std::to_string(p.det));
        if (k == "qrn") return s_.emit(std::to_string(p.qrn));
        if (k == "configencoder") return s_.emit(std::to_string(p.configEncoder));
        if (k == "configzonly") return s_.emit(std::to_string(p.configZOnly));
        if (k == "configcompat") return s_.emit(std::to_string(p.configCompat));
        if (k == "motortype") return s_.emit(p.motorTypes.empty() ? "0" : p.motorTypes);
        if (k == "boottime") s_.emit(p.bootTime.empty() ? "3.0" : p.bootTime);
    }

    void onMaxCur(const Command& cmd) {
        const auto values = splitWords(s_.profile.maxCur);
        if (cmd.args.empty()) {
            std::string out;
            for (int a = 0; a < s_.axisCount && a < static_cast<int>(values.size()); ++a)
                out += (a ? " " : "") + values[a];
            return s_.emit(out);
        }
        const int a = s_.axisArg(cmd, 0);
        if (a < 0) return;
        s_.emit(a < static_cast<int>(values.size()) ? values[a] : "0");
    }

    // Without arguments it is the probe identification sends; its error tells the firmware apart.
    void onEncSearchDir(const Command& cmd) {
        if (cmd.kind == '!' && cmd.args.empty()) return s_.fail(s_.profile.encSearchDirProbe);
        s_.parameter(*findParam("encsearchdir"), cmd);
    }

    // "?enctype 1" reports the encoder kinds found, "?enctype" the configured ones.
    void onEncType(const Command& cmd) {
        if (cmd.kind != '!' && cmd.args.size() == 1 && cmd.args[0] == "1")
            return s_.emit(s_.profile.encTypesFound);
        s_.parameter(*findParam("enctype"), cmd);
    }

    void onService(const Command&) {
        const Profile& p = s_.profile;
        s_.emit(p.versionLine.empty() ? p.verText : p.versionLine);
        s_.emit("SN " + p.serial);
        s_.emit("Axes " + std::to_string(s_.axisCount));
        // Stage-memory correction data, which the program shows only in its full service mode.
        s_.emit("ets0 corr table: 0 points, inactive");
        s_.emit("END_SERVICE_PRINT.");
    }

    // Another controller on the same connection: from now on it reports this serial number.
    void onSimSerial(const Command& cmd) {
        if (cmd.args.size() != 1) return s_.fail(kErrArgCount);
        s_.profile.serial = cmd.args[0];
    }
};

const AreaRegistration registered{"identity", kRankIdentity, makeArea<IdentityArea>};

}  // namespace
}  // namespace sim
