am_add_test(tst_records SOURCES tst_records.cpp)
am_add_test(tst_bridge SOURCES tst_bridge.cpp)
am_add_test(tst_mainwindow GUI SOURCES tst_mainwindow.cpp)
am_add_test(tst_widget GUI SOURCES tst_widget.cpp)
