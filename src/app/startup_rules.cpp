#include "app/startup_rules.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/read_file.h"

namespace {

// The characters of the marker's first line that may hold the code.
constexpr long long kServiceMarkerBytes = 14;

}  // namespace

std::string ServiceCode() {
    const char* code = std::getenv("KELVANE_SERVICE_CODE");
    return code != nullptr && *code != '\0' ? code : "QZ";
}

ServiceMode ReadServiceMarker(const std::string& path) {
    ServiceMode mode;
    // Only the start of the file counts, read through the opener every reader uses: a pipe
    // would wait for a writer for ever and a device such as /dev/zero be read without end.
    std::string start;
    if (files::readFileStart(path, kServiceMarkerBytes, start) != files::ReadOutcome::Read) return mode;
    mode.serviceFile = 1;
    const std::string first = start.substr(0, start.find('\n'));
    if (first.find(ServiceCode()) != std::string::npos) {
        mode.serviceRestricted = 0;
        mode.interfaceType = 1;
    }
    return mode;
}

std::string FindFileIgnoringCase(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    const std::string exact = folder + name;
    std::error_code ec;
    if (fs::exists(exact, ec)) return exact;
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (QString::fromStdString(entry).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
            matches.push_back(entry);
        }
    }
    if (matches.empty()) return exact;
    std::sort(matches.begin(), matches.end());
    return folder + matches.front();
}

ServiceMode BatchServiceMode() {
    ServiceMode mode;
    mode.serviceFile = 1;
    mode.serviceRestricted = 0;
    return mode;
}

Placement ChoosePlacement(int savedLeft, int savedTop, const Rect& current, const ScreenArea& screen) {
    const int w = current.width;
    const int h = current.height;
    if (savedLeft >= screen.left && savedTop >= screen.top && w > 50 && h > 50 &&
        savedLeft < screen.right - 10 && savedTop < screen.height - 10) {
        return {PlacementChoice::Saved, {savedLeft, savedTop, w, h}};
    }
    if (screen.top >= 0 && h <= screen.height && w > 50 && h > 50) {
        return {PlacementChoice::Centred, {(screen.right - w) / 2, (screen.height - h) / 2, w, h}};
    }
    return {PlacementChoice::Template, current};
}
