# SPDX-License-Identifier: GPL-3.0-or-later
# Package operations: names, child-process commands, uninstall, APT fetch, the package builder.
am_add_test(tst_operations SOURCES tst_operations.cpp TIMEOUT 300)
# The builder's way of running a tool, in a program of its own that the test kills.
add_executable(zelk-test-grouped-runner groupedrunner.cpp)
target_link_libraries(zelk-test-grouped-runner PRIVATE zelk-app-manager-core)
add_dependencies(tst_operations zelk-test-grouped-runner)
target_compile_definitions(tst_operations PRIVATE AM_GROUPED_RUNNER="$<TARGET_FILE:zelk-test-grouped-runner>")

# Real dpkg as root: a throwaway package installed, rebuilt as an ordinary user, reinstalled;
# a removal through the privileged-command seam. Changes the system, so scripts/ci.d runs it
# on its own instead of CTest.
add_executable(tst_operations_system tst_operations_system.cpp)
target_link_libraries(tst_operations_system PRIVATE am-test-support)
am_test_headers(tst_operations_system)
# pkexec's stand-in, made setuid root by the test; the builder's command-line entry it runs.
add_executable(zelk-test-setuid-standin setuidstandin.cpp)
add_dependencies(tst_operations_system zelk-test-setuid-standin zelk-app-manager-rebuild)
target_compile_definitions(tst_operations_system PRIVATE
  AM_SETUID_STANDIN="$<TARGET_FILE:zelk-test-setuid-standin>"
  AM_REBUILD_PROGRAM="$<TARGET_FILE:zelk-app-manager-rebuild>")

# Benchmark, run by hand: the builder against fakeroot -u dpkg-repack.
add_executable(bench_rebuild bench_rebuild.cpp)
target_link_libraries(bench_rebuild PRIVATE am-test-support)
am_test_headers(bench_rebuild)
