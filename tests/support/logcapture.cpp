// SPDX-License-Identifier: GPL-3.0-or-later
#include "logcapture.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

// Swaps in a Qt message handler that appends messages to one file-wide list, and puts the earlier
// handler back when the capture ends. The handler is a plain function, so its state cannot live in
// the object.
QMutex captureMutex;
bool capturing = false;
QStringList captured;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QtMessageHandler passOn = nullptr;
    {
        QMutexLocker locker(&captureMutex);
        if (capturing)
            captured.append(message);
        if (!capturing || type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            passOn = previousHandler;
    }
    // Called with the mutex free, so a handler that logs in turn does not deadlock on it.
    if (passOn)
        passOn(type, context, message);
}

} // namespace

LogCapture::LogCapture()
{
    QMutexLocker locker(&captureMutex);
    captured.clear();
    capturing = true;
    // Installed under the lock, so that no message reads previousHandler before it is set.
    previousHandler = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
    QMutexLocker locker(&captureMutex);
    capturing = false;
    captured.clear();
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&captureMutex);
    return captured;
}

bool LogCapture::contains(const QRegularExpression &pattern) const
{
    const QStringList all = lines();
    return std::any_of(all.cbegin(), all.cend(), [&](const QString &line) { return pattern.match(line).hasMatch(); });
}
