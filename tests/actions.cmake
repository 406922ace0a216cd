am_add_test(tst_actions SOURCES tst_actions.cpp)
am_add_test(tst_changemarks SOURCES tst_changemarks.cpp)
am_add_test(tst_program GUI SOURCES tst_program.cpp TIMEOUT 180)
