// SPDX-License-Identifier: GPL-3.0-or-later
// The log window: what the running instance saw and did, newest at the
// bottom, following new events while it is open; not modal.
#pragma once

#include "app/event_journal.h"

#include <QDialog>
#include <QIcon>
#include <memory>

class QKeyEvent;

namespace Ui {
class Tlog;
}

class Tlog : public QDialog {
    Q_OBJECT
public:
    Tlog(bkt::EventJournal& journal, bool notify, QWidget* parent = nullptr);
    ~Tlog() override;

    void FormKeyDown(QKeyEvent* event);
    // Every line, or the selected ones, as text on the clipboard.
    void bbt_copyClick();
    void copy_selected();
    void bring_forward();
    // Names the file the log lines also go to, where there is one.
    void set_log_file(const QString& path);

signals:
    void help_requested();
    void notify_changed(bool on);

private:
    void add_events();

    bkt::EventJournal& FJournal;
    std::uint64_t FSeen = 0;
    QIcon FNoMark;
    std::unique_ptr<Ui::Tlog> ui;
};
