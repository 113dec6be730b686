// The about box.
#pragma once

#include <QDialog>

extern int logo_frame;

class Tabout : public QDialog {
    Q_OBJECT
public:
    explicit Tabout(QWidget* parent = nullptr);
};
