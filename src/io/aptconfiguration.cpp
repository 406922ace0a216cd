// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/aptconfiguration.h"

#include "text/logsignature.h"

#include <QDebug>
#include <QFile>

#include <apt-pkg/configuration.h>
#include <apt-pkg/error.h>
#include <apt-pkg/init.h>

void AptConfiguration::read(Configuration &config, const QString &configFile)
{
    const bool read = configFile.isEmpty() ? pkgInitConfig(config)
                      : !QFile::exists(configFile)
                          ? true
                          : ReadConfigFile(config, QFile::encodeName(configFile).toStdString());
    if (!read)
        qDebug().noquote() << AM_SIGNATURE << "APT's configuration not read in full"
                           << (configFile.isEmpty() ? QStringLiteral("(apt.conf)") : configFile);
    // Its messages belong to no one here; left on the thread's stack they would pile up.
    _error->Discard();
}
