// SPDX-License-Identifier: GPL-3.0-or-later
// Who made the program and where to reach them, as the about box shows it.
// The addresses are placeholders under the reserved example domains.
#pragma once

#include <QtGlobal>

namespace bkt::about {

inline constexpr const char* author = QT_TRANSLATE_NOOP("Tabout", "Bokarti fejlesztői");
inline constexpr const char* email = "bokarti@example.org";
inline constexpr const char* web1 = "https://www.example.org/bokarti/";
inline constexpr const char* web2 = "https://example.com/bokarti/";
inline constexpr const char* web3 = "https://example.net/bokarti/";

} // namespace bkt::about
