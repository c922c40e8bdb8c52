/*
 * Indents folder rows by the number of steps their model reports, at StepWidth pixels a step, both
 * when drawing and when measuring.
 */
#include "FolderItemDelegate.h"

#include "FolderListModel.h"

namespace corvasel {

int FolderItemDelegate::IndentOf(const QModelIndex& index) { return index.data(FolderListModel::IndentRole).toInt() * StepWidth; }

void FolderItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem indented(option);
    // Only the left edge moves: three steps start the row 24 pixels further right.
    indented.rect.adjust(IndentOf(index), 0, 0, 0);
    QStyledItemDelegate::paint(painter, indented, index);
}

QSize FolderItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Widened by the same indent, so the shifted label still fits in the row.
    return QStyledItemDelegate::sizeHint(option, index) + QSize(IndentOf(index), 0);
}

} // namespace corvasel
