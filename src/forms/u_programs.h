// SPDX-License-Identifier: GPL-3.0-or-later
// The program list dialog: edits the working copy of the program table and
// commits it on OK.
#pragma once

#include "components/picture_button.h"
#include "core/prgtable.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPainter;

class Tprograms : public QDialog {
    Q_OBJECT
public:
    explicit Tprograms(QWidget* parent = nullptr);

    bkt::PictureButton* bbt_add;
    bkt::PictureButton* bbt_modify;
    bkt::PictureButton* bbt_remove;
    QListWidget* ls_programs;
    bkt::PictureButton* bbt_up;
    bkt::PictureButton* bbt_down;
    bkt::PictureButton* bbt_ok;
    bkt::PictureButton* bbt_cancel;
    QLabel* im_false;
    QLabel* im_true;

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
