// SPDX-License-Identifier: GPL-3.0-or-later
#include "tooltiptext.h"

#include <QTextDocument>

// Returns plain tips unchanged and passes markup through a text document to get its visible text.
QString ToolTipText::shown(const QString &toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}
