// SPDX-License-Identifier: GPL-3.0-or-later
#include "u_programs.h"

#include "components/accessibility.h"
#include "components/button_pictures.h"
#include "components/form_style.h"
#include "components/key_preview.h"
#include "components/screen_centre.h"
#include "core/codepage.h"
#include "core/inifile.h"
#include "u_new.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int item_height = 15;

// Hands the drawing of each line to the dialog, with the colours prepared as
// the list would use them.
class ProgramLineDelegate : public QStyledItemDelegate {
public:
    explicit ProgramLineDelegate(Tprograms* form) : QStyledItemDelegate(form), FForm(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        FForm->ls_programsDrawItem(painter, index.row(), option.rect, selected);
        painter->restore();
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.backgroundColor =
                option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
            const QWidget* widget = option.widget;
            QStyle* style = widget ? widget->style() : nullptr;
            if (style) style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), item_height};
    }

private:
    Tprograms* FForm;
};

QString line_text(const ARRAY_RUN_PRGS_TYPE& entry) {
    return QString::fromStdString(bkt::display_text(entry.name));
}

} // namespace

Tprograms::Tprograms(QWidget* parent) : QDialog(parent, bkt::fixed_dialog_flags) {
    bkt::use_form_font(this);

    setupUi(this);
    bbt_add->setIcon(bkt::add_picture());
    bbt_modify->setIcon(bkt::modify_picture());
    bbt_remove->setIcon(bkt::remove_picture());
    bbt_up->setIcon(bkt::up_picture());
    bbt_up->set_layout(bkt::PictureButton::Layout::PictureBottom);
    bbt_down->setIcon(bkt::down_picture());
    bbt_down->set_layout(bkt::PictureButton::Layout::PictureTop);
    bbt_ok->setIcon(bkt::ok_picture());
    // uic leaves out "default" on a button class of our own.
    bbt_ok->setDefault(true);
    bbt_cancel->setIcon(bkt::cancel_picture());
    for (QLabel* box : {im_false, im_true})
        box->setPixmap(bkt::tick_box_picture(box == im_true, box->devicePixelRatioF()));

    ls_programs->setItemDelegate(new ProgramLineDelegate(this));
    bkt::expose_ticks(ls_programs,
                      {[](int line) { return line < edit_prgs_count && edit_prgs[line].run; },
                       [this](int line) { flip(line); }});
    ls_programs->installEventFilter(this);
    ls_programs->viewport()->installEventFilter(this);

    connect(bbt_add, &QPushButton::clicked, this, &Tprograms::bbt_addClick);
    connect(bbt_modify, &QPushButton::clicked, this, &Tprograms::bbt_modifyClick);
    connect(bbt_remove, &QPushButton::clicked, this, &Tprograms::bbt_removeClick);
    connect(bbt_up, &QPushButton::clicked, this, &Tprograms::bbt_upClick);
    connect(bbt_down, &QPushButton::clicked, this, &Tprograms::bbt_downClick);
    connect(bbt_ok, &QPushButton::clicked, this, &Tprograms::bbt_okClick);
    connect(bbt_cancel, &QPushButton::clicked, this, &Tprograms::bbt_cancelClick);
    connect(ls_programs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Tprograms::ls_programsClick);

    new bkt::KeyPreview(this, [this](QKeyEvent* event) {
        FormKeyDown(event);
        return bkt::is_help_key(event);
    });

    FormCreate();
    bkt::centre_on_screen(this);
    ls_programs->setFocus();
}

void Tprograms::FormCreate() {
    ls_programs->clear();
    for (int i = 0; i < run_prgs_count; ++i) {
        edit_prgs[i] = run_prgs[i];
        ls_programs->addItem(line_text(run_prgs[i]));
    }
    edit_prgs_count = run_prgs_count;
    if (edit_prgs_count > 0) select_line(0);
    check_buttons();
}

int Tprograms::ItemIndex() const {
    const QModelIndexList selected = ls_programs->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void Tprograms::select_line(int p) {
    // Row -1 clears the selection.
    ls_programs->setCurrentRow(p);
}

void Tprograms::check_buttons() {
    const int p = ItemIndex();
    bbt_add->setEnabled(edit_prgs_count < MAX_PRGS);
    bbt_modify->setEnabled(p != -1);
    bbt_remove->setEnabled(edit_prgs_count != 0 && p != -1);
    bbt_up->setEnabled(p != -1 && p != 0);
    bbt_down->setEnabled(p != -1 && p != edit_prgs_count - 1);
}

void Tprograms::FormKeyDown(QKeyEvent* event) {
    if (bkt::is_help_key(event)) emit help_requested();
}

bool Tprograms::open_entry(int index, bool is_new) {
    dlg_left = x();
    dlg_top = y();
    edit_index = index;
    edit_is_new = is_new;
    // A leftover acceptance must not add or change an entry.
    edit_accepted = false;
    // Over the list and on top of it, sharing its taskbar entry.
    auto* dialog = new Tnew(this);
    connect(dialog, &Tnew::help_requested, this, &Tprograms::help_requested);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
    // Without a window manager nothing else gives the keys back to the list.
    activateWindow();
    return edit_accepted;
}

void Tprograms::bbt_addClick() {
    // The button is off at a full table; a stray call must not write past it.
    if (edit_prgs_count >= MAX_PRGS) return;
    if (open_entry(edit_prgs_count, true)) {
        ++edit_prgs_count;
        ls_programs->addItem(line_text(edit_prgs[edit_prgs_count - 1]));
        check_buttons();
    }
}

void Tprograms::bbt_modifyClick() {
    const int p = ItemIndex();
    if (p == -1) return;
    if (open_entry(p, false)) {
        ls_programs->item(p)->setText(line_text(edit_prgs[p]));
        check_buttons();
    }
}

void Tprograms::bbt_removeClick() {
    int p = ItemIndex();
    if (p == -1) return;
    bkt::remove_entry(edit_prgs, edit_prgs_count, p);
    delete ls_programs->takeItem(p);
    if (p > edit_prgs_count - 1) --p;
    select_line(p);
    check_buttons();
}

void Tprograms::bbt_upClick() {
    const int p = ItemIndex();
    if (p == -1 || p == 0) return;
    bkt::swap_entries(edit_prgs, p - 1, p);
    ls_programs->item(p - 1)->setText(line_text(edit_prgs[p - 1]));
    ls_programs->item(p)->setText(line_text(edit_prgs[p]));
    select_line(p - 1);
    check_buttons();
}

void Tprograms::bbt_downClick() {
    const int p = ItemIndex();
    if (p == -1 || p == edit_prgs_count - 1) return;
    bkt::swap_entries(edit_prgs, p, p + 1);
    ls_programs->item(p + 1)->setText(line_text(edit_prgs[p + 1]));
    ls_programs->item(p)->setText(line_text(edit_prgs[p]));
    select_line(p + 1);
    check_buttons();
}

void Tprograms::bbt_okClick() {
    // Saved, such a list would read back as none at the next start: it stays
    // here to be shortened, and the file keeps the list it has.
    if (bkt::ini_format(edit_prgs, edit_prgs_count, {}).size() > bkt::ini_size_limit) {
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("A lista túl nagy, így nem menthető el. Törölj belőle, "
                                       "vagy rövidítsd a programok adatait."),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("too_large"));
        box.exec();
        return;
    }
    bkt::copy_table(std::span(edit_prgs, edit_prgs_count), run_prgs);
    run_prgs_count = edit_prgs_count;
    accept();
}

void Tprograms::bbt_cancelClick() {
    reject();
}

void Tprograms::ls_programsClick() {
    check_buttons();
}

void Tprograms::flip(int p) {
    edit_prgs[p].run = !edit_prgs[p].run;
    ls_programs->viewport()->update();
    bkt::tick_changed(ls_programs, p);
}

void Tprograms::ls_programsDblClick() {
    const int p = ItemIndex();
    if (p != -1) flip(p);
}

void Tprograms::ls_programsKeyPress(QChar key) {
    const int p = ItemIndex();
    if (key == QLatin1Char(' ') && p != -1) flip(p);
}

void Tprograms::ls_programsMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    // Existing lines only: the empty area below the last one has no index.
    const QModelIndex line = ls_programs->indexAt(QPoint(x, y));
    if (line.isValid() && x <= 12) flip(line.row());
}

void Tprograms::ls_programsDrawItem(QPainter* canvas, int index, const QRect& rect, bool selected) {
    if (index < 0 || index >= edit_prgs_count) return;
    const QPixmap picture = (edit_prgs[index].run ? im_true : im_false)->pixmap();
    const QPalette& colours = ls_programs->palette();
    canvas->fillRect(rect, colours.color(selected ? QPalette::Highlight : QPalette::Base));
    canvas->drawText(QRect(rect.left() + 21, rect.top(), rect.width() - 21, rect.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     ls_programs->item(index)->text());
    canvas->drawPixmap(rect.left() + 1, rect.top() + (rect.height() - 13) / 2, picture);
}

bool Tprograms::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ls_programs->viewport()) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            // The second press of a double-click comes as the double-click
            // itself; it counts as a press too.
            if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton)
                ls_programsDblClick();
            ls_programsMouseDown(mouse->button(), mouse->modifiers(), at.x(), at.y());
            // A press on no line keeps the selection, as a list box does.
            if (!ls_programs->indexAt(at).isValid()) {
                ls_programs->setFocus(Qt::MouseFocusReason);
                return true;
            }
        }
    } else if (watched == ls_programs && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1) ls_programsKeyPress(text.front());
    }
    return QDialog::eventFilter(watched, event);
}
