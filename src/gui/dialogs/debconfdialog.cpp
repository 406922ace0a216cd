// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/debconfdialog.h"

#include "display/displaytext.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

// Turns one debconf question into a dialog whose input fits the question's type, and sends the
// answer out when the dialog ends. Where there is a field to read, the constructor stores in
// m_value a function that reads it, so the ending needs no knowledge of the type. Button clicks
// set m_answered, and the handler of finished then looks at both; the clicks must therefore be
// handled first.
DWIDGET_USE_NAMESPACE

namespace {

QListWidget *choiceList(const DebconfQuestion &question, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("debconfChoices"));
    // A multiselect value is one string such as "a, b", split here into a and b; an empty value
    // ticks nothing.
    const QStringList taken = question.value.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    for (const QString &choice : question.choices) {
        auto *item = new QListWidgetItem(DisplayText::line(choice), list);
        // The shown text has gone through DisplayText, so the choice as the question has it is
        // kept beside it for the answer.
        item->setData(Qt::UserRole, choice);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(taken.contains(choice) ? Qt::Checked : Qt::Unchecked);
    }
    return list;
}

} // namespace

DebconfDialog::DebconfDialog(const DebconfQuestion &question, QWidget *parent)
    : DDialog(parent)
{
    setObjectName(QStringLiteral("debconfDialog"));
    setTitle(DisplayText::line(question.description.isEmpty() ? question.name : question.description));
    if (!question.extendedDescription.isEmpty()) {
        auto *text = new QLabel(question.extendedDescription, this);
        text->setObjectName(QStringLiteral("debconfText"));
        text->setTextFormat(Qt::PlainText); // the package's text
        text->setWordWrap(true);
        addContent(text);
    }
    const QString &type = question.type;
    if (type == QLatin1String("boolean")) {
        // A value other than exactly "true", an empty one included, makes No the default button.
        const int no = addButton(tr("No"), question.value != QLatin1String("true"), ButtonNormal);
        getButton(no)->setObjectName(QStringLiteral("debconfNoButton"));
        const int yes = addButton(tr("Yes"), question.value == QLatin1String("true"), ButtonRecommend);
        getButton(yes)->setObjectName(QStringLiteral("debconfYesButton"));
        connect(this, &DDialog::buttonClicked, this, [this, yes](int index) {
            m_answered = true;
            m_value = [index, yes] { return index == yes ? QStringLiteral("true") : QStringLiteral("false"); };
        });
    } else {
        if (type == QLatin1String("select")) {
            auto *box = new QComboBox(this);
            box->setObjectName(QStringLiteral("debconfChoice"));
            for (const QString &choice : question.choices)
                box->addItem(DisplayText::line(choice), choice);
            // indexOf gives -1 for a value that is not among the choices; the first choice is then
            // selected.
            box->setCurrentIndex(std::max(0, question.choices.indexOf(question.value)));
            addContent(box);
            m_value = [box] { return box->currentData().toString(); };
        } else if (type == QLatin1String("multiselect")) {
            QListWidget *list = choiceList(question, this);
            addContent(list);
            m_value = [list] {
                QStringList taken;
                for (int row = 0; row < list->count(); ++row) {
                    if (list->item(row)->checkState() == Qt::Checked)
                        taken << list->item(row)->data(Qt::UserRole).toString();
                }
                // Joined with the separator choiceList splits at: rows a and c ticked give "a, c".
                return taken.join(QStringLiteral(", "));
            };
        } else if (type == QLatin1String("string") || type == QLatin1String("password")) {
            auto *field = new QLineEdit(this);
            field->setObjectName(QStringLiteral("debconfField"));
            // The field of a password starts empty: debconf's value is not put into it.
            if (type == QLatin1String("password")) {
                field->setEchoMode(QLineEdit::Password);
            } else {
                field->setText(question.value);
            }
            addContent(field);
            m_value = [field] { return field->text(); };
        }
        // A note, a text or an error is read only: OK goes on with debconf's value.
        const int ok = addButton(tr("OK"), true, ButtonRecommend);
        getButton(ok)->setObjectName(QStringLiteral("debconfOkButton"));
        connect(this, &DDialog::buttonClicked, this, [this, ok](int index) { m_answered = index == ok; });
    }
    // The question is captured by value, as the caller's object need not outlive the constructor.
    // For a note m_value is empty, so debconf's value goes back even after OK.
    connect(this, &QDialog::finished, this,
            [this, question] { Q_EMIT answered(m_answered, m_answered && m_value ? m_value() : question.value); });
}
