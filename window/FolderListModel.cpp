/*
 * Copies a folder view's entries into rows for a Qt list, each with its label, path, indent and
 * icon state. refresh() takes the copy and remembers the ancestor count and highlighted entry of
 * that moment. The conversions between row and entry index use that stored count, so they belong
 * to the rows shown, not to what the view has become since.
 */
#include "FolderListModel.h"

#include "conversion/FolderView.h"

#include <QApplication>
#include <QStyle>

namespace corvasel {

FolderListModel::FolderListModel(const FolderView& view, QObject* parent)
    : QAbstractListModel(parent)
    , m_view(view)
    , m_openIcon(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon))
    , m_closedIcon(QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon))
{
    refresh();
}

int FolderListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_rows.size()); }

QVariant FolderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: return row.label;
    case Qt::ToolTipRole:
    case PathRole: return row.path;
    case Qt::DecorationRole: return row.open ? m_openIcon : m_closedIcon;
    case IndentRole: return row.indent;
    case EntryIndexRole: return QVariant::fromValue<qint64>(entryIndexOfRow(index.row()));
    default: return {};
    }
}

void FolderListModel::refresh()
{
    beginResetModel();
    m_rows.clear();
    m_ancestorCount = m_view.ancestorCount();
    m_listIndex = m_view.listIndex();
    const std::int64_t subfolders = m_view.listCount();
    m_rows.reserve(static_cast<std::size_t>(m_ancestorCount + subfolders));
    // For "/home/docs" with two subfolders there are 3 ancestors, and entry runs from -3 to 1.
    // "/", "home" and "docs" get indents 0, 1 and 2, and both subfolders get 3.
    for (std::int64_t entry = -m_ancestorCount; entry < subfolders; ++entry) {
        const QString path = QString::fromStdString(m_view.list(entry));
        const bool ancestor = entry < 0;
        const int indent = static_cast<int>(ancestor ? entry + m_ancestorCount : m_ancestorCount);
        m_rows.push_back({LabelOf(path), path, indent, ancestor});
    }
    endResetModel();
}

QString FolderListModel::LabelOf(const QString& path)
{
    // The root needs its own case, as the text after its last slash is empty.
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace corvasel
