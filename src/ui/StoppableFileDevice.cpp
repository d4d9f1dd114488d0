#include "StoppableFileDevice.h"

bool StoppableFileDevice::Open(const std::string& path) {
    file_ = pairsift::platform::ReadOnlyFile::Open(path);
    const auto status = file_ ? file_->Status() : std::nullopt;
    if (!status || !status->regular) {
        file_.reset();
        return false;
    }
    size_ = status->size;
    // Unbuffered, so that pos() is where the next read starts.
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 StoppableFileDevice::readData(char* data, qint64 maxSize) {
    if (stop_.load(std::memory_order_relaxed) || !file_) {
        setErrorString(QStringLiteral("stopped"));
        return -1;
    }
    const std::ptrdiff_t got =
        file_->ReadAt(data, static_cast<std::size_t>(maxSize), static_cast<std::uint64_t>(pos()));
    return got < 0 ? -1 : static_cast<qint64>(got);
}

qint64 StoppableFileDevice::writeData(const char* /*data*/, qint64 /*maxSize*/) {
    return -1;
}
