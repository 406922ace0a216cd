# SPDX-License-Identifier: GPL-3.0-or-later
# Package information: control records, source lists, installed files, desktop entries, reload.

# Not a test: prints the reload's figures on this machine's real package list.
add_executable(bench_reload bench_reload.cpp)
target_link_libraries(bench_reload PRIVATE zelk-app-manager-core)

am_add_test(tst_reload SOURCES tst_reload.cpp)
am_add_test(tst_controlrecords SOURCES tst_controlrecords.cpp)
am_add_test(tst_sourcelists SOURCES tst_sourcelists.cpp)
am_add_test(tst_desktopentries SOURCES tst_desktopentries.cpp)
am_add_test(tst_realsystem SOURCES tst_realsystem.cpp)
am_add_test(tst_compressedlists SOURCES tst_compressedlists.cpp)
am_add_test(tst_translations SOURCES tst_translations.cpp)
am_add_test(tst_history SOURCES tst_history.cpp)
am_add_test(tst_installreasons SOURCES tst_installreasons.cpp)
am_add_test(tst_debfile SOURCES tst_debfile.cpp)
