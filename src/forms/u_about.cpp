#include "u_about.h"

int logo_frame = 0;

Tabout::Tabout(QWidget* parent) : QDialog(parent) { setObjectName("about"); }
