#include "FolderDrop.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include "FolderProbe.h"

namespace {

// The local paths a drag carries; nothing on the disk is asked yet, as a drag
// asks this at each move of the pointer.
QStringList LocalPaths(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

// The folders a drop names: each local folder as it is, each local file as its
// folder; anything not on this machine is passed by. Which is which is asked off
// the window's thread; a name the system does not answer for in time is taken as
// a folder, as a folder is what these edits ask for.
QStringList DroppedFolders(const QMimeData* data) {
    QStringList folders;
    for (const QString& path : LocalPaths(data)) {
        const bool file = !FolderProbe::IsFolder(path).value_or(true);
        const QString folder = file ? QFileInfo(path).path() : path;
        if (!folder.isEmpty() && !folders.contains(QDir::cleanPath(folder))) {
            folders << QDir::cleanPath(folder);
        }
    }
    return folders;
}

}  // namespace

FolderDrop::FolderDrop(QLineEdit* base, QLineEdit* target)
    : QObject(base), base_(base), target_(target) {
    for (QLineEdit* edit : {base_, target_}) {
        edit->setAcceptDrops(true);
        edit->installEventFilter(this);
    }
}

bool FolderDrop::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr || (edit != base_ && edit != target_)) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (LocalPaths(drag->mimeData()).isEmpty()) {
                return QObject::eventFilter(watched, event);  // plain text drops as ever
            }
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList folders = DroppedFolders(drop->mimeData());
            if (folders.isEmpty()) {
                return QObject::eventFilter(watched, event);
            }
            edit->setText(QDir::toNativeSeparators(folders[0]));
            if (edit == base_ && folders.size() > 1) {
                target_->setText(QDir::toNativeSeparators(folders[1]));
            }
            drop->acceptProposedAction();
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}
