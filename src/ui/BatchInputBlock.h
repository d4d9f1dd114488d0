#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// For as long as it lives, user input reaches one window alone: no click, key,
// wheel turn, context menu or drop reaches any other (a box opened meanwhile
// excepted, so it can be answered). A batch installs it from its first moment,
// before its progress window shows, so that nothing can change the list or start
// another action under it; the window's modality alone would come too late. Esc
// pressed anywhere meanwhile is taken as the open dialog's 취소.
class BatchInputBlock final : public QObject {
  public:
    explicit BatchInputBlock(QWidget& open);
    ~BatchInputBlock() override;
    BatchInputBlock(const BatchInputBlock&) = delete;
    BatchInputBlock& operator=(const BatchInputBlock&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Reaches(QObject* watched) const;

    QPointer<QWidget> open_;
};
