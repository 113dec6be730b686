// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry dialog: edits one entry of the working copy, the one that
// the list dialog handed over. Accepted means the entry was written.
#pragma once

#include "core/prgtable.h"

#include <QDialog>
#include <QFileDialog>
#include <memory>

class TBrowseFolder;

namespace Ui {
class Tnew;
}

class Tnew : public QDialog {
    Q_OBJECT
public:
    // A new entry starts empty; `position` is where the dialog's top-left corner goes.
    Tnew(ARRAY_RUN_PRGS_TYPE& entry, bool is_new, QPoint position, QWidget* parent = nullptr);
    ~Tnew() override;
    // None until the user first browses for the program.
    QFileDialog* odlg = nullptr;
    TBrowseFolder* bdlg;

    void FormCreate();
    void FormKeyDown(QKeyEvent* event);

    // Whether the program ends once a connection comes up; the conditions
    // dialog then warns that disconnect starts never come.
    void set_exit_on_connect(bool on) { FExitOnConnect = on; }

    QString before_last_backslash(const QString& path) const;
    void check_ok();

    void ed_nameChange();
    void ed_pathChange();
    void bbt_pathClick();
    void bbt_workClick();
    void bbt_conditionsClick();
    void bbt_okClick();
    void bbt_cancelClick();

signals:
    // F1, with any modifier.
    void help_requested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFileDialog* file_dialog();

    ARRAY_RUN_PRGS_TYPE& FEntry;
    const bool FIsNew;
    const QPoint FPosition;
    bool FExitOnConnect = false;
    // What the conditions dialog last accepted, stored by OK with the rest.
    ARRAY_RUN_PRGS_TYPE FConditions;
    bool FConditionsChosen = false;
    std::unique_ptr<Ui::Tnew> ui;
};
