// SPDX-License-Identifier: GPL-3.0-or-later
// The program list dialog: edits the working copy of the program table and
// commits it on OK.
#pragma once

#include "core/prgtable.h"
#include "ui_u_programs.h"

#include <QDialog>

class QPainter;

class Tprograms : public QDialog, private Ui::Tprograms {
    Q_OBJECT
public:
    explicit Tprograms(QWidget* parent = nullptr);

    using Ui::Tprograms::bbt_add;
    using Ui::Tprograms::bbt_cancel;
    using Ui::Tprograms::bbt_down;
    using Ui::Tprograms::bbt_modify;
    using Ui::Tprograms::bbt_ok;
    using Ui::Tprograms::bbt_remove;
    using Ui::Tprograms::bbt_up;
    using Ui::Tprograms::im_false;
    using Ui::Tprograms::im_true;
    using Ui::Tprograms::ls_programs;

    void check_buttons();
    // The selected line, or -1.
    int ItemIndex() const;

    void FormCreate();
    void FormKeyDown(QKeyEvent* event);

    void bbt_addClick();
    void bbt_modifyClick();
    void bbt_removeClick();
    void bbt_upClick();
    void bbt_downClick();
    void bbt_okClick();
    void bbt_cancelClick();

    void ls_programsClick();
    void ls_programsDblClick();
    void ls_programsKeyPress(QChar key);
    void ls_programsMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ls_programsDrawItem(QPainter* canvas, int index, const QRect& rect, bool selected);

signals:
    // F1, with any modifier, here or in the entry dialog opened from here.
    void help_requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void select_line(int p);
    void flip(int p);
    // Opens the entry dialog on slot `index`; true when it stored the entry.
    bool open_entry(int index, bool is_new);
};
