// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_session.h"

#include "app/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QVariantMap>
#include <QWidget>
#include <cstdio>

namespace bkt {

namespace {

constexpr const char* buffer_variable = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
bool buffer_variable_ours = false;
QtMessageHandler next_handler = nullptr;

// Qt's Wayland plugin reports that it loads no GPU buffer integration, which
// is what was asked of it.
void drop_buffer_report(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && context.category &&
        qstrcmp(context.category, "qt.qpa.wayland") == 0 &&
        (message.startsWith(QLatin1String("Failed to load client buffer integration")) ||
         message.startsWith(QLatin1String("Available client buffer integrations"))))
        return;
    next_handler(type, context, message);
}

} // namespace

std::string take_activation_token() {
    const std::string token = qgetenv("XDG_ACTIVATION_TOKEN").toStdString();
    qunsetenv("XDG_ACTIVATION_TOKEN");
    return token;
}

void activate_window(QWidget* window, const std::string& activation_token) {
    // Qt takes the token from the environment and drops it.
    const bool token = !activation_token.empty() && compositor_places_windows();
    if (token) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activation_token));
    window->activateWindow();
    // Not left for the programs this instance starts.
    if (token) qunsetenv("XDG_ACTIVATION_TOKEN");
}

bool compositor_places_windows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void notify_desktop(const QString& summary, const QString& body, std::function<void()> not_shown) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lc_tray, "no session bus: no desktop notification either");
        if (not_shown) not_shown();
        return;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QStringLiteral("Bokarti") << 0u << QStringLiteral("bkt") << summary << body
           << QStringList() << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("bkt")}}
           << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [not_shown = std::move(not_shown)](QDBusPendingCallWatcher* call) {
                         const QDBusPendingReply<uint> reply = *call;
                         if (reply.isError()) {
                             qCInfo(lc_tray, "no desktop notification shown: %ls",
                                    qUtf16Printable(reply.error().message()));
                             if (not_shown) not_shown();
                         } else {
                             qCInfo(lc_tray, "desktop notification shown");
                         }
                         call->deleteLater();
                     });
}

void prefer_shared_memory_buffers() {
    if (qEnvironmentVariableIsSet(buffer_variable)) return;
    // No such integration exists, so the plugin draws into shared memory.
    qputenv(buffer_variable, "shm");
    buffer_variable_ours = true;
    next_handler = qInstallMessageHandler(drop_buffer_report);
}

void settle_buffer_choice() {
    if (!buffer_variable_ours) return;
    // Qt reads the variable once, when it is first asked about OpenGL.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QOpenGLContext::supportsThreadedOpenGL();
    qunsetenv(buffer_variable);
    buffer_variable_ours = false;
}

} // namespace bkt

namespace bkt {

void reach_console() {}

void tell_command_line_error(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

void print_output(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
}

} // namespace bkt
