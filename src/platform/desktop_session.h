// SPDX-License-Identifier: GPL-3.0-or-later
// What the program asks of the desktop session besides its tray: a
// notification, how Qt draws on Wayland, window focus and placement, and where
// the command line's words go.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QUrl;
class QWidget;

namespace bkt {

// Shows a desktop notification through org.freedesktop.Notifications on the
// session bus, without waiting; logs (bkt.tray) whether a service took it,
// and calls `not_shown` later when none did (at once where there is none).
// With `open`, the notification stays until the user dismisses it, and
// clicking it (its default action) calls `open`.
void notify_desktop(const QString& summary, const QString& body,
                    std::function<void()> not_shown = {}, std::function<void()> open = {});

// Before the application object: on Wayland, windows are drawn into shared
// memory only, so no OpenGL stack is loaded; where the compositor draws no
// window frames, they go on its X server where it has one. A choice the user
// made stays.
void prefer_shared_memory_buffers();
// After the application object: settles the choice, so the programs started
// later inherit none of it.
void settle_buffer_choice();

// Before the application object: the activation token the launcher gave this
// start, taken out of the environment so that the programs started later do
// not inherit it; empty where there is none.
std::string take_activation_token();
// Gives `window` the keys; a Wayland compositor allows that only with the
// token that a newer start's launcher made.
void activate_window(QWidget* window, const std::string& activation_token);
// The compositor places windows itself and lets no client move them.
bool compositor_places_windows();

// First thing: the system's own libraries are loaded from the system's
// folder, never from the program's folder or the working folder, where a
// file of the same name may have been put.
void load_libraries_from_system();

// Before anything is printed: a windowed program started from a console
// prints there.
void reach_console();
// A failure of the command line (one line, no ending): on standard error where
// that reaches someone, else in a message box.
void tell_command_line_error(const QString& text);
// Text for standard output (the help, the version): in a console as its own
// characters, elsewhere as UTF-8.
void print_output(const QString& text);

// Opens a document in the desktop's program for it, without waiting; `failed`
// is told why, now or once the opener has given up.
void open_document(const QUrl& url, const std::function<void(const QString& why)>& failed);

} // namespace bkt
