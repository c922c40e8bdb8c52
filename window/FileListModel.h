#pragma once

#include "conversion/FileView.h"

#include <QAbstractListModel>
#include <QStringList>

namespace corvasel {

// Shows the names a file view lists, as refresh() found them, so the view may
// change between two refreshes without harm. A refresh costs the same for a
// folder of a million files as for one: only the names drawn are converted.
class FileListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit FileListModel(const FileView& view, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void refresh();
    QStringList names() const;

private:
    QString nameAt(int row) const;

    const FileView& m_view;
    FileView::Shown m_shown;
};

} // namespace corvasel
