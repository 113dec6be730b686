// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/help.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QMessageBox;

namespace bkt {

// Opens a document without waiting; tells `failed` why it could not, now or later.
using DocumentOpener =
    std::function<void(const QUrl& url, const std::function<void(const QString& why)>& failed)>;

// Opens the HTML help in the desktop's browser at its topic anchor. What keeps
// the help from showing is logged and told in a box that leaves the tray
// menu usable.
class DesktopHelpViewer : public HelpViewer {
public:
    explicit DesktopHelpViewer(DocumentOpener opener);
    ~DesktopHelpViewer() override;
    void show_help(const std::string& file, int context) override;

private:
    void tell(const QString& text);

    DocumentOpener FOpener;
    QPointer<QMessageBox> FBox;
    // An opener may fail after this viewer is gone.
    std::shared_ptr<DesktopHelpViewer*> FSelf;
};

} // namespace bkt
