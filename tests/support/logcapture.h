// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegularExpression>
#include <QStringList>

// Collects every log line written while it lives, from any thread (the worker's too), in
// place of QTest::ignoreMessage, whose list Qt does not guard against other threads.
// Warnings and worse still reach the test's output. One at a time.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QRegularExpression &pattern) const;
    bool contains(const QString &pattern) const { return contains(QRegularExpression(pattern)); }
    // Every line, for a failure message.
    QString all() const { return lines().join(QLatin1Char('\n')); }
};
