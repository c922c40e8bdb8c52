#pragma once

#include <QStyledItemDelegate>

namespace corvasel {

// Draws a folder list row indented by the steps its model gives it.
class FolderItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int StepWidth = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static int IndentOf(const QModelIndex& index);
};

} // namespace corvasel
