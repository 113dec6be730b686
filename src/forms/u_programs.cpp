// SPDX-License-Identifier: GPL-3.0-or-later
#include "u_programs.h"

#include "components/button_pictures.h"
#include "components/form_style.h"
#include "components/key_preview.h"
#include "components/screen_centre.h"
#include "u_new.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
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
    return QString::fromStdString(entry.name);
}

} // namespace

Tprograms::Tprograms(QWidget* parent) : QDialog(parent, bkt::fixed_dialog_flags) {
    setObjectName(QStringLiteral("programs"));
    bkt::use_form_font(this);

    using bkt::PictureButton;
    using Layout = PictureButton::Layout;
    auto button = [this](const char* name, const QIcon& picture, int picture_size,
                         const QString& caption, QRect geometry,
                         Layout layout = Layout::PictureLeft) {
        auto* b =
            new PictureButton(picture, QSize(picture_size, picture_size), caption, layout, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(geometry);
        return b;
    };
    bbt_add =
        button("bbt_add", bkt::add_picture(), 13, QStringLiteral("&Hozzáadás"), {8, 8, 97, 25});
    bbt_modify = button("bbt_modify", bkt::modify_picture(), 16, QStringLiteral("Mó&dosítás"),
                        {112, 8, 97, 25});
    bbt_remove = button("bbt_remove", bkt::remove_picture(), 13, QStringLiteral("&Törlés"),
                        {216, 8, 97, 25});

    ls_programs = new QListWidget(this);
    ls_programs->setObjectName(QStringLiteral("ls_programs"));
    ls_programs->setGeometry(8, 40, 305, 139);
    // A two-pixel sunken frame leaves 135 pixels inside: nine whole lines of 15.
    ls_programs->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    ls_programs->setSelectionMode(QAbstractItemView::SingleSelection);
    ls_programs->setUniformItemSizes(true);
    ls_programs->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ls_programs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ls_programs->setItemDelegate(new ProgramLineDelegate(this));
    ls_programs->installEventFilter(this);
    ls_programs->viewport()->installEventFilter(this);

    bbt_up = button("bbt_up", bkt::up_picture(), 13, QStringLiteral("&Fel"), {320, 40, 33, 65},
                    Layout::PictureBottom);
    bbt_down = button("bbt_down", bkt::down_picture(), 13, QStringLiteral("&Le"),
                      {320, 112, 33, 65}, Layout::PictureTop);
    bbt_ok = button("bbt_ok", bkt::ok_picture(), 18, QStringLiteral("&Ok"), {8, 184, 201, 25});
    bbt_ok->setDefault(true);
    bbt_cancel = button("bbt_cancel", bkt::cancel_picture(), 18, QStringLiteral("&Mégsem"),
                        {216, 184, 97, 25});

    auto image = [this](const char* name, bool ticked, int left) {
        auto* im = new QLabel(this);
        im->setObjectName(QLatin1String(name));
        im->setGeometry(left, 184, 13, 13);
        im->setPixmap(bkt::tick_box_picture(ticked, im->devicePixelRatioF()));
        im->hide();
        return im;
    };
    im_false = image("im_false", false, 320);
    im_true = image("im_true", true, 336);

    setTabOrder(bbt_add, bbt_modify);
    setTabOrder(bbt_modify, bbt_remove);
    setTabOrder(bbt_remove, ls_programs);
    setTabOrder(ls_programs, bbt_up);
    setTabOrder(bbt_up, bbt_down);
    setTabOrder(bbt_down, bbt_ok);
    setTabOrder(bbt_ok, bbt_cancel);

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
    setWindowTitle(QStringLiteral("Futtatandó programok"));
    setFixedSize(361, 217);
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
        }
    } else if (watched == ls_programs && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1) ls_programsKeyPress(text.front());
    }
    return QDialog::eventFilter(watched, event);
}
