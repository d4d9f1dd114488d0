#pragma once

#include <QIODevice>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ReadOnlyFile.h"

// A regular file opened for a picture decoder, whose reads fail once stop is set:
// a decode of a file on a slow share then ends at its next read, not its last.
class StoppableFileDevice final : public QIODevice {
  public:
    explicit StoppableFileDevice(const std::atomic<bool>& stop) : stop_(stop) {}

    // Opens path without ever waiting on it (a FIFO, a device); false unless it
    // is a regular file.
    bool Open(const std::string& path);

    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(size_); }

  protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

  private:
    const std::atomic<bool>& stop_;
    std::optional<pairsift::platform::ReadOnlyFile> file_;
    std::uint64_t size_ = 0;
};
