#pragma once
// The real dialogs: Qt's message boxes, input dialog and folder browser, with German texts.
#include "tools/System.h"

#include <QString>

namespace tavorin {

class QtDialogs : public UserDialogs {
public:
    void ErrorBox(const std::string& caption, const std::string& text) override;
    void MessageBox(const std::string& caption, const std::string& text) override;
    void Information(const std::string& text) override;
    bool Confirm(const std::string& text) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;
    bool SelectDirectory(const std::string& caption, std::string& directory) override;
    bool AskLogon(const std::string& caption, LogonRequest& request) override;
    CertificateTrust AskCertificate(const std::string& caption, const std::string& host,
                                    const ServerCertificate& certificate,
                                    const std::optional<std::string>& trustedBefore) override;
};

// The least width of an input dialog: room for its caption in the title bar.
int InputDialogWidth(const QString& caption);

} // namespace tavorin
