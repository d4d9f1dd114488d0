#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window opens and how small it may become, so that it stays inside a
// screen's available area, frame and title bar included. Sizes are the client
// area's, in the screen's logical pixels.
struct WindowFit {
    // The top-left corner of the frame (what QWidget::move places).
    QPoint framePos;
    QSize size;
    QSize minimum;
    // The controls need more than the area holds: the window is as large as the
    // area, and its contents scroll.
    bool tooSmall = false;
};

// designed: the size to open at where there is room; needed: the smallest size at
// which no control is cut; frame: the window manager's frame around the client
// area.
WindowFit FitWindow(QSize designed, QSize needed, const QRect& available, const QMargins& frame);
