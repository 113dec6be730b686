// The program list dialog.
#pragma once

#include <QDialog>

extern int edit_prgs_count;

class Tprograms : public QDialog {
    Q_OBJECT
public:
    explicit Tprograms(QWidget* parent = nullptr);
};
