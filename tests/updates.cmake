# SPDX-License-Identifier: GPL-3.0-or-later
# What can be upgraded: APT's candidates read through libapt-pkg on a fixture tree, checked
# against apt-cache policy; the upgrade tasks and their plans.
am_add_test(tst_upgradecandidates SOURCES tst_upgradecandidates.cpp)
