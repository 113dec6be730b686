// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/texts.h"

#include <vector>

namespace bkt {

namespace {
// Looks up user-facing texts through one shared hook and fills their numbered slots; with no hook
// set, the source text comes back unchanged.
TextTranslator current = nullptr;
}

void set_text_translator(TextTranslator translator) {
    current = translator;
}

std::string translated(const char* context, const char* source) {
    if (current) {
        std::string text = current(context, source);
        if (!text.empty()) return text;
    }
    return source;
}

std::string filled(const std::string& pattern, std::initializer_list<std::string> args) {
    const std::vector<std::string> values(args);
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A % without a digit from 1 to 9 after it, or numbered past the arguments, is copied as
        // it is: with the one argument "x", "%1 %2 %%" gives "x %2 %%".
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace bkt
