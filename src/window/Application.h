#pragma once
// Application-wide state and services: the title, the standard error box, the end request.
#include "tools/Error.h"
#include "tools/System.h"

#include <QApplication>
#include <QString>
#include <exception>
#include <string>

namespace tavorin {

// The program's QApplication. Windows close only when the program closes them: the last one
// closing does not end the program, and neither does the end of the desktop session, which
// ends the program as Terminate does, without closing the main window.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

protected:
    bool event(QEvent* e) override;
};

// The application title: caption of message boxes and of the standard error box.
QString AppTitle();
void SetAppTitle(const QString& title);

// The standard error box: the error's text with the full-stop rule, captioned with the
// application title; the same text goes to standard error. A SilentAbort shows nothing.
void ShowException(UserDialogs& dialogs, const std::exception& error);

// Plain message box captioned with the application title.
void ShowMessage(UserDialogs& dialogs, const std::string& text);

// Asks the application to end without closing the main window. The request takes effect once
// the running handler has returned and the events already waiting are handled; exit code 0.
void Terminate();

// Runs a handler; an error it lets out ends it and is shown in the standard error box.
// Returns false when the handler ended with an error.
template <class F> bool Guarded(UserDialogs& dialogs, F&& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        ShowException(dialogs, error);
        return false;
    }
}

} // namespace tavorin
