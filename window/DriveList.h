#pragma once

#include <QComboBox>
#include <QStringList>

namespace corvasel {

// The drive list: the mounted file systems a user browses. Each entry is the
// root folder of one file system; the list never reads a folder itself.
class DriveList : public QComboBox {
    Q_OBJECT

public:
    explicit DriveList(QWidget* parent = nullptr);

    // "/", the file system holding the working folder, and the media mounted
    // under /media, /run/media and /mnt, sorted with "/" first. Paths may come
    // decoded with losses (a name that is not UTF-8): only their mount point
    // part counts, and roots are only ever opened by their own text.
    static QStringList BrowsableDrives(const QString& workingFolder);
    // The root among drives that holds path: the longest that is its prefix.
    static QString DriveHolding(const QStringList& drives, const QString& path);

    void setDrives(const QStringList& roots);
    QStringList drives() const;
    QString currentRoot() const;
    // Shows the drive that holds path, without raising a change.
    void showDriveHolding(const QString& path);

private:
    static bool IsMediaMount(const QString& root);
    static QString EntryText(const QString& root);
};

} // namespace corvasel
