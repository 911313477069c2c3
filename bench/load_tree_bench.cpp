// Loading a large configuration set into the tree: 3 files x 26 folders x 400 entries, with
// German captions in random order, read, sorted and shown by the real loader; and finding
// entries in it by typing.
#include "Application.h"
#include "TFMain.h"
#include "TreeFind.h"
#include "support/FakeSystem.h"
#include "tree/ConfigSets.h"
#include "tree/TreeFile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 3;
constexpr int kFolders = 26;
constexpr int kEntries = 400;

const std::vector<std::string> kNouns = {
    "Übersicht",
    "Änderungsanträge",
    "Öffnungszeiten",
    "Lohnabrechnung",
    "Straßenverzeichnis",
    "Kundenstamm",
    "Warenwirtschaft",
    "Zeiterfassung",
    "Fuhrpark",
    "Rechnungsprüfung",
    "Angebotsvorlage",
    "Lagerbestand",
    "Personalakte",
    "Reisekosten",
    "Urlaubsplanung",
    "Telefonliste",
    "Gebäudeverwaltung",
    "Schlüsselausgabe",
    "Qualitätsprüfung",
    "Prüfprotokoll",
    "Wartungsplan",
    "Dienstplan",
    "Buchhaltung",
    "Mahnwesen",
    "Einkauf",
    "Verkauf",
    "Kassenbuch",
    "Überweisungen",
    "Kostenstellen",
    "Jahresabschluss",
    "Terminkalender",
    "Besprechungsräume",
    "Fernwartung",
    "Druckerwarteschlange",
    "Datensicherung",
    "Benutzerverwaltung",
    "Störungsmeldung",
    "Bestellübersicht",
    "Lieferscheine",
    "Gutschriften",
    "Arbeitsanweisung",
    "Sicherheitsunterweisung",
    "Maßnahmenplan",
    "Fahrtenbuch",
    "Kündigungsfristen",
    "Tarifverträge",
    "Bürobedarf",
    "Außendienst",
    "Großkunden",
    "Rücksendungen",
    "Zollabwicklung",
    "Produktionsplanung",
    "Materialwirtschaft",
    "Ersatzteilkatalog",
    "Schulungsunterlagen",
    "Betriebsrat",
    "Krankmeldungen",
    "Gefährdungsbeurteilung",
    "Energieverbrauch",
    "Müllentsorgung",
    "Postausgang",
    "Posteingang",
    "Vertragsübersicht",
    "Stundenzettel",
    "Fehlerprotokoll",
    "Inventur",
    "Kalkulation",
    "Preisliste",
    "Webshop",
    "Zahlungseingänge",
    "Steuerunterlagen",
    "Förderanträge",
    "Öffentlichkeitsarbeit",
    "Presseverteiler",
    "Netzwerkplan",
    "Serverräume",
    "Zugangsdaten",
    "Kassenabschluss",
    "Ablage",
    "Vorlagen",
    "ärztliche Bescheinigungen",
    "eigene Dateien",
    "über uns",
    "neue Mitarbeiter",
};

const std::vector<std::string> kPlaces = {
    "Filiale Köln",       "Standort München",  "Werk Süd",   "Zentrale",    "Außenstelle Lübeck",
    "Abteilung Vertrieb", "Nürnberg",          "Düsseldorf", "Fürth",       "Göttingen",
    "Würzburg",           "Münster",           "Osnabrück",  "Saarbrücken", "Gießen",
    "Lüneburg",           "Zweigstelle Essen", "Büro Nord",  "Halle 3",     "Erdgeschoß",
};

const std::vector<std::string> kSuffixes = {
    "2019", "2020", "2021", "2022", "2023",   "2024",   "(alt)", "(neu)",  "– Entwurf",
    "Q1",   "Q2",   "Q3",   "Q4",   "Teil 1", "Teil 2", "v2",    "Archiv", "(nur lesen)",
};

const std::vector<std::string> kCommands = {
    "libreoffice",
    "xdg-open",
    "/srv/ablage/Verwaltung/Telefonliste.pdf",
    "/srv/ablage/Vorlagen/",
    "https://intranet.example.de/portal",
    "?TSC",
    "thunderbird",
    "/opt/warenwirtschaft/bin/ww",
};

const std::vector<std::string> kParams = {
    "", "", "", "--writer", "--calc", "/v:ts01 /f", "/v:ts02 /w:1280 /h:1024", "-compose",
};

// The standard library's distributions differ between implementations; plain modulo on
// mt19937 gives the same files everywhere.
class Picker {
public:
    explicit Picker(std::uint32_t seed) : m_rng(seed) {}
    const std::string& From(const std::vector<std::string>& list) {
        return list[Below(list.size())];
    }
    size_t Below(size_t n) { return static_cast<size_t>(m_rng() % n); }

    std::string Caption() {
        std::string text = From(kNouns);
        if (Below(3) != 0)
            text += " " + From(kPlaces);
        if (Below(2) == 0)
            text += " " + From(kSuffixes);
        return text;
    }

private:
    std::mt19937 m_rng;
};

void WriteTreeFile(const std::string& path, bool withConfig, Picker& pick) {
    std::ofstream out(path, std::ios::binary);
    out << "; Startmenü der Verwaltung, erzeugt für den Lade-Benchmark\n";
    if (withConfig)
        out << "[Config]\nTitle=Start-Menü Verwaltung\nWidth=150\nupdatetyp=3\nfade=1\n"
               "TSsize=3\nfontsize=9\ntsbox=1\n\n";
    for (int s = 0; s < kFolders; ++s) {
        out << '[' << static_cast<char>('A' + s) << "]\nRoot=" << pick.Caption() << '\n';
        if (pick.Below(4) == 0)
            out << "expand=1\n";
        for (int n = 0; n < kEntries; ++n) {
            out << n << "b=" << pick.Caption() << '\n';
            out << n << "d=" << pick.From(kCommands) << '\n';
            if (const std::string& p = pick.From(kParams); !p.empty())
                out << n << "p=" << p << '\n';
            if (pick.Below(10) == 0)
                out << n << "dc=1\n";
        }
        out << '\n';
    }
}

// A program directory with the set tavorin.ini, tavorin.old, tavorin.bak in "daten/".
class LargeSet {
public:
    LargeSet() {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary directory: " +
                                     m_dir.errorString().toStdString());
        const std::string daten = m_dir.path().toStdString() + "/daten/";
        std::filesystem::create_directories(daten);
        Picker pick(20240611);
        const char* names[kFiles] = {"tavorin.ini", "tavorin.old", "tavorin.bak"};
        for (int f = 0; f < kFiles; ++f)
            WriteTreeFile(daten + names[f], f == 0, pick);
    }
    QString ProgramDir() const { return m_dir.path() + QStringLiteral("/"); }
    std::string DataDir() const { return m_dir.path().toStdString() + "/daten/"; }

private:
    QTemporaryDir m_dir;
};

int CountEntries(const QTreeWidget& tree) {
    int count = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        count += tree.topLevelItem(i)->childCount();
    return count;
}

// The whole loader as the window runs it: read the set, sort, rebuild the tree.
void BM_LoadTree(benchmark::State& state) {
    const LargeSet set;
    // No dialog may wait for a click that never comes: the fakes only record.
    tavorin::test::FakeSystem sys;
    tavorin::TFMain window(sys.system, {}, set.ProgramDir().toStdString()); // loads once already
    if (!sys.dialogs.shown.empty() || window.Tree->topLevelItemCount() != kFiles * kFolders ||
        CountEntries(*window.Tree) != kFiles * kFolders * kEntries) {
        state.SkipWithError("the generated set did not load completely");
        return;
    }
    for (auto _ : state)
        window.LoadTree();
    state.counters["entries"] = CountEntries(*window.Tree);
}

// Parts of it, to tell where the time goes.
void BM_ReadFiles(benchmark::State& state) {
    const LargeSet set;
    const std::vector<std::string> paths = tavorin::ConfigSetFiles(set.DataDir(), "tavorin.ini");
    for (auto _ : state)
        for (const std::string& path : paths)
            benchmark::DoNotOptimize(tavorin::LoadTreeFile(path));
}

void BM_SortTree(benchmark::State& state) {
    const LargeSet set;
    std::vector<tavorin::TreeFolder> loaded;
    for (const std::string& path : tavorin::ConfigSetFiles(set.DataDir(), "tavorin.ini"))
        for (tavorin::TreeFolder& folder : tavorin::LoadTreeFile(path).folders)
            loaded.push_back(std::move(folder));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<tavorin::TreeFolder> folders = loaded;
        state.ResumeTiming();
        tavorin::SortTree(folders);
        benchmark::DoNotOptimize(folders.data());
    }
}

// Type to find on the large set: one key stroke in the shown tree, until the tree is laid out
// and painted again. The window is shown on the offscreen platform, so the paint is real.
class FindWindow {
public:
    FindWindow() : window(sys.system, {}, set.ProgramDir().toStdString()) {
        window.show();
        QCoreApplication::processEvents();
    }
    void Key(const QString& text, int key = 0) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(window.Tree, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(window.Tree, &release);
        QCoreApplication::processEvents();
    }
    void Esc() { Key(QStringLiteral("\x1b"), Qt::Key_Escape); }
    bool Loaded() const {
        return sys.dialogs.shown.empty() &&
               CountEntries(*window.Tree) == kFiles * kFolders * kEntries;
    }

    const LargeSet set;
    tavorin::test::FakeSystem sys;
    tavorin::TFMain window;
};

// The first letter of a find: nearly every row is hidden or shown. After a load (argument 0)
// every caption is folded first; in later finds (argument 1) the folded captions are kept.
void BM_FindFirstLetter(benchmark::State& state) {
    FindWindow w;
    if (!w.Loaded()) {
        state.SkipWithError("the generated set did not load completely");
        return;
    }
    const QString letters = QStringLiteral("bkmsüa");
    size_t n = 0;
    for (auto _ : state) {
        w.Key(letters.at(static_cast<qsizetype>(n++ % static_cast<size_t>(letters.size()))));
        state.PauseTiming();
        w.Esc();
        if (state.range(0) == 0)
            w.window.Suche->Forget(); // as after a load: nothing folded yet
        state.ResumeTiming();
    }
}

// The following letters of a word, one stroke each: "b", then "ü", "r", "o".
void BM_FindNextLetter(benchmark::State& state) {
    FindWindow w;
    if (!w.Loaded()) {
        state.SkipWithError("the generated set did not load completely");
        return;
    }
    const QString word = QStringLiteral("büro");
    qsizetype at = 1;
    w.Key(word.left(1));
    for (auto _ : state) {
        w.Key(word.at(at));
        if (++at == word.size()) {
            state.PauseTiming();
            w.Esc();
            w.Key(word.left(1));
            at = 1;
            state.ResumeTiming();
        }
    }
}

// Esc after one letter: the whole tree back, its folders as they were.
void BM_FindEsc(benchmark::State& state) {
    FindWindow w;
    if (!w.Loaded()) {
        state.SkipWithError("the generated set did not load completely");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        w.Key(QStringLiteral("k"));
        state.ResumeTiming();
        w.Esc();
    }
}

// Reading one tree file of state.range(0) bytes: ordinary entries with, every tenth one, a
// 10,000-character parameter string, in CR LF lines. The fitted complexity shows that the
// time grows linearly with the size.
void BM_ReadFileBySize(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    std::string text = "[Config]\r\nTitle=Gross\r\n[A]\r\nRoot=Alles\r\n";
    const std::string longValue(10000, 'x');
    for (int n = 0; text.size() < size; ++n) {
        const std::string k = std::to_string(n);
        text += k + "b=Eintrag " + k + "\r\n" + k + "d=/usr/bin/programm\r\n" + k +
                "p=" + (n % 10 == 0 ? longValue : std::string("-a \"zwei Worte\"")) + "\r\n";
    }
    for (auto _ : state) {
        const tavorin::TreeFileContent content =
            tavorin::ReadTreeFile(tavorin::IniFile::FromBytes(text), true);
        benchmark::DoNotOptimize(content.folders.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_ReadFileBySize)
    ->RangeMultiplier(4)
    ->Range(1 << 20, 64 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LoadTree)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_ReadFiles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_SortTree)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);

BENCHMARK(BM_FindFirstLetter)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_FindNextLetter)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_FindEsc)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);

int main(int argc, char** argv) {
    // Every load pays for fresh memory, as the program's single load does; glibc would
    // otherwise recycle blocks below 32 MB between iterations and hide that cost for the
    // smaller files only, which would bend the size comparison.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // No display needed; the tree works the same offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The users are German: collate as they do, whatever the locale of this machine.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
