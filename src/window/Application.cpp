#include "Application.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdio>

namespace tavorin {

namespace {

QString& Title() {
    static QString title = QStringLiteral("Tavorin");
    return title;
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setQuitOnLastWindowClosed(false);
}

bool Application::event(QEvent* e) {
    // The session manager's "die" arrives as Quit, which QApplication answers by closing every
    // window first: the main window's close handler would run, and an error in it would keep
    // the program alive through the end of the session.
    if (e->type() == QEvent::Quit) {
        Terminate();
        return true;
    }
    return QApplication::event(e);
}

QString AppTitle() {
    return Title();
}
void SetAppTitle(const QString& title) {
    Title() = title;
}

void ShowException(UserDialogs& dialogs, const std::exception& error) {
    if (dynamic_cast<const SilentAbort*>(&error))
        return;
    const std::string text = WithFullStop(error.what());
    std::fprintf(stderr, "tavorin: %s\n", text.c_str());
    dialogs.ErrorBox(AppTitle().toStdString(), text);
}

void ShowMessage(UserDialogs& dialogs, const std::string& text) {
    dialogs.MessageBox(AppTitle().toStdString(), text);
}

void Terminate() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace tavorin
