// SPDX-License-Identifier: GPL-3.0-or-later
#include "codepage.h"

#include <cstdint>

namespace bkt {

namespace {

// The characters of bytes 0x80 to 0xFF.
constexpr char16_t upper_half[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

// One char16_t needs at most three bytes: 0x0151 gives C5 91 and 0x20AC gives E2 82 AC. Surrogate
// pairs are not joined, which the table never needs, as it holds none.
void append_utf8(std::string& out, char16_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

bool is_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The range of the first continuation byte rules out overlong forms,
        // surrogates and code points above U+10FFFF.
        std::size_t more = 0;
        std::uint8_t low = 0x80, high = 0xBF;
        // C0 and C1 are left out because they could only spell characters below 0x80, which have a
        // one-byte form.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            // E0 A0 80 is U+0800, the first character that needs three bytes; a lower second byte
            // would be overlong.
            if (lead == 0xE0) low = 0xA0;
            // ED 9F BF is U+D7FF, the last before the surrogates.
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            // F0 90 80 80 is U+10000, the first that needs four bytes.
            if (lead == 0xF0) low = 0x90;
            // F4 8F BF BF is U+10FFFF, the last code point.
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // The sequence takes more + 1 bytes, so E2 82 at the end of the text is refused here,
        // before the loop could read past it.
        if (bytes.size() - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if (next < low || next > high) return false;
            // The narrowed range holds for the first continuation byte only; later ones may be
            // anything from 80 to BF.
            low = 0x80;
            high = 0xBF;
        }
        i += more + 1;
    }
    return true;
}

std::string windows1250_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto b = static_cast<std::uint8_t>(byte);
        append_utf8(out, b < 0x80 ? char16_t(b) : upper_half[b - 0x80]);
    }
    return out;
}

// UTF-8 is tried first because the other reading accepts any bytes and could not tell a mismatch.
// A lone F5 is no UTF-8, so it is read as 0x0151 and comes out as C5 91.
std::string display_text(std::string_view stored) {
    return is_utf8(stored) ? std::string(stored) : windows1250_to_utf8(stored);
}

} // namespace bkt
