// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowseFolder.h"

#include "core/pathrules.h"
#include "platform/services.h"
#include "widgets/form_style.h"
#include "widgets/screen_centre.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTreeView>

namespace {

bool is_self_or_below(const QString& folder, const QString& path) {
    // The computer itself, above its drives, holds everything.
    if (folder.isEmpty() || path == folder) return true;
    const QString prefix = folder.endsWith('/') ? folder : folder + '/';
    return path.startsWith(prefix);
}

// Folders below the root, without the hidden ones unless the root itself or
// the folder to preselect lies in them; above the root only its ancestors.
class FolderFilter : public QSortFilterProxyModel {
public:
    FolderFilter(const QString& root, const QString& keep, QObject* parent)
        : QSortFilterProxyModel(parent), FRoot(root), FKeep(keep) {}

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* model = static_cast<QFileSystemModel*>(sourceModel());
        const QModelIndex item = model->index(row, 0, parent);
        const QString path = model->filePath(item);
        if (is_self_or_below(path, FRoot)) return true;
        if (!is_self_or_below(FRoot, path)) return false;
        if (!model->fileName(item).startsWith('.')) return true;
        return !FKeep.isEmpty() && is_self_or_below(path, FKeep);
    }

    // Names only: hidden columns of size, type and date would still be read out.
    bool filterAcceptsColumn(int column, const QModelIndex&) const override { return column == 0; }

private:
    QString FRoot;
    QString FKeep;
};

// The stand-in for the desktop's folder dialog: title, status line, tree, OK
// and Cancel at fixed places, so the extra control fits in at (12, 270).
class BrowseDialog : public QDialog {
public:
    BrowseDialog(QWidget* owner, const QString& root, const QString& keep, bool status_line)
        : QDialog(owner, bkt::fixed_dialog_flags) {
        setObjectName(QStringLiteral("browse_folder"));
        setWindowTitle(QCoreApplication::translate("TBrowseFolder", "Mappa tallózása"));
        setFixedSize(320, 305);

        title = new QLabel(this);
        title->setObjectName(QStringLiteral("title"));
        title->setGeometry(12, 8, 296, 30);
        title->setWordWrap(true);
        title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        int tree_top = 42;
        if (status_line) {
            status = new QLabel(this);
            status->setObjectName(QStringLiteral("status"));
            status->setGeometry(12, 40, 296, 16);
            tree_top = 60;
        }

        FModel = new QFileSystemModel(this);
        FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
        FModel->setReadOnly(true);
        FModel->setRootPath(root);
        FFilter = new FolderFilter(root, keep, this);
        FFilter->setSourceModel(FModel);
        FFilter->setSortCaseSensitivity(Qt::CaseInsensitive);
        FFilter->sort(0);

        tree = new QTreeView(this);
        tree->setObjectName(QStringLiteral("tree"));
        tree->setGeometry(12, tree_top, 296, 258 - tree_top);
        tree->setModel(FFilter);
        tree->setHeaderHidden(true);
        tree->setAccessibleName(QCoreApplication::translate("TBrowseFolder", "Mappák"));
        tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        tree->header()->setStretchLastSection(false);
        const QModelIndex top = index_of(root);
        tree->setRootIndex(top.parent());
        tree->expand(top);

        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("ok"));
        ok->setGeometry(152, 270, 75, 23);
        ok->setDefault(true);
        ok->setEnabled(false);
        cancel = new QPushButton(QCoreApplication::translate("TBrowseFolder", "Mégsem"), this);
        cancel->setObjectName(QStringLiteral("cancel"));
        cancel->setGeometry(233, 270, 75, 23);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        tree->setFocus();
    }

    // The tree's item of a folder, or an invalid index when it shows none.
    QModelIndex index_of(const QString& path) const {
        return FFilter->mapFromSource(FModel->index(path));
    }

    // The model fills folders in the background, and siblings sorted in
    // before the preset folder push it out of view: keep it in view while
    // they arrive, until the user moves.
    void keep_in_view(const QString& path) {
        const auto follow = [this, path] {
            const QModelIndex item = index_of(path);
            if (item.isValid() && tree->currentIndex() == item) tree->scrollTo(item);
        };
        connect(FFilter, &QAbstractItemModel::rowsInserted, this, follow);
        connect(FFilter, &QAbstractItemModel::layoutChanged, this, follow);
    }

    QString path_of(const QModelIndex& item) const {
        return item.isValid() ? FModel->filePath(FFilter->mapToSource(item)) : QString();
    }

    std::function<void()> on_first_show;
    QLabel* title;
    QLabel* status = nullptr;
    QTreeView* tree;
    QPushButton* ok;
    QPushButton* cancel;

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        if (!event->spontaneous() && on_first_show) std::exchange(on_first_show, nullptr)();
    }

private:
    QFileSystemModel* FModel;
    FolderFilter* FFilter;
};

QString existing_folder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() ? QDir::cleanPath(info.absoluteFilePath()) : QString();
}

} // namespace

namespace bkt {

QString root_folder_path(TSHFolders root) {
    const QString folder = QString::fromStdString(bkt::shell_folder_path(root));
    // A folder that is not there leaves the whole tree, as a failed lookup would.
    const QString existing = folder.isEmpty() ? QString() : existing_folder(folder);
    return existing.isEmpty() ? QString::fromStdString(bkt::folder_tree_root()) : existing;
}

} // namespace bkt

TBrowseFolder::TBrowseFolder(QObject* owner) : QObject(owner) {}

void TBrowseFolder::setCustomButtonEnabled(bool enabled) {
    FCustomButtonEnabled = enabled;
    if (CustomButtonHandle) CustomButtonHandle->setEnabled(enabled);
}

void TBrowseFolder::setCustomButtonCaption(const QString& caption) {
    FCustomButtonCaption = caption;
    if (CustomButtonHandle) CustomButtonHandle->setText(caption);
}

void TBrowseFolder::setCustomButtonWidth(int width) {
    FCustomButtonWidth = width > 0 ? width : 75;
}

bool TBrowseFolder::Execute() {
    auto* owner_widget = qobject_cast<QWidget*>(parent());
    // Taken now: once the dialog is up, it is the active window itself. A
    // desktop without a window manager activates nothing; the form that opens
    // the dialog is then the window it comes from.
    QPointer<QWidget> foreground = QApplication::activeWindow();
    if (!foreground && owner_widget) foreground = owner_widget->window();
    if (!foreground) foreground = QApplication::activeModalWidget();
    const QString root = bkt::root_folder_path(RootFolder);
    const QString preselect = existing_folder(Directory);

    QPointer<BrowseDialog> dialog =
        new BrowseDialog(owner_widget ? owner_widget->window() : nullptr, root, preselect,
                         Flags.contains(bfStatusText));
    dialog->title->setText(Title);
    FOk = dialog->ok;
    FStatus = dialog->status;
    BrowseDialog* d = dialog;
    connect(
        d->tree->selectionModel(), &QItemSelectionModel::currentChanged, d,
        [this, d](const QModelIndex& current) { selection_changed(current, d->path_of(current)); });
    connect(d->ok, &QPushButton::clicked, d, [this, d] {
        if (CustomButtonType == btCheckBox && CustomButtonHandle)
            CustomButtonChecked = CustomButtonHandle->isChecked();
        d->accept();
    });
    d->on_first_show = [this, d, foreground, preselect] {
        initialized(d, foreground);
        if (!preselect.isEmpty()) {
            const QModelIndex item = d->index_of(preselect);
            if (item.isValid()) {
                d->tree->setCurrentIndex(item);
                d->tree->scrollTo(item);
                d->keep_in_view(preselect);
            }
        }
        if (CustomButtonVisible) create_custom_button(d);
        if (OnInitialized) OnInitialized(this, d);
        // Nothing preselected: the dialog starts at the top of its tree.
        if (!d->tree->currentIndex().isValid())
            d->tree->setCurrentIndex(d->tree->model()->index(0, 0, d->tree->rootIndex()));
    };

    const bool chosen = dialog->exec() == QDialog::Accepted && dialog;
    // Without a window manager nothing else gives the keys back to the opener.
    if (owner_widget && owner_widget->window()->isVisible())
        owner_widget->window()->activateWindow();
    if (chosen) {
        const QModelIndex item = dialog->tree->currentIndex();
        Directory = dialog->path_of(item);
        CurrentPath = Directory;
        DisplayName = item.data(Qt::DisplayRole).toString();
        ImageIndex = QFileInfo(Directory).isRoot() ? QAbstractFileIconProvider::Drive
                                                   : QAbstractFileIconProvider::Folder;
    }
    delete dialog;
    return chosen;
}

void TBrowseFolder::initialized(QDialog* dialog, QWidget* foreground) {
    DialogHandle = dialog;
    if (!foreground) return;
    const QPointer<QWidget> opener = foreground;
    const bkt::FrameCorner corner = [opener](const QSize& d) -> std::optional<QPoint> {
        if (!opener) return std::nullopt;
        const QRect f = opener->frameGeometry();
        return QPoint(f.left() + f.width() / 2 - d.width() / 2, f.top() + f.height() / 4);
    };
    bkt::place_by_frame(dialog, corner);
    // Being shown already: placed by the frame known now, and again once the
    // window manager has framed it.
    if (const std::optional<QPoint> at = corner(dialog->frameGeometry().size())) dialog->move(*at);
}

void TBrowseFolder::create_custom_button(QDialog* dialog) {
    QAbstractButton* control = nullptr;
    if (CustomButtonType == btCheckBox) {
        auto* box = new QCheckBox(FCustomButtonCaption, dialog);
        box->setChecked(CustomButtonChecked);
        control = box;
    } else {
        auto* button = new QPushButton(FCustomButtonCaption, dialog);
        button->setAutoDefault(false);
        control = button;
    }
    control->setObjectName(QStringLiteral("custom_button"));
    control->setGeometry(12, 270, FCustomButtonWidth, 23);
    control->setEnabled(FCustomButtonEnabled);
    control->show();
    connect(control, &QAbstractButton::clicked, this, [this, dialog] {
        if (OnCustomButtonClick) OnCustomButtonClick(this, dialog);
    });
    CustomButtonHandle = control;
}

void TBrowseFolder::selection_changed(const QModelIndex& item, const QString& path) {
    CurrentPath = path;
    if (ShowPathInStatusArea && FStatus)
        FStatus->setText(QString::fromStdString(
            bkt::ShortenPath(QDir::toNativeSeparators(CurrentPath).toStdString(),
                             bkt::platform_path_style().separator, "...", 35)));
    const bool has_path = !path.isEmpty();
    if (FOk) FOk->setEnabled(has_path);
    if (SyncCustomButton) setCustomButtonEnabled(has_path);
    if (OnSelectionChanged) OnSelectionChanged(this, DialogHandle, item, CurrentPath);
}
