// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/debconfquestion.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVector>

// The user interface's side of debconf's passthrough front end: debconf writes one command a
// line ("DATA zz-ask/enable type boolean", "INPUT high zz-ask/enable", "GO", "GET zz-ask/enable")
// and waits for each reply ("0", "0 true") before the next. A GO with questions waits until
// they are answered; nothing else comes before its reply.
class DebconfPassthrough
{
public:
    // Reads what debconf wrote; the replies it waits for come from takeReplies().
    void receive(const QByteArray &bytes);
    QByteArray takeReplies();

    // Whether a GO waits for the answers of questions().
    bool asking() const { return m_asking; }
    QVector<DebconfQuestion> questions() const;
    // One value per question, in their order; a missing one keeps the question's value.
    void answer(const QStringList &values);
    // Whether debconf said it is done (STOP).
    bool stopped() const { return m_stopped; }

    // A select's or multiselect's choices as debconf lists them: "a, b\, c" is "a", "b, c".
    static QStringList splitChoices(const QString &choices);
    // A multiselect's value from the choices taken.
    static QString joinChoices(const QStringList &taken);

private:
    void handle(const QString &line);
    DebconfQuestion resolved(const QString &name) const;
    void reply(const QByteArray &code, const QString &value = QString());

    QByteArray m_unread;
    QByteArray m_replies;
    QHash<QString, DebconfQuestion> m_known;
    QHash<QString, QString> m_choices; // as debconf wrote them, before any substitution
    QHash<QString, QHash<QString, QString>> m_substitutions;
    QStringList m_inputs; // the questions of the coming GO
    QString m_title;
    bool m_asking = false;
    bool m_stopped = false;
};
