// Folders dragged from a file manager onto the folder edits: a folder fills the
// edit it is dropped on, a file gives its folder, and several dropped on the base
// edit fill the base and then the target.
#pragma once

#include <QObject>

class QLineEdit;

class FolderDrop final : public QObject {
    Q_OBJECT
  public:
    // Both edits must outlive this object; it is parented to the base edit.
    FolderDrop(QLineEdit* base, QLineEdit* target);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* base_;
    QLineEdit* target_;
};
