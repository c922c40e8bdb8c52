/*
 * Turns mouse and keyboard use of the folder list into two signals that carry the folder view's
 * entry index. The model translates rows to entries, so setFolderModel() must be called before any
 * row can be reported. A flag separates highlights set by the program from those the user makes,
 * and only the latter are signalled.
 */
#include "FolderListView.h"

#include "FolderItemDelegate.h"
#include "FolderListModel.h"

#include <QKeyEvent>

namespace corvasel {

FolderListView::FolderListView(QWidget* parent)
    : QListView(parent)
{
    setItemDelegate(new FolderItemDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListView::doubleClicked, this, &FolderListView::openRow);
}

void FolderListView::setFolderModel(FolderListModel* model)
{
    m_model = model;
    setModel(model);
    // setModel() installs a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) { highlightChanged(current); });
    showHighlight();
}

void FolderListView::showHighlight()
{
    if (!m_model)
        return;
    const QModelIndex row = m_model->index(m_model->highlightedRow());
    // setCurrentIndex() reports the change before it returns, so the flag has to be up around it.
    // Without it the highlight just taken from the folder view would be sent back as the user's
    // choice.
    m_showingHighlight = true;
    setCurrentIndex(row);
    scrollTo(row);
    m_showingHighlight = false;
}

void FolderListView::keyPressEvent(QKeyEvent* event)
{
    // Handled here and not passed on, so one key press opens the entry once. Without a current row
    // the key goes to QListView.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        openRow(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void FolderListView::highlightChanged(const QModelIndex& current)
{
    if (!m_showingHighlight && current.isValid())
        emit entryHighlighted(m_model->entryIndexOfRow(current.row()));
}

void FolderListView::openRow(const QModelIndex& index)
{
    if (index.isValid())
        emit entryOpened(m_model->entryIndexOfRow(index.row()));
}

} // namespace corvasel
