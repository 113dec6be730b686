#include "Singl_d3.h"

TSingleInstance::TSingleInstance(QObject* owner) : QObject(owner) {}
TSingleInstance::~TSingleInstance() = default;
void TSingleInstance::Loaded() {}
