// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_session.h"

#include "app/log.h"
#include "platform/linux/wayland_probe_linux.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <cstdio>
#include <map>
#include <optional>
#include <unistd.h>

namespace bkt {

namespace {

constexpr const char* buffer_variable = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
bool buffer_variable_ours = false;
constexpr const char* platform_variable = "QT_QPA_PLATFORM";
bool platform_variable_ours = false;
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

// Whether the Wayland compositor of this session offers to draw window frames
// itself (the xdg-decoration protocol); none where there is no Wayland
// session to ask, or the program will not run on it.
std::optional<bool> compositor_draws_frames() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("wayland")) return std::nullopt;
    const int fd = connect_to_wayland();
    if (fd < 0) return std::nullopt;
    // A compositor that has not answered in this time would hold up the start.
    const std::optional<bool> offered = wayland_offers(fd, "zxdg_decoration_manager_v1", 2000);
    ::close(fd);
    return offered;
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

namespace {

const QString notifications_service = QStringLiteral("org.freedesktop.Notifications");
const QString notifications_path = QStringLiteral("/org/freedesktop/Notifications");

// Hears which of our notifications the user clicked: only from the service
// that showed them, and only for the ids it gave.
class NotificationActions : public QObject {
    Q_OBJECT
public:
    explicit NotificationActions(QDBusConnection bus) : QObject(qApp) {
        bus.connect(notifications_service, notifications_path, notifications_service,
                    QStringLiteral("ActionInvoked"), this, SLOT(invoked(uint, QString)));
        bus.connect(notifications_service, notifications_path, notifications_service,
                    QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
    }
    void expect(uint id, std::function<void()> open) { FOpen[id] = std::move(open); }

private slots:
    void invoked(uint id, const QString& action) {
        const auto it = FOpen.find(id);
        if (it == FOpen.end() || action != QLatin1String("default")) return;
        const std::function<void()> open = it->second;
        open();
    }
    void closed(uint id, uint) { FOpen.erase(id); }

private:
    std::map<uint, std::function<void()>> FOpen;
};

NotificationActions* actions(const QDBusConnection& bus) {
    static QPointer<NotificationActions> kept;
    if (!kept) kept = new NotificationActions(bus);
    return kept;
}

} // namespace

void notify_desktop(const QString& summary, const QString& body, std::function<void()> not_shown,
                    std::function<void()> open) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lc_tray, "no session bus: no desktop notification either");
        if (not_shown) not_shown();
        return;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        notifications_service, notifications_path, notifications_service, QStringLiteral("Notify"));
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("bkt")}};
    QStringList action_list;
    if (open) {
        action_list << QStringLiteral("default")
                    << QCoreApplication::translate("Tmain", "Megnyitás");
        hints.insert(QStringLiteral("resident"), true);
    }
    // A notification that leads somewhere stays until it is read (0: never expires).
    notify << QStringLiteral("Bokarti") << 0u << QStringLiteral("bkt") << summary << body
           << action_list << hints << (open ? 0 : -1);
    if (open) actions(bus); // listening before the notification can be clicked
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [bus, open, not_shown = std::move(not_shown)](QDBusPendingCallWatcher* call) {
                         const QDBusPendingReply<uint> reply = *call;
                         if (reply.isError()) {
                             qCInfo(lc_tray, "no desktop notification shown: %ls",
                                    qUtf16Printable(reply.error().message()));
                             if (not_shown) not_shown();
                         } else {
                             qCInfo(lc_tray, "desktop notification shown");
                             if (open) actions(bus)->expect(reply.value(), open);
                         }
                         call->deleteLater();
                     });
}

void prefer_shared_memory_buffers() {
    if (qEnvironmentVariableIsSet(buffer_variable)) return;
    if (const std::optional<bool> frames = compositor_draws_frames(); frames && !*frames) {
        // Qt draws window frames only with a GPU buffer integration, which
        // loads the whole OpenGL stack (three times the memory). The X server
        // of such a desktop (GNOME's Xwayland) has the desktop's own frames.
        if (!qEnvironmentVariableIsSet(platform_variable) &&
            !qEnvironmentVariableIsEmpty("DISPLAY")) {
            qCInfo(lc_tray, "the Wayland compositor draws no window frames: the windows go "
                            "on its X server, whose window manager does");
            // Wayland still, with Qt's own frames, where no X server answers.
            qputenv(platform_variable, "xcb;wayland");
            platform_variable_ours = true;
        } else {
            qCInfo(lc_tray, "the Wayland compositor draws no window frames: Qt draws them, "
                            "with GPU buffers");
        }
        return;
    }
    // No such integration exists, so the plugin draws into shared memory.
    qputenv(buffer_variable, "shm");
    buffer_variable_ours = true;
    next_handler = qInstallMessageHandler(drop_buffer_report);
}

void settle_buffer_choice() {
    if (platform_variable_ours) {
        qunsetenv(platform_variable);
        platform_variable_ours = false;
    }
    if (!buffer_variable_ours) return;
    // Qt reads the variable once, when it is first asked about OpenGL.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QOpenGLContext::supportsThreadedOpenGL();
    qunsetenv(buffer_variable);
    buffer_variable_ours = false;
}

} // namespace bkt

namespace bkt {

void load_libraries_from_system() {}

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

#include "desktop_session_linux.moc"
