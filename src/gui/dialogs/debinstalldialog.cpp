// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/debinstalldialog.h"

#include "display/descriptiontext.h"
#include "display/displaytext.h"
#include "gui/widgets/wrappedtextlabel.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>

// Shows a package file's fields beside its standing against the installed and the offered
// versions, and turns a click on the install button into an AptTask for the file's path. The
// constructor does nearly all the work and has two outcomes: a file that is not valid gets a
// problem text and one button, any other the full form. The static functions pick the wording from
// the comparison. setInstallEnabled may be called in both cases, because it does nothing where
// there is no install button.
DWIDGET_USE_NAMESPACE

namespace {

// The file's texts are data, not markup; read with the keyboard too.
QLabel *valueLabel(const QString &text, QWidget *parent, const char *name)
{
    auto *label = new WrappedTextLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A relation field as one line: "a (>= 1), b | c".
QString relations(const QString &field)
{
    // simplified() turns line breaks and runs of spaces into single spaces, so a field folded over
    // several lines reads as one.
    return DisplayText::line(field.simplified(), DisplayText::fieldLimit);
}

} // namespace

DebInstallDialog::DebInstallDialog(const DebFileInfo &file, const PackageFileComparison &comparison, QWidget *parent)
    : DDialog(parent)
{
    setObjectName(QStringLiteral("debInstallDialog"));
    const QString fileName = DisplayText::line(QFileInfo(file.path).fileName());
    if (!file.isValid()) {
        setTitle(DisplayText::unbroken(tr("%1 cannot be installed").arg(fileName)));
        addContent(valueLabel(DisplayText::text(file.problemText()), this, "problemLabel"));
        const int ok = addButton(tr("OK"), true, ButtonNormal);
        getButton(ok)->setObjectName(QStringLiteral("okButton"));
        // m_installButton stays -1 and m_busyLabel null from here, which is what setInstallEnabled
        // tests for.
        return;
    }

    setTitle(DisplayText::unbroken(tr("Install the package file %1?").arg(fileName)));
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Package:"), valueLabel(DisplayText::line(file.name), fields, "nameLabel"));
    form->addRow(tr("Version:"), valueLabel(DisplayText::line(file.version), fields, "versionLabel"));
    form->addRow(tr("Architecture:"), valueLabel(DisplayText::line(file.architecture), fields, "archLabel"));
    // A negative size gets no row. formattedDataSize takes bytes: 2048 KiB become 2097152.
    if (file.installedSizeKiB >= 0)
        form->addRow(tr("Installed size:"),
                     valueLabel(QLocale().formattedDataSize(file.installedSizeKiB * 1024), fields, "sizeLabel"));
    // Both fields end up in one row, pre-dependencies first; the row is there even when neither is
    // set, then reading "nothing".
    QStringList needs;
    if (!file.preDepends.isEmpty())
        needs << relations(file.preDepends);
    if (!file.depends.isEmpty())
        needs << relations(file.depends);
    form->addRow(tr("Depends on:"), valueLabel(needs.isEmpty() ? tr("nothing") : needs.join(QStringLiteral(", ")),
                                               fields, "dependsLabel"));
    if (!file.conflicts.isEmpty() || !file.breaks.isEmpty()) {
        // Both fields are taken, then the empty ones dropped: with no conflicts and breaks "b (<<
        // 2)" the row reads "b (<< 2)" with no stray comma in front.
        QStringList against{relations(file.conflicts), relations(file.breaks)};
        against.removeAll(QString());
        form->addRow(tr("Conflicts with:"), valueLabel(against.join(QStringLiteral(", ")), fields, "conflictsLabel"));
    }
    auto *description =
        valueLabel(DisplayText::text(DescriptionText::readable(file.description)), fields, "descriptionLabel");
    description->setMaximumWidth(520);
    form->addRow(tr("Description:"), description);
    form->addRow(tr("Path:"), valueLabel(DisplayText::line(file.path, DisplayText::addressLimit), fields, "pathLabel"));
    addContent(fields);
    addContent(valueLabel(comparisonTexts(file, comparison).join(QLatin1Char('\n')), this, "comparisonLabel"));
    // Starts hidden; setInstallEnabled shows it while the button is off.
    m_busyLabel = valueLabel(tr("Another change to the package system is on its way: wait until it has ended."), this,
                             "busyLabel");
    m_busyLabel->hide();
    addContent(m_busyLabel);

    const int cancel = addButton(tr("Cancel"), false, ButtonNormal);
    getButton(cancel)->setObjectName(QStringLiteral("cancelButton"));
    // The installed version alone decides the warning look; a file older than what the
    // repositories offer does not bring it.
    const bool downgrade = comparison.installed == PackageFileComparison::Standing::Downgrade;
    m_installButton = addButton(installText(comparison), true, downgrade ? ButtonWarning : ButtonRecommend);
    getButton(m_installButton)->setObjectName(QStringLiteral("installButton"));
    // Captured by value below, since the file reference may be gone by the time of a click.
    const AptTask task = AptTask::changes({file.path});
    connect(this, &DDialog::buttonClicked, this, [this, task](int index) {
        if (index == m_installButton)
            Q_EMIT installRequested(task);
    });
}

void DebInstallDialog::setInstallEnabled(bool enabled)
{
    if (m_installButton < 0)
        return;
    getButton(m_installButton)->setEnabled(enabled);
    m_busyLabel->setVisible(!enabled);
}

// One sentence comes from the switch and one from the chain after it, so the order of the list is
// fixed.
QStringList DebInstallDialog::comparisonTexts(const DebFileInfo &file, const PackageFileComparison &comparison)
{
    using Standing = PackageFileComparison::Standing;
    const QString name = DisplayText::line(file.name);
    const QString installed = DisplayText::line(comparison.installedVersion);
    QStringList texts;
    switch (comparison.installed) {
    case Standing::NotInstalled:
        texts << tr("%1 is not installed.").arg(name);
        break;
    case Standing::Downgrade:
        // Name and version go into one arg call, so a "%2" inside the name is not replaced by the
        // version.
        texts << tr("%1 %2 is installed, which is newer than this file: installing it is a downgrade.")
                     .arg(name, installed);
        break;
    case Standing::Same:
        texts << tr("%1 %2 is installed already, the same version as this file.").arg(name, installed);
        break;
    case Standing::Upgrade:
        texts << tr("%1 %2 is installed, which is older than this file: installing it is an upgrade.")
                     .arg(name, installed);
        break;
    }
    // A missing offer is tested before offeredOrder, which is read only beside an offered version.
    // Its sign is seen from the offer: 2.0 offered against a file of 1.0 is above zero.
    const QString offered = DisplayText::line(comparison.newestOffered);
    if (offered.isEmpty())
        texts << tr("No repository offers %1.").arg(name);
    else if (comparison.offeredOrder > 0)
        texts << tr("The repositories offer %1, which is newer than this file.").arg(offered);
    else if (comparison.offeredOrder < 0)
        texts << tr("The repositories offer %1 at most, which is older than this file.").arg(offered);
    else
        texts << tr("The repositories offer this same version.");
    return texts;
}

QString DebInstallDialog::installText(const PackageFileComparison &comparison)
{
    switch (comparison.installed) {
    case PackageFileComparison::Standing::Downgrade:
        return tr("Downgrade");
    case PackageFileComparison::Standing::Upgrade:
        return tr("Upgrade");
    // The same version gets the plain word too: installing it moves the package neither up nor
    // down.
    case PackageFileComparison::Standing::NotInstalled:
    case PackageFileComparison::Standing::Same:
        break;
    }
    return tr("Install");
}
