// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/aptprogresspanel.h"

#include "display/aptprogresstext.h"
#include "worker/apttaskcontroller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Mirrors the task controller's state in a label, a bar and a button, driven by two of its
// signals. A stage change to Running resets and shows the panel, and another stage hides it;
// progress reports then fill it in. A click on Cancel sets m_cancelAsked, which the progress
// handler honours until the next Running stage clears it.
AptProgressPanel::AptProgressPanel(AptTaskController *tasks, QWidget *parent)
    : QWidget(parent)
    , m_tasks(tasks)
    , m_label(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("aptProgress"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label->setObjectName(QStringLiteral("aptProgressText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    auto *row = new QHBoxLayout;
    m_bar->setObjectName(QStringLiteral("aptProgressBar"));
    m_bar->setAccessibleName(tr("Progress"));
    m_bar->setRange(0, 100);
    row->addWidget(m_bar, 1);
    m_cancel->setObjectName(QStringLiteral("cancelAptRun"));
    m_cancel->setToolTip(tr("Stop while it still downloads: nothing is changed"));
    row->addWidget(m_cancel);
    layout->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Set before cancelRunning(), so a report that arrives during that call already finds the
        // request noted.
        m_cancelAsked = true;
        m_tasks->cancelRunning();
        m_cancel->setEnabled(false);
        m_label->setText(tr("Cancelling…"));
    });
    connect(m_tasks, &AptTaskController::stageChanged, this, &AptProgressPanel::onStageChanged);
    connect(m_tasks, &AptTaskController::progress, this, &AptProgressPanel::onProgress);
    hide();
}

QString AptProgressPanel::text() const
{
    return m_label->text();
}

int AptProgressPanel::percent() const
{
    return m_bar->value();
}

bool AptProgressPanel::canCancel() const
{
    return m_cancel->isEnabled();
}

void AptProgressPanel::onStageChanged()
{
    if (m_tasks->stage() != AptTaskController::Stage::Running) {
        hide();
        return;
    }
    // A request belongs to one run: left set, it would keep Cancel disabled in the next.
    m_cancelAsked = false;
    m_label->setText(tr("Waiting for the authorisation…"));
    m_bar->setValue(0);
    m_cancel->setEnabled(true);
    show();
}

void AptProgressPanel::onProgress(const AptProgress &progress)
{
    m_bar->setValue(AptProgressText::percent(progress));
    m_cancel->setEnabled(!m_cancelAsked && m_tasks->isCancellable());
    // After a click "Cancelling…" stays only while the task can still be cancelled; past that
    // point the real step is shown again, with Cancel still disabled.
    if (!m_cancelAsked || !m_tasks->isCancellable())
        m_label->setText(AptProgressText::line(progress));
}
