// A stand-in for the desktop's notification service on the session bus of the test: each
// notification becomes one line "application|summary|body" in the file named by the argument,
// which exists (empty) once the service has its name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace {

class Recorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit Recorder(QString path) : m_path(std::move(path)) {}

public Q_SLOTS:
    uint Notify(const QString& app, uint, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int) {
        QFile file(m_path);
        if (file.open(QIODevice::Append))
            file.write((app + u'|' + summary + u'|' + body + u'\n').toUtf8());
        return ++m_id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    QString m_path;
    uint m_id = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString path = QFile::decodeName(argv[1]);
    Recorder recorder(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &recorder,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "notification_recorder: no session bus or the name is taken\n");
        return 1;
    }
    QFile ready(path);
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();
    return app.exec();
}

#include "NotificationRecorder.moc"
