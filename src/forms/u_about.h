// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: name, version, author and links beside the animated logo.
#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <memory>

class QKeyEvent;
class QTimer;

// The logo frame shown last; every opening starts it afresh.
extern int logo_frame;

namespace Ui {
class Tabout;
}

class Tabout : public QDialog {
    Q_OBJECT
public:
    // The logo animation steps on from `first_frame`.
    explicit Tabout(int first_frame, QWidget* parent = nullptr);
    ~Tabout() override;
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
    std::unique_ptr<Ui::Tabout> ui;
};
