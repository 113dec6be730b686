// SPDX-License-Identifier: GPL-3.0-or-later
#include "log.h"

#include <algorithm>

namespace bkt {
Q_LOGGING_CATEGORY(lc_detector, "bkt.detector", QtInfoMsg)
Q_LOGGING_CATEGORY(lc_launch, "bkt.launch", QtInfoMsg)
Q_LOGGING_CATEGORY(lc_settings, "bkt.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lc_tray, "bkt.tray", QtInfoMsg)
Q_LOGGING_CATEGORY(lc_instance, "bkt.instance", QtInfoMsg)
Q_LOGGING_CATEGORY(lc_help, "bkt.help", QtInfoMsg)

QString log_text(const std::string& bytes) {
    // Most paths are plain ASCII: no decoding needed.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }))
        return QLatin1Char('"') + QLatin1StringView(bytes.data(), qsizetype(bytes.size())) +
               QLatin1Char('"');
    const QByteArray raw = QByteArray::fromStdString(bytes);
    const QString text = QString::fromUtf8(raw);
    QString out = QStringLiteral("\"");
    auto add = [&out](char32_t c, bool escape) {
        if (c == U'"' || c == U'\\') out += QLatin1Char('\\');
        if (escape || c < 0x20 || (c >= 0x7f && c < 0xa0))
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else
            out += QString::fromUcs4(&c, 1);
    };
    if (text.toUtf8() == raw) {
        for (const char32_t c : text.toUcs4())
            add(c, false);
    } else {
        for (const char c : raw) {
            const auto u = static_cast<unsigned char>(c);
            add(u, u >= 0x80);
        }
    }
    return out + QLatin1Char('"');
}
} // namespace bkt
