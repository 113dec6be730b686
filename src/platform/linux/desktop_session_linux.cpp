// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_session.h"

#include "app/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QProcess>
#include <QUrl>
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

void notify_desktop(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lc_tray, "no session bus: no desktop notification either");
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
                     [](QDBusPendingCallWatcher* call) {
                         const QDBusPendingReply<uint> reply = *call;
                         if (reply.isError())
                             qCInfo(lc_tray, "no desktop notification shown: %ls",
                                    qUtf16Printable(reply.error().message()));
                         else
                             qCInfo(lc_tray, "desktop notification shown");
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

// xdg-open rather than Qt's own opener, whose answer says only that it was
// started: a desktop without a browser must be told, not left silent.
void open_document(const QUrl& url, const std::function<void(const QString& why)>& failed) {
    // Not owned: a program that ends while the browser is open must not end it too.
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({url.toString(QUrl::FullyEncoded)});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         failed(QStringLiteral("xdg-open: ") + opener->errorString());
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, failed](int status, QProcess::ExitStatus how) {
                         if (how != QProcess::NormalExit)
                             failed(QStringLiteral("xdg-open crashed"));
                         else if (status != 0)
                             failed(QStringLiteral("xdg-open ended with status %1").arg(status));
                         opener->deleteLater();
                     });
    opener->start();
}

} // namespace bkt
