// SPDX-License-Identifier: GPL-3.0-or-later
#include "conditions_dialog.h"
#include "ui_conditions_dialog.h"

#include "core/codepage.h"
#include "pictures/button_pictures.h"
#include "widgets/form_style.h"
#include "widgets/key_preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>

// Edits one entry in place: the constructor fills the widgets from it, and only the OK handler
// writes them back, so cancelling leaves the entry untouched. The entry is held by reference and
// must outlive the dialog. The link field needs the most care, as its text may be a listed label,
// a typed pattern or the display form of stored bytes; chosen_link tells these apart with the help
// of the text remembered while filling.
Tconditions::Tconditions(ARRAY_RUN_PRGS_TYPE& entry, bool exit_on_connect, QPoint position,
                         QWidget* parent)
    : QDialog(parent, bkt::fixed_dialog_flags), FEntry(entry), FExitOnConnect(exit_on_connect) {
    setObjectName(QStringLiteral("conditions"));
    bkt::use_form_font(this);

    ui = std::make_unique<Ui::Tconditions>();
    ui->setupUi(this);
    ui->bbt_ok->setIcon(bkt::ok_picture());
    // uic leaves out "default" on a button class of our own.
    ui->bbt_ok->setDefault(true);
    ui->bbt_cancel->setIcon(bkt::cancel_picture());

    // The kinds the launcher knows by name; any other text is an interface
    // name pattern, kept as typed.
    ui->co_link->addItem(tr("bármelyik"), QString());
    ui->co_link->addItem(tr("betárcsázós (PPP)"), QStringLiteral("ppp"));
    ui->co_link->addItem(tr("mobil (wwan)"), QStringLiteral("wwan"));
    ui->sp_delay->setRange(0, MAX_DELAY_S);

    ui->cb_connect->setChecked(FEntry.run);
    ui->cb_disconnect->setChecked(FEntry.on_disconnect);
    const int item = ui->co_link->findData(QString::fromStdString(FEntry.link));
    if (item >= 0)
        ui->co_link->setCurrentIndex(item);
    else
        ui->co_link->setEditText(QString::fromStdString(bkt::display_text(FEntry.link)));
    // Read back from the widget and not from the entry, since a listed kind shows its label
    // instead of its stored value.
    FShownLink = ui->co_link->currentText();
    // Interface names are short; a longer pattern already stored stays whole.
    ui->co_link->lineEdit()->setMaxLength(std::max(255, int(FShownLink.size())));
    // A settings file edited by hand may hold anything; the field shows it within range.
    ui->sp_delay->setValue(std::clamp(FEntry.delay_s, 0, MAX_DELAY_S));

    connect(ui->cb_disconnect, &QCheckBox::toggled, this, &Tconditions::show_exit_warning);
    connect(ui->bbt_ok, &QPushButton::clicked, this, &Tconditions::bbt_okClick);
    connect(ui->bbt_cancel, &QPushButton::clicked, this, &Tconditions::bbt_cancelClick);

    new bkt::KeyPreview(this, [this](QKeyEvent* event) {
        if (bkt::is_help_key(event)) emit help_requested();
        return bkt::is_help_key(event);
    });

    // The toggled signal was connected after the box was filled, so the warning's first state has
    // to be set by hand.
    show_exit_warning();
    move(position);
    ui->cb_connect->setFocus();
}

Tconditions::~Tconditions() = default;

void Tconditions::show_exit_warning() {
    ui->lb_exit_warning->setVisible(FExitOnConnect && ui->cb_disconnect->isChecked());
}

std::string Tconditions::chosen_link() const {
    const QString text = ui->co_link->currentText();
    if (text == FShownLink) return FEntry.link;
    // A label, picked or typed, gives its data: untranslated, "mobil (wwan)" gives "wwan", while
    // "wwan0" matches no label and is returned as typed.
    const int item = ui->co_link->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0) return ui->co_link->itemData(item).toString().toStdString();
    return text.toStdString();
}

void Tconditions::bbt_okClick() {
    FEntry.run = ui->cb_connect->isChecked();
    FEntry.on_disconnect = ui->cb_disconnect->isChecked();
    FEntry.link = chosen_link();
    // A delay out of range was clamped when shown, so OK stores the clamped value even if the
    // field was not touched: -5 becomes 0.
    FEntry.delay_s = ui->sp_delay->value();
    accept();
}

void Tconditions::bbt_cancelClick() {
    reject();
}
