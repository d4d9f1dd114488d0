// Answers the modal message boxes a test provokes, in order, and records what each
// one said.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <vector>

namespace pairsift::test {

// Records one box as it was when found. defaultButton stays NoButton when the box has no default
// button or its default is not a standard one.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QWidget* owner = nullptr;
    QStringList buttons;
};

class BoxAnswerer {
  public:
    // The timer ticks every 5 ms inside whatever event loop is running, including a modal box's
    // own, and answers are used in order from the front.
    explicit BoxAnswerer(std::deque<QMessageBox::StandardButton> answers = {})
        : answers_(std::move(answers)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }

    // Boxes beyond the given answers are closed with OK.
    std::vector<SeenBox> seen;

  private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // last_ stops a box that is still showing from being recorded and answered twice on later
        // ticks; QPointer clears itself once that box is destroyed.
        if (box == nullptr || box == last_) {
            return;
        }
        last_ = box;
        SeenBox record;
        record.caption = box->windowTitle();
        record.text = box->text();
        record.icon = box->icon();
        if (QPushButton* def = box->defaultButton()) {
            record.defaultButton = box->standardButton(def);
        }
        record.owner = box->parentWidget();
        for (QAbstractButton* button : box->buttons()) {
            record.buttons.push_back(button->text());
        }
        seen.push_back(record);
        QMessageBox::StandardButton answer = QMessageBox::Ok;
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
        // When the box has no button for the answer, it is rejected instead. The answer is used up
        // either way.
        if (QAbstractButton* button = box->button(answer)) {
            button->click();
        } else {
            box->reject();
        }
    }

    std::deque<QMessageBox::StandardButton> answers_;
    QTimer timer_;
    QPointer<QMessageBox> last_;
};

}  // namespace pairsift::test
