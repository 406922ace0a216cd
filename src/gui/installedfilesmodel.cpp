// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/installedfilesmodel.h"

#include "display/displaytext.h"
#include "text/textlines.h"

#include <cstring>

InstalledFilesModel::InstalledFilesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void InstalledFilesModel::setFiles(const InstalledFiles &files)
{
    beginResetModel();
    m_text = files.text();
    m_lineStarts = QVector<int>();
    m_lines = m_text.isEmpty() ? files.toList() : QStringList();
    const char *const begin = m_text.constData();
    const char *const end = begin + m_text.size();
    for (const char *pos = begin; pos < end;) {
        m_lineStarts.append(int(pos - begin));
        const char *newline = static_cast<const char *>(std::memchr(pos, '\n', size_t(end - pos)));
        pos = newline ? newline + 1 : end;
    }
    // Grown by doubling, the index would keep up to half of it again.
    m_lineStarts.squeeze();
    endResetModel();
}

QString InstalledFilesModel::path(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    if (m_text.isEmpty())
        return m_lines.at(row);
    const int start = m_lineStarts.at(row);
    // Up to the line feed that ends the line; the last may lack one.
    int end = row + 1 < m_lineStarts.size() ? m_lineStarts.at(row + 1) - 1 : m_text.size();
    if (row + 1 == m_lineStarts.size() && m_text.endsWith('\n'))
        --end;
    if (end > start && m_text.at(end - 1) == '\r')
        --end;
    return TextLines::decode(m_text.constData() + start, end - start);
}

int InstalledFilesModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_text.isEmpty() ? m_lines.size() : m_lineStarts.size();
}

QVariant InstalledFilesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return DisplayText::line(path(index.row()), DisplayText::fieldLimit);
    // A long path is cut in its middle in the row; whole in its tooltip.
    if (role == Qt::ToolTipRole)
        return DisplayText::toolTip(DisplayText::line(path(index.row()), DisplayText::fieldLimit));
    return {};
}
