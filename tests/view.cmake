# What the window shows: information text, search, list view modes, the widget's flows.
am_add_test(tst_pkginfotext SOURCES tst_pkginfotext.cpp)
