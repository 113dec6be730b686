#include "u_new.h"

Tnew::Tnew(QWidget* parent) : QDialog(parent) { setObjectName("new"); }
