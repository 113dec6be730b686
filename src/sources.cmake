# SPDX-License-Identifier: GPL-3.0-or-later
# The files of the core and of each platform folder, which src/CMakeLists.txt
# builds from: the Linux program and bkt.exe differ only in their folder.

# Standard C++ only, so the core is tested without Qt and builds for Windows too.
set(bkt_core_sources
  core/prgtable.cpp
  core/inifile.cpp
  core/pathrules.cpp
  core/launch.cpp
  core/detector.cpp
  core/instance_message.cpp
  core/startup.cpp
  core/monotonic_clock.cpp
  core/codepage.cpp
  core/entry_text.cpp
  core/autostart.cpp
  core/event_log.cpp
  core/texts.cpp
  core/language.cpp
)

# Standard C++ as well: the settings file's calls on disk, which the fuzzer
# (tests/fuzz) builds together with the core.
set(bkt_linux_file_sources
  platform/linux/file_ops_linux.cpp
)

set(bkt_linux_sources
  platform/linux/autostart_linux.cpp
  platform/linux/connection_source_linux.cpp
  platform/linux/program_starter_linux.cpp
  platform/linux/child_reaper_linux.cpp
  platform/linux/instance_channel_linux.cpp
  platform/linux/runtime_folder_linux.cpp
  platform/linux/services_linux.cpp
  platform/linux/tray_watch_linux.cpp
  ${bkt_linux_file_sources}
  platform/linux/desktop_session_linux.cpp
  platform/linux/wayland_probe_linux.cpp
)

set(bkt_windows_sources
  platform/windows/autostart_windows.cpp
  platform/windows/connection_source_windows.cpp
  platform/windows/program_starter_windows.cpp
  platform/windows/services_windows.cpp
  platform/windows/file_ops_windows.cpp
  platform/windows/desktop_session_windows.cpp
  platform/windows/instance_channel_windows.cpp
  platform/windows/text_windows.cpp
)
