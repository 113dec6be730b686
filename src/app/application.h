// SPDX-License-Identifier: GPL-3.0-or-later
// The application object's few services that forms and components rely on.
#pragma once

#include <QString>

namespace bkt {

// The standard error display: a message box with the error's text.
void show_error(const QString& message);

// Asks the message loop to end. Before the loop runs (during the splash wait)
// the request is remembered, and the loop is then not entered at all.
void terminate_application();
bool application_terminated();
void reset_application_terminated(); // for tests

} // namespace bkt
