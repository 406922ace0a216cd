// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/logsignature.h"

#include <QtTest>

namespace {

// The expected strings in fromThisCompiler_data() spell out these functions' names, parameter
// types, constness and enclosing unnamed namespace, so a change to any of them must be made there
// too. The bodies ignore their arguments: only the signature matters.
struct Probe
{
    static const char *staticMember(QString &, const QMap<QString, int> *, long long) { return AM_SIGNATURE; }
    const char *constMember(unsigned, unsigned long) const { return AM_SIGNATURE; }
};

const char *freeFunction(const QString &, short)
{
    return AM_SIGNATURE;
}

const char *fromALambda()
{
    // The macro sits inside the lambda's body, so the text it yields describes the lambda, with
    // fromALambda() as its enclosing scope.
    auto lambda = [](const QString &, bool) { return AM_SIGNATURE; };
    return lambda(QString(), true);
}

} // namespace

// Log lines begin with GCC's spelling of the writing function, from any compiler.
class TestLogSignature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalised_data()
    {
        QTest::addColumn<QByteArray>("pretty");
        QTest::addColumn<QByteArray>("expected");

        // Serves as both input and expected result in the first row, which shows that text already
        // in GCC's form passes through unchanged.
        const QByteArray reader =
            "void AppManagerJob::loadSrvAppInfosFromFile(QMap<QString, AM::AppInfo>&, const QString&)";
        QTest::newRow("gcc's own kept") << reader << reader;
        QTest::newRow("clang's references")
            << QByteArray("void AppManagerJob::loadSrvAppInfosFromFile(QMap<QString, AM::AppInfo> &, const QString &)")
            << reader;
        // Three rewrites meet here: the space moves from before & and * to after them, long long
        // gains its int, and the unnamed namespace becomes {anonymous}.
        QTest::newRow("clang's pointers and anonymous namespace")
            << QByteArray("static long long (anonymous namespace)::A::f(QString &, const QMap<QString, int> *)")
            << QByteArray("static long long int {anonymous}::A::f(QString&, const QMap<QString, int>*)");
        QTest::newRow("clang's pointer return type")
            << QByteArray("const char *(anonymous namespace)::name(const char **)")
            << QByteArray("const char* {anonymous}::name(const char**)");
        // The lambda's auto, operator() and trailing const all vanish, and its parameter list
        // moves inside <lambda(...)>. The constructor around it keeps its own parameters.
        QTest::newRow("clang's lambda") << QByteArray(
            "auto B::B(QString *)::(anonymous class)::operator()(const QString &, bool) const")
                                        << QByteArray("B::B(QString*)::<lambda(const QString&, bool)>");
        // Word order changes as well as length: unsigned long becomes long unsigned int.
        QTest::newRow("built-in types") << QByteArray(
            "void f(unsigned, unsigned long, unsigned long long, long, short)")
                                        << QByteArray("void f(unsigned int, long unsigned int, long long unsigned int, "
                                                      "long int, short int)");
        // Guards against replacing word by word: long double must not gain an int, a type already
        // complete must not gain a second one, and the long inside qlonglong is part of another
        // name.
        QTest::newRow("gcc's built-in types kept")
            << QByteArray("void f(long long unsigned int, long unsigned int, long long int, short unsigned int, long "
                          "double, qlonglong)")
            << QByteArray("void f(long long unsigned int, long unsigned int, long long int, short unsigned int, long "
                          "double, qlonglong)");
    }

    void normalised()
    {
        QFETCH(QByteArray, pretty);
        // QTEST fetches the expected column itself, so only the input needs a QFETCH.
        QTEST(LogSignature::normalised(pretty.constData()), "expected");
    }

    // What this build's compiler writes, through the macro the program uses.
    void fromThisCompiler_data()
    {
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QByteArray>("expected");

        // Needed because staticMember() takes a non-const reference, which a temporary cannot bind
        // to.
        QString text;
        QTest::newRow("static member") << QByteArray(Probe::staticMember(text, nullptr, 0))
                                       << QByteArray("static const char* {anonymous}::Probe::staticMember(QString&, "
                                                     "const QMap<QString, int>*, long long int)");
        QTest::newRow("const member") << QByteArray(Probe().constMember(0, 0))
                                      << QByteArray("const char* {anonymous}::Probe::constMember(unsigned int, long "
                                                    "unsigned int) const");
        QTest::newRow("free function") << QByteArray(
            freeFunction(text, 0)) << QByteArray("const char* {anonymous}::freeFunction(const QString&, short int)");
        QTest::newRow("lambda") << QByteArray(fromALambda())
                                << QByteArray("{anonymous}::fromALambda()::<lambda(const QString&, bool)>");
    }

    void fromThisCompiler()
    {
        QFETCH(QByteArray, signature);
        // Compared without a call to normalised(): the macro alone has to deliver GCC's spelling.
        QTEST(signature, "expected");
    }
};

QTEST_GUILESS_MAIN(TestLogSignature)
#include "tst_logsignature.moc"
