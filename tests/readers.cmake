# SPDX-License-Identifier: GPL-3.0-or-later
# Package information: control records, source lists, installed files, desktop entries, reload.

# Not a test: prints the reload's figures on this machine's real package list.
add_executable(bench_reload bench_reload.cpp)
target_link_libraries(bench_reload PRIVATE zelk-app-manager-core)
