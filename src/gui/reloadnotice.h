// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/reloadreport.h"

#include <QWidget>

class QLabel;
class QMessageBox;
class QPushButton;

// A line under the application list, shown only when the last reload left something
// out: a damaged or unreadable file, or records it could not take. Its button lists
// what and why.
class ReloadNotice : public QWidget
{
    Q_OBJECT

public:
    explicit ReloadNotice(QWidget *parent = nullptr);

    void setReport(const ReloadReport &report);
    // The report's incomplete files, one line each, as the details list them.
    static QStringList describe(const ReloadReport &report);

public Q_SLOTS:
    void showDetails();

private:
    ReloadReport m_report;
    QLabel *m_text;
    QPushButton *m_detailsButton;
    QMessageBox *m_details = nullptr;
};
