# SPDX-License-Identifier: GPL-3.0-or-later
# Installing a chosen repository version: Debian's version syntax and order, the suites of
# the repository versions, what a choice means given the installed version.
am_add_test(tst_versions SOURCES tst_versions.cpp)
am_add_test(tst_versionchoice GUI SOURCES tst_versionchoice.cpp TIMEOUT 120)
# It reads the built zh_CN catalogue.
add_dependencies(tst_versionchoice translations)
# Changes marked on several rows, applied in one run.
am_add_test(tst_marks GUI SOURCES tst_marks.cpp TIMEOUT 120)

# Real APT as root on a local repository: changes the system, so scripts/ci.d/41-install.sh
# runs it on its own instead of CTest.
add_executable(tst_install_system tst_install_system.cpp)
target_link_libraries(tst_install_system PRIVATE zelk-app-manager-gui am-test-support)
am_test_headers(tst_install_system GUI)

# Holds and leftovers with the real APT and dpkg as root: scripts/ci.d/43-leftovers.sh runs it.
add_executable(tst_leftovers_system tst_leftovers_system.cpp)
target_link_libraries(tst_leftovers_system PRIVATE zelk-app-manager-gui am-test-support)
am_test_headers(tst_leftovers_system GUI)

# Package files: what they are, how they stand, the dialog and the window's ways to open one.
am_add_test(tst_debinstall GUI SOURCES tst_debinstall.cpp TIMEOUT 120)

# Taking past runs back with the real APT, as root; scripts/ci.d/41-install.sh runs it too.
add_executable(tst_undo_system tst_undo_system.cpp)
target_link_libraries(tst_undo_system PRIVATE zelk-app-manager-gui am-test-support)
am_test_headers(tst_undo_system GUI)
