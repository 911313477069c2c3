// tavorin-check: checks configuration sets before they go out to the workstations.
#include "Check.h"
#include "Program.h"
#include "tree/ConfigSets.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// main tests the options and returns 3 itself, ExitStatus gives the other values; this text states
// both, so a change there must be made here too.
constexpr const char* kHelp =
    R"(Aufruf: tavorin-check [--quiet] [SATZ...]

Prüft Konfigurationssätze von Tavorin, bevor sie an die Arbeitsplätze gehen, mit denselben
Regeln, nach denen tavorin sie lädt: was der Launcher nicht anzeigt (Lücken bei Abschnitten
und Einträgen, doppelte Abschnitte und Schlüssel), was er nicht liest (vertippte Schlüssel,
Werte, die keine Zahlen sind), was sich auf diesem Rechner nicht starten lässt (Programme,
Dateien, ?TSC-Optionen, verschlüsselte Parameter), Textprobleme (Kodierung, Zeilenenden,
zu lange Werte) und Probleme des Satzes (Sicherungskopien, die mitgeladen werden, [Config]
außerhalb der .ini-Datei, Reiter mit gleichem Namen).

SATZ ist
  - der Name eines Satzes im Datenordner, z. B. technik.ini,
  - ein Pfad zu einer Datei: der Satz, den sie benennt,
  - ein Pfad zu einem Ordner: alle .ini-Sätze darin (ein Programmordner mit daten/ auch).
Ohne SATZ: alle .ini-Sätze des Datenordners neben tavorin-check (daten/, sonst der
Programmordner selbst), so wie tavorin sie findet.

Ausgabe: eine Zeile je Befund, DATEI:ZEILE: error: TEXT oder DATEI:ZEILE: warning: TEXT,
dann eine Zusammenfassung.

  --quiet   nur die Zusammenfassung
  --help    diese Hilfe

Rückgabewert: 0 ohne Befunde, 1 nur Warnungen, 2 Fehler, 3 konnte nicht prüfen
(z. B. Satz nicht gefunden).
)";

} // namespace

// Findings and summary go to standard output, problems and option errors to standard error, so a
// script can separate the two.
int main(int argc, char** argv) {
    bool quiet = false;
    bool options = true;
    std::vector<std::string> sets;
    for (const std::string& arg : tavorin::check::ProgramArguments(argc, argv)) {
        if (options && arg == "--") {
            // From here on an argument is a set name even if it starts with a dash, and so is a
            // second "--".
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (options && (arg == "--quiet" || arg == "-q")) {
            quiet = true;
        } else if (options && arg.size() > 1 && arg.front() == '-') {
            // A lone "-" does not come here, being one character long; it is taken as a set name.
            // Arguments are read in order, so a --help before this one has already ended the
            // program with 0.
            std::fprintf(stderr,
                         "tavorin-check: unbekannte Option '%s' (--help zeigt die Aufrufe)\n",
                         arg.c_str());
            return 3;
        } else {
            sets.push_back(arg);
        }
    }

    const std::string dataDir = tavorin::ChooseDataDir(tavorin::check::ProgramDir());
    std::vector<std::string> problems;
    const std::vector<tavorin::check::Target> targets =
        tavorin::check::ResolveTargets(sets, dataDir, problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "tavorin-check: %s\n", problem.c_str());
    // Problems alone do not stop the run: the targets that could be resolved are still checked.
    if (targets.empty())
        return 3;

    const tavorin::check::Report report = tavorin::check::CheckTargets(
        targets, tavorin::check::FindProgram, [quiet](const tavorin::check::Finding& f) {
            // Only the printing depends on quiet; the findings are counted all the same, so
            // summary and exit status stay as they are.
            if (!quiet)
                std::puts(tavorin::check::FormatFinding(f).c_str());
        });
    std::puts(tavorin::check::SummaryLine(report).c_str());
    // A problem outranks the findings: with one set not found and an error in another, the status
    // is 3, not 2.
    return problems.empty() ? tavorin::check::ExitStatus(report) : 3;
}
