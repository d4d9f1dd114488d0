#include "ThumbnailLoader.h"

#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <cctype>
#include <memory>

#include "RunningWork.h"
#include "StoppableFileDevice.h"

namespace {

constexpr int kWorkers = 2;
constexpr std::size_t kMaxQueued = 16;
constexpr std::size_t kCacheEntries = 64;
// A file this large is not read for a thumbnail: a decode would hold a worker
// for long on a share, for a picture few would wait for.
constexpr std::uint64_t kMaxFileBytes = 512ULL << 20;
// The most pixels decoded whole (4 bytes each), for formats that cannot decode
// straight to a smaller size. Qt's allocation limit backs this up; it is left as
// it is, since it holds for every reader of the process.
constexpr std::int64_t kMaxWholePixels = 32LL << 20;
// Formats that decode straight to a smaller size (JPEG) still read every pixel.
constexpr std::int64_t kMaxScaledPixels = 256LL << 20;

std::string LowerExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

QSize Bounded(QSize size) {
    if (size.width() <= ThumbnailLoader::kMaxSide && size.height() <= ThumbnailLoader::kMaxSide) {
        return size;
    }
    size.scale(ThumbnailLoader::kMaxSide, ThumbnailLoader::kMaxSide, Qt::KeepAspectRatio);
    return size.expandedTo(QSize(1, 1));
}

}  // namespace

ThumbnailLoader::ThumbnailLoader(QObject* parent) : QObject(parent) {
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        extensions_.insert(format.toLower().toStdString());
    }
    pool_.setMaxThreadCount(kWorkers);
}

ThumbnailLoader::~ThumbnailLoader() {
    stopping_ = true;
    queued_.clear();
    // Each running decode fails at its next read; their answers, posted or not,
    // die with this object.
    pool_.waitForDone();
}

bool ThumbnailLoader::MayBePicture(const std::string& path) const {
    const std::string extension = LowerExtension(path);
    return !extension.empty() && extensions_.contains(extension);
}

std::optional<QImage> ThumbnailLoader::Request(const std::string& path) {
    if (const auto known = cached_.find(path); known != cached_.end()) {
        cache_.splice(cache_.begin(), cache_, known->second);
        return known->second->second;
    }
    if (running_.contains(path)) {
        return std::nullopt;
    }
    if (const auto waiting = std::find(queued_.begin(), queued_.end(), path);
        waiting != queued_.end()) {
        queued_.erase(waiting);
    }
    queued_.push_front(path);
    if (queued_.size() > kMaxQueued) {
        queued_.pop_back();
    }
    StartQueued();
    return std::nullopt;
}

void ThumbnailLoader::StartQueued() {
    while (!queued_.empty() && running_.size() < static_cast<std::size_t>(kWorkers)) {
        std::string path = std::move(queued_.front());
        queued_.pop_front();
        running_.insert(path);
        // Counted as the program's work: a read that hangs on a share must not
        // hold the program's end (the pool's task must be copyable, hence shared).
        pool_.start([this, path = std::move(path), running = std::make_shared<RunningWork>()] {
            QImage image = Decode(path, stopping_);
            if (stopping_) {
                return;
            }
            // The destructor waits for this task, so this object still lives here.
            QMetaObject::invokeMethod(
                this, [this, path, image = std::move(image)] { Finished(path, image); },
                Qt::QueuedConnection);
        });
    }
}

void ThumbnailLoader::Finished(const std::string& path, const QImage& image) {
    running_.erase(path);
    Remember(path, image);
    StartQueued();
    emit Ready(path, image);
}

void ThumbnailLoader::Remember(const std::string& path, const QImage& image) {
    if (const auto known = cached_.find(path); known != cached_.end()) {
        cache_.erase(known->second);
        cached_.erase(known);
    }
    cache_.emplace_front(path, image);
    cached_[path] = cache_.begin();
    if (cache_.size() > kCacheEntries) {
        cached_.erase(cache_.back().first);
        cache_.pop_back();
    }
}

QImage ThumbnailLoader::Decode(const std::string& path, const std::atomic<bool>& stop) {
    StoppableFileDevice file(stop);
    if (!file.Open(path) || file.size() == 0 ||
        static_cast<std::uint64_t>(file.size()) > kMaxFileBytes || stop) {
        return {};
    }
    QImageReader reader(&file);
    // The content decides, not the name.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return {};
    }
    const bool scalesWhileReading = reader.supportsOption(QImageIOHandler::ScaledSize);
    const QSize size = reader.size();
    if (size.isValid()) {
        const std::int64_t pixels = std::int64_t{size.width()} * size.height();
        if (pixels > (scalesWhileReading ? kMaxScaledPixels : kMaxWholePixels)) {
            return {};
        }
        // Set also where the format decodes whole: Qt then scales right after.
        if (Bounded(size) != size) {
            reader.setScaledSize(Bounded(size));
        }
    }
    QImage image = reader.read();
    if (image.isNull() || stop) {
        return {};
    }
    // A format that told no size before reading.
    if (Bounded(image.size()) != image.size()) {
        image =
            image.scaled(Bounded(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}
