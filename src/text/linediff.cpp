// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/linediff.h"

#include <QList>
#include <QVector>

namespace {

QList<QByteArray> splitLines(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    if (!text.isEmpty() && text.endsWith('\n'))
        lines.removeLast();
    else if (text.isEmpty())
        lines.clear();
    return lines;
}

struct Step
{
    char kind;  // ' ', '-', '+'
    int before; // line index in the one it comes from
    int after;
};

// The longest common subsequence, table from the end: at most kMaxLines squared cells.
QVector<Step> steps(const QList<QByteArray> &a, const QList<QByteArray> &b)
{
    const int n = a.size();
    const int m = b.size();
    QVector<int> table((n + 1) * (m + 1), 0);
    const auto at = [m, &table](int i, int j) -> int & { return table[i * (m + 1) + j]; };
    for (int i = n - 1; i >= 0; --i) {
        for (int j = m - 1; j >= 0; --j)
            at(i, j) = a.at(i) == b.at(j) ? at(i + 1, j + 1) + 1 : qMax(at(i + 1, j), at(i, j + 1));
    }
    QVector<Step> path;
    int i = 0;
    int j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a.at(i) == b.at(j)) {
            path.append({' ', i++, j++});
        } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
            path.append({'-', i++, j});
        } else {
            path.append({'+', i, j++});
        }
    }
    return path;
}

} // namespace

bool LineDiff::unified(const QByteArray &before, const QByteArray &after, QString *diff, int maxLines)
{
    const QList<QByteArray> a = splitLines(before);
    const QList<QByteArray> b = splitLines(after);
    if (a.size() > maxLines || b.size() > maxLines)
        return false;
    const QVector<Step> path = steps(a, b);
    constexpr int context = 3;
    QString out;
    int k = 0;
    while (k < path.size()) {
        if (path.at(k).kind == ' ') {
            ++k;
            continue;
        }
        // One hunk: from the context before this change to the context after the last change
        // that lies within twice the context of the one before it.
        int first = qMax(0, k - context);
        int last = k;
        for (int x = k; x < path.size() && x <= last + 2 * context; ++x) {
            if (path.at(x).kind != ' ')
                last = x;
        }
        const int end = qMin(int(path.size()), last + context + 1);
        int beforeCount = 0;
        int afterCount = 0;
        for (int x = first; x < end; ++x) {
            beforeCount += path.at(x).kind != '+';
            afterCount += path.at(x).kind != '-';
        }
        out += QStringLiteral("@@ -%1,%2 +%3,%4 @@\n")
                   .arg(path.at(first).before + (beforeCount > 0 ? 1 : 0))
                   .arg(beforeCount)
                   .arg(path.at(first).after + (afterCount > 0 ? 1 : 0))
                   .arg(afterCount);
        for (int x = first; x < end; ++x) {
            const Step &step = path.at(x);
            const QByteArray &line = step.kind == '+' ? b.at(step.after) : a.at(step.before);
            out += QLatin1Char(step.kind) + QString::fromUtf8(line) + QLatin1Char('\n');
        }
        k = end;
    }
    *diff = out;
    return true;
}
