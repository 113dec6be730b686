// SPDX-License-Identifier: GPL-3.0-or-later
// Bokarti: starts the user's programs when a dial-up connection comes up.
#include "forms/u_main.h"
#include "forms/u_splash.h"
#include "platform/application.h"

#include <QApplication>
#include <exception>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bokarti"));
    QApplication::setApplicationDisplayName(QStringLiteral("Bokarti"));
    QApplication::setDesktopFileName(QStringLiteral("bkt"));
    // Dialogs close without ending the program; only the main window does.
    QApplication::setQuitOnLastWindowClosed(false);

    const bkt::MonotonicClock clock;
    try {
        std::unique_ptr<Tsplash> splash(new Tsplash(clock));
        splash->show();
        splash->repaint();
        new Tmain();
        splash->close();
    } catch (const std::exception& e) {
        // The splash is gone (unique_ptr) before the error shows.
        bkt::show_error(QString::fromLocal8Bit(e.what()));
        return 1;
    }
    if (!main_window || bkt::application_terminated()) {
        delete main_window.data();
        return 0;
    }
    const int status = QApplication::exec();
    delete main_window.data();
    return status;
}
