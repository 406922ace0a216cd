# SPDX-License-Identifier: GPL-3.0-or-later
# Changes to the package system: APT's plan, the confirmed run, the window that follows the system.
am_add_test(tst_aptplan SOURCES tst_aptplan.cpp)
am_add_test(tst_aptrun SOURCES tst_aptrun.cpp)
