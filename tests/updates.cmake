# SPDX-License-Identifier: GPL-3.0-or-later
# What can be upgraded: APT's candidates read through libapt-pkg on a fixture tree, checked
# against apt-cache policy; the upgrade tasks and their plans.
am_add_test(tst_upgradecandidates GUI SOURCES tst_upgradecandidates.cpp TIMEOUT 120)

# Run by hand: the updates category's cost beyond the reload, the plan of "upgrade all".
add_executable(bench_updates bench_updates.cpp)
target_link_libraries(bench_updates PRIVATE zelk-app-manager-gui Qt5::Test)
am_test_headers(bench_updates GUI)

# Real APT as root on local repositories: changes the system, so scripts/ci.d/42-updates.sh
# runs it on its own instead of CTest.
add_executable(tst_updates_system tst_updates_system.cpp)
target_link_libraries(tst_updates_system PRIVATE zelk-app-manager-gui am-test-support)
am_test_headers(tst_updates_system GUI)
