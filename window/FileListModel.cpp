#include "FileListModel.h"

#include "conversion/FileView.h"

FileListModel::FileListModel(const corvasel::FileView& view, QObject* parent)
    : QAbstractListModel(parent)
    , m_view(view)
{
    refresh();
}

int FileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_names.size()); }

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 || index.row() >= m_names.size())
        return {};
    return m_names.at(index.row());
}

void FileListModel::refresh()
{
    beginResetModel();
    m_names.clear();
    const std::int64_t count = m_view.listCount();
    m_names.reserve(static_cast<qsizetype>(count));
    for (std::int64_t i = 0; i < count; ++i)
        m_names.append(QString::fromStdString(m_view.list(i)));
    endResetModel();
}
