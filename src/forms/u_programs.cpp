#include "u_programs.h"

Tprograms::Tprograms(QWidget* parent) : QDialog(parent) { setObjectName("programs"); }
