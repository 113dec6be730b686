// SPDX-License-Identifier: GPL-3.0-or-later
#include "help_viewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace bkt {

void DesktopHelpViewer::show_help(const std::string& file, int context) {
    const QString path = QString::fromStdString(file);
    if (!QFileInfo(path).isFile()) {
        // What a help viewer says when its file is gone.
        QMessageBox::warning(nullptr, QStringLiteral("Bokarti"),
                             QStringLiteral("A súgófájl nem található:\n%1").arg(path));
        return;
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setFragment(QString::number(context));
    QDesktopServices::openUrl(url);
}

} // namespace bkt
