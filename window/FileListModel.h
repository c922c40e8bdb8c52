#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace corvasel {
class FileView;
}

// Shows the names a file view lists. The names are a copy taken by refresh(),
// so the view may change between two refreshes without harm.
class FileListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit FileListModel(const corvasel::FileView& view, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void refresh();
    const QStringList& names() const { return m_names; }

private:
    const corvasel::FileView& m_view;
    QStringList m_names;
};
