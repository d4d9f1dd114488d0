#include "FolderOpener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdlib>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "RunningWork.h"

namespace {

// Past the call's own time limit, for a file manager that answers just in time.
constexpr std::chrono::milliseconds kConnectSlack{1000};

// The desktop's file manager, asked over the session bus to show the file.
bool ShowItems(const QByteArray& uri, std::chrono::milliseconds answer) {
    // Read now, not cached for the process: the bus is the session's of this call.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') {
        return false;
    }
    // A connection of its own: the errand's thread may be any, and it is let go
    // once answered.
    const QString name = QStringLiteral("pairsift-show-") + QUuid::createUuid().toString();
    bool shown = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(address), name);
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.FileManager1"),
                QStringLiteral("/org/freedesktop/FileManager1"),
                QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
            call << QStringList{QString::fromLatin1(uri)} << QString();
            shown = bus.call(call, QDBus::Block, static_cast<int>(answer.count())).type() ==
                    QDBusMessage::ReplyMessage;
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return shown;
}

}  // namespace

QByteArray FolderOpener::FileUri(const std::string& path) {
    return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/");
}

bool FolderOpener::Show(const std::string& path, std::chrono::milliseconds answer) {
    // The call's time limit does not cover the connection: a bus daemon that
    // stopped answering holds connectToBus for good, so the call runs on a thread
    // of its own that may be left behind. It counts as running work, so the
    // program's end does not wait for it.
    std::future<bool> shown;
    try {
        auto asked = std::make_shared<std::promise<bool>>();
        shown = asked->get_future();
        std::thread([asked, uri = FileUri(path), answer, running = RunningWork()] {
            asked->set_value(ShowItems(uri, answer));
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the folder is opened all the same.
        shown = {};
    }
    if (shown.valid() && shown.wait_for(answer + kConnectSlack) == std::future_status::ready &&
        shown.get()) {
        return true;
    }
    // The folder alone, by the opener the open of a file goes through.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    return QProcess::startDetached(QStringLiteral("xdg-open"),
                                   {QString::fromLatin1(FileUri(folder))});
}
