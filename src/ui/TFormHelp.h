#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

// What the tool does, how to use it and what to mind; built anew for each showing.
class TFormHelp final : public QDialog {
    Q_OBJECT
  public:
    explicit TFormHelp(QWidget* owner);

    void FormCreate();

    QLabel* Image1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* L1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* LAction = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* LCaution = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* LCopyright = nullptr;
    QPushButton* BitBtn1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
};
