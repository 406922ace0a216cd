# SPDX-License-Identifier: GPL-3.0-or-later
# Changes to the package system: APT's plan, the confirmed run, the window that follows the system.
am_add_test(tst_aptplan SOURCES tst_aptplan.cpp)
am_add_test(tst_aptrun SOURCES tst_aptrun.cpp)
am_add_test(tst_debconf SOURCES tst_debconf.cpp)
am_add_test(tst_aptprogress SOURCES tst_aptprogress.cpp)
am_add_test(tst_apttaskcontroller SOURCES tst_apttaskcontroller.cpp TIMEOUT 120)
am_add_test(tst_removalflow GUI SOURCES tst_removalflow.cpp TIMEOUT 120)
am_add_test(tst_outcometexts GUI SOURCES tst_outcometexts.cpp)

# Real APT and dpkg as root: throwaway packages removed through the window. Changes the
# system, so scripts/ci.d/40-apt.sh runs it on its own instead of CTest.
add_executable(tst_apt_system tst_apt_system.cpp)
target_link_libraries(tst_apt_system PRIVATE zelk-app-manager-gui am-test-support)
am_test_headers(tst_apt_system GUI)
