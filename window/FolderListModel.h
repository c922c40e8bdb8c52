#pragma once

#include <QAbstractListModel>
#include <QIcon>

#include <cstdint>
#include <vector>

namespace corvasel {

class FolderView;

// Shows a folder view in the classic style: the current folder's ancestors
// from the root down (open folders, indented step by step), then its
// subfolders (closed folders, one step further in). Row r shows the view's
// entry r − ancestorCount, so −ancestorCount … −1, then 0 … listCount − 1.
// The rows are a copy taken by refresh(), so the view may change between two
// refreshes without the list ever reading a stale entry.
class FolderListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IndentRole = Qt::UserRole + 1, // steps of indentation
        EntryIndexRole,                // the folder view's entry index
        PathRole,                      // full path of the entry as text, for showing: a name
                                       // that is not UTF-8 loses bytes, so open entries by index
    };

    explicit FolderListModel(const FolderView& view, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void refresh();

    std::int64_t entryIndexOfRow(int row) const { return row - m_ancestorCount; }
    int rowOfEntryIndex(std::int64_t entryIndex) const { return static_cast<int>(entryIndex + m_ancestorCount); }
    // The row of the view's highlighted entry when the rows were taken.
    int highlightedRow() const { return rowOfEntryIndex(m_listIndex); }

private:
    struct Row {
        QString label;
        QString path;
        int indent = 0;
        bool open = false;
    };

    static QString LabelOf(const QString& path);

    const FolderView& m_view;
    std::vector<Row> m_rows;
    std::int64_t m_ancestorCount = 0;
    std::int64_t m_listIndex = -1;
    QIcon m_openIcon;
    QIcon m_closedIcon;
};

} // namespace corvasel
