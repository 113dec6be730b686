// SPDX-License-Identifier: GPL-3.0-or-later
// Logging categories, also listed with their default levels in
// packaging/bkt.categories for the tools that switch them. Info and above go to standard error by
// default (the desktop session keeps it in its log); debug is off unless QT_LOGGING_RULES turns it
// on.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <string>

namespace bkt {
Q_DECLARE_LOGGING_CATEGORY(lc_detector) // bkt.detector: connection up and down
Q_DECLARE_LOGGING_CATEGORY(lc_launch)   // bkt.launch: programs started and skipped
Q_DECLARE_LOGGING_CATEGORY(lc_settings) // bkt.settings: settings file read and saved
Q_DECLARE_LOGGING_CATEGORY(lc_tray)     // bkt.tray: the notification area
Q_DECLARE_LOGGING_CATEGORY(lc_instance) // bkt.instance: the single-instance guard
Q_DECLARE_LOGGING_CATEGORY(lc_help)     // bkt.help: the help document

// The log file keeps at most about this much; the lines before it move to
// one older file beside it.
inline constexpr qint64 log_file_cap = 256 * 1024;

// Also writes every line that is logged to `path`, with its date and time,
// in UTF-8: where a windowed program's lines reach no console or session log.
// Once it would grow past `cap`, it becomes the older file (bkt.old.log
// beside it, replacing the one before) and a new one begins. A file that
// cannot be written costs only its lines; an empty `path` ends the writing.
void log_to_file(const QString& path, qint64 cap = log_file_cap);
// The older file of `path`.
QString older_log_file(const QString& path);

// A text from outside (a stored path, a link's name) as the log shows it:
// quoted, on one line, control characters and bytes that are not UTF-8 as \xNN.
QString log_text(const std::string& bytes);
} // namespace bkt
