#include "FolderOpener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdlib>

namespace {

// How long a file manager started for the call may take to answer.
constexpr int kAnswerMs = 10000;

// The desktop's file manager, asked over the session bus to show the file.
bool ShowItems(const QByteArray& uri) {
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
            shown = bus.call(call, QDBus::Block, kAnswerMs).type() == QDBusMessage::ReplyMessage;
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return shown;
}

}  // namespace

QByteArray FolderOpener::FileUri(const std::string& path) {
    return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/");
}

bool FolderOpener::Show(const std::string& path) {
    if (ShowItems(FileUri(path))) {
        return true;
    }
    // The folder alone, by the opener the open of a file goes through.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    return QProcess::startDetached(QStringLiteral("xdg-open"),
                                   {QString::fromLatin1(FileUri(folder))});
}
