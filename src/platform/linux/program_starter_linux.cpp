// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_starter_linux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace bkt {

namespace {

// "https://…", "mailto:…": a scheme of at least two letters, so that a bare
// name with a colon in it is not mistaken for one.
bool looks_like_url(const QString& text) {
    const QUrl url(text);
    return url.isValid() && url.scheme().size() >= 2;
}

} // namespace

void LinuxProgramStarter::open(const std::string& path, const std::string& comm,
                               const std::string& directory) {
    if (path.empty()) return;
    const QString file = QFile::decodeName(QByteArray::fromStdString(path));
    const QString work = directory.empty()
                             ? QDir::currentPath()
                             : QFile::decodeName(QByteArray::fromStdString(directory));

    // A bare name is looked up on PATH, as a shell would.
    QString program;
    if (!file.contains(QLatin1Char('/'))) program = QStandardPaths::findExecutable(file);
    // Anything else is taken from our own working directory, not from the
    // start directory that the child changes to before it runs.
    const QFileInfo info(file);
    if (program.isEmpty() && info.isFile() && info.isExecutable())
        program = info.isAbsolute() ? file : info.absoluteFilePath();

    if (!program.isEmpty()) {
        // The parameters are split here and handed over as they are: no shell
        // ever sees them.
        QProcess::startDetached(program, QProcess::splitCommand(QString::fromStdString(comm)),
                                work);
        return;
    }

    // A document, a folder or a link goes to the desktop's opener. Something
    // that is none of these is skipped without a word.
    QString target;
    QString opener_work = work;
    if (info.exists()) {
        target = info.isAbsolute() ? file : info.absoluteFilePath();
    } else if (looks_like_url(file)) {
        target = file;
        // The start directory derived from a link ("https://host/") is no
        // folder; the link still opens.
        if (!QFileInfo(work).isDir()) opener_work = QDir::currentPath();
    } else {
        return;
    }
    QProcess::startDetached(QStringLiteral("xdg-open"), {target}, opener_work);
}

} // namespace bkt
