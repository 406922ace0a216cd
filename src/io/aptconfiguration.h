// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Configuration;

// APT's configuration as libapt-pkg reads it, for the settings the program follows as APT does.
class AptConfiguration
{
public:
    // APT's own (apt.conf, apt.conf.d, APT_CONFIG) when configFile is empty, else that file
    // alone; a file that is not there sets nothing, as apt.conf missing does for APT. What
    // could not be read is logged; libapt-pkg's messages are dropped.
    static void read(Configuration &config, const QString &configFile);
};
