// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/conffiledialog.h"

#include "display/displaytext.h"
#include "gui/widgets/wrappedtextlabel.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QPlainTextEdit>

// Puts one configuration file question to the user and reports the choice by a signal. The
// constructor builds the whole dialog; a click on a button is kept in m_installPackageVersion, and
// the end of the dialog sends that value out. This needs buttonClicked to come before finished,
// which is the order DDialog gives.
DWIDGET_USE_NAMESPACE

ConffileDialog::ConffileDialog(const ConffileQuestion &question, QWidget *parent)
    : DDialog(parent)
{
    setObjectName(QStringLiteral("conffileDialog"));
    const QString path = DisplayText::line(question.path);
    setTitle(DisplayText::unbroken(tr("The configuration file %1 was changed").arg(path)));
    auto *text = new WrappedTextLabel( // the path comes from dpkg's output
        tr("%1 was changed on this system, and the package's new version changes it too. Keep this system's "
           "version, or install the package's? The other one stays beside it.")
            .arg(path),
        this);
    text->setObjectName(QStringLiteral("conffileText"));
    addContent(text);
    auto *diff = new QPlainTextEdit(this);
    diff->setObjectName(QStringLiteral("conffileDiff"));
    diff->setReadOnly(true);
    diff->setLineWrapMode(QPlainTextEdit::NoWrap);
    diff->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    diff->setMinimumSize(520, 240);
    // A reason in noDiff wins over the diff, so that a comparison that could not be made is not
    // shown as two equal versions.
    diff->setPlainText(question.noDiff.isEmpty()
                           ? (question.diff.isEmpty() ? tr("The two versions are the same.") : question.diff)
                           : tr("The difference cannot be shown: %1").arg(question.noDiff));
    addContent(diff);
    const int install = addButton(tr("Install the package's version"), false, ButtonWarning);
    getButton(install)->setObjectName(QStringLiteral("installPackageVersionButton"));
    const int keep = addButton(tr("Keep this system's version"), true, ButtonRecommend);
    getButton(keep)->setObjectName(QStringLiteral("keepVersionButton"));
    // Compared with the index addButton returned, so a click on the other button sets the choice
    // back to keeping the file.
    connect(this, &DDialog::buttonClicked, this,
            [this, install](int index) { m_installPackageVersion = index == install; });
    connect(this, &QDialog::finished, this, [this] { Q_EMIT answered(m_installPackageVersion); });
}
