// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/installedfiles.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QStringList>
#include <QVector>

// The installed files of one package as rows, for the files pane. A package can list a
// million paths: a row is made of the list's bytes when it is shown, and the model holds no
// more than the start of each line beside the list that the record shares with it.
class InstalledFilesModel : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY(InstalledFilesModel)

public:
    explicit InstalledFilesModel(QObject *parent = nullptr);

    // Shows these files instead; an empty list lets go of the last one's.
    void setFiles(const InstalledFiles &files);
    // The path of a row, whole, as the list has it.
    QString path(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    // One of the two: the bytes of dpkg's list with where each line starts, or lines given whole.
    QByteArray m_text;
    QVector<int> m_lineStarts;
    QStringList m_lines;
};
