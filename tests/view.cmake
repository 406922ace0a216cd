# What the window shows: information text, search, list view modes, the widget's flows.
am_add_test(tst_pkginfotext SOURCES tst_pkginfotext.cpp)
am_add_test(tst_search SOURCES tst_search.cpp)
am_add_test(tst_listviewmode SOURCES tst_listviewmode.cpp)
