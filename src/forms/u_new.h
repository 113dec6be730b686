// The program entry dialog.
#pragma once

#include <QDialog>

class Tnew : public QDialog {
    Q_OBJECT
public:
    explicit Tnew(QWidget* parent = nullptr);
};
