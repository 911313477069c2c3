#include "app/Application.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <cstdio>

namespace tavorin {

namespace {

QString& Title() {
    static QString title = QStringLiteral("Tavorin");
    return title;
}

class QtDialogs : public UserDialogs {
public:
    void ErrorBox(const QString& caption, const QString& text) override {
        QMessageBox::critical(nullptr, caption, text, QMessageBox::Ok);
    }
    void MessageBox(const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
        box.exec();
    }
};

UserDialogs* g_dialogs = nullptr;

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

UserDialogs& Dialogs() {
    static QtDialogs real;
    return g_dialogs ? *g_dialogs : real;
}

void SetDialogs(UserDialogs* dialogs) {
    g_dialogs = dialogs;
}

void ShowException(const std::exception& error) {
    if (dynamic_cast<const SilentAbort*>(&error))
        return;
    const std::string text = WithFullStop(error.what());
    std::fprintf(stderr, "tavorin: %s\n", text.c_str());
    Dialogs().ErrorBox(AppTitle(), QString::fromStdString(text));
}

void ShowMessage(const QString& text) {
    Dialogs().MessageBox(AppTitle(), text);
}

void Terminate() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace tavorin
