// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace bkt {

namespace {
// Remembers a quit request, because QCoreApplication::quit() does nothing before the event loop
// runs. One plain flag serves the whole process, without locking.
bool terminated = false;
}

void show_error(const QString& message) {
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), message);
}

void terminate_application() {
    terminated = true;
    QCoreApplication::quit();
}

bool application_terminated() {
    return terminated;
}

void reset_application_terminated() {
    terminated = false;
}

} // namespace bkt
