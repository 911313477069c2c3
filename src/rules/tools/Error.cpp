/*
 * Turns what went wrong into the German wording the user sees: FileErrorText picks a phrase for an
 * errno value, without a final stop, and WithFullStop adds one where the last character calls for
 * it.
 */
#include "tools/Error.h"

#include <cerrno>

namespace tavorin {

std::string WithFullStop(const std::string& text) {
    // Without the cast, the last byte of a final "ß" would be negative where char is signed, and
    // no stop would follow. "!" (33) lies below "." (46) and stays alone.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        return text + ".";
    return text;
}

std::string FileErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "keine Berechtigung";
    case ENOENT:
        return "nicht vorhanden";
    case ENOTDIR:
        return "kein Ordner";
    case EISDIR:
        return "ist ein Ordner";
    case ENOSPC:
        return "kein Platz mehr auf dem Datenträger";
#ifdef EDQUOT // these three are not known to every system
    case EDQUOT:
        return "Speicherkontingent erschöpft";
#endif
    case EROFS:
        return "Dateisystem nur lesbar";
    case EIO:
        return "Ein-/Ausgabefehler";
    case ETIMEDOUT:
        return "Zeitüberschreitung";
#ifdef EHOSTDOWN
    case EHOSTDOWN:
#endif
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNRESET:
    case ECONNABORTED:
        return "Netzwerkverbindung unterbrochen";
#ifdef ESTALE
    case ESTALE:
        return "Freigabe nicht mehr gültig";
#endif
    case ENAMETOOLONG:
        return "Name zu lang";
    case ELOOP:
        return "zu viele symbolische Verknüpfungen";
    case EMFILE:
    case ENFILE:
        return "zu viele offene Dateien";
    case ENOMEM:
        return "nicht genug Speicher";
    case EBUSY:
    case ETXTBSY:
        return "Datei in Benutzung";
    // Keeps the number, so that an error without a phrase can still be looked up.
    default:
        return "Systemfehler " + std::to_string(error);
    }
}

} // namespace tavorin
