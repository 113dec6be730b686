// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry dialog: edits one entry of the working copy, the one that
// the list dialog handed over.
#pragma once

#include "ui_u_new.h"

#include <QDialog>
#include <QFileDialog>

class TBrowseFolder;

class Tnew : public QDialog, private Ui::Tnew {
    Q_OBJECT
public:
    explicit Tnew(QWidget* parent = nullptr);

    using Ui::Tnew::bbt_cancel;
    using Ui::Tnew::bbt_ok;
    using Ui::Tnew::bbt_path;
    using Ui::Tnew::bbt_work;
    using Ui::Tnew::bev_line;
    using Ui::Tnew::ed_comm;
    using Ui::Tnew::ed_name;
    using Ui::Tnew::ed_path;
    using Ui::Tnew::ed_work;
    using Ui::Tnew::lb_comm;
    using Ui::Tnew::lb_name;
    using Ui::Tnew::lb_path;
    using Ui::Tnew::lb_work;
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
