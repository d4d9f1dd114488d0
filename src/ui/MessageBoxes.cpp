/*
 * Three modal message boxes, each built on the stack and run with exec, so every call blocks until
 * the user closes its box.
 */
#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "UiTexts.h"

void ShowNotice(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(ui_texts::kNoticeCaption), text,
                    QMessageBox::Ok, owner);
    box.exec();
}

bool AskYesNo(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(ui_texts::kConfirmCaption), text,
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::Yes);
    // Any other result, including a box closed without choosing, counts as No.
    return box.exec() == QMessageBox::Yes;
}

void ShowExceptionBox(const QString& message) {
    // The caller passes no owner, so the box takes the active window, if any, as its owner and the
    // application name as its caption.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
