// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: name, version, author and links beside the animated logo.
#pragma once

#include "ui_u_about.h"

#include <QDialog>
#include <QList>
#include <QPixmap>

class QKeyEvent;
class QTimer;

// The logo frame shown last; every opening starts it afresh.
extern int logo_frame;

class Tabout : public QDialog, private Ui::Tabout {
    Q_OBJECT
public:
    // The logo animation steps on from `first_frame`.
    explicit Tabout(int first_frame, QWidget* parent = nullptr);

    using Ui::Tabout::bbt_ok;
    using Ui::Tabout::be_line1;
    using Ui::Tabout::Bevel1;
    using Ui::Tabout::im_logo;
    using Ui::Tabout::lb_info;
    using Ui::Tabout::lb_programmaker;
    using Ui::Tabout::lb_programname;
    using Ui::Tabout::lb_version;
    using Ui::Tabout::ulb_email;
    using Ui::Tabout::ulb_web1;
    using Ui::Tabout::ulb_web2;
    using Ui::Tabout::ulb_web3;
    QTimer* tm_logo;
    QList<QPixmap> il_about;

    void FormCreate();
    void FormClose();
    bool FormKeyPress(QKeyEvent* event);
    void FormKeyDown(QKeyEvent* event);
    void tm_logoTimer();
    void bbt_okClick();

signals:
    // F1, with any modifier.
    void help_requested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int FFirstFrame;
};
