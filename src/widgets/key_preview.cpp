// SPDX-License-Identifier: GPL-3.0-or-later
#include "key_preview.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

namespace bkt {

KeyPreview::KeyPreview(QWidget* form, std::function<bool(QKeyEvent*)> handler)
    : QObject(form), FHandler(std::move(handler)) {
    watch(form);
}

void KeyPreview::watch(QObject* object) {
    if (!object->isWidgetType()) return;
    object->installEventFilter(this);
    for (QObject* child : object->children())
        watch(child);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        watch(static_cast<QChildEvent*>(event)->child());
    } else if (event->type() == QEvent::KeyPress) {
        // A key goes first to one widget and, if that passes it on, up to the
        // form: the form sees it once, where it first arrives. That is where a
        // key from the window system is still spontaneous, or else the focus.
        auto* widget = static_cast<QWidget*>(watched);
        // A dialog the form opens is a window of its own, with its own keys.
        if (widget->window() != parent()) return false;
        QWidget* focus = widget->window()->focusWidget();
        if (event->spontaneous() || widget == focus || (!focus && widget == widget->window()))
            return FHandler(static_cast<QKeyEvent*>(event));
    }
    return false;
}

bool is_help_key(const QKeyEvent* event) {
    return event->key() == Qt::Key_F1;
}

} // namespace bkt
