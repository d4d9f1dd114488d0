#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <string>

class QAbstractItemView;
class QImage;
class ThumbnailLoader;

// Shows a thumbnail as the tooltip of each row of a list whose file is a picture,
// above its full path and below the row's own tooltip, if the model gives one.
// The window never waits for the file: until the thumbnail is made the tooltip
// shows the text alone, and it is shown again with the picture when the picture
// arrives while the tooltip still stands. Rows of other files keep the tooltip
// the view gives them.
class ThumbnailTip final : public QObject {
    Q_OBJECT
  public:
    using PathOfRow = std::function<std::string(int row)>;

    // pathOfRow gives the path bytes of a row of the view's model. Without a
    // parent the object belongs to the view.
    ThumbnailTip(QAbstractItemView& view, PathOfRow pathOfRow, QObject* parent = nullptr);
    ThumbnailTip(const ThumbnailTip&) = delete;
    ThumbnailTip& operator=(const ThumbnailTip&) = delete;

    // The tooltip's rich text: note (plain text, may be empty), the image unless it
    // is null, then the path, each escaped.
    static QString TipHtml(const QString& note, const std::string& path, const QImage& image);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool ShowTip(const QPoint& pos, const QPoint& globalPos);
    void Arrived(const std::string& path, const QImage& image);
    const QString& Html(const QString& note, const std::string& path, const QImage& image);

    QPointer<QAbstractItemView> view_;
    PathOfRow pathOfRow_;
    ThumbnailLoader* loader_;  // a child
    // The tooltip shown while its thumbnail is being made.
    struct Waiting {
        std::string path;
        QString note;
        QString text;
        QPoint globalPos;
        QRect rect;
    } waiting_;
    // The last tooltip made: a mouse moving along a row asks for it again and again.
    struct Made {
        QString note;
        std::string path;
        qint64 image = 0;  // its cacheKey
        QString html;
    } made_;
};
