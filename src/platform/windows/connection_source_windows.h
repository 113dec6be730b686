// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/detector.h"
#include "platform/windows/ras_records.h"

namespace bkt {

// The dial-up connection as the remote access service reports it: the first
// active connection and the address that PPP negotiated on it. Its failed
// answers count as no connection, as the service's rules have it.
class WindowsConnectionSource : public ConnectionSource {
public:
    // The service's own calls, or those given (which must outlive the source).
    explicit WindowsConnectionSource(const ras::RasApi* api = nullptr) : FApi(api) {}
    std::optional<std::string> address() override;
    ConnectionInfo connection() const override { return FInfo; }

private:
    const ras::RasApi* FApi;
    ConnectionInfo FInfo;
};

} // namespace bkt
