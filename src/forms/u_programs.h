// SPDX-License-Identifier: GPL-3.0-or-later
// The program list dialog: edits the working copy of the program table and
// commits it on OK.
#pragma once

#include "core/prgtable.h"

#include <QDialog>
#include <memory>

class QPainter;

namespace Ui {
class Tprograms;
}

class Tprograms : public QDialog {
    Q_OBJECT
public:
    // Opens on a copy of `run_prgs` in `edit_prgs`; OK commits the copy.
    Tprograms(bkt::ProgramTable& run_prgs, bkt::ProgramTable& edit_prgs, QWidget* parent = nullptr);
    ~Tprograms() override;

    // Whether the program ends once a connection comes up: the entry dialog
    // warns that disconnect starts then never come.
    void set_exit_on_connect(bool on) { FExitOnConnect = on; }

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
    // Opens the entry dialog on `entry`; true when it stored the entry.
    bool open_entry(ARRAY_RUN_PRGS_TYPE& entry, bool is_new);

    bkt::ProgramTable& run_prgs;
    bkt::ProgramTable& edit_prgs;
    bool FExitOnConnect = false;
    std::unique_ptr<Ui::Tprograms> ui;
};
