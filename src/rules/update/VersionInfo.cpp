/*
 * Builds the version dialog's text from constants fixed at compile time; formatting is kept apart
 * from showing, so VersionMessage can be used with any texts and without a dialog.
 */
#include "update/VersionInfo.h"

#include "BuildVersion.h"

namespace tavorin {

VersionTexts ProgramVersionTexts() {
    return {TAVORIN_FILE_VERSION, TAVORIN_FILE_DESCRIPTION, TAVORIN_LEGAL_COPYRIGHT};
}

std::string VersionMessage(const VersionTexts& texts) {
    const std::string lineBreak = "\r\n"; // Qt's message box shows it as one break
    return "Version: " + texts.fileVersion + " " + lineBreak + "(" + texts.description + ")" +
           lineBreak + texts.copyright;
}

void ShowVersionInfo(UserDialogs& dialogs, const VersionTexts& texts) {
    dialogs.Information(VersionMessage(texts));
}

} // namespace tavorin
