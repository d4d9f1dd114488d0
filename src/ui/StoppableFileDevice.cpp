/*
 * A read-only QIODevice over a platform file: Open accepts only a regular file and records its
 * size, and each read fetches from the file at the device's current position unless the shared
 * stop flag is set.
 */
#include "StoppableFileDevice.h"

bool StoppableFileDevice::Open(const std::string& path) {
    // Any earlier file is closed first, so a failed open leaves no file and later reads fail.
    file_.reset();
    auto opened = pairsift::platform::ReadOnlyFile::Open(path);
    if (!opened) {
        return false;
    }
    const auto status = opened->Status();
    if (!status || !status->regular) {
        return false;
    }
    file_.emplace(opened.take());
    size_ = status->size;
    // Unbuffered, so that pos() is where the next read starts.
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 StoppableFileDevice::readData(char* data, qint64 maxSize) {
    // A relaxed load is enough: the flag only decides whether this read runs, and no other data is
    // read through it.
    if (stop_.load(std::memory_order_relaxed) || !file_) {
        setErrorString(QStringLiteral("stopped"));
        return -1;
    }
    const auto got =
        file_->ReadAt(data, static_cast<std::size_t>(maxSize), static_cast<std::uint64_t>(pos()));
    return got ? static_cast<qint64>(*got) : -1;
}

qint64 StoppableFileDevice::writeData(const char* /*data*/, qint64 /*maxSize*/) {
    return -1;
}
