# SPDX-License-Identifier: GPL-3.0-or-later
# Installing a chosen repository version: Debian's version syntax and order, the suites of
# the repository versions, what a choice means given the installed version.
am_add_test(tst_versions SOURCES tst_versions.cpp)
am_add_test(tst_versionchoice GUI SOURCES tst_versionchoice.cpp TIMEOUT 120)
