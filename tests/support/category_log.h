// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the messages of one logging category while it lives, for tests that
// check what the program tells its log. One at a time.
#pragma once

#include <QLoggingCategory>
#include <QStringList>
#include <cstring>

class CategoryLog {
public:
    explicit CategoryLog(const char* category) {
        FCategory = category;
        FLines = &FKept;
        FPrevious = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (context.category && std::strcmp(context.category, FCategory) == 0)
                    *FLines << text;
            });
    }
    ~CategoryLog() {
        qInstallMessageHandler(FPrevious);
        FLines = nullptr;
    }
    CategoryLog(const CategoryLog&) = delete;
    CategoryLog& operator=(const CategoryLog&) = delete;
    const QStringList& lines() const { return FKept; }

private:
    static inline const char* FCategory = nullptr;
    static inline QStringList* FLines = nullptr;
    QStringList FKept;
    QtMessageHandler FPrevious = nullptr;
};
