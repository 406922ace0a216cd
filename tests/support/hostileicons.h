// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QTemporaryDir;

// Icon files that a desktop entry may name, made at test time (the big ones are not kept in
// the repository). Kinds: "fifo.png", "link-to-fifo.png", "40000x40000.png" (a valid black
// PNG of a few MB), "50MB.svg", "small.svg" and "256x256.png" (green pictures that load),
// "not-a-picture.png", and any other name, which is made as nothing.
class HostileIcons
{
public:
    // The icon file of kind, made in dir; its path.
    static QString make(const QTemporaryDir &dir, const QString &kind);
};
