#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;

// What the tool does, how to use it and what to mind; built anew for each showing.
class TFormHelp final : public QDialog {
    Q_OBJECT
  public:
    explicit TFormHelp(QWidget* owner);

    void FormCreate();
    void setVisible(bool visible) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Found by their object names: Image1 banner, GroupBox1/L1 what the tool
    // does, GroupBox3/LAction how to use it, GroupBox4/LCaution what to mind,
    // GroupBox5/LDelete deleting and the Trash, GroupBox6/LMore the other
    // functions and the keys, GroupBox2/LCopyright the licence, BitBtn1 the close
    // button.
    QLabel* Image1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* L1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* LAction = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLabel* LDelete = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QLabel* LMore = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* LCaution = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* LCopyright = nullptr;
    QPushButton* BitBtn1 = nullptr;
    // Holds the groups; scrolls only on a screen too low (or narrow) for them.
    QScrollArea* scroller_ = nullptr;
    QWidget* content_ = nullptr;
    // Fits the window into the available area of the screen it opens on.
    void FitToScreen();
    // Lays the groups out at a width of the page; returns the page's height.
    int LayoutPage(int width);
};
