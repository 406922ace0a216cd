// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QAbstractItemModel;

// What a list shows, as text: each row's display text and a line feed.
class ModelRows
{
public:
    static QString text(const QAbstractItemModel *model);
};
