#include "program_starter_linux.h"

namespace bkt {

void LinuxProgramStarter::open(const std::string&, const std::string&, const std::string&) {}

} // namespace bkt
