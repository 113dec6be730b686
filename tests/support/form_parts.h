// SPDX-License-Identifier: GPL-3.0-or-later
// A form's controls by their object names, as the form files name them.
#pragma once

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QtGlobal>
#include <memory>

// A missing control ends the run: every later step would act on nothing.
template <class T> T* part(const QObject* form, const char* name) {
    T* found = form ? form->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found) qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

template <class T> T* part(const QObject& form, const char* name) {
    return part<T>(&form, name);
}

template <class T, class Form> T* part(const std::unique_ptr<Form>& form, const char* name) {
    return part<T>(form.get(), name);
}
