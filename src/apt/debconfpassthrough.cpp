// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/debconfpassthrough.h"

namespace {

// Debconf writes a text's line breaks as "\n" to keep it on one line.
QString unescapedLines(QString text)
{
    // Both arguments are Latin-1 literals: the first is a backslash and an n, two characters, the
    // second one real line break. "one\ntwo" on the wire becomes two lines here.
    return text.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

// Fills in each "${key}" of text. A variable without an entry in the hash stays in the text as
// written, and an empty value simply removes its placeholder.
QString substituted(QString text, const QHash<QString, QString> &variables)
{
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        text.replace(QStringLiteral("${%1}").arg(it.key()), it.value());
    return text;
}

// The words of a command; the last one takes the rest of the line, spaces and all.
QStringList words(const QString &line, int count)
{
    // Never returns an empty list, and a short result is how handle() sees missing arguments.
    // words("DATA q description Some long text", 4) gives "DATA", "q", "description" and "Some
    // long text"; words("GET", 2) gives just "GET".
    QStringList parts;
    int from = 0;
    while (parts.size() < count - 1) {
        const int space = line.indexOf(QLatin1Char(' '), from);
        if (space < 0)
            break;
        parts << line.mid(from, space - from);
        from = space + 1;
    }
    parts << line.mid(from);
    return parts;
}

// The list as debconf writes it: a comma and a space inside a choice escaped.
QString escapedChoices(const QStringList &choices)
{
    // The inverse of splitChoices() for such choices: "a" and "b, c" become "a, b\, c", which
    // splits into the same two again.
    QStringList escaped;
    for (const QString &choice : choices)
        escaped << QString(choice).replace(QLatin1String(", "), QLatin1String("\\, "));
    return escaped.join(QLatin1String(", "));
}

} // namespace

// Bytes may end anywhere, so a line is handled only once its line break has come; the rest waits
// in m_unread. Decoding whole lines also keeps a UTF-8 character that was cut between two reads
// intact.
void DebconfPassthrough::receive(const QByteArray &bytes)
{
    m_unread += bytes;
    int start = 0;
    // handle() sets m_asking on a GO with questions. The loop still steps past that line and then
    // stops, so GO is not run twice and the commands after it stay in m_unread until answer()
    // resumes them.
    for (int end; !m_asking && (end = m_unread.indexOf('\n', start)) >= 0; start = end + 1)
        handle(QString::fromUtf8(m_unread.constData() + start, end - start));
    m_unread.remove(0, start);
}

// Hands the collected replies over and leaves m_replies empty, so no reply is sent twice. Empty
// when nothing is due.
QByteArray DebconfPassthrough::takeReplies()
{
    QByteArray replies;
    replies.swap(m_replies);
    return replies;
}

// Resolved anew at each call, in the order of the INPUT commands; answer() relies on that same
// order to match values to names.
QVector<DebconfQuestion> DebconfPassthrough::questions() const
{
    QVector<DebconfQuestion> asked;
    for (const QString &name : m_inputs)
        asked << resolved(name);
    return asked;
}

void DebconfPassthrough::answer(const QStringList &values)
{
    // Without a waiting GO there is no reply to give: a stray "0" would be taken as the reply to
    // some other command.
    if (!m_asking)
        return;
    // Stops at the shorter list. With three questions and two values, the third keeps what m_known
    // holds.
    for (int i = 0; i < m_inputs.size() && i < values.size(); ++i)
        m_known[m_inputs.at(i)].value = values.at(i);
    // The list is emptied and the flag dropped before receive() runs again, since the resumed
    // lines may name new questions and reach another GO. The caller has to look at asking() again
    // afterwards.
    m_inputs.clear();
    m_asking = false;
    reply("0");
    receive(QByteArray());
}

QStringList DebconfPassthrough::splitChoices(const QString &choices)
{
    // "\," and "\ " are a comma and a space inside a choice; a comma and spaces end one.
    QStringList items;
    // For "a, b\, c": the first comma is followed by a space and ends "a"; the backslash makes the
    // second comma plain text, and the space after it is added as it is, which gives "b, c".
    QString item;
    for (int i = 0; i < choices.size(); ++i) {
        const QChar c = choices.at(i);
        if (c == QLatin1Char('\\') && i + 1 < choices.size()
            && (choices.at(i + 1) == QLatin1Char(',') || choices.at(i + 1) == QLatin1Char(' '))) {
            item += choices.at(++i);
        } else if (c == QLatin1Char(',') && i + 1 < choices.size() && choices.at(i + 1).isSpace()) {
            // Skips the whole run of spaces, so "a,   b" gives "a" and "b" with no leading blanks.
            // A comma with no space after it does not get here and stays in its choice: "1,5" is
            // one item.
            while (i + 1 < choices.size() && choices.at(i + 1).isSpace())
                ++i;
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    // An empty list of choices gives no items rather than one empty item.
    if (!item.isEmpty())
        items << item;
    return items;
}

QString DebconfPassthrough::joinChoices(const QStringList &taken)
{
    // Debconf reads the value back split at ", ": a choice cannot carry one.
    return taken.join(QLatin1String(", "));
}

void DebconfPassthrough::handle(const QString &line)
{
    // Commands match in any letter case; arguments keep theirs. Each branch below except STOP and
    // a GO with questions queues exactly one reply, because debconf waits for one per command.
    const QString command = line.section(QLatin1Char(' '), 0, 0).toUpper();
    if (command == QLatin1String("DATA")) {
        const QStringList parts = words(line, 4);
        if (parts.size() < 4)
            return reply("20", QStringLiteral("Incorrect number of arguments"));
        // Creates the record at the first DATA or SET of a name; later ones fill in the same
        // record field by field. A field not known here is acknowledged and dropped.
        DebconfQuestion &question = m_known[parts.at(1)];
        question.name = parts.at(1);
        const QString &field = parts.at(2);
        if (field == QLatin1String("type"))
            question.type = parts.at(3);
        else if (field == QLatin1String("description"))
            question.description = unescapedLines(parts.at(3));
        else if (field == QLatin1String("extended_description"))
            question.extendedDescription = unescapedLines(parts.at(3));
        else if (field == QLatin1String("choices"))
            m_choices[question.name] = unescapedLines(parts.at(3));
        reply("0");
    } else if (command == QLatin1String("SET")) {
        const QStringList parts = words(line, 3);
        if (parts.size() < 2)
            return reply("20", QStringLiteral("Incorrect number of arguments"));
        DebconfQuestion &question = m_known[parts.at(1)];
        question.name = parts.at(1);
        // "SET q" without a value is accepted and stores an empty one, which is why two words are
        // enough.
        question.value = parts.value(2);
        reply("0");
    } else if (command == QLatin1String("SUBST")) {
        const QStringList parts = words(line, 4);
        if (parts.size() < 3)
            return reply("20", QStringLiteral("Incorrect number of arguments"));
        // Kept apart from m_known, so a SUBST may come before the question's DATA, and a later
        // SUBST of the same variable replaces the earlier value.
        m_substitutions[parts.at(1)][parts.at(2)] = parts.value(3);
        reply("0");
    } else if (command == QLatin1String("INPUT")) {
        const QStringList parts = words(line, 3);
        if (parts.size() < 3)
            return reply("20", QStringLiteral("Incorrect number of arguments"));
        // A question named twice before one GO is asked once, at its first place. The priority,
        // parts.at(1), is not looked at.
        if (!m_inputs.contains(parts.at(2)))
            m_inputs << parts.at(2);
        reply("0", QStringLiteral("question will be asked"));
    } else if (command == QLatin1String("GO")) {
        // With nothing to ask, the reply goes out at once. Otherwise it is held back here, and
        // answer() gives it.
        if (m_inputs.isEmpty())
            reply("0");
        else
            m_asking = true;
    } else if (command == QLatin1String("GET")) {
        const QString name = words(line, 2).value(1);
        // Tested with contains() because a known question with an empty value is a valid "0",
        // while an unknown one must be an error; value() alone could not tell them apart.
        if (!m_known.contains(name))
            return reply("10", QStringLiteral("%1 doesn't exist").arg(name));
        reply("0", m_known.value(name).value);
    } else if (command == QLatin1String("METAGET")) {
        const QStringList parts = words(line, 3);
        if (parts.size() < 3 || !m_known.contains(parts.at(1)))
            return reply("10", QStringLiteral("%1 doesn't exist").arg(parts.value(1)));
        // Goes through resolved(), so debconf reads the texts with their variables filled in, as
        // the user sees them.
        const DebconfQuestion question = resolved(parts.at(1));
        const QString &field = parts.at(2);
        if (field == QLatin1String("type"))
            reply("0", question.type);
        else if (field == QLatin1String("description"))
            reply("0", question.description);
        else if (field == QLatin1String("extended_description"))
            reply("0", QString(question.extendedDescription).replace(QLatin1Char('\n'), QLatin1String("\\n")));
        else if (field == QLatin1String("choices"))
            reply("0", escapedChoices(question.choices));
        else
            reply("10", QStringLiteral("%1 does not exist").arg(field));
    } else if (command == QLatin1String("TITLE")) {
        m_title = words(line, 2).value(1);
        reply("0");
    } else if (command == QLatin1String("SETTITLE")) {
        m_title = m_known.value(words(line, 2).value(1)).description;
        reply("0");
    } else if (command == QLatin1String("CAPB") || command == QLatin1String("PROGRESS")) {
        // No capabilities beyond the plain questions (no going back); progress is APT's to show.
        reply("0");
    } else if (command == QLatin1String("STOP")) {
        // Sends no reply. The flag is only recorded for stopped(); it does not end the reading
        // here.
        m_stopped = true;
    } else if (!command.isEmpty()) {
        reply("20", QStringLiteral("Unsupported command \"%1\".").arg(command));
    }
}

DebconfQuestion DebconfPassthrough::resolved(const QString &name) const
{
    // Works on a copy, so m_known keeps the unsubstituted texts and a later SUBST still finds its
    // placeholders. An unknown name gives a question with just its name and the current title.
    DebconfQuestion question = m_known.value(name);
    question.name = name;
    question.title = m_title;
    const QHash<QString, QString> variables = m_substitutions.value(name);
    if (!variables.isEmpty()) {
        question.description = substituted(question.description, variables);
        question.extendedDescription = substituted(question.extendedDescription, variables);
    }
    // Split after the substitution: a variable often holds the whole list.
    question.choices = splitChoices(substituted(m_choices.value(name), variables));
    return question;
}

void DebconfPassthrough::reply(const QByteArray &code, const QString &value)
{
    // A reply is one line: code, then a space and the value if there is one, as in "0 true" or a
    // bare "0". A line break inside the value would end the reply early and put every later one
    // out of step, so it becomes a space.
    m_replies += code;
    if (!value.isEmpty())
        m_replies += ' ' + QString(value).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8();
    m_replies += '\n';
}
