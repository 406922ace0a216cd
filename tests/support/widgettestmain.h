// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// QtTest first: DApplication.h redefines qApp as an unqualified DApplication, which
// QtTest's inline functions would otherwise meet.
#include <QtTest>

#include <DApplication>

// The main() of a test program that shows the program's widgets: a DTK application that
// stays up when a test closes its last window. Chinese: on a Chinese desktop, where names
// come from the entries' zh_CN keys.
enum class WidgetTestLocale { AsRun, Chinese };

template<typename Test> int runWidgetTest(int argc, char **argv, WidgetTestLocale locale)
{
    if (locale == WidgetTestLocale::Chinese) {
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", "zh_CN.UTF-8");
    }
    Dtk::Widget::DApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

#define AM_WIDGET_TEST_MAIN(Test, locale)                                                                              \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        return runWidgetTest<Test>(argc, argv, WidgetTestLocale::locale);                                              \
    }
