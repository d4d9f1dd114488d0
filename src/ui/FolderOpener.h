// Shows a file in the desktop's file manager, selected where the desktop offers
// that, else opens the folder it lies in. Blocks while the desktop answers: run it
// off the window's thread.
#pragma once

#include <QByteArray>

#include <chrono>
#include <string>

class FolderOpener {
  public:
    // The file as a URI, percent-encoded from its bytes so that a name that is not
    // valid UTF-8 reaches the file manager unchanged.
    static QByteArray FileUri(const std::string& path);
    // True when the file manager took the file, or the folder was handed to the
    // desktop's opener. The file manager is waited for no longer than answer, even
    // where the session bus itself hangs.
    static bool Show(const std::string& path,
                     std::chrono::milliseconds answer = std::chrono::seconds(10));
};
