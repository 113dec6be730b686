// SPDX-License-Identifier: GPL-3.0-or-later
// Lets a form see every key press before its controls do, as the forms' F1
// handling needs: the handler runs first and may swallow the key.
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace bkt {

class KeyPreview : public QObject {
public:
    // `handler` returns true when it consumed the key.
    KeyPreview(QWidget* form, std::function<bool(QKeyEvent*)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    std::function<bool(QKeyEvent*)> FHandler;
};

// F1 with any modifier.
bool is_help_key(const QKeyEvent* event);

} // namespace bkt
