// SPDX-License-Identifier: GPL-3.0-or-later
#include "u_new.h"
#include "ui_u_new.h"

#include "components/BrowseFolder.h"
#include "conditions_dialog.h"
#include "core/codepage.h"
#include "core/pathrules.h"
#include "pictures/button_pictures.h"
#include "platform/services.h"
#include "widgets/form_style.h"
#include "widgets/key_preview.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>
#include <utility>

namespace {

// Read when the dialog opens: by then the user's language is set.
#ifdef Q_OS_WIN
// The texts Windows users know, shown whole. Their commas would break Qt's
// reading of the patterns, so the patterns are set beside them.
QString executables_filter() {
    return Tnew::tr("Futtatható fájlok (*.exe, *.com, *.bat, *.lnk, *.pif)");
}
QString all_files_filter() {
    return Tnew::tr("Összes fájl (*.*)");
}
const QStringList executables_patterns = {QStringLiteral("*.exe"), QStringLiteral("*.com"),
                                          QStringLiteral("*.bat"), QStringLiteral("*.lnk"),
                                          QStringLiteral("*.pif")};
const QStringList all_files_patterns = {QStringLiteral("*")};
#else
QString executables_filter() {
    return Tnew::tr("Futtatható fájlok (*)");
}
QString all_files_filter() {
    return Tnew::tr("Összes fájl (*)");
}
#endif

// Name patterns cannot ask for the execute permission, so the first filter of
// the file dialog narrows its list here; folders always stay. On Windows the
// patterns decide, as the system's own dialog does.
class ExecutableFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void set_executables_only(bool on) {
        if (on == FExecutablesOnly) return;
        FExecutablesOnly = on;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
#ifdef Q_OS_WIN
        Q_UNUSED(row);
        Q_UNUSED(parent);
        return true;
#else
        if (!FExecutablesOnly) return true;
        auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!model) return true;
        const QModelIndex item = model->index(row, 0, parent);
        if (model->isDir(item)) return true;
        return model->fileInfo(item).isExecutable();
#endif
    }

private:
    bool FExecutablesOnly = true;
};

QString text_of(const std::string& bytes) {
    return QString::fromStdString(bytes);
}

// A stored text as the field shows it.
QString shown(const std::string& bytes) {
    return QString::fromStdString(bkt::display_text(bytes));
}

// What an edit field stores: the bytes it was filled with while its text is
// unchanged, so bytes that are not UTF-8 survive a Modify that leaves them be;
// an edited text as the user sees it.
std::string stored(const QLineEdit* edit, const std::string& before) {
    return edit->text() == shown(before) ? before : edit->text().toStdString();
}

} // namespace

Tnew::Tnew(ARRAY_RUN_PRGS_TYPE& entry, bool is_new, QPoint position, QWidget* parent)
    : QDialog(parent, bkt::fixed_dialog_flags), FEntry(entry), FIsNew(is_new), FPosition(position) {
    // Set before the form file's own, since "new" cannot name a variable there.
    setObjectName(QStringLiteral("new"));
    bkt::use_form_font(this);

    ui = std::make_unique<Ui::Tnew>();
    ui->setupUi(this);
    ui->bbt_path->setIcon(bkt::folder_picture());
    ui->bbt_work->setIcon(bkt::folder_picture());
    ui->bbt_conditions->setIcon(bkt::conditions_picture());
    ui->bbt_ok->setIcon(bkt::ok_picture());
    // uic leaves out "default" on a button class of our own.
    ui->bbt_ok->setDefault(true);
    ui->bbt_cancel->setIcon(bkt::cancel_picture());

    bdlg = new TBrowseFolder(this);
    bdlg->setObjectName(QStringLiteral("bdlg"));
    bdlg->Flags = {bfFileSysDirsOnly, bfStatusText};
    bdlg->ShowPathInStatusArea = false;
    bdlg->SyncCustomButton = false;

    connect(ui->ed_name, &QLineEdit::textChanged, this, &Tnew::ed_nameChange);
    connect(ui->ed_path, &QLineEdit::textChanged, this, &Tnew::ed_pathChange);
    connect(ui->bbt_path, &QPushButton::clicked, this, &Tnew::bbt_pathClick);
    connect(ui->bbt_work, &QPushButton::clicked, this, &Tnew::bbt_workClick);
    connect(ui->bbt_conditions, &QPushButton::clicked, this, &Tnew::bbt_conditionsClick);
    connect(ui->bbt_ok, &QPushButton::clicked, this, &Tnew::bbt_okClick);
    connect(ui->bbt_cancel, &QPushButton::clicked, this, &Tnew::bbt_cancelClick);

    new bkt::KeyPreview(this, [this](QKeyEvent* event) {
        FormKeyDown(event);
        return bkt::is_help_key(event);
    });

    FormCreate();
    // Long enough for any name, path or command line in use, and short enough
    // that a full list still saves; a longer value already stored stays whole.
    for (const auto& [edit, length] : {std::pair{ui->ed_name, 255}, std::pair{ui->ed_path, 1300},
                                       std::pair{ui->ed_comm, 2000}, std::pair{ui->ed_work, 1300}})
        edit->setMaxLength(std::max(length, int(edit->text().size())));
    ui->ed_name->setFocus();
}

Tnew::~Tnew() = default;

void Tnew::FormCreate() {
    if (FIsNew) {
        setWindowTitle(tr("Futtatandó programok - Új program"));
        ui->ed_name->clear();
        ui->ed_path->clear();
        ui->ed_comm->clear();
        ui->ed_work->clear();
    } else {
        setWindowTitle(tr("Futtatandó programok - Program módosítása"));
        ui->ed_name->setText(shown(FEntry.name));
        ui->ed_path->setText(shown(FEntry.path));
        ui->ed_comm->setText(shown(FEntry.comm));
        ui->ed_work->setText(shown(FEntry.work));
    }
    move(FPosition);
}

void Tnew::FormKeyDown(QKeyEvent* event) {
    if (bkt::is_help_key(event)) emit help_requested();
}

void Tnew::keyPressEvent(QKeyEvent* event) {
    // Esc must not throw away what the user typed.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString Tnew::before_last_backslash(const QString& path) const {
    return text_of(bkt::before_last_backslash(path.toStdString(), bkt::platform_path_style()));
}

void Tnew::check_ok() {
    ui->bbt_ok->setEnabled(!bkt::trim_blanks(ui->ed_name->text().toStdString()).empty() &&
                           !bkt::trim_blanks(ui->ed_path->text().toStdString()).empty());
}

void Tnew::ed_nameChange() {
    check_ok();
}

void Tnew::ed_pathChange() {
    check_ok();
}

// Made when the user first browses: few do, and it costs time to build.
QFileDialog* Tnew::file_dialog() {
    if (odlg) return odlg;
    odlg = new QFileDialog(this);
    odlg->setObjectName(QStringLiteral("odlg"));
    // Our own dialog, the same on every desktop, and one that tests can drive.
    // A link keeps its own path: its name matters to many programs, and it
    // follows later changes of its target.
#ifdef Q_OS_WIN
    odlg->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontResolveSymlinks);
#else
    odlg->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                     QFileDialog::DontResolveSymlinks);
#endif
    odlg->setFileMode(QFileDialog::ExistingFile);
    odlg->setAcceptMode(QFileDialog::AcceptOpen);
    odlg->setNameFilters({executables_filter(), all_files_filter()});
    auto* executables = new ExecutableFilter(odlg);
    odlg->setProxyModel(executables);
#ifdef Q_OS_WIN
    // Shortcuts are "system" entries to Qt, left out unless asked for.
    odlg->setFilter(odlg->filter() | QDir::System);
    // After the dialog has set the patterns it read from the text.
    auto* files = odlg->findChild<QFileSystemModel*>();
    auto use_patterns = [files](const QString& filter) {
        if (files)
            files->setNameFilters(filter == executables_filter() ? executables_patterns
                                                                 : all_files_patterns);
    };
    connect(odlg, &QFileDialog::filterSelected, odlg, use_patterns);
#endif
    connect(odlg, &QFileDialog::filterSelected, executables, [executables](const QString& filter) {
        executables->set_executables_only(filter == executables_filter());
    });
    odlg->selectNameFilter(executables_filter());
#ifdef Q_OS_WIN
    use_patterns(executables_filter());
#endif
    odlg->setDirectory(QString::fromStdString(bkt::platform_path_style().root));
    // Wide enough for the folders beside, and the name, size, type and date
    // columns in the form's font, each as wide as what it shows (the name
    // takes the rest); never more than the screen has room for.
    const QFontMetrics metrics = odlg->fontMetrics();
    QSize size(metrics.averageCharWidth() * 140, metrics.height() * 32);
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    odlg->resize(size);
    // The folders beside wide enough for their names ("Számítógép").
    if (auto* panes = odlg->findChild<QSplitter*>(QStringLiteral("splitter")))
        panes->setSizes({metrics.averageCharWidth() * 18, size.width()});
    if (auto* details = odlg->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* columns = details->header();
        columns->setStretchLastSection(false);
        columns->setSectionResizeMode(QHeaderView::ResizeToContents);
        columns->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    return odlg;
}

void Tnew::bbt_pathClick() {
    file_dialog();
    const QString path = ui->ed_path->text();
    odlg->setDirectory(path.isEmpty() ? QString::fromStdString(bkt::platform_path_style().root)
                                      : before_last_backslash(path));
    odlg->selectFile(path);
    odlg->setWindowTitle(tr("Bokarti - Futtatandó program kiválasztása"));
    const bool accepted = odlg->exec() == QDialog::Accepted;
    // The name field's completion list may still be up; it is no window of ours to leave.
    for (QCompleter* completer : odlg->findChildren<QCompleter*>())
        if (completer->popup()) completer->popup()->hide();
    // Without a window manager nothing else gives the keys back to this dialog.
    activateWindow();
    if (!accepted) return;
    const QStringList chosen = odlg->selectedFiles();
    if (chosen.isEmpty()) return;
    // Stored as the system writes paths: the start-folder rule looks for its separator.
    ui->ed_path->setText(QDir::toNativeSeparators(QFileInfo(chosen.first()).absoluteFilePath()));
}

void Tnew::bbt_workClick() {
    bdlg->Title = tr("Program induló könyvtárának kiválasztása");
    bdlg->Directory = text_of(
        bkt::browse_start_folder(ui->ed_work->text().toStdString(), bkt::platform_path_style()));
    if (bdlg->Execute())
        ui->ed_work->setText(text_of(bkt::browse_result_folder(
            QDir::toNativeSeparators(bdlg->Directory).toStdString(), bkt::platform_path_style())));
}

void Tnew::bbt_conditionsClick() {
    // A new entry is ticked by OK, so that is what the dialog shows first.
    ARRAY_RUN_PRGS_TYPE conditions = FConditionsChosen ? FConditions
                                     : FIsNew          ? ARRAY_RUN_PRGS_TYPE{}
                                                       : FEntry;
    if (!FConditionsChosen && FIsNew) conditions.run = true;
    // Over this dialog, as this one lies over the list.
    QPointer<Tconditions> dialog = new Tconditions(conditions, FExitOnConnect, pos(), this);
    connect(dialog, &Tconditions::help_requested, this, &Tnew::help_requested);
    const QPointer<Tnew> self = this;
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Both windows may be gone by now, when the program ended meanwhile.
    if (!self) return;
    delete dialog;
    // Without a window manager nothing else gives the keys back to this dialog.
    activateWindow();
    if (!accepted) return;
    FConditions = conditions;
    FConditionsChosen = true;
}

void Tnew::bbt_okClick() {
    // Enter reaches OK only while it is enabled; a direct call must not store blanks either.
    if (!ui->bbt_ok->isEnabled()) return;
    const ARRAY_RUN_PRGS_TYPE before = FIsNew ? ARRAY_RUN_PRGS_TYPE{} : FEntry;
    FEntry.name = stored(ui->ed_name, before.name);
    FEntry.path = stored(ui->ed_path, before.path);
    FEntry.comm = stored(ui->ed_comm, before.comm);
    FEntry.work = stored(ui->ed_work, before.work);
    // Ticked by OK, unless the user set the tick in the conditions dialog.
    const ARRAY_RUN_PRGS_TYPE& conditions = FConditionsChosen ? FConditions : before;
    FEntry.run = FConditionsChosen ? conditions.run : true;
    FEntry.on_disconnect = conditions.on_disconnect;
    FEntry.link = conditions.link;
    FEntry.delay_s = conditions.delay_s;
    accept();
}

void Tnew::bbt_cancelClick() {
    reject();
}
