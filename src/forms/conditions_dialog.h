// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions of one entry: when it starts (at a connection, at a
// disconnect), for which links, and after how long. Accepted means the
// conditions were written back.
#pragma once

#include "core/prgtable.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tconditions;
}

class Tconditions : public QDialog {
    Q_OBJECT
public:
    // Edits `run`, `on_disconnect`, `link` and `delay_s` of `entry` and
    // nothing else; `position` is where the dialog's top-left corner goes.
    Tconditions(ARRAY_RUN_PRGS_TYPE& entry, bool exit_on_connect, QPoint position,
                QWidget* parent = nullptr);
    ~Tconditions() override;

    void bbt_okClick();
    void bbt_cancelClick();

signals:
    // F1, with any modifier.
    void help_requested();

private:
    void show_exit_warning();
    std::string chosen_link() const;

    ARRAY_RUN_PRGS_TYPE& FEntry;
    const bool FExitOnConnect;
    // The link field's text as it was filled in: unchanged, the stored bytes stay.
    QString FShownLink;
    std::unique_ptr<Ui::Tconditions> ui;
};
