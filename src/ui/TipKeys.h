#pragma once

#include <QObject>

class QWidget;

// Lets the keyboard show what the mouse shows by resting on a widget: Enter or
// Space on the focused widget shows its tooltip beside it. The widget takes the
// focus only while it has a tooltip to show.
class TipKeys final : public QObject {
    Q_OBJECT
  public:
    // Belongs to the widget.
    explicit TipKeys(QWidget& widget);

    // Sets the tooltip and the texts a screen reader announces: name, the short
    // text the widget shows; description, the tooltip as plain text. An empty
    // tip takes the widget out of the tab order.
    void SetTip(const QString& tipHtml, const QString& name, const QString& description);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& widget_;
};
