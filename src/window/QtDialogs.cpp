#include "QtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tavorin {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

void QtDialogs::ErrorBox(const std::string& caption, const std::string& text) {
    QMessageBox::critical(nullptr, Q(caption), Q(text), QMessageBox::Ok);
}

void QtDialogs::MessageBox(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, Q(caption), Q(text), QMessageBox::Ok);
    box.exec();
}

void QtDialogs::Information(const std::string& text) {
    QMessageBox::information(nullptr, QStringLiteral("Information"), Q(text), QMessageBox::Ok);
}

bool QtDialogs::Confirm(const std::string& text) {
    return QMessageBox::question(nullptr, QStringLiteral("Bestätigung"), Q(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                           std::string& value) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(nullptr, Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
    if (ok)
        value = text.toStdString();
    return ok;
}

bool QtDialogs::SelectDirectory(const std::string& caption, std::string& directory) {
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, Q(caption));
    if (chosen.isEmpty())
        return false;
    directory = chosen.toStdString();
    return true;
}

} // namespace tavorin
