#include "QtDialogs.h"

#include "Application.h"
#include "Widgets.h"
#include "rdp/ClientLogon.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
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

// Captioned like every other message of the program, also while its window is away (a session
// that failed after the window closed asks whether to log on again).
bool QtDialogs::Confirm(const std::string& text) {
    return QMessageBox::question(nullptr, AppTitle(), Q(text),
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

namespace {

QString FromSecret(const Secret& secret) {
    return QString::fromUtf8(secret.View().data(), static_cast<qsizetype>(secret.View().size()));
}

} // namespace

bool QtDialogs::AskLogon(const std::string& caption, LogonRequest& request) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("Anmeldung"));
    dialog.setWindowTitle(Q(caption));
    // Tells the dialogs apart for the desktop (and for tests driving them from outside).
    dialog.setWindowRole(QStringLiteral("tavorin-anmeldung"));
    ShadesFromWindow(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    if (!request.problem.empty()) {
        auto* problem = new QLabel(Q(request.problem));
        problem->setObjectName(QStringLiteral("Problem"));
        problem->setWordWrap(true);
        QPalette warning = problem->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            warning.setColor(group, QPalette::WindowText,
                             WarningColour(warning.color(group, QPalette::Window)));
        problem->setPalette(warning);
        layout->addWidget(problem);
    }
    layout->addWidget(new QLabel(QStringLiteral("Anmeldung an %1").arg(Q(request.host))));
    auto* form = new QFormLayout;
    // The accounts kept for the host are offered to pick; another name can be typed.
    auto* user = new QComboBox;
    user->setEditable(true);
    user->setInsertPolicy(QComboBox::NoInsert);
    for (const StoredLogon& saved : request.saved)
        user->addItem(Q(saved.key.userName));
    user->setEditText(Q(request.userName));
    auto* domain = new QLineEdit(Q(request.domain));
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    password->setText(FromSecret(request.password));
    user->setObjectName(QStringLiteral("Benutzername"));
    domain->setObjectName(QStringLiteral("Domäne"));
    password->setObjectName(QStringLiteral("Kennwort"));
    form->addRow(QStringLiteral("&Benutzername:"), user);
    form->addRow(QStringLiteral("&Domäne:"), domain);
    form->addRow(QStringLiteral("&Kennwort:"), password);
    layout->addLayout(form);
    auto* remember = new QCheckBox(QStringLiteral("Anmeldedaten &speichern"));
    remember->setObjectName(QStringLiteral("Speichern"));
    remember->setEnabled(request.rememberAvailable);
    remember->setChecked(request.rememberAvailable && request.remember);
    if (!request.rememberAvailable)
        remember->setToolTip(Q(request.rememberNote));
    layout->addWidget(remember);

    // A kept account's password stands in the field until the person types one or names
    // another account: then it goes, and never reaches another account's logon.
    bool filled = !request.password.Empty();
    const auto fill = [&](const StoredLogon& saved) {
        domain->setText(Q(saved.key.domain));
        password->setText(FromSecret(saved.password));
        remember->setChecked(remember->isEnabled());
        filled = true;
    };
    QObject::connect(password, &QLineEdit::textEdited, &dialog, [&] { filled = false; });
    QObject::connect(user, &QComboBox::editTextChanged, &dialog, [&](const QString& text) {
        for (const StoredLogon& saved : request.saved)
            if (Q(saved.key.userName) == text.trimmed()) {
                if (filled || password->text().isEmpty())
                    fill(saved);
                return;
            }
        if (filled) {
            password->clear();
            filled = false;
        }
    });
    // Picked from the list: that very account, also where two share a name.
    QObject::connect(user, &QComboBox::activated, &dialog, [&](int row) {
        if (row >= 0 && row < static_cast<int>(request.saved.size()))
            fill(request.saved[static_cast<size_t>(row)]);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    layout->addWidget(buttons);
    // A password the client cannot take is told at once; the person stays in the dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        QByteArray bytes = password->text().toUtf8();
        const std::string problem =
            PasswordProblem(Secret(std::string_view(bytes.constData(), bytes.size())));
        WipeBytes(bytes.data(), bytes.size());
        if (problem.empty()) {
            dialog.accept();
            return;
        }
        QMessageBox::warning(&dialog, Q(caption), Q(problem), QMessageBox::Ok);
        password->setFocus();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The client asks for nothing more than the password, so a user name is needed.
    const auto fillable = [&] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!user->currentText().trimmed().isEmpty());
    };
    QObject::connect(user, &QComboBox::editTextChanged, &dialog, fillable);
    fillable();
    (request.userName.empty() ? static_cast<QWidget*>(user) : password)->setFocus();

    const bool ok = dialog.exec() == QDialog::Accepted;
    // Whatever was typed: the field's own text is cleared, our copy wiped after the hand-over.
    QString typed = password->text();
    password->clear();
    if (ok) {
        QByteArray bytes = typed.toUtf8();
        request.password = Secret(std::string_view(bytes.constData(), bytes.size()));
        WipeBytes(bytes.data(), bytes.size());
        request.userName = user->currentText().trimmed().toStdString();
        request.domain = domain->text().trimmed().toStdString();
        request.remember = remember->isEnabled() && remember->isChecked();
    }
    WipeBytes(typed.data(), typed.size() * sizeof(QChar));
    return ok;
}

CertificateTrust QtDialogs::AskCertificate(const std::string& caption, const std::string& host,
                                           const ServerCertificate& c,
                                           const std::optional<std::string>& trustedBefore) {
    const bool changed = trustedBefore.has_value();
    QMessageBox box(changed ? QMessageBox::Warning : QMessageBox::Question, Q(caption), QString());
    box.setObjectName(QStringLiteral("Zertifikat"));
    box.setWindowRole(changed ? QStringLiteral("tavorin-zertifikat-geaendert")
                              : QStringLiteral("tavorin-zertifikat"));
    const QString intro =
        changed ? QStringLiteral("<b>Achtung: Das Zertifikat von %1 hat sich geändert!</b><br>"
                                 "Es ist nicht das, dem Sie zuvor vertraut haben. Das kann eine "
                                 "erneuerte Serverkennung sein oder ein Angreifer zwischen Ihnen "
                                 "und dem Server. Vertrauen Sie ihm nur, wenn Ihr Administrator "
                                 "die Änderung bestätigt.")
                      .arg(Q(host).toHtmlEscaped())
                : QStringLiteral("Der Server %1 zeigt ein Zertifikat, das noch nicht bekannt ist. "
                                 "Bitte prüfen Sie den Fingerabdruck, bevor Sie ihm vertrauen.")
                      .arg(Q(host).toHtmlEscaped());
    // A changed one beside the one trusted before, so that the administrator's word on the
    // new fingerprint can be checked against both.
    const QString fingerprints =
        changed ? QStringLiteral("<tr><td>SHA-256 jetzt:</td><td><tt>%1</tt></td></tr>"
                                 "<tr><td>SHA-256 bisher:</td><td><tt>%2</tt></td></tr>")
                      .arg(Q(c.sha256).toHtmlEscaped(), Q(*trustedBefore).toHtmlEscaped())
                : QStringLiteral("<tr><td>SHA-256:</td><td><tt>%1</tt></td></tr>")
                      .arg(Q(c.sha256).toHtmlEscaped());
    box.setTextFormat(Qt::RichText);
    box.setText(intro +
                QStringLiteral("<table>"
                               "<tr><td>Rechner:</td><td>%1</td></tr>"
                               "<tr><td>Ausgestellt für:</td><td>%2</td></tr>"
                               "<tr><td>Aussteller:</td><td>%3</td></tr>"
                               "<tr><td>Gültig:</td><td>%4 bis %5</td></tr>")
                    .arg(Q(host).toHtmlEscaped(), Q(c.subject).toHtmlEscaped(),
                         Q(c.issuer).toHtmlEscaped(), Q(c.validFrom), Q(c.validTo)) +
                fingerprints + QStringLiteral("</table>"));
    QPushButton* always = box.addButton(QStringLiteral("&Immer vertrauen"), QMessageBox::YesRole);
    QPushButton* once = box.addButton(QStringLiteral("&Nur diesmal"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // A changed certificate is never taken by a key pressed in passing.
    box.setDefaultButton(changed ? cancel : once);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == always)
        return CertificateTrust::Always;
    if (box.clickedButton() == once)
        return CertificateTrust::ThisTime;
    return CertificateTrust::Cancel;
}

} // namespace tavorin
