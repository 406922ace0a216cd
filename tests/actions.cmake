am_add_test(tst_actions SOURCES tst_actions.cpp)
