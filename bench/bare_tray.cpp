// SPDX-License-Identifier: GPL-3.0-or-later
// The smallest Qt tray program worth the name, to measure Bokarti against: a
// still icon, a tooltip and a menu with one item.
//   bench_bare_tray [--tick]   --tick also wakes it once a second, doing nothing,
//                              to show what any such timer costs on this machine
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0, 120, 0));
        p.drawEllipse(picture.rect().adjusted(1, 1, -1, -1));
    }
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    QSystemTrayIcon tray{QIcon(picture)};
    tray.setToolTip(QStringLiteral("bare tray"));
    tray.setContextMenu(&menu);
    tray.show();
    QTimer tick;
    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, [] {});
    if (argc > 1 && std::strcmp(argv[1], "--tick") == 0) tick.start();
    return QApplication::exec();
}
