/*
 * Fits a window's designed size into the screen's available area minus its frame, and centres it
 * there.
 */
#include "WindowFit.h"

#include <algorithm>

WindowFit FitWindow(QSize designed, QSize needed, const QRect& available, const QMargins& frame) {
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));
    WindowFit fit;
    fit.tooSmall = needed.width() > room.width() || needed.height() > room.height();
    fit.minimum = needed.boundedTo(room);
    // Example: available 1000x700, frame 8 on each side but 30 on top, needed 800x600, designed
    // 1200x800. Room is 984x662, so size is 984x662 and tooSmall is false.
    fit.size = designed.boundedTo(room).expandedTo(fit.minimum);
    const QSize outer = fit.size.grownBy(frame);
    // Centred; the title bar never above the area's top, nor the frame left of it.
    fit.framePos = QPoint(available.x() + std::max(0, (available.width() - outer.width()) / 2),
                          available.y() + std::max(0, (available.height() - outer.height()) / 2));
    return fit;
}
