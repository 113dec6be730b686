// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/instance_channel_windows.h"

#include "app/log.h"
#include "platform/windows/text_windows.h"

#include <algorithm>

namespace bkt {

namespace {
constexpr wchar_t window_class[] = L"BokartiInstanceChannel";
}

WindowsInstanceChannel::~WindowsInstanceChannel() {
    if (FWindow) DestroyWindow(FWindow);
    if (FMutex) CloseHandle(FMutex);
}

bool WindowsInstanceChannel::open(const std::string& name, Receiver receive) {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &window_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = window_class;
        return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!registered) {
        qCWarning(lc_instance, "cannot register the channel's window class (error %lu)",
                  GetLastError());
        return false;
    }
    FReceive = std::move(receive);
    FMessageId = RegisterWindowMessageA(name.c_str());
    const std::wstring title = wide_text(name);
    // Top-level (a message-only window gets no broadcasts), never shown. Made
    // before the mutex is asked for: whoever then finds the mutex taken knows
    // that its holder's window already hears the announcement.
    FWindow = CreateWindowExW(WS_EX_TOOLWINDOW, window_class, title.c_str(), WS_POPUP, 0, 0, 0, 0,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (FWindow)
        SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    else
        qCWarning(lc_instance, "cannot create the channel's window (error %lu)", GetLastError());
    // Per session, as the broadcast is; the system ends the hold with the process.
    const std::wstring mutex_name = L"Local\\" + title;
    FMutex = CreateMutexW(nullptr, FALSE, mutex_name.c_str());
    const DWORD error = GetLastError();
    if (!FMutex) {
        qCWarning(lc_instance, "cannot create the channel's mutex (error %lu)", error);
        // Then another instance's window is the best sign there is.
        HWND other = FindWindowExW(nullptr, nullptr, window_class, title.c_str());
        if (other == FWindow) other = FindWindowExW(nullptr, other, window_class, title.c_str());
        FHolder = other == nullptr;
        return !FHolder;
    }
    FHolder = error != ERROR_ALREADY_EXISTS;
    return !FHolder;
}

void WindowsInstanceChannel::post(const InstanceMessage& message) {
    if (!FMessageId) return;
    FSent.emplace_back(message.wparam, message.lparam);
    if (FSent.size() > 8) FSent.pop_front();
    // The message's own eight bytes: a token has no room in a window message.
    PostMessageA(HWND_BROADCAST, FMessageId, message.wparam, message.lparam);
}

void WindowsInstanceChannel::deliver_waiting() {
    MSG message;
    while (FWindow && FMessageId &&
           PeekMessageW(&message, FWindow, FMessageId, FMessageId, PM_REMOVE))
        DispatchMessageW(&message);
}

LRESULT CALLBACK WindowsInstanceChannel::window_proc(HWND window, UINT id, WPARAM wparam,
                                                     LPARAM lparam) {
    auto* channel =
        reinterpret_cast<WindowsInstanceChannel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (channel && id == channel->FMessageId && id != 0) {
        channel->receive(wparam, lparam);
        return 0;
    }
    return DefWindowProcW(window, id, wparam, lparam);
}

void WindowsInstanceChannel::receive(WPARAM wparam, LPARAM lparam) {
    InstanceMessage message{static_cast<std::uint32_t>(wparam), static_cast<std::uint32_t>(lparam)};
    const auto own =
        std::find(FSent.begin(), FSent.end(), std::pair(message.wparam, message.lparam));
    if (own != FSent.end()) {
        FSent.erase(own);
        return;
    }
    const std::string bytes = encode_instance_message(message);
    if (const std::optional<InstanceMessage> known = decode_instance_message(bytes))
        message = *known;
    // The holder hears newer instances; the rest hear only the holder's
    // answer, and an announcement that reaches them is nobody's business.
    if (!FHolder && message.wparam != instance_answer) return;
    const InstancePeer from = FHolder ? InstancePeer::Newer : InstancePeer::Older;
    if (FReceive) FReceive(message, from);
}

} // namespace bkt
