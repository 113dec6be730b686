#include "connection_source_linux.h"

namespace bkt {

std::string LinuxConnectionSource::address() { return {}; }

} // namespace bkt
