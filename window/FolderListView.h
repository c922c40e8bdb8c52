#pragma once

#include <QListView>

namespace corvasel {

class FolderListModel;

// The folder list: a click or the arrow keys highlight an entry, a double
// click or Enter opens it. What either means is the window's business.
class FolderListView : public QListView {
    Q_OBJECT

public:
    explicit FolderListView(QWidget* parent = nullptr);

    void setFolderModel(FolderListModel* model);
    // Puts the highlight on the row the model took as highlighted.
    void showHighlight();

signals:
    void entryHighlighted(qint64 entryIndex);
    void entryOpened(qint64 entryIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void highlightChanged(const QModelIndex& current);
    void openRow(const QModelIndex& index);

    FolderListModel* m_model = nullptr;
    bool m_showingHighlight = false;
};

} // namespace corvasel
