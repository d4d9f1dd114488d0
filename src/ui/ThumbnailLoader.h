#pragma once

#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <cstddef>
#include <deque>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

// Small pictures of picture files, made on threads of its own so that a file on a
// slow share or a huge picture never holds up the window; the last ones made are
// kept, so a row hovered again shows its picture at once. Every call and signal
// belongs to the thread that made the object.
class ThumbnailLoader final : public QObject {
    Q_OBJECT
  public:
    // The longest side of a thumbnail.
    static constexpr int kMaxSide = 256;

    explicit ThumbnailLoader(QObject* parent = nullptr);
    // Drops the queued work and stops the running decodes at their next read,
    // waiting for those alone.
    ~ThumbnailLoader() override;
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // Whether the file's name ends in the extension of a format the picture reader
    // here knows. Its content decides later: a text file with a picture's name
    // gives no thumbnail.
    bool MayBePicture(const std::string& path) const;

    // What is known of path: the thumbnail, a null image when the file gives none,
    // or nothing yet, in which case its decode is queued ahead of older requests
    // and Ready follows. A request pushed out of the queue by newer ones is
    // forgotten, without Ready; asking again queues it anew.
    std::optional<QImage> Request(const std::string& path);

  signals:
    // A queued decode ended; image is null when the file gives no thumbnail.
    void Ready(const std::string& path, const QImage& image);

  private:
    static QImage Decode(const std::string& path, const std::atomic<bool>& stop);
    void StartQueued();
    void Finished(const std::string& path, const QImage& image);
    void Remember(const std::string& path, const QImage& image);

    std::unordered_set<std::string> extensions_;
    // Most recently used first.
    std::list<std::pair<std::string, QImage>> cache_;
    std::unordered_map<std::string, decltype(cache_)::iterator> cached_;
    // Newest first: the row under the mouse now matters more than those passed.
    std::deque<std::string> queued_;
    std::unordered_set<std::string> running_;
    std::atomic<bool> stopping_{false};
    // Its own threads: a slow share must not take those the rest of Qt shares.
    QThreadPool pool_;
};
