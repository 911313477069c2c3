// Readable under any theme, and readable to a screen reader.
#include "QtDialogs.h"
#include "TFMain.h"
#include "Widgets.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace tavorin {
namespace {

// The guidelines' contrast, computed here on its own rather than with the window's helper.
double Luminance(QRgb c) {
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}
double ContrastOf(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most frequent colour of `image`: the background its text stands on.
QRgb Background(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}
// The strongest contrast drawn in `widget` against its background: its text's.
double DrawnContrast(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    const QRgb background = Background(image);
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, ContrastOf(image.pixel(x, y), background));
    return best;
}

// A dark theme as desktops set it: light text on dark colours, its own pairs readable.
QPalette DarkPalette() {
    QPalette p(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35)); // button, window
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x1e, 0x5a, 0x96));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// A dark theme that sets only the colours it names, leaving the shades of frames at the light
// theme's white.
QPalette PartlyDarkPalette() {
    QPalette p = QApplication::style()->standardPalette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
            p.setColor(group, role, QColor(0x22, 0x20, 0x20));
        p.setColor(group, QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(group, role, Qt::white);
    }
    return p;
}

class Colours : public test::WindowTest {
protected:
    void TearDown() override { QApplication::setPalette(QApplication::style()->standardPalette()); }
};

TEST_F(Colours, EveryTextIsReadableUnderTheDefaultAndADarkPalette) {
    Write("daten/tavorin.ini", "[Config]\ntsbox=1\n[A]\nRoot=Büro\nexpand=1\n0b=Textverarbeitung"
                               "\n0d=/bin/true\n[B]\nRoot=Technik\n");
    const std::pair<const char*, QPalette> palettes[] = {
        {"default", QApplication::style()->standardPalette()},
        {"dark", DarkPalette()},
        {"partly dark", PartlyDarkPalette()}};
    for (const auto& [name, palette] : palettes) {
        QApplication::setPalette(palette);
        auto w = Start();
        ShowActive(*w); // below 32 bits per pixel, the tree takes its fixed colour here
        const QPalette tree = w->Tree->palette();
        const auto pair = [](const QPalette& p, QPalette::ColorGroup group, QPalette::ColorRole fg,
                             QPalette::ColorRole bg) {
            return ContrastOf(p.color(group, fg).rgb(), p.color(group, bg).rgb());
        };
        const std::map<std::string, double> contrasts = {
            {"tree", pair(tree, QPalette::Active, QPalette::Text, QPalette::Base)},
            {"row under the mouse",
             pair(tree, QPalette::Active, QPalette::Text, QPalette::Midlight)},
            {"selection",
             pair(tree, QPalette::Active, QPalette::HighlightedText, QPalette::Highlight)},
            {"selection without focus",
             pair(tree, QPalette::Inactive, QPalette::HighlightedText, QPalette::Highlight)},
            {"Konsole", ContrastOf(w->lconsole->palette().color(QPalette::WindowText).rgb(),
                                   w->tsc->palette().color(QPalette::Window).rgb())},
            {"RDP Standard", ContrastOf(w->lrdp->palette().color(QPalette::WindowText).rgb(),
                                        w->tsc->palette().color(QPalette::Window).rgb())},
            {"Host",
             pair(w->Label2->palette(), QPalette::Active, QPalette::WindowText, QPalette::Window)},
        };
        for (const auto& [what, contrast] : contrasts)
            EXPECT_GE(contrast, 4.5) << name << ": " << what;

        // As drawn: the text of an unselected row against the row's background.
        w->rdphost->setFocus();
        QTreeWidgetItem* row = w->Tree->topLevelItem(0)->child(0);
        ASSERT_NE(row, SelectedRow(*w->Tree));
        const QImage image = w->Tree->viewport()->grab().toImage();
        const QRect r = w->Tree->visualItemRect(row).intersected(image.rect());
        const QRgb background = image.pixel(r.right() - 1, r.center().y());
        double best = 1;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x < r.right(); ++x)
                best = std::max(best, ContrastOf(image.pixel(x, y), background));
        EXPECT_GE(best, 4.5) << name << ": the drawn text";

        // The TS box's edge at the bottom of the window is a shade of the box, not a line
        // that glares against it.
        const QImage box = w->tsc->grab().toImage();
        const QRgb boxColour = w->tsc->palette().color(QPalette::Window).rgb();
        for (const QPoint edge :
             {QPoint(box.width() / 2, box.height() - 1), QPoint(box.width() - 1, box.height() / 2)})
            EXPECT_LT(ContrastOf(box.pixel(edge), boxColour), 2.0)
                << name << ": the TS box's edge at " << edge.x() << "," << edge.y();

        // The dialogs of a session start, the logon asked again (its reason in the warning
        // colour) and a changed certificate: every text readable as drawn.
        std::map<std::string, double> texts;
        const auto readWhenShown = [&] {
            QTimer::singleShot(0, [&] {
                QWidget* shown = nullptr;
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return (shown = QApplication::activeModalWidget()); }));
                if (!shown)
                    return;
                EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
                for (QLabel* label : shown->findChildren<QLabel*>())
                    if (!label->text().isEmpty()) // not the icon
                        texts[label->text().toStdString()] = DrawnContrast(*label);
                for (QCheckBox* tick : shown->findChildren<QCheckBox*>())
                    texts[tick->text().toStdString()] = DrawnContrast(*tick);
                QTest::keyClick(shown, Qt::Key_Escape);
            });
        };
        QtDialogs dialogs;
        LogonRequest logon;
        logon.host = "srv01";
        logon.rememberAvailable = true;
        logon.problem = "Keine Sitzung mit 'srv01': Benutzername oder Kennwort falsch.";
        readWhenShown();
        EXPECT_FALSE(dialogs.AskLogon("Büro", logon));
        readWhenShown();
        EXPECT_EQ(dialogs.AskCertificate("Büro", "srv01",
                                         {"CN=srv01", "CN=Firmen-CA", "01.01.2026 00:00",
                                          "01.01.2027 00:00", "aa:bb:cc"},
                                         "99:99:99"),
                  CertificateTrust::Cancel);
        EXPECT_GE(texts.size(), 7u) << name;
        EXPECT_TRUE(texts.contains(logon.problem)) << name;
        for (const auto& [what, contrast] : texts)
            EXPECT_GE(contrast, 4.5) << name << ": " << what;
    }
}

// What a screen reader reads, through AT-SPI on the session bus (the "window_a11y" test runs
// this under a D-Bus session of its own with the accessibility bus).
class Accessibility : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!qEnvironmentVariableIsSet("TAVORIN_EXPECT_ATSPI"))
            GTEST_SKIP() << "needs the accessibility bus of the window_a11y test";
    }
    // role|name|description|states|actions|labelled-by of every accessible object of this
    // process.
    static std::vector<std::string> ScreenReaderView() {
        QProcess dump;
        dump.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(TAVORIN_SOURCE_DIR "/tests/window/atspi_dump.py"),
                    QString::number(QCoreApplication::applicationPid())});
        // Our own event loop answers the reader's questions meanwhile.
        const bool done =
            QTest::qWaitFor([&] { return dump.state() == QProcess::NotRunning; }, 90000);
        EXPECT_TRUE(done);
        EXPECT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
        std::vector<std::string> lines;
        std::istringstream in(dump.readAllStandardOutput().toStdString());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The line of the object with this role and name; "" when there is none.
    static std::string Find(const std::vector<std::string>& view, const std::string& role,
                            const std::string& name) {
        for (const std::string& line : view)
            if (line.starts_with(role + "|" + name + "|"))
                return line;
        return {};
    }
    // Field `n` of a line ("" when it has fewer).
    static std::string Field(const std::string& line, size_t n) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string f; std::getline(in, f, '|');)
            fields.push_back(f);
        return n < fields.size() ? fields[n] : std::string();
    }
    static bool Has(const std::string& line, const std::string& state) {
        return ("," + Field(line, 3) + ",").find("," + state + ",") != std::string::npos;
    }
};

TEST_F(Accessibility, AScreenReaderFindsTheNamedControlsAndTheSwitchStates) {
    Write("daten/a.ini", "[Config]\ntsbox=1\nfade=0\n[A]\nRoot=Büro\n0b=Textverarbeitung\n");
    Write("daten/b.ini", "[A]\nRoot=Technik\n");
    auto w = Start({"a.ini"});
    ShowActive(*w);
    ASSERT_TRUE(w->StandardRDP->isChecked());
    ASSERT_FALSE(w->Console->isChecked());

    std::vector<std::string> view = ScreenReaderView();
    std::string all;
    for (const std::string& line : view)
        all += line + "\n";
    const std::pair<const char*, const char*> controls[] = {
        {"tree", "Startliste"},   {"push button", "Verbinden"},  {"push button", "Einstellungen"},
        {"check box", "Konsole"}, {"check box", "RDP Standard"},
    };
    for (const auto& [role, name] : controls)
        EXPECT_NE(Find(view, role, name), "") << role << " '" << name << "' in\n" << all;
    // A combo box is named on this platform by what it shows (the host, the size), as the
    // desktop's own toolkit does; a reader announces it with the label it is labelled by, and
    // its description says what it is for.
    const std::pair<const char*, const char*> boxes[] = {
        {"Host auswählen / eingeben", "Host"},
        {"Auflösung wählen", "Auflösung"},
    };
    for (const auto& [description, label] : boxes) {
        const std::string tail = std::string("|") + description + "|";
        const std::string labelled = std::string("|") + label;
        EXPECT_TRUE(std::any_of(view.begin(), view.end(),
                                [&](const std::string& line) {
                                    return line.starts_with("combo box|") &&
                                           line.find(tail) != std::string::npos &&
                                           line.ends_with(labelled);
                                }))
            << "combo box described '" << description << "', labelled by '" << label << "' in\n"
            << all;
    }
    // The tab list says what it is, each tab names its set, and the shown set is selected.
    EXPECT_NE(Find(view, "page tab list", "Listen"), "") << all;
    EXPECT_TRUE(Has(Find(view, "page tab", "a"), "selected")) << all;
    EXPECT_FALSE(Has(Find(view, "page tab", "b"), "selected")) << all;
    EXPECT_TRUE(Has(Find(view, "page tab", "b"), "selectable")) << all;

    const std::string console = Find(view, "check box", "Konsole");
    EXPECT_TRUE(Has(console, "focusable")) << console;
    EXPECT_FALSE(Has(console, "checked")) << console;
    EXPECT_TRUE(Has(Find(view, "check box", "RDP Standard"), "checked")) << all;
    // Both switches say what they are for.
    for (const char* name : {"Konsole", "RDP Standard"})
        EXPECT_NE(Field(Find(view, "check box", name), 2), "") << name << " in\n" << all;

    // The tree's one column has a name, not its number; and while the focus is in the host
    // box, no row of the tree claims it.
    ASSERT_TRUE(w->rdphost->hasFocus());
    ASSERT_NE(SelectedRow(*w->Tree), nullptr);
    for (const std::string& line : view) {
        if (line.starts_with("table column header|")) {
            EXPECT_NE(Field(line, 1), "1") << line;
            EXPECT_NE(Field(line, 1), "") << line;
        }
        if (line.starts_with("table cell|")) {
            EXPECT_FALSE(Has(line, "focused")) << line;
        }
    }

    // Space on the focused switch turns it over, and the reader hears the new state.
    w->lconsole->setFocus();
    QTest::keyClick(w->lconsole, Qt::Key_Space);
    EXPECT_TRUE(w->Console->isChecked());
    EXPECT_FALSE(w->lconsole->font().strikeOut());
    // The menu's Ctrl+R turns the other one over; the reader hears that too.
    w->StandardRDP->trigger();
    view = ScreenReaderView();
    EXPECT_TRUE(Has(Find(view, "check box", "Konsole"), "checked"));
    EXPECT_TRUE(Has(Find(view, "check box", "Konsole"), "focused"));
    EXPECT_FALSE(Has(Find(view, "check box", "RDP Standard"), "checked"));

    // The keyboard moves to the other set: the reader hears which tab is now the shown one.
    w->tab->tabs()->setFocus();
    QTest::keyClick(w->tab->tabs(), Qt::Key_Right);
    ASSERT_EQ(w->tab->tabs()->currentIndex(), 1);
    view = ScreenReaderView();
    EXPECT_NE(Find(view, "page tab list", "Listen"), "");
    EXPECT_TRUE(Has(Find(view, "page tab", "b"), "selected"));
    EXPECT_TRUE(Has(Find(view, "page tab", "b"), "focused"));
    EXPECT_FALSE(Has(Find(view, "page tab", "a"), "selected"));

    // In the tree its selected row has the focus; a find that finds nothing says so there.
    w->Tree->setFocus();
    view = ScreenReaderView();
    EXPECT_TRUE(Has(Find(view, "table cell", "Technik"), "focused"));
    QTest::keyClicks(w->Tree, QStringLiteral("xyz"));
    view = ScreenReaderView();
    EXPECT_EQ(Field(Find(view, "tree", "Startliste"), 2), "Nichts gefunden");
    QTest::keyClick(w->Tree, Qt::Key_Escape);
    view = ScreenReaderView();
    EXPECT_EQ(Field(Find(view, "tree", "Startliste"), 2), "");
    EXPECT_TRUE(Has(Find(view, "table cell", "Technik"), "focused"));
}

// Texts that a narrow window or dialog would cut.
class CutTexts : public test::WindowTest {};

TEST_F(CutTexts, TheStartingSetOfAFreshInstallFitsTheDefaultWidth) {
    Write("daten/tavorin.ini", test::TempDir::Read(TAVORIN_SOURCE_DIR "/dist/tavorin.ini"));
    auto w = Start();
    ShowActive(*w);
    ASSERT_EQ(w->Tree->topLevelItemCount(), 1);
    QTreeWidgetItem* folder = w->Tree->topLevelItem(0);
    ASSERT_TRUE(folder->isExpanded());
    ASSERT_EQ(folder->childCount(), 2);
    // Every row's text ends inside the tree: nothing to scroll sideways to.
    for (QTreeWidgetItem* row : {folder, folder->child(0), folder->child(1)}) {
        const QRect r = w->Tree->visualItemRect(row);
        const int textEnd = r.left() + w->Tree->fontMetrics().horizontalAdvance(row->text(0));
        EXPECT_LE(textEnd, w->Tree->viewport()->width()) << row->text(0).toStdString();
    }
}

TEST_F(CutTexts, InputDialogsAreWideEnoughForTheirCaptions) {
    for (const char* caption : {"Standard-Benutzer", "Admin-Benutzer"}) {
        int width = 0;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = nullptr;
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return (dialog = QApplication::activeModalWidget()); }));
            if (!dialog)
                return;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            // The window's own width: the frame's, which the title bar spans, is at least as
            // wide, but Qt learns the frame's margins from the window manager only some time
            // after the window first shows.
            width = dialog->width();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        std::string value = "x";
        QtDialogs dialogs;
        EXPECT_FALSE(dialogs.InputQuery(caption, "Logon", value));
        // The title bar's bold caption, its icon and three buttons of about 20 pixels each.
        QFont bold = QApplication::font();
        bold.setBold(true);
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(caption)) + 100)
            << caption;
    }
}

} // namespace
} // namespace tavorin
