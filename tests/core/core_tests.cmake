# SPDX-License-Identifier: GPL-3.0-or-later
# The core's tests, test_<unit>.cpp beside this file, run on Linux and under
# Wine alike.
set(bkt_core_units prgtable inifile pathrules startup instance_message launch codepage
    autostart event_log language)
