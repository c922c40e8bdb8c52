/*
 * Fills a combo box with file system roots and finds which of them holds a given path. The root is
 * kept as each entry's data while the text may add a volume name, so lookups go by the data.
 * DriveHolding() does the matching both for building the list and for choosing the entry to show.
 * Changes made by the program are kept silent, so a change signal means the user picked a drive.
 */
#include "DriveList.h"

#include <QFileInfo>
#include <QSignalBlocker>
#include <QStorageInfo>

#include <algorithm>

namespace corvasel {

DriveList::DriveList(QWidget* parent)
    : QComboBox(parent)
{
}

bool DriveList::IsMediaMount(const QString& root)
{
    // The closing slashes matter: "/mnt/usb" counts, "/mnt" itself does not.
    return root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/")) || root.startsWith(QLatin1String("/mnt/"));
}

QStringList DriveList::BrowsableDrives(const QString& workingFolder)
{
    // The working folder's drive is found by its path alone: a folder whose
    // name is not UTF-8 reaches here decoded with losses, and could not be
    // opened by that text, but the mount point it begins with is intact.
    QStringList mounted;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            mounted.append(volume.rootPath());
    }
    QStringList roots{QStringLiteral("/")};
    const QString workingRoot = DriveHolding(mounted, workingFolder);
    if (!workingRoot.isEmpty() && !roots.contains(workingRoot))
        roots.append(workingRoot);
    for (const QString& root : mounted) {
        // A file system can be mounted on a single file, which nobody can browse, hence isDir(). A
        // root mounted twice, or already added for the working folder, is entered once.
        if (IsMediaMount(root) && QFileInfo(root).isDir() && !roots.contains(root))
            roots.append(root);
    }
    // Sorting starts at the second entry to keep "/" first. The list holds at least "/", so
    // begin() + 1 is valid.
    std::sort(roots.begin() + 1, roots.end());
    return roots;
}

QString DriveList::DriveHolding(const QStringList& drives, const QString& path)
{
    QString holding;
    for (const QString& root : drives) {
        // The added slash keeps "/mnt/usb" from claiming "/mnt/usb2/a". For "/home/docs" both "/"
        // and "/home" match, and the longer one wins. With no match the result stays empty.
        const bool holds = root == QLatin1String("/") || path == root || path.startsWith(root + QLatin1Char('/'));
        if (holds && root.size() > holding.size())
            holding = root;
    }
    return holding;
}

QString DriveList::EntryText(const QString& root)
{
    const QStorageInfo volume(root);
    // QStorageInfo describes the file system a path lies on. If its root is another folder,
    // nothing is mounted at this one, and the name would belong to a different volume.
    const QString name = volume.isValid() && volume.rootPath() == root ? volume.name() : QString();
    return name.isEmpty() ? root : QStringLiteral("%1 [%2]").arg(root, name);
}

void DriveList::setDrives(const QStringList& roots)
{
    // Clearing and refilling move the current index, which listeners would take for a choice by
    // the user.
    const QSignalBlocker quiet(this);
    clear();
    for (const QString& root : roots)
        addItem(EntryText(root), root);
}

QStringList DriveList::drives() const
{
    QStringList roots;
    for (int i = 0; i < count(); ++i)
        roots.append(itemData(i).toString());
    return roots;
}

QString DriveList::currentRoot() const { return currentData().toString(); }

void DriveList::showDriveHolding(const QString& path)
{
    const QSignalBlocker quiet(this);
    setCurrentIndex(findData(DriveHolding(drives(), path)));
}

} // namespace corvasel
