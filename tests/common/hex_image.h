#pragma once
// Intel HEX firmware images for tests: data records of one size at consecutive
// addresses (an extended-address record at every 64 KiB boundary), a version text in
// the data, and the end record.
#include <cstdio>
#include <string>
#include <vector>

namespace hex_image {

// One record line without line end, with its checksum.
inline std::string Record(int type, int address, const std::vector<unsigned char>& data) {
    char field[16];
    std::snprintf(field, sizeof field, ":%02X%04X%02X", static_cast<unsigned>(data.size()),
                  static_cast<unsigned>(address & 0xFFFF), static_cast<unsigned>(type));
    std::string line = field;
    unsigned sum = static_cast<unsigned>(data.size()) + ((address >> 8) & 0xFF) + (address & 0xFF) +
                   static_cast<unsigned>(type);
    for (unsigned char b : data) {
        std::snprintf(field, sizeof field, "%02X", b);
        line += field;
        sum += b;
    }
    std::snprintf(field, sizeof field, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + field;
}

inline const std::string kEndRecord = ":00000001FF";

struct Image {
    int records = 5000;
    int recordBytes = 16;
    std::string version = "Version 1.860";
    std::string lineEnd = "\r\n";
};

// The record lines of an image, without line ends.
inline std::vector<std::string> Lines(const Image& image) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(image.records * image.recordBytes));
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    for (std::size_t i = 0; i < image.version.size() && 64 + i < bytes.size(); ++i)
        bytes[64 + i] = static_cast<unsigned char>(image.version[i]);
    std::vector<std::string> lines;
    for (int r = 0; r < image.records; ++r) {
        const int linear = r * image.recordBytes;
        if (linear % 0x10000 == 0)
            lines.push_back(Record(4, 0, {0, static_cast<unsigned char>(linear >> 16)}));
        const auto first = bytes.begin() + linear;
        lines.push_back(Record(0, linear & 0xFFFF, {first, first + image.recordBytes}));
    }
    lines.push_back(kEndRecord);
    return lines;
}

inline std::string Join(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + lineEnd;
    return text;
}

inline std::string Text(const Image& image) {
    return Join(Lines(image), image.lineEnd);
}

}  // namespace hex_image
