#include "file_manager_call.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

// A file manager that is started by the call may take a while to answer.
constexpr int AnswerMilliseconds = 5000;

}  // namespace

bool ShowInFileManager(const QUrl& item)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // No startup notification id: the program has none to hand on.
    call << QStringList{item.toString(QUrl::FullyEncoded)} << QString();
    return bus.call(call, QDBus::Block, AnswerMilliseconds).type() == QDBusMessage::ReplyMessage;
}
