// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/appmanagerwidget.h"
#include "io/systempaths.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QtTest>

#include <memory>

// The window over a fixture tree, and what tests read of its application list and do to it,
// by the objects' names. Header only: the support library has no widgets.
class WindowList
{
public:
    explicit WindowList(const QWidget *window)
        : m_window(window)
    {
    }

    // Shown and active, its downloads and rebuilds in scratchDir.
    static std::unique_ptr<AppManagerWidget> open(const QString &fixtureRoot, const QString &scratchDir)
    {
        SystemPaths paths = SystemPaths::underRoot(fixtureRoot);
        paths.downloadDir = scratchDir + QStringLiteral("/download");
        paths.pkgBuildDir = scratchDir + QStringLiteral("/build");
        auto window = std::make_unique<AppManagerWidget>(paths, nullptr);
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning() << "WindowList: the window did not become active";
        return window;
    }

    QAbstractItemView *list() const { return m_window->findChild<QAbstractItemView *>(QStringLiteral("listView")); }
    QString counter() const { return m_window->findChild<QLabel *>(QStringLiteral("countLabel"))->text(); }

    // Each row's text, in list order.
    QStringList rows() const
    {
        const QAbstractItemModel *model = list()->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }

    // Triggers the category's entry of the category menu.
    void pick(const QString &category) const
    {
        for (QAction *action : m_window->findChild<QMenu *>(QStringLiteral("categoryMenu"))->actions()) {
            if (action->text() == category)
                action->trigger();
        }
    }
    // The same, until the counter names it.
    void showCategory(const QString &category) const
    {
        pick(category);
        QTRY_VERIFY(counter().startsWith(category + QStringLiteral("：")));
    }

    // Clicks the row of text, until the header names it.
    void selectRow(const QString &text) const
    {
        const int row = rows().indexOf(text);
        QVERIFY2(row >= 0, qPrintable(text));
        QAbstractItemView *view = list();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTRY_COMPARE(m_window->findChild<QLabel *>(QStringLiteral("nameLabel"))->text(), text);
    }

private:
    const QWidget *m_window;
};
