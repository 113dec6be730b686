// SPDX-License-Identifier: GPL-3.0-or-later
#include "help_viewer.h"

#include "app/log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace bkt {

// Checks that the help file exists, then hands its URL to the opener; either failure ends in the
// one message box. FSelf is a shared cell pointing at this viewer: failure callbacks hold it
// weakly and the destructor clears it, so a late failure is still logged but touches no dead
// viewer.
DesktopHelpViewer::DesktopHelpViewer(DocumentOpener opener)
    : FOpener(std::move(opener)), FSelf(std::make_shared<DesktopHelpViewer*>(this)) {}

DesktopHelpViewer::~DesktopHelpViewer() {
    *FSelf = nullptr;
    // The box deletes itself when closed and the QPointer then turns null, so this deletes an open
    // box or nothing.
    delete FBox.data();
}

void DesktopHelpViewer::show_help(const std::string& file, int context) {
    const QString path = QString::fromStdString(file);
    if (!QFileInfo(path).isFile()) {
        qCInfo(lc_help, "the help file %ls is missing", qUtf16Printable(path));
        // What a help viewer says when its file is gone.
        tell(QCoreApplication::translate("Help", "A súgófájl nem található:\n%1").arg(path));
        return;
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // The topic number becomes the anchor: context 12 gives a URL ending in #12.
    url.setFragment(QString::number(context));
    FOpener(url, [self = std::weak_ptr<DesktopHelpViewer*>(FSelf), path](const QString& why) {
        qCInfo(lc_help, "cannot show the help %ls: %ls", qUtf16Printable(path),
               qUtf16Printable(why));
        const auto viewer = self.lock();
        if (viewer && *viewer)
            (*viewer)->tell(QCoreApplication::translate("Help", "A súgó nem nyitható meg, mert "
                                                                "nincs program, amely "
                                                                "megjelenítené:\n%1")
                                .arg(path));
    });
}

// Not modal: the tray menu stays usable while the box is open, and asking
// again brings the same box forward.
void DesktopHelpViewer::tell(const QString& text) {
    // Null before the first message and again after the box was closed; otherwise the open box
    // just gets the new text.
    if (!FBox) {
        FBox = new QMessageBox(QMessageBox::Warning, QStringLiteral("Bokarti"), text);
        FBox->setAttribute(Qt::WA_DeleteOnClose);
        FBox->setWindowModality(Qt::NonModal);
    }
    FBox->setText(text);
    FBox->show();
    FBox->raise();
    FBox->activateWindow();
}

} // namespace bkt
