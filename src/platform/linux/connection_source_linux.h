// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/detector.h"

namespace bkt {

// The dial-up connection as the kernel shows it: the one interface of link type
// PPP that is up, and its first IPv4 address.
class LinuxConnectionSource : public ConnectionSource {
public:
    std::string address() override;
    ConnectionInfo connection() const override { return FInfo; }

private:
    ConnectionInfo FInfo;
};

} // namespace bkt
