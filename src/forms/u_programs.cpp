// SPDX-License-Identifier: GPL-3.0-or-later
#include "u_programs.h"
#include "ui_u_programs.h"

#include "core/codepage.h"
#include "core/entry_text.h"
#include "core/inifile.h"
#include "pictures/button_pictures.h"
#include "u_new.h"
#include "widgets/accessibility.h"
#include "widgets/form_style.h"
#include "widgets/key_preview.h"
#include "widgets/screen_centre.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Shows the program table as lines with tick boxes and edits it through a working copy: edit_prgs
// is overwritten from run_prgs when the dialog is built, and OK copies it back. Row p of the list
// widget stands for entry p of edit_prgs, so a handler that adds, removes or swaps entries has to
// keep both sides in step. The list items hold just the text; the tick is read from the entry at
// each repaint. Mouse and key presses reach the handlers through the event filter, drawing through
// the delegate.
constexpr int item_height = 15;

// Hands the drawing of each line to the dialog, with the colours prepared as
// the list would use them.
class ProgramLineDelegate : public QStyledItemDelegate {
public:
    explicit ProgramLineDelegate(Tprograms* form) : QStyledItemDelegate(form), FForm(form) {}

    // ls_programsDrawItem sets neither font nor pen, so both are prepared here; save and restore
    // keep them from leaking into whatever the painter draws next.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        FForm->ls_programsDrawItem(painter, index.row(), option.rect, selected);
        painter->restore();
        // The focus frame comes last because the line's background fill covers the whole
        // rectangle.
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

    // The height is fixed whatever the font: 15 pixels leave one above and one below the 13-pixel
    // tick picture.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), item_height};
    }

private:
    Tprograms* FForm;
};

// The name, and what else decides when the entry starts, so that a line
// started only at a disconnect or by one link does not look like the others.
QString line_text(const ARRAY_RUN_PRGS_TYPE& entry) {
    return QString::fromStdString(bkt::display_text(entry.name) + bkt::conditions_suffix(entry));
}

} // namespace

// Both tables are held by reference and must outlive the dialog.
Tprograms::Tprograms(bkt::ProgramTable& committed, bkt::ProgramTable& working, QWidget* parent)
    : QDialog(parent, bkt::fixed_dialog_flags), run_prgs(committed), edit_prgs(working) {
    bkt::use_form_font(this);

    ui = std::make_unique<Ui::Tprograms>();
    ui->setupUi(this);
    ui->bbt_add->setIcon(bkt::add_picture());
    ui->bbt_modify->setIcon(bkt::modify_picture());
    ui->bbt_remove->setIcon(bkt::remove_picture());
    ui->bbt_up->setIcon(bkt::up_picture());
    ui->bbt_up->set_layout(bkt::PictureButton::Layout::PictureBottom);
    ui->bbt_down->setIcon(bkt::down_picture());
    ui->bbt_down->set_layout(bkt::PictureButton::Layout::PictureTop);
    ui->bbt_ok->setIcon(bkt::ok_picture());
    // uic leaves out "default" on a button class of our own.
    ui->bbt_ok->setDefault(true);
    ui->bbt_cancel->setIcon(bkt::cancel_picture());
    // The two labels serve as storage: ls_programsDrawItem takes the ticked and unticked pictures
    // back from them for each line.
    for (QLabel* box : {ui->im_false, ui->im_true})
        box->setPixmap(bkt::tick_box_picture(box == ui->im_true, box->devicePixelRatioF()));

    // The view does not own its delegate; the dialog does, as the delegate's parent.
    ui->ls_programs->setItemDelegate(new ProgramLineDelegate(this));
    // bbt_addClick adds the row before its entry, so for a moment there is a line without one; the
    // count check reports it as not ticked instead of reading past the table.
    bkt::expose_ticks(ui->ls_programs,
                      {[this](int line) { return line < edit_prgs.count() && edit_prgs[line].run; },
                       [this](int line) { flip(line); }});
    // Both filters are needed: key presses arrive at the list itself, mouse presses at its
    // viewport.
    ui->ls_programs->installEventFilter(this);
    ui->ls_programs->viewport()->installEventFilter(this);

    connect(ui->bbt_add, &QPushButton::clicked, this, &Tprograms::bbt_addClick);
    connect(ui->bbt_modify, &QPushButton::clicked, this, &Tprograms::bbt_modifyClick);
    connect(ui->bbt_remove, &QPushButton::clicked, this, &Tprograms::bbt_removeClick);
    connect(ui->bbt_up, &QPushButton::clicked, this, &Tprograms::bbt_upClick);
    connect(ui->bbt_down, &QPushButton::clicked, this, &Tprograms::bbt_downClick);
    connect(ui->bbt_ok, &QPushButton::clicked, this, &Tprograms::bbt_okClick);
    connect(ui->bbt_cancel, &QPushButton::clicked, this, &Tprograms::bbt_cancelClick);
    // The signal also comes when code changes the selection, so ls_programsClick can run in the
    // middle of the button handlers.
    connect(ui->ls_programs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Tprograms::ls_programsClick);

    new bkt::KeyPreview(this, [this](QKeyEvent* event) {
        FormKeyDown(event);
        return bkt::is_help_key(event);
    });

    FormCreate();
    bkt::centre_on_screen(this);
    ui->ls_programs->setFocus();
}

// Defined here, where Ui::Tprograms is a complete type, as the unique_ptr needs to delete it.
Tprograms::~Tprograms() = default;

void Tprograms::FormCreate() {
    ui->ls_programs->clear();
    edit_prgs = run_prgs;
    for (const ARRAY_RUN_PRGS_TYPE& entry : edit_prgs)
        ui->ls_programs->addItem(line_text(entry));
    if (edit_prgs.count() > 0) select_line(0);
    // In an empty table no selection changes, so no signal would set the buttons.
    check_buttons();
}

// Reads the selection, not the current row, since a list can have a current row that is not
// selected.
int Tprograms::ItemIndex() const {
    const QModelIndexList selected = ui->ls_programs->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void Tprograms::select_line(int p) {
    // Row -1 clears the selection.
    ui->ls_programs->setCurrentRow(p);
}

void Tprograms::check_buttons() {
    const int p = ItemIndex();
    ui->bbt_add->setEnabled(!edit_prgs.full());
    ui->bbt_modify->setEnabled(p != -1);
    ui->bbt_remove->setEnabled(edit_prgs.count() != 0 && p != -1);
    ui->bbt_up->setEnabled(p != -1 && p != 0);
    ui->bbt_down->setEnabled(p != -1 && p != edit_prgs.count() - 1);
}

void Tprograms::FormKeyDown(QKeyEvent* event) {
    if (bkt::is_help_key(event)) emit help_requested();
}

bool Tprograms::open_entry(ARRAY_RUN_PRGS_TYPE& entry, bool is_new) {
    // Over the list and on top of it, sharing its taskbar entry.
    auto* dialog = new Tnew(entry, is_new, pos(), this);
    dialog->set_exit_on_connect(FExitOnConnect);
    connect(dialog, &Tnew::help_requested, this, &Tprograms::help_requested);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With WA_DeleteOnClose the dialog is gone once exec returns; only the saved result may be
    // used after this.
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Without a window manager nothing else gives the keys back to the list.
    activateWindow();
    return accepted;
}

void Tprograms::bbt_addClick() {
    // The button is off at a full table; a stray call must not write past it.
    if (edit_prgs.full()) return;
    ARRAY_RUN_PRGS_TYPE entry;
    if (open_entry(entry, true)) {
        // The text is made before the entry is moved into the table, which may leave its name
        // empty.
        ui->ls_programs->addItem(line_text(entry));
        edit_prgs.append(std::move(entry));
        check_buttons();
    }
}

void Tprograms::bbt_modifyClick() {
    const int p = ItemIndex();
    if (p == -1) return;
    // The entry is edited in place in the working copy, so afterwards only the row's text has to
    // follow.
    if (open_entry(edit_prgs[p], false)) {
        ui->ls_programs->item(p)->setText(line_text(edit_prgs[p]));
        check_buttons();
    }
}

void Tprograms::bbt_removeClick() {
    int p = ItemIndex();
    if (p == -1) return;
    edit_prgs.remove(p);
    // takeItem hands the item over to the caller, hence the delete.
    delete ui->ls_programs->takeItem(p);
    if (p > edit_prgs.count() - 1) --p;
    select_line(p);
    check_buttons();
}

void Tprograms::bbt_upClick() {
    const int p = ItemIndex();
    if (p == -1 || p == 0) return;
    edit_prgs.swap(p - 1, p);
    ui->ls_programs->item(p - 1)->setText(line_text(edit_prgs[p - 1]));
    ui->ls_programs->item(p)->setText(line_text(edit_prgs[p]));
    select_line(p - 1);
    check_buttons();
}

void Tprograms::bbt_downClick() {
    const int p = ItemIndex();
    // The last line has no neighbour below; without this check the swap would reach one past the
    // end.
    if (p == -1 || p == edit_prgs.count() - 1) return;
    edit_prgs.swap(p, p + 1);
    ui->ls_programs->item(p + 1)->setText(line_text(edit_prgs[p + 1]));
    ui->ls_programs->item(p)->setText(line_text(edit_prgs[p]));
    select_line(p + 1);
    check_buttons();
}

void Tprograms::bbt_okClick() {
    // Saved, such a list would read back as none at the next start: it stays
    // here to be shortened, and the file keeps the list it has.
    if (bkt::ini_format(edit_prgs, {}).size() > bkt::ini_size_limit) {
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        tr("A lista túl nagy, így nem menthető el. Törölj belőle, "
                           "vagy rövidítsd a programok adatait."),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("too_large"));
        box.exec();
        return;
    }
    // Copied before accept, so that code reacting to the dialog's end finds the new list.
    run_prgs = edit_prgs;
    accept();
}

void Tprograms::bbt_cancelClick() {
    // run_prgs is untouched; the edits left in edit_prgs are overwritten by the next FormCreate.
    reject();
}

void Tprograms::ls_programsClick() {
    // A list box that selects one line keeps one: Ctrl+click or Ctrl+Space on
    // it does not leave none.
    QListWidget* list = ui->ls_programs;
    // Without a current item, as in an empty list, there is nothing to select again and the
    // buttons are updated for no selection.
    if (list->selectedItems().isEmpty() && list->currentItem()) {
        list->currentItem()->setSelected(true); // comes back here
        return;
    }
    check_buttons();
}

// Does not check p: callers pass the row of an existing entry. The entry changes first, so that
// the repaint and the tick callback given to expose_ticks read the new state.
void Tprograms::flip(int p) {
    edit_prgs[p].run = !edit_prgs[p].run;
    ui->ls_programs->viewport()->update();
    bkt::tick_changed(ui->ls_programs, p);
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
    const QModelIndex line = ui->ls_programs->indexAt(QPoint(x, y));
    // In an unscrolled list the tick picture starts at x = 1 and the text at 21: a press at 8
    // flips the line, one at 30 does not.
    if (line.isValid() && x <= 12) flip(line.row());
}

void Tprograms::ls_programsDrawItem(QPainter* canvas, int index, const QRect& rect, bool selected) {
    // Covers the row that bbt_addClick adds just before its entry.
    if (index < 0 || index >= edit_prgs.count()) return;
    const QPixmap picture = (edit_prgs[index].run ? ui->im_true : ui->im_false)->pixmap();
    const QPalette& colours = ui->ls_programs->palette();
    canvas->fillRect(rect, colours.color(selected ? QPalette::Highlight : QPalette::Base));
    canvas->drawText(QRect(rect.left() + 21, rect.top(), rect.width() - 21, rect.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     ui->ls_programs->item(index)->text());
    // Centres the 13-pixel picture: in a 15-pixel line it starts one pixel down.
    canvas->drawPixmap(rect.left() + 1, rect.top() + (rect.height() - 13) / 2, picture);
}

bool Tprograms::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->ls_programs->viewport()) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            // The second press of a double-click comes as the double-click
            // itself; it counts as a press too.
            if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton)
                ls_programsDblClick();
            // A left double-click on a tick flips three times, once for the first press and twice
            // for the double-click, so the tick ends up changed; on the text it flips once. The
            // line comes from the mouse position, as the list moves the selection only after this
            // filter lets the press through.
            ls_programsMouseDown(mouse->button(), mouse->modifiers(), at.x(), at.y());
            // A press on no line keeps the selection, as a list box does.
            if (!ui->ls_programs->indexAt(at).isValid()) {
                // The swallowed press never reaches the list, so the focus it would have brought
                // is set by hand.
                ui->ls_programs->setFocus(Qt::MouseFocusReason);
                return true;
            }
        }
    } else if (watched == ui->ls_programs && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys such as the arrows give an empty text, on which front() would not be valid.
        if (text.size() == 1) ls_programsKeyPress(text.front());
    }
    return QDialog::eventFilter(watched, event);
}
