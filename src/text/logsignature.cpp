// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/logsignature.h"

#include <QRegularExpression>
#include <QString>

#include <utility>

QByteArray LogSignature::normalised(const char *prettyFunction)
{
    // Where clang's spelling differs from GCC's, in the order they are applied.
    static const std::pair<QRegularExpression, QString> rewrites[] = {
        // A lambda: "auto f()::(anonymous class)::operator()(int) const" is "f()::<lambda(int)>".
        {QRegularExpression(QStringLiteral(R"(^auto (.+)::\(anonymous class\)::operator\(\)\((.*)\)( const)?$)")),
         QStringLiteral("\\1::<lambda(\\2)>")},
        {QRegularExpression(QStringLiteral(R"(\(anonymous namespace\))")), QStringLiteral("{anonymous}")},
        // "const QString &" and "QObject *" are "const QString&" and "QObject*", and a return
        // type "char *f()" is "char* f()".
        {QRegularExpression(QStringLiteral(R"( +([&*]+)(?=[\w{~]))")), QStringLiteral("\\1 ")},
        {QRegularExpression(QStringLiteral(R"( +(?=[&*]))")), QString()},
        // Built-in types by their full names.
        {QRegularExpression(QStringLiteral(R"(\bunsigned long long\b(?! int))")),
         QStringLiteral("long long unsigned int")},
        {QRegularExpression(QStringLiteral(R"(\bunsigned long\b(?! int| long))")), QStringLiteral("long unsigned int")},
        {QRegularExpression(QStringLiteral(R"(\bunsigned short\b(?! int))")), QStringLiteral("short unsigned int")},
        {QRegularExpression(QStringLiteral(R"((?<!unsigned )\blong long\b(?! int| unsigned))")),
         QStringLiteral("long long int")},
        {QRegularExpression(QStringLiteral(R"((?<!unsigned |long )\blong\b(?! int| long| unsigned| double))")),
         QStringLiteral("long int")},
        {QRegularExpression(QStringLiteral(R"((?<!unsigned )\bshort\b(?! int| unsigned))")),
         QStringLiteral("short int")},
        {QRegularExpression(QStringLiteral(R"(\bunsigned\b(?! int| char| long| short))")),
         QStringLiteral("unsigned int")},
    };
    QString text = QString::fromUtf8(prettyFunction);
    for (const auto &rewrite : rewrites)
        text.replace(rewrite.first, rewrite.second);
    return text.toUtf8();
}
