// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every test program: the user's settings go to a folder of this run, made before
// main() and removed at its end, so that no test reads what another one, or the user, kept.
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

struct FreshConfig
{
    FreshConfig()
    {
        if (!dir.isValid())
            qFatal("no temporary config folder");
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    }
    QTemporaryDir dir;
};

const FreshConfig freshConfig;

} // namespace
