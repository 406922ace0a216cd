// SPDX-License-Identifier: GPL-3.0-or-later
#include "modelrows.h"

#include <QAbstractItemModel>

// Joins column 0 of the model's top-level rows; a model without rows gives empty text.
QString ModelRows::text(const QAbstractItemModel *model)
{
    QString text;
    for (int row = 0; row < model->rowCount(); ++row)
        text += model->index(row, 0).data().toString() + QLatin1Char('\n');
    return text;
}
