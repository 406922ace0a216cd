# What the window shows: information text, search, list view modes, the widget's flows.
am_add_test(tst_pkginfotext SOURCES tst_pkginfotext.cpp)
am_add_test(tst_displaytext SOURCES tst_displaytext.cpp)
am_add_test(tst_installedfilesmodel GUI SOURCES tst_installedfilesmodel.cpp)
am_add_test(tst_search SOURCES tst_search.cpp)
am_add_test(tst_listviewmode GUI SOURCES tst_listviewmode.cpp TIMEOUT 120)
am_add_test(tst_reloadsequence SOURCES tst_reloadsequence.cpp)
am_add_test(tst_viewflows GUI SOURCES tst_viewflows.cpp TIMEOUT 120)
am_add_test(tst_historyview GUI SOURCES tst_historyview.cpp TIMEOUT 120)
# The history on a long log, and the install-date order; a program to run by hand, not a test.
add_executable(bench_history bench_history.cpp)
target_link_libraries(bench_history PRIVATE am-test-support zelk-app-manager-gui)

# Figures on this machine's real package list; a program to run by hand, not a test.
add_executable(bench_view bench_view.cpp)
target_link_libraries(bench_view PRIVATE zelk-app-manager-gui Qt5::Test)
am_add_test(tst_searchandkeys GUI SOURCES tst_searchandkeys.cpp TIMEOUT 120)
am_add_test(tst_entryrows GUI SOURCES tst_entryrows.cpp TIMEOUT 120)
# The window on any desktop; once more at scale factor 2, where the offscreen screen is 400×300.
am_add_test(tst_windowenvironment GUI SOURCES tst_windowenvironment.cpp TIMEOUT 120)
add_test(NAME tst_windowenvironment_scale2 COMMAND tst_windowenvironment)
set_tests_properties(tst_windowenvironment_scale2 PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2" TIMEOUT 120)
# The files pane of a package with a million files; a program to run by hand, not a test.
add_executable(bench_filespane bench_filespane.cpp)
target_link_libraries(bench_filespane PRIVATE am-test-support zelk-app-manager-gui)
am_test_headers(bench_filespane GUI)
# The action row read whole, at scale 1 and at scale 2.
am_add_test(tst_actionrow GUI SOURCES tst_actionrow.cpp TIMEOUT 120)
add_test(NAME tst_actionrow_scale2 COMMAND tst_actionrow)
set_tests_properties(tst_actionrow_scale2 PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2" TIMEOUT 120)
# Why a package is there, the leftovers and holds, over a fixture status file and extended states.
am_add_test(tst_leftovers GUI SOURCES tst_leftovers.cpp TIMEOUT 120)
