// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/execcommand.h"

namespace {

// Case matters: "i" is a code, "I" is not. The deprecated codes d, D, n, N, v and m are listed
// too, so they are dropped and not passed to the program.
bool isFieldCode(QChar c)
{
    return QStringLiteral("fFuUdDnNvmick").contains(c);
}

} // namespace

// Walks the text once, collecting a word in current until an unquoted blank or the end closes it.
// For example, app --title="A B" %U gives "app" and "--title=A B". A quote left open runs to the
// end of the text, and its word is still kept.
QStringList ExecCommand::arguments(const QString &exec)
{
    QStringList args;
    QString current;
    bool inWord = false;   // something, even an empty quoted text, was seen for the current word
    bool onlyCodes = true; // the word so far is made of field codes alone
    bool quoted = false;

    auto endWord = [&] {
        // A word that consisted of dropped codes alone vanishes, while "" stays as an empty
        // argument because the quote cleared onlyCodes. Several blanks in a row add nothing, as
        // inWord is still false.
        if (inWord && !(onlyCodes && current.isEmpty()))
            args.append(current);
        current.clear();
        inWord = false;
        onlyCodes = true;
    };

    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                // Stepping over the next character here keeps an escaped quote from closing the
                // quoted part: "a\"b" gives a"b.
                current += exec.at(++i);
                onlyCodes = false;
            } else if (c == QLatin1Char('%') && i + 1 < exec.size() && exec.at(i + 1) == QLatin1Char('%')) {
                current += QLatin1Char('%');
                ++i;
                onlyCodes = false;
            } else {
                // Blanks are plain text inside quotes, and so are field codes: "%f" is passed on
                // as these two characters.
                current += c;
                onlyCodes = false;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            endWord();
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
            onlyCodes = false; // "" is an empty argument of its own
        } else if (c == QLatin1Char('%') && i + 1 < exec.size()) {
            const QChar code = exec.at(i + 1);
            inWord = true;
            if (code == QLatin1Char('%')) {
                current += QLatin1Char('%');
                onlyCodes = false;
                ++i;
            } else if (isFieldCode(code)) {
                // Only the code goes, not the word around it: --file=%f becomes "--file=".
                ++i; // dropped
            } else {
                // An unlisted code keeps its percent sign; its letter is added by the next turn of
                // the loop as an ordinary character.
                current += c;
                onlyCodes = false;
            }
        } else {
            current += c;
            inWord = true;
            onlyCodes = false;
        }
    }
    // The last word has no blank after it to close it.
    endWord();
    return args;
}

QString ExecCommand::terminalEmulator(const QString &currentDesktop,
                                      const std::function<bool(const QString &)> &installed)
{
    // The variable can name several desktops, as in "ubuntu:GNOME", so each part is compared
    // whole.
    const QStringList desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const bool deepin = desktops.contains(QLatin1String("Deepin"), Qt::CaseInsensitive)
                        || desktops.contains(QLatin1String("DDE"), Qt::CaseInsensitive);
    // On Deepin without its own terminal the search goes on to the general one below.
    if (deepin && installed(QStringLiteral("deepin-terminal")))
        return QStringLiteral("deepin-terminal");
    if (installed(QStringLiteral("x-terminal-emulator")))
        return QStringLiteral("x-terminal-emulator");
    return QString();
}

QStringList ExecCommand::launchArguments(const QString &exec, bool terminal, const QString &terminalEmulator)
{
    QStringList args = arguments(exec);
    // Tested before the terminal is put in front, so an entry with nothing to start never opens a
    // bare terminal.
    if (args.isEmpty() || !terminal)
        return args;
    if (terminalEmulator.isEmpty())
        return {};
    // Both take the program and its arguments after -e, each as one argument.
    return QStringList{terminalEmulator, QStringLiteral("-e")} + args;
}
