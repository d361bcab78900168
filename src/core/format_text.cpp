/*
 * Copies a text character by character, checking each against the UTF-8 rules, and writes a byte
 * that starts no valid character as a hexadecimal escape. Control characters count as valid and
 * pass unchanged.
 */
#include "core/format_text.h"

std::string NonUtf8Escaped(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto byteAt = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The length of the UTF-8 character at i, 0 when its bytes are none.
    const auto characterAt = [&](std::size_t i) -> std::size_t {
        const unsigned char lead = byteAt(i);
        if (lead < 0x80) return 1;
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // no overlong form
            if (lead == 0xED) high = 0x9F;  // no surrogate
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;   // no overlong form
            if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
        } else {
            // A continuation byte (0x80 to 0xBF) cannot lead, 0xC0 and 0xC1 would be overlong, and
            // nothing above 0xF4 is UTF-8.
            return 0;
        }
        // The length test comes first, so a character cut off at the end is never read past the
        // text.
        if (i + length > text.size() || byteAt(i + 1) < low || byteAt(i + 1) > high) return 0;
        for (std::size_t k = 2; k < length; ++k)
            if (byteAt(i + k) < 0x80 || byteAt(i + k) > 0xBF) return 0;
        return length;
    };
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = characterAt(i); length != 0) {
            shown.append(text.substr(i, length));
            i += length;
            continue;
        }
        shown += "\\x";
        shown += kDigits[byteAt(i) >> 4];
        shown += kDigits[byteAt(i) & 0xF];
        // Only one byte is skipped, then checking resumes: E2 82 41 gives "\xE2\x82A", keeping the
        // valid A.
        ++i;
    }
    return shown;
}
