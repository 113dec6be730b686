// SPDX-License-Identifier: GPL-3.0-or-later
#include "u_log.h"
#include "ui_u_log.h"

#include "pictures/button_pictures.h"
#include "widgets/form_style.h"
#include "widgets/key_preview.h"
#include "widgets/screen_centre.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>

// Mirrors an event journal in a list window. The constructor connects to the journal's signal and
// then calls add_events itself, so events already stored and those still to come take the same
// path, with FSeen marking how far the journal has been read. The journal is held by reference and
// must outlive the window. The copy functions read the list's rows, not the journal.
Tlog::Tlog(bkt::EventJournal& journal, bool notify, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      FJournal(journal) {
    bkt::use_form_font(this);
    ui = std::make_unique<Ui::Tlog>();
    ui->setupUi(this);
    setModal(false);
    ui->ls_events->setTextElideMode(Qt::ElideNone);
    // actualSize gives the size the failure picture really takes within 64 by 64, so the blank
    // mark is just as wide.
    QPixmap blank(bkt::cancel_picture().actualSize(QSize(64, 64)));
    blank.fill(Qt::transparent);
    FNoMark = QIcon(blank);
    ui->bbt_close->setIcon(bkt::ok_picture());
    // Set before toggled is connected, so that showing the stored choice does not emit
    // notify_changed.
    ui->cb_notify->setChecked(notify);
    connect(ui->bbt_copy, &QPushButton::clicked, this, &Tlog::bbt_copyClick);
    connect(ui->bbt_close, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->cb_notify, &QCheckBox::toggled, this, &Tlog::notify_changed);
    connect(&FJournal, &bkt::EventJournal::added, this, &Tlog::add_events);
    new bkt::KeyPreview(this, [this](QKeyEvent* e) {
        if (bkt::is_help_key(e) || e->key() == Qt::Key_Escape) {
            FormKeyDown(e);
            return true;
        }
        // With nothing selected the key is passed on and the clipboard keeps what it holds.
        if (e->matches(QKeySequence::Copy) && !ui->ls_events->selectedItems().isEmpty()) {
            copy_selected();
            return true;
        }
        return false;
    });
    add_events();
    ui->bbt_copy->setFocus();
    bkt::centre_on_screen(this);
}

Tlog::~Tlog() = default;

void Tlog::set_log_file(const QString& path) {
    ui->lb_log_file->setText(tr("Naplófájl: %1").arg(path));
    ui->lb_log_file->setVisible(!path.isEmpty());
}

void Tlog::add_events() {
    // The position is tested before any line is added, since new lines can raise the maximum and a
    // list at its end would no longer look so.
    QScrollBar* bar = ui->ls_events->verticalScrollBar();
    // Following the newest, unless the user scrolled up to read.
    const bool at_bottom = bar->value() == bar->maximum();
    const std::vector<bkt::Event> fresh = FJournal.log().since(FSeen);
    // Moved on once the new events are fetched, so the next call asks only for later ones.
    FSeen = FJournal.log().added();
    for (const bkt::Event& event : fresh) {
        const QString line = QString::fromStdString(bkt::event_line(event));
        auto* item = new QListWidgetItem(line);
        // A long path shows whole when hovered over.
        item->setToolTip(line);
        // Every line has room for the mark, so the times stay in one column.
        item->setIcon(event.failure ? bkt::cancel_picture() : FNoMark);
        if (event.failure) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        // The list owns the item from here on; takeItem below hands ownership back, hence the
        // delete there.
        ui->ls_events->addItem(item);
    }
    // The ring forgets its oldest; so does the window.
    while (ui->ls_events->count() > int(bkt::EventLog::capacity))
        delete ui->ls_events->takeItem(0);
    if (at_bottom && !fresh.empty()) ui->ls_events->scrollToBottom();
}

void Tlog::bbt_copyClick() {
    QString text;
    for (int i = 0; i < ui->ls_events->count(); ++i)
        text += ui->ls_events->item(i)->text() + QLatin1Char('\n');
    // An empty list still replaces the clipboard's content, with an empty text, unlike
    // copy_selected.
    QApplication::clipboard()->setText(text);
}

void Tlog::copy_selected() {
    QString text;
    // Going through the rows keeps the copied lines in list order, whatever order they were
    // selected in.
    for (int i = 0; i < ui->ls_events->count(); ++i)
        if (ui->ls_events->item(i)->isSelected())
            text += ui->ls_events->item(i)->text() + QLatin1Char('\n');
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void Tlog::FormKeyDown(QKeyEvent* event) {
    if (bkt::is_help_key(event))
        emit help_requested();
    else if (event->key() == Qt::Key_Escape)
        close();
}

void Tlog::bring_forward() {
    // Raising alone does not restore a minimized window, so that comes first.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}
