#include "tools/DBusNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tavorin {

bool DBusNotifier::Notify(const std::string& summary, const std::string& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // An unanswered service must not hold the launcher for long.
    constexpr int kWaitMs = 3000;
    // A service that reads markup in the body gets the text escaped, so that it shows as
    // written; one that does not shows the body as it is.
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    const QDBusMessage caps = bus.call(
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities")),
        QDBus::Block, kWaitMs);
    if (caps.type() != QDBusMessage::ReplyMessage)
        return false;
    QString text = QString::fromStdString(body);
    if (!caps.arguments().isEmpty() &&
        caps.arguments().front().toStringList().contains(QStringLiteral("body-markup")))
        text = text.toHtmlEscaped();
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("de.quibex.tavorin")}};
    call << QStringLiteral("Tavorin") << 0u << QStringLiteral("tavorin")
         << QString::fromStdString(summary) << text << QStringList() << hints << -1;
    return bus.call(call, QDBus::Block, kWaitMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace tavorin
