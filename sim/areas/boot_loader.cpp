// The boot loader and firmware update: "!firmwareupdate" leaves the application for the
// loader, which has a framing of its own (ESC, SOH, Intel HEX records) and takes the
// received bytes through takeBytes() until "R" restarts the controller with the firmware
// it received. Test hooks ("bootloader ..." on the control channel) switch its faults.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string_view>

#include "sim/area.h"

namespace sim {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kSoh = '\x01';
constexpr int kLoaderBaud = 115200;

// The name a profile's loader gives itself, by the start of the profile's name.
std::string LoaderName(const std::string& profile) {
    // The first matching prefix wins, so a longer prefix must stand before a shorter one it begins
    // with: "u2" before "u", "qrny" before "qrn", "xj-oskelan" before "xj".
    static const std::pair<const char*, const char*> kNames[] = {
        {"workbay", "MORVA-Workbay Loader [1.03]"},
        {"u2", "MORVA-U2 Loader [1.03]"},
        {"3ruba", "MORVA-3-ruba Loader [1.03]"},
        {"qrny", "QRNy Loader [1.03]"},
        {"qrn", "QRN Loader [1.03]"},
        {"xj-oskelan", "MORVA-XJ-osKelan Loader [1.03]"},
        {"xj", "FPK Loader [1.03]"},
        {"u", "MORVA-U Loader [1.03]"},
    };
    for (const auto& [prefix, name] : kNames)
        if (profile.rfind(prefix, 0) == 0) return name;
    return "Bootloader [1.00]";
}

// The caller must make sure that at + 1 is inside the text. "1A" gives 1 * 16 + 10 = 26; a
// character that is no hex digit gives -1.
int HexByte(std::string_view text, std::size_t at) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    const int high = digit(text[at]);
    const int low = digit(text[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Received bytes and the clock drive one state machine: takeByte() reacts to input, while tick()
// ends the timed modes and sends delayed answers. Without ticks an erase or a restart does not
// end.
class BootLoaderArea : public Area {
  public:
    explicit BootLoaderArea(ControllerState& s) : Area(s) {
        on("firmwareupdate", kSet, &BootLoaderArea::onFirmwareUpdate);
    }

    bool takeBytes(std::string_view bytes) override {
        if (mode_ == Mode::Application) return false;
        // Each byte is judged by the mode the byte before it left, so bytes that follow an SOH in
        // the same chunk are already dropped as input during the erase.
        for (char c : bytes) takeByte(c);
        return true;
    }

    // Switched off and on: the application starts at the link's own rate.
    void restart() override {
        // The settings made by the test hooks and the image received so far are not touched here.
        mode_ = Mode::Application;
        late_.clear();
        s_.linkBaud = 0;
        line_.clear();
    }

    void tick() override {
        // Runs before the mode changes below, so an answer that is due by now leaves ahead of
        // "send" and of the restart.
        while (!late_.empty() && s_.now() >= late_.front().second) {
            s_.emit(late_.front().first);
            late_.pop_front();
        }
        if (mode_ == Mode::Erasing && s_.now() >= due_) {
            mode_ = Mode::Receiving;
            // With "nosend" reception opens all the same; just the announcement is left out.
            if (!noSend_) s_.emit("send");
        }
        if (mode_ == Mode::Restarting && s_.now() >= due_) startApplication();
    }

    std::optional<std::string> control(const std::vector<std::string>& words) override {
        if (words.empty() || words[0] != "bootloader") return std::nullopt;
        const auto number = [&](std::size_t i) {
            // A missing number reads as 0, which switches "error", "fatal" and "late" off and
            // makes "boottime" no delay at all.
            return i < words.size() ? std::atof(words[i].c_str()) : 0.0;
        };
        const std::string what = words.size() > 1 ? words[1] : "";
        if (what == "records") return std::to_string(verified_) + "\nok\n";
        if (what == "error") {
            errorAt_ = static_cast<int>(number(2));
            errorTimes_ = static_cast<int>(number(3));
        } else if (what == "fatal") {
            fatalAt_ = static_cast<int>(number(2));
        } else if (what == "nosend") {
            noSend_ = true;
        } else if (what == "baud") {
            restartBaud_ = static_cast<int>(number(2));
        } else if (what == "boottime") {
            bootMs_ = static_cast<int>(number(2) * 1000);
        } else if (what == "old") {
            oldLoader_ = true;
        } else if (what == "late") {
            lateMs_ = static_cast<int>(number(2));
        } else {
            return "error: unknown bootloader command\n";
        }
        return "ok\n";
    }

  private:
    // "!firmwareupdate" enters Loader, SOH Erasing, the end of the erase time Receiving, an end
    // record Done, "R" Restarting, and the end of the boot time Application again. ESC during
    // Receiving falls back to Loader.
    enum class Mode { Application, Loader, Erasing, Receiving, Done, Restarting };

    void onFirmwareUpdate(const Command&) {
        mode_ = Mode::Loader;
        s_.linkBaud = kLoaderBaud;
        line_.clear();
    }

    void takeByte(char c) {
        switch (mode_) {
            case Mode::Loader:
                if (c == kEsc) s_.emit(oldLoader_ ? "Bootloader [1.00]" : LoaderName(s_.profile.name));
                if (c == kSoh) startErase();
                return;
            case Mode::Receiving:
                if (c == kEsc) return abortReception();
                if (c == '\r' || c == '\n') return takeRecord();
                // The longest Intel HEX record has 1 + 2 * (255 + 5) = 521 characters. A longer
                // line is cut at 1024, an even length that check() refuses.
                if (line_.size() < 1024) line_ += c;
                return;
            case Mode::Done:
                if (c == 'R') restartWithNewFirmware();
                if (c == kEsc) s_.emit(LoaderName(s_.profile.name));
                return;
            default:
                return;
        }
    }

    void startErase() {
        mode_ = Mode::Erasing;
        due_ = s_.now() + std::chrono::milliseconds(300);
        // A new transfer may follow an aborted one, so image, counters and addresses start from
        // zero. errorTimes_ is not reset: faults already used up do not come back.
        data_.clear();
        verified_ = 0;
        received_ = 0;
        upper_ = 0;
        nextAddress_ = 0;
    }

    void abortReception() {
        mode_ = Mode::Loader;
        line_.clear();
        // Answers still waiting are sent at once, whatever their due time, so that the abort
        // message comes after them.
        for (; !late_.empty(); late_.pop_front()) s_.emit(late_.front().first);
        s_.emit("Update aborted.");
    }

    // A record's answer, lateMs_ late; the answers keep their order.
    void answerRecord(const std::string& text) {
        // While older answers wait, a new one has to queue even without a delay, or it would
        // overtake them.
        if (lateMs_ <= 0 && late_.empty()) return s_.emit(text);
        late_.emplace_back(text, s_.now() + std::chrono::milliseconds(std::max(lateMs_, 0)));
    }

    void takeRecord() {
        const std::string record = std::exchange(line_, {});
        // CR LF ends a line twice; the empty second one must neither count nor be answered.
        if (record.empty()) return;
        ++received_;
        // received_ is at least 1 here, so a hook position of 0 matches no record.
        if (received_ == fatalAt_) return answerRecord("error.");
        if (received_ == errorAt_ && errorTimes_ > 0) {
            --errorTimes_;
            // Taking the count back gives the repeated record the same number. With "error 3 2"
            // the third record is refused twice and goes on to check() at the third try.
            --received_;
            return answerRecord("error");
        }
        const std::optional<int> type = check(record);
        if (!type) return answerRecord("error");
        ++verified_;
        if (*type == 1) {
            mode_ = Mode::Done;
            return answerRecord("done");
        }
        answerRecord("ok");
    }

    // The record's type when it is well formed, in order and of a known type.
    std::optional<int> check(std::string_view record) {
        // A colon and pairs of digits make an odd length. The minimum of 11 is the colon plus five
        // bytes: count, two of address, type and checksum.
        if (record.size() < 11 || record[0] != ':' || record.size() % 2 == 0) return std::nullopt;
        std::vector<int> bytes;
        for (std::size_t i = 1; i < record.size(); i += 2) {
            const int b = HexByte(record, i);
            if (b < 0) return std::nullopt;
            bytes.push_back(b);
        }
        // Keeps the reads of bytes[4] and beyond below in range, since the count byte comes from
        // the sender.
        if (bytes.size() != static_cast<std::size_t>(bytes[0]) + 5) return std::nullopt;
        int sum = 0;
        for (int b : bytes) sum += b;
        // All bytes, checksum included, must add up to 0 modulo 256: ":00000001FF" gives 1 + 255 =
        // 256 and passes as type 1, the end record.
        if ((sum & 0xFF) != 0 || bytes[3] > 5) return std::nullopt;
        const int count = bytes[0];
        const long address = (bytes[1] << 8) | bytes[2];
        // The base holds for the data records that follow: type 4 with 0x0800 gives 0x08000000,
        // type 2 with 0x1000 gives 0x10000.
        if (bytes[3] == 4 && count == 2) upper_ = static_cast<long>((bytes[4] << 8) | bytes[5]) << 16;
        if (bytes[3] == 2 && count == 2) upper_ = static_cast<long>((bytes[4] << 8) | bytes[5]) << 4;
        if (bytes[3] != 0) return bytes[3];
        const long linear = upper_ + address;
        // Addresses may skip forward but not go back: after 16 bytes at 0x0000 the next record
        // must start at 0x0010 or later, so repeating an accepted data record is an error.
        if (linear < nextAddress_) return std::nullopt;
        nextAddress_ = linear + count;
        // Gaps between addresses are not filled, so offsets in data_ are not addresses. Text split
        // over two adjoining records is still found in one piece.
        for (int i = 0; i < count; ++i) data_ += static_cast<char>(bytes[4 + static_cast<std::size_t>(i)]);
        return 0;
    }

    void restartWithNewFirmware() {
        mode_ = Mode::Restarting;
        // A boot time of 0 from the hook counts as set; the negative start value selects the
        // profile's.
        due_ = s_.now() + std::chrono::milliseconds(bootMs_ >= 0 ? bootMs_ : bootMsOfProfile());
    }

    int bootMsOfProfile() const {
        // The profile gives seconds: "2.5" becomes 2500 ms, an empty entry 3000 ms.
        const double seconds = s_.profile.bootTime.empty() ? 3.0 : std::atof(s_.profile.bootTime.c_str());
        return static_cast<int>(seconds * 1000);
    }

    // The application starts again with the version found in the received image.
    void startApplication() {
        mode_ = Mode::Application;
        s_.linkBaud = restartBaud_;
        const std::size_t at = data_.find("Version ");
        if (at != std::string::npos) {
            // Skips the 8 characters of "Version " and takes the next five, "1.234" from "Version
            // 1.234". An image without that text leaves the profile's version as it was.
            const std::string version = data_.substr(at + 8, 5);
            replaceVersion(s_.profile.versionLine, version);
            replaceVersion(s_.profile.verText, version);
            // Must come after both replacements, because replaceVersion() searches for the old
            // version held in this field.
            s_.profile.firmware = version;
        }
        s_.restart();
    }

    void replaceVersion(std::string& text, const std::string& version) const {
        // Replaces the first occurrence; a text that does not contain the old version stays
        // unchanged.
        const std::size_t at = text.find(s_.profile.firmware);
        if (at != std::string::npos) text.replace(at, s_.profile.firmware.size(), version);
    }

    Mode mode_ = Mode::Application;
    std::string line_;
    std::string data_;
    TimePoint due_{};
    long upper_ = 0;
    long nextAddress_ = 0;
    int received_ = 0;
    int verified_ = 0;
    int errorAt_ = 0;
    int errorTimes_ = 0;
    int fatalAt_ = 0;
    bool noSend_ = false;
    bool oldLoader_ = false;
    int lateMs_ = 0;
    // Record answers not yet due, with the time they leave.
    std::deque<std::pair<std::string, TimePoint>> late_;
    int restartBaud_ = 0;
    int bootMs_ = -1;
};

const AreaRegistration registered{"boot-loader", kRankMode, makeArea<BootLoaderArea>};

}  // namespace
}  // namespace sim
