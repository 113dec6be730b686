// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoolTrayIcon.h"

#include "app/log.h"
#include "platform/services.h"
#include "platform/tray_watch.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIconEngine>
#include <QStyleHints>
#include <optional>

namespace {

// Qt decides between its StatusNotifierItem and XEmbed backends once per
// process, when the first tray icon is made (or availability asked), from
// whether a StatusNotifierItem host is registered at that moment.
std::optional<bool> qt_tray_backend_is_sni;

// An icon as a tray gets it. A StatusNotifierItem host is sent every size the
// icon names, on each animation step, so it names the fewest Qt accepts: one
// up to 22 pixels and one up to 64, the larger for the screen's ratio.
// Anything else asks for the size it docks at, and only that one is drawn.
class TrayIconEngine : public QIconEngine {
public:
    explicit TrayIconEngine(QIcon source) : FSource(std::move(source)) {}

    QIconEngine* clone() const override { return new TrayIconEngine(FSource); }
    QString key() const override { return QStringLiteral("bkt-tray"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        const int large = qMin(64, qRound(32 * ratio));
        return {QSize(22, 22), QSize(large, large)};
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return FSource.actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return FSource.pixmap(size, 1.0, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        FSource.paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    QIcon FSource;
};

QIcon tray_sized(const QIcon& icon) {
    return icon.isNull() ? icon : QIcon(new TrayIconEngine(icon));
}

} // namespace

void TPopupMenu::setAutoPopup(bool on) {
    if (FAutoPopup == on) return;
    FAutoPopup = on;
    emit auto_popup_changed(on);
}

TCoolTrayIcon::TCoolTrayIcon(QObject* owner, std::unique_ptr<bkt::TrayWatch> watch)
    : QObject(owner), FWatch(watch.release()) {
    if (FWatch) FWatch->setParent(this);
    FCycleTimer.setInterval(50);
    connect(&FCycleTimer, &QTimer::timeout, this, &TCoolTrayIcon::cycle);
    if (!FWatch) return;
    connect(FWatch, &bkt::TrayWatch::tray_changed, this, [this] {
        if (!FShown) return;
        if (!FTray)
            create_tray_if_present();
        else if (!host_draws_menu() && FWatch->xembed_tray())
            log_found(false); // the icon that waited docks now
    });
    connect(FWatch, &bkt::TrayWatch::watcher_restarted, this, [this] {
        // A new watcher knows no items: ours must register with it again.
        if (FTray && host_draws_menu()) register_again();
    });
}

TCoolTrayIcon::~TCoolTrayIcon() {
    if (FTray) FTray->hide();
}

void TCoolTrayIcon::setIconList(const QList<QIcon>& icons) {
    FIconList = icons;
    FTrayIcons.clear();
    for (const QIcon& icon : icons)
        FTrayIcons.append(tray_sized(icon));
    setIconIndex(FIconIndex);
}

void TCoolTrayIcon::setIconIndex(int index) {
    FIconIndex = index;
    if (FTray && index >= 0 && index < FTrayIcons.size()) FTray->setIcon(FTrayIcons.at(index));
}

void TCoolTrayIcon::setCycleIcons(bool on) {
    FCycleIcons = on;
    if (on) {
        setIconIndex(0);
        FCycleTimer.start();
    } else {
        FCycleTimer.stop();
    }
}

void TCoolTrayIcon::cycle() {
    if (FIconList.isEmpty()) return;
    setIconIndex(FIconIndex + 1 >= FIconList.size() ? 0 : FIconIndex + 1);
}

void TCoolTrayIcon::setHint(const QString& hint) {
    FHint = hint;
    apply_hint();
}

void TCoolTrayIcon::show_balloon(const QString& title, const QString& text,
                                 QSystemTrayIcon::MessageIcon icon, int milliseconds) {
    if (FTray) FTray->showMessage(title, text, icon, milliseconds);
}

void TCoolTrayIcon::setShowHint(bool on) {
    FShowHint = on;
    apply_hint();
}

void TCoolTrayIcon::apply_hint() {
    if (FTray) FTray->setToolTip(FShowHint ? FHint : QString());
}

void TCoolTrayIcon::setPopupMenu(TPopupMenu* menu) {
    if (FPopupMenu) disconnect(FPopupMenu, nullptr, this, nullptr);
    FPopupMenu = menu;
    if (!menu) return;
    connect(menu, &TPopupMenu::auto_popup_changed, this, &TCoolTrayIcon::apply_auto_popup);
    apply_auto_popup(menu->AutoPopup());
}

bool TCoolTrayIcon::host_draws_menu() const {
    return qt_tray_backend_is_sni.value_or(false);
}

bool TCoolTrayIcon::in_tray() const {
    if (!FTray) return false;
    // No watch: the system's notification area is always there.
    if (!FWatch) return true;
    return host_draws_menu() ? FWatch->status_notifier_host() : FWatch->xembed_tray();
}

bool TCoolTrayIcon::menu_for_host() const {
    return FPopupMenu && FPopupMenu->AutoPopup() && host_draws_menu();
}

void TCoolTrayIcon::apply_auto_popup(bool on) {
    if (!on) {
        // Closing the menu keeps a dialog from opening under a menu still up.
        FPopupMenu->hide();
    }
    // A StatusNotifierItem host shows the menu itself, whenever it likes, and
    // learns of it only when the icon registers: so the icon registers anew,
    // without the menu while it is off and with it again afterwards.
    if (!FTray || !host_draws_menu() || (FTray->contextMenu() == FPopupMenu) == on) return;
    QSystemTrayIcon* old = FTray.release();
    old->disconnect(this);
    old->hide();
    old->deleteLater(); // the switch may come from one of its own menu's items
    create_tray();
}
void TCoolTrayIcon::handle_activation(QSystemTrayIcon::ActivationReason reason) {
    const bool menu_on = FPopupMenu && FPopupMenu->AutoPopup();
    bool double_click = reason == QSystemTrayIcon::DoubleClick;
    if (reason == QSystemTrayIcon::Trigger) {
        // StatusNotifierItem hosts report a double-click as two activations.
        const int interval = QApplication::styleHints()->mouseDoubleClickInterval();
        double_click = FLastTrigger.isValid() && FLastTrigger.elapsed() <= interval;
        if (double_click)
            FLastTrigger.invalidate();
        else
            FLastTrigger.start();
    } else if (double_click) {
        FLastTrigger.invalidate();
    }
    // Later, not from here: a StatusNotifierItem host's click is a bus call
    // that holds the item's connection until it returns, and a modal dialog
    // would keep the old item listed beside the new one while it is open.
    if (double_click && menu_on && FPopupMenu->defaultAction())
        QMetaObject::invokeMethod(FPopupMenu->defaultAction(), &QAction::trigger,
                                  Qt::QueuedConnection);
    if (reason == QSystemTrayIcon::Context && menu_on &&
        (!FTray || FTray->contextMenu() != FPopupMenu))
        FPopupMenu->popup(QCursor::pos());
}

void TCoolTrayIcon::show() {
    FShown = true;
    if (FTray)
        FTray->show();
    else
        create_tray_if_present();
}

void TCoolTrayIcon::hide() {
    FShown = false;
    if (FTray) FTray->hide();
}

// A panel started after us (autostart) has no tray yet. Qt settles on its
// backend with the first icon, so none is made before a tray is there; the
// program does its job meanwhile.
void TCoolTrayIcon::create_tray_if_present() {
    // No watch: the system always has its notification area.
    if (!FWatch) qt_tray_backend_is_sni = false;
    if (qt_tray_backend_is_sni.has_value()) {
        // Qt has chosen already; its XEmbed icon waits for a tray by itself.
        create_tray();
        return;
    }
    // The watch's first answer comes back here.
    if (!FWatch->answered()) return;
    const bool sni = FWatch->status_notifier_host();
    if (sni || FWatch->xembed_tray()) {
        log_found(sni);
    } else {
        if (!FWaitLogged) qCInfo(bkt::lc_tray, "no notification area yet: waiting for one");
        FWaitLogged = true;
        // Without a bus only an XEmbed tray can come, and Qt's icon waits for it.
        if (FWatch->session_bus()) return;
    }
    qt_tray_backend_is_sni = sni;
    create_tray();
}

void TCoolTrayIcon::log_found(bool sni) {
    if (FFoundLogged) return;
    FFoundLogged = true;
    qCInfo(bkt::lc_tray, "notification area found: %s",
           sni ? "StatusNotifierItem host" : "XEmbed tray");
}

void TCoolTrayIcon::create_tray() {
    FTray = std::make_unique<QSystemTrayIcon>();
    connect(FTray.get(), &QSystemTrayIcon::activated, this, &TCoolTrayIcon::handle_activation);
    setIconIndex(FIconIndex);
    apply_hint();
    if (menu_for_host()) FTray->setContextMenu(FPopupMenu);
    FTray->show();
}

// Qt tries this itself, but as soon as the watcher's name appears, which is
// often before the watcher answers.
void TCoolTrayIcon::register_again() {
    qCInfo(bkt::lc_tray, "notification area restarted: registering the icon again");
    FTray->hide();
    FTray->show();
}
