// Keeps the program to one running instance per user.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(QObject* owner);
    ~TSingleInstance() override;
    // Called when the owning form has all its components, before its FormCreate.
    void Loaded();
};
