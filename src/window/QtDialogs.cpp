#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <algorithm>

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
    QInputDialog dialog;
    dialog.setWindowTitle(Q(caption));
    dialog.setLabelText(Q(prompt));
    dialog.setTextValue(Q(value));
    // The dialog's layout sets its least size from its contents, so the text line is widened.
    if (auto* line = dialog.findChild<QLineEdit*>())
        line->setMinimumWidth(InputDialogWidth(dialog.windowTitle()) -
                              2 * dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue().toStdString();
    return true;
}

// The window manager writes the caption into the title bar, in bold, beside the window's icon
// and buttons; a dialog only as wide as its short prompt ("Logon") would cut it.
int InputDialogWidth(const QString& caption) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return std::max(250, metrics.horizontalAdvance(caption) + 8 * metrics.height());
}

bool QtDialogs::SelectDirectory(const std::string& caption, std::string& directory) {
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, Q(caption));
    if (chosen.isEmpty())
        return false;
    directory = chosen.toStdString();
    return true;
}

} // namespace tavorin
