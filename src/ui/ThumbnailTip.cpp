/*
 * Adds picture previews to the tooltips of a list's rows. A tooltip filter on the view's viewport
 * builds rich text from the row's model tooltip, the loader's thumbnail when there is one, and the
 * decoded path. It shows that text across the whole row. When the loader has no picture yet, the
 * text-only tip is remembered in waiting_. The loader's Ready signal then reshows the tip with the
 * picture, but only if that same tip is still visible. Html keeps the last text built, so repeated
 * tooltip events along one row do not encode the PNG again.
 */
#include "ThumbnailTip.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>

#include <optional>
#include <utility>

#include "ThumbnailLoader.h"

// Without a parent the object is deleted with the view, and the loader, made a child here, is
// deleted with it.
ThumbnailTip::ThumbnailTip(QAbstractItemView& view, PathOfRow pathOfRow, QObject* parent)
    : QObject(parent != nullptr ? parent : &view),
      view_(&view),
      pathOfRow_(std::move(pathOfRow)),
      loader_(new ThumbnailLoader(this)) {
    connect(loader_, &ThumbnailLoader::Ready, this, &ThumbnailTip::Arrived);
    // Item views get their ToolTip events on the viewport, not on the view itself.
    view.viewport()->installEventFilter(this);
}

bool ThumbnailTip::eventFilter(QObject* watched, QEvent* event) {
    // view_ is a QPointer, so it turns null once the view is destroyed, and every other event or
    // object passes on untouched.
    if (event->type() != QEvent::ToolTip || view_ == nullptr || watched != view_->viewport()) {
        return QObject::eventFilter(watched, event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    // Returning true consumes the event, so the view's own tooltip does not replace this one.
    return ShowTip(help->pos(), help->globalPos());
}

bool ThumbnailTip::ShowTip(const QPoint& pos, const QPoint& globalPos) {
    const QModelIndex index = view_->indexAt(pos);
    if (!index.isValid()) {
        // False lets the event go on to the view, which handles the empty area below the rows
        // itself.
        return false;
    }
    std::string path = pathOfRow_(index.row());
    const QString note = index.data(Qt::ToolTipRole).toString();
    // Every row shows its whole path, which the list may show cut in the middle;
    // a picture row shows the picture too, once it is read.
    const std::optional<QImage> known =
        loader_->MayBePicture(path) ? loader_->Request(path) : std::optional<QImage>(QImage());
    // known is empty only when Request has no picture yet; a non-picture path gets an engaged null
    // image, so it is never left waiting. The reference stays valid only until the next Html call.
    const QString& text = Html(note, path, known ? *known : QImage());
    // The whole row: the tip goes once the mouse leaves it.
    const QRect cell = view_->visualRect(index);
    // The tip stays up while the mouse moves across columns of the same row, and goes once it
    // leaves the row.
    const QRect row(0, cell.top(), view_->viewport()->width(), cell.height());
    QToolTip::showText(globalPos, text, view_->viewport(), row);
    if (known) {
        waiting_ = {};
    } else {
        // The shown text is kept so Arrived can tell whether this tip is still on screen.
        waiting_ = {std::move(path), note, text, globalPos, row};
    }
    return true;
}

void ThumbnailTip::Arrived(const std::string& path, const QImage& image) {
    // A Ready for an older request, a null image or a destroyed view leaves waiting_ untouched.
    if (image.isNull() || path != waiting_.path || view_ == nullptr) {
        return;
    }
    // Only while the text-only tip of this row still stands.
    if (QToolTip::isVisible() && QToolTip::text() == waiting_.text) {
        QToolTip::showText(waiting_.globalPos, Html(waiting_.note, path, image), view_->viewport(),
                           waiting_.rect);
    }
    // Cleared once the path matched, so a second Ready for it does nothing.
    waiting_ = {};
}

const QString& ThumbnailTip::Html(const QString& note, const std::string& path,
                                  const QImage& image) {
    // The empty-html test forces the first build; after that the image is compared only by its
    // cacheKey.
    if (made_.html.isEmpty() || made_.note != note || made_.path != path ||
        made_.image != image.cacheKey()) {
        made_ = {note, path, image.cacheKey(), TipHtml(note, path, image)};
    }
    return made_.html;
}

QString ThumbnailTip::TipHtml(const QString& note, const std::string& path, const QImage& image) {
    // pre-wrap: a name's runs of blanks and a note's line breaks show as they are.
    const QString paragraph = QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>");
    QString html = QStringLiteral("<html><body>");
    if (!note.isEmpty()) {
        html += paragraph.arg(note.toHtmlEscaped());
    }
    if (!image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The picture is embedded as a base64 PNG data URI, shown at its own pixel size.
        image.save(&buffer, "PNG");
        html += QStringLiteral(
                    "<p><img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\"></p>")
                    .arg(QString::fromLatin1(png.toBase64()))
                    .arg(image.width())
                    .arg(image.height());
    }
    // Decoded with QFile::decodeName, the same way PathText shows paths.
    html += paragraph.arg(QFile::decodeName(QByteArray::fromStdString(path)).toHtmlEscaped());
    html += QStringLiteral("</body></html>");
    return html;
}
