/*
 * Serves the names in a file view to a Qt list from a snapshot. refresh() takes the snapshot, once
 * at construction and again whenever it is called, and data() turns a name into text only when its
 * row is asked for.
 */
#include "FileListModel.h"

#include "conversion/FileView.h"

namespace corvasel {

FileListModel::FileListModel(const FileView& view, QObject* parent)
    : QAbstractListModel(parent)
    , m_view(view)
{
    refresh();
}

// A flat list has no rows under a row, so a valid parent gets 0.
int FileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_shown.count()); }

QString FileListModel::nameAt(int row) const
{
    const std::string_view name = m_shown.name(row);
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 || index.row() >= m_shown.count())
        return {};
    return nameAt(index.row());
}

void FileListModel::refresh()
{
    beginResetModel();
    // Swapped between the begin and end calls, so attached views drop their old indexes before
    // they read new rows.
    m_shown = m_view.shown();
    endResetModel();
}

QStringList FileListModel::names() const
{
    QStringList names;
    for (int row = 0; row < m_shown.count(); ++row)
        names.append(nameAt(row));
    return names;
}

} // namespace corvasel
