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

// The longest common subsequence of the lines between the common first and last ones, its
// table from the end: at most maxLines squared cells. False when the part between is longer.
bool steps(const QList<QByteArray> &a, const QList<QByteArray> &b, int maxLines, QVector<Step> *path)
{
    int first = 0;
    while (first < a.size() && first < b.size() && a.at(first) == b.at(first))
        ++first;
    int last = 0; // common lines at the end, after the first ones
    while (last < a.size() - first && last < b.size() - first && a.at(a.size() - 1 - last) == b.at(b.size() - 1 - last))
        ++last;
    const int n = a.size() - last;
    const int m = b.size() - last;
    if (n - first > maxLines || m - first > maxLines)
        return false;
    const int columns = m - first + 1;
    QVector<int> table((n - first + 1) * columns, 0);
    const auto at = [first, columns, &table](int i, int j) -> int & {
        return table[(i - first) * columns + (j - first)];
    };
    for (int i = n - 1; i >= first; --i) {
        for (int j = m - 1; j >= first; --j)
            at(i, j) = a.at(i) == b.at(j) ? at(i + 1, j + 1) + 1 : qMax(at(i + 1, j), at(i, j + 1));
    }
    for (int k = 0; k < first; ++k)
        path->append({' ', k, k});
    int i = first;
    int j = first;
    while (i < n || j < m) {
        if (i < n && j < m && a.at(i) == b.at(j)) {
            path->append({' ', i++, j++});
        } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
            path->append({'-', i++, j});
        } else {
            path->append({'+', i, j++});
        }
    }
    for (int k = 0; k < last; ++k)
        path->append({' ', n + k, m + k});
    return true;
}

} // namespace

bool LineDiff::unified(const QByteArray &before, const QByteArray &after, QString *diff, int maxLines)
{
    const QList<QByteArray> a = splitLines(before);
    const QList<QByteArray> b = splitLines(after);
    QVector<Step> path;
    if (!steps(a, b, maxLines, &path))
        return false;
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
