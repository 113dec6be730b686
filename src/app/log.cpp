// SPDX-License-Identifier: GPL-3.0-or-later
#include "log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <algorithm>

namespace bkt {

namespace {

// Adds a file copy to Qt's logging and quotes outside text for log lines. log_to_file points the
// one shared sink at a path and, on its first call, puts write_to_log_file in front of the handler
// Qt had. From then on a message is stamped and appended under the sink's lock, the file being
// rotated first if it would pass the cap, and then goes on to that earlier handler whether or not
// the file took it.
struct LogFile {
    QMutex lock;
    QFile file;
    qint64 cap = log_file_cap;
    QtMessageHandler next = nullptr;
};

LogFile& log_file() {
    static LogFile* sink = new LogFile; // outlives every static that may still log
    return *sink;
}

// Set while this thread works on the file: a warning Qt logs meanwhile (a
// file it cannot open, say) goes on to the next handler only, instead of
// waiting for the lock this thread holds.
thread_local bool in_log_file = false;

struct InLogFile {
    InLogFile() { in_log_file = true; }
    ~InLogFile() { in_log_file = false; }
    InLogFile(const InLogFile&) = delete;
    InLogFile& operator=(const InLogFile&) = delete;
};

void write_to_log_file(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    LogFile& sink = log_file();
    // QMutex is not recursive, so a message raised by the file work below would deadlock on the
    // same thread without this test.
    if (!in_log_file) {
        const InLogFile busy;
        const QMutexLocker held(&sink.lock);
        const QByteArray line =
            (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
             qFormatLogMessage(type, context, message) + QStringLiteral("\r\n"))
                .toUtf8();
        QFile& file = sink.file;
        // With a cap of 262144, a file of 262100 bytes and a line of 80 rotate first, since 262180
        // is over. An empty file never rotates, so a single line longer than the cap is still
        // written.
        if (file.isOpen() && file.size() > 0 && file.size() + line.size() > sink.cap) {
            const QString path = file.fileName();
            file.close();
            const QString older = older_log_file(path);
            // QFile::rename does not overwrite, so an older file left in place would make the move
            // fail.
            QFile::remove(older);
            // Where the older file cannot be made, the lines before are dropped:
            // the cap holds either way.
            const bool moved = QFile::rename(path, older);
            file.setFileName(path);
            (void)file.open(QIODevice::WriteOnly |
                            (moved ? QIODevice::Append : QIODevice::Truncate));
        }
        if (file.isOpen()) {
            file.write(line);
            file.flush();
        }
    }
    if (sink.next) sink.next(type, context, message);
}

} // namespace

void log_to_file(const QString& path, qint64 cap) {
    LogFile& sink = log_file();
    {
        const InLogFile busy;
        const QMutexLocker held(&sink.lock);
        sink.cap = cap;
        sink.file.close();
        sink.file.setFileName(path);
        if (!path.isEmpty()) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            (void)sink.file.open(QIODevice::WriteOnly | QIODevice::Append);
        }
    }
    // Installing again would return write_to_log_file itself as the previous handler, and it would
    // then call itself without end. Later calls change only path and cap.
    if (!sink.next) {
        const QtMessageHandler previous = qInstallMessageHandler(write_to_log_file);
        log_file().next = previous;
    }
}

QString older_log_file(const QString& path) {
    QString older = path;
    // "bkt.log" gives "bkt.old.log", while "bkt.txt" gives "bkt.txt.old.log".
    if (older.endsWith(QStringLiteral(".log"))) older.chop(4);
    return older + QStringLiteral(".old.log");
}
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
    // A newline comes out as \x0a and a quote as \", so the result stays on one line and its end
    // is unambiguous.
    auto add = [&out](char32_t c, bool escape) {
        if (c == U'"' || c == U'\\') out += QLatin1Char('\\');
        if (escape || c < 0x20 || (c >= 0x7f && c < 0xa0))
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else
            out += QString::fromUcs4(&c, 1);
    };
    // Decoding replaces invalid bytes with U+FFFD, so only valid UTF-8 survives the round trip. A
    // lone byte E9 comes back as EF BF BD, and the text is then shown bytewise, with \xe9.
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
