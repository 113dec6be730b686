// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: name, version, author and links beside the animated logo.
#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;
class TURLLabel;

// The logo frame shown last; every opening starts it afresh.
extern int logo_frame;

class Tabout : public QDialog {
    Q_OBJECT
public:
    // The logo animation steps on from `first_frame`.
    explicit Tabout(int first_frame, QWidget* parent = nullptr);

    QLabel* im_logo;
    QLabel* lb_programname;
    QLabel* lb_version;
    QFrame* be_line1;
    QLabel* lb_info;
    QLabel* lb_programmaker;
    TURLLabel* ulb_email;
    TURLLabel* ulb_web1;
    TURLLabel* ulb_web2;
    TURLLabel* ulb_web3;
    QFrame* Bevel1;
    QPushButton* bbt_ok;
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
