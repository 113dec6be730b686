// SPDX-License-Identifier: GPL-3.0-or-later
// Driving modal dialogs from widget tests: the interaction is queued before
// the code under test calls exec().
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs `action` once on the modal dialog named `name`, as soon as it is up.
inline void when_modal(const QString& name, std::function<void(QWidget*)> action) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name) return;
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start(10);
}
