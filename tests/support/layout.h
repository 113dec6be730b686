// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a dialog against its drawn layout: a fixed size with a close box
// and neither minimise nor maximise, and each control found by its object
// name, at its place, with its text.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <optional>

struct Placed {
    const char* name;
    QRect geometry;
    // The caption or contents of a label, a line edit or a button, when given.
    std::optional<QString> text = std::nullopt;
    // When given, the control found by name must be this one.
    const QWidget* widget = nullptr;
};

inline QString describe(const QRect& r) {
    return QStringLiteral("(%1, %2, %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What differs from the layout, one line each; empty when it all matches.
// Every button carries a picture.
inline QString dialog_faults(const QWidget* dialog, QSize size,
                             std::initializer_list<Placed> controls) {
    QString faults;
    auto fault = [&](const QString& line) { faults += line + QLatin1Char('\n'); };
    if (dialog->size() != size)
        fault(QStringLiteral("size %1x%2").arg(dialog->width()).arg(dialog->height()));
    if (dialog->minimumSize() != dialog->maximumSize()) fault(QStringLiteral("not of fixed size"));
    if (dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        fault(QStringLiteral("has a minimise or maximise button"));
    if (!(dialog->windowFlags() & Qt::WindowCloseButtonHint))
        fault(QStringLiteral("has no close box"));
    for (const Placed& c : controls) {
        const QString name = QLatin1String(c.name);
        auto* widget = dialog->findChild<QWidget*>(name);
        if (!widget || (c.widget && widget != c.widget)) {
            fault(name + QStringLiteral(": not found under its name"));
            continue;
        }
        if (widget->geometry() != c.geometry)
            fault(name + QStringLiteral(": at ") + describe(widget->geometry()) +
                  QStringLiteral(", drawn at ") + describe(c.geometry));
        QString text;
        bool has_text = true;
        if (auto* l = qobject_cast<QLabel*>(widget))
            text = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(widget))
            text = e->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(widget))
            text = b->text();
        else
            has_text = false;
        if (c.text && has_text && text != *c.text)
            fault(name + QStringLiteral(": text \"") + text + QStringLiteral("\", expected \"") +
                  *c.text + QLatin1Char('"'));
        if (auto* b = qobject_cast<QAbstractButton*>(widget); b && b->icon().isNull())
            fault(name + QStringLiteral(": no picture"));
    }
    return faults;
}
