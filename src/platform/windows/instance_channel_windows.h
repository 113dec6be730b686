// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/instance_message.h"

#include <windows.h>

#include <cstdint>
#include <deque>
#include <utility>

namespace bkt {

// The instances' exchange as a registered window message, named after the
// channel, posted to every top-level window: wParam and lParam carry the
// message. Each instance receives it in a hidden top-level window of its own.
// Which instance is the older one is decided once, atomically, by a named
// mutex: its holder hears only newer instances, everyone else only the
// holder, so two copies started at the same moment never both answer.
class WindowsInstanceChannel : public InstanceChannel {
public:
    WindowsInstanceChannel() = default;
    WindowsInstanceChannel(const WindowsInstanceChannel&) = delete;
    WindowsInstanceChannel& operator=(const WindowsInstanceChannel&) = delete;
    ~WindowsInstanceChannel() override;

    bool open(const std::string& name, Receiver receive) override;
    void post(const InstanceMessage& message) override;
    void deliver_waiting() override;

private:
    static LRESULT CALLBACK window_proc(HWND window, UINT id, WPARAM wparam, LPARAM lparam);
    void receive(WPARAM wparam, LPARAM lparam);

    HWND FWindow = nullptr;
    HANDLE FMutex = nullptr;
    bool FHolder = false;
    UINT FMessageId = 0;
    Receiver FReceive;
    // What this channel posted lately: the broadcast reaches its own window too.
    std::deque<std::pair<std::uint32_t, std::uint32_t>> FSent;
};

} // namespace bkt
