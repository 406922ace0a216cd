// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/listviewmodelbuilder.h"

#include "catalogue/themeiconengine.h"
#include "display/displaytext.h"

#include <QHash>
#include <QStandardItemModel>

QStandardItemModel *ListViewModelBuilder::build(const QList<AM::AppInfo> &list, QObject *parent)
{
    // One icon per name, shared by its rows, so that the theme is asked once per name.
    QHash<QString, QIcon> icons;
    QList<QStandardItem *> items;
    items.reserve(list.size());
    for (const AM::AppInfo &info : list) {
        const QString &name = info.desktopInfo.name.isEmpty() ? info.pkgName : info.desktopInfo.name;
        const QString iconName = info.desktopInfo.iconName.isEmpty() ? QStringLiteral("application-x-executable")
                                                                     : info.desktopInfo.iconName;
        auto icon = icons.find(iconName);
        if (icon == icons.end())
            icon = icons.insert(iconName, ThemeIconEngine::icon(iconName));
        // Cut for display and on one line: laying out a name of megabytes at each paint of its
        // row keeps the GUI thread busy; the record keeps the whole name.
        auto *item = new QStandardItem(DisplayText::line(name));
        item->setIcon(*icon);
        items.append(item);
    }
    auto *model = new QStandardItemModel(parent);
    // One insertion for all rows: row by row is slow for tens of thousands of them.
    model->invisibleRootItem()->appendRows(items);
    return model;
}
