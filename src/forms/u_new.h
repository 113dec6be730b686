// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry dialog: edits one entry of the working copy, the one that
// the list dialog handed over.
#pragma once

#include "components/picture_button.h"

#include <QDialog>
#include <QFileDialog>

class QFrame;
class QLabel;
class QLineEdit;
class TBrowseFolder;

class Tnew : public QDialog {
    Q_OBJECT
public:
    explicit Tnew(QWidget* parent = nullptr);

    QLabel* lb_name;
    QLineEdit* ed_name;
    QLabel* lb_path;
    QLineEdit* ed_path;
    bkt::PictureButton* bbt_path;
    QLabel* lb_comm;
    QLineEdit* ed_comm;
    QLabel* lb_work;
    QLineEdit* ed_work;
    bkt::PictureButton* bbt_work;
    QFrame* bev_line;
    bkt::PictureButton* bbt_ok;
    bkt::PictureButton* bbt_cancel;
    QFileDialog* odlg;
    TBrowseFolder* bdlg;

    void FormCreate();
    void FormClose();
    void FormKeyDown(QKeyEvent* event);

    QString before_last_backslash(const QString& path) const;
    void check_ok();

    void ed_nameChange();
    void ed_pathChange();
    void bbt_pathClick();
    void bbt_workClick();
    void bbt_okClick();
    void bbt_cancelClick();

signals:
    // F1, with any modifier.
    void help_requested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
