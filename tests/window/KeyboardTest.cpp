// The tree from the keyboard: Enter and Space start entries, typed letters find them.
#include "TFMain.h"
#include "TreeFind.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace tavorin {
namespace {

// Folders sorted: Ablage (closed), Technik (open), Werkzeug (closed).
// Each entry starts /bin/true with its own parameter.
const char* kSet = "[Config]\nfade=0\ntsbox=1\n"
                   "[A]\nRoot=Ablage\n"
                   "0b=Büro Nord\n0d=/bin/true\n0p=buero\n0dc=1\n"
                   "1b=Lohnabrechnung\n1d=/bin/true\n1p=lohn\n1dc=1\n"
                   "[B]\nRoot=Technik\nexpand=1\n"
                   "0b=BÜROKLAMMERN bestellen\n0d=/bin/true\n0p=klammern\n0dc=1\n"
                   "1b=Druckerwarteschlange\n1d=/bin/true\n1p=drucker\n"
                   "[C]\nRoot=Werkzeug\n0b=Straßenkarte\n0d=/bin/true\n0p=karte\n0dc=1\n";

// Whether `action` ends the program, as the window ends it: through the application's event
// loop, which must run to take the end (else the next dialog's loop would end at once).
bool EndsProgram(TFMain& w, const std::function<void()>& action) {
    QTimer::singleShot(0, &w, [&] {
        action();
        if (w.isVisible())
            QCoreApplication::exit(7);
    });
    return QCoreApplication::exec() == 0;
}

class Keys : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Write("daten/tavorin.ini", kSet);
        w = Start();
        ShowActive(*w);
        w->Tree->setFocus();
    }
    QTreeWidgetItem* Folder(int i) const { return w->Tree->topLevelItem(i); }
    QTreeWidgetItem* Entry(int folder, int i) const { return Folder(folder)->child(i); }
    // What a user sees: the captions of the rows shown, folders and entries in order.
    std::vector<std::string> Shown() const {
        std::vector<std::string> rows;
        for (int f = 0; f < w->Tree->topLevelItemCount(); ++f) {
            QTreeWidgetItem* folder = Folder(f);
            if (folder->isHidden())
                continue;
            rows.push_back(folder->text(0).toStdString());
            if (!folder->isExpanded())
                continue;
            for (int e = 0; e < folder->childCount(); ++e)
                if (!folder->child(e)->isHidden())
                    rows.push_back("  " + folder->child(e)->text(0).toStdString());
        }
        return rows;
    }
    // Runs `action` inside the event loop; true when it closed the window and so ended the
    // program.
    bool Ends(const std::function<void()>& action) { return EndsProgram(*w, action); }
    std::unique_ptr<TFMain> w;
};

// Keys sent as a keyboard sends them: text with the key, so the find sees letters typed.
void KeyText(QWidget* to, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(to, &release);
    }
}

TEST_F(Keys, EnterAndSpaceStartAnEntryAsAClickDoes) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const Case cases[] = {{Qt::Key_Return, Qt::NoModifier},
                          {Qt::Key_Enter, Qt::KeypadModifier},
                          {Qt::Key_Space, Qt::NoModifier}};
    for (const Case& c : cases) {
        // A closed folder opens, an open one closes; nothing starts.
        w->Tree->setCurrentItem(Folder(0));
        QTest::keyClick(w->Tree, c.key, c.mods);
        EXPECT_TRUE(Folder(0)->isExpanded()) << c.key;
        QTest::keyClick(w->Tree, c.key, c.mods);
        EXPECT_FALSE(Folder(0)->isExpanded()) << c.key;

        // A keep-open entry starts, and the first node is selected again.
        w->Tree->setCurrentItem(Entry(2, 0));
        QTest::keyClick(w->Tree, c.key, c.mods);
        ASSERT_FALSE(sys.starter.started.empty()) << c.key;
        EXPECT_EQ(sys.starter.started.back().args, std::vector<std::string>{"karte"});
        EXPECT_EQ(w->Tree->currentItem(), Folder(0));
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_EQ(sys.starter.started.size(), 3u);

    // Any other entry closes the launcher after its start.
    for (const Case& c : cases) {
        w = Start();
        ShowActive(*w);
        w->Tree->setFocus();
        w->Tree->setCurrentItem(Entry(1, 1));
        EXPECT_TRUE(Ends([&] { QTest::keyClick(w->Tree, c.key, c.mods); })) << c.key;
        EXPECT_EQ(sys.starter.started.back().args, std::vector<std::string>{"drucker"});
    }
}

TEST_F(Keys, TypedLettersShowOnlyTheEntriesThatHoldThem) {
    const std::vector<std::string> whole = Shown();
    ASSERT_EQ(whole, (std::vector<std::string>{"Ablage", "Technik", "  BÜROKLAMMERN bestellen",
                                               "  Druckerwarteschlange", "Werkzeug"}));
    struct Case {
        const char* typed;
        std::vector<std::string> shown; // the first entry is selected
    };
    const Case cases[] = {
        // Case and umlauts folded, closed folders opened.
        {"buro", {"Ablage", "  Büro Nord", "Technik", "  BÜROKLAMMERN bestellen"}},
        {"BÜRO N", {"Ablage", "  Büro Nord"}},
        {"strasse", {"Werkzeug", "  Straßenkarte"}},
        {"lohn", {"Ablage", "  Lohnabrechnung"}},
        // A folder's caption finds the folder with all its entries.
        {"WERK", {"Werkzeug", "  Straßenkarte"}},
        {"abl", {"Ablage", "  Büro Nord", "  Lohnabrechnung"}},
        {"xyz", {}},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        KeyText(w->Tree, typed);
        EXPECT_EQ(w->Suche->text(), c.shown.empty() ? typed + " – Nichts gefunden" : typed);
        EXPECT_TRUE(w->Suche->isVisible());
        EXPECT_EQ(Shown(), c.shown) << c.typed;
        const QTreeWidgetItem* selected = w->Tree->currentItem();
        if (c.shown.empty())
            EXPECT_EQ(selected, nullptr) << c.typed;
        else
            EXPECT_EQ(selected ? "  " + selected->text(0).toStdString() : "", c.shown[1])
                << c.typed;
        EXPECT_EQ(w->Tree, QApplication::focusWidget()); // the tree keeps the keys

        // Esc brings the whole tree back as it was, the first node selected as before.
        QTest::keyClick(w->Tree, Qt::Key_Escape);
        EXPECT_EQ(Shown(), whole) << c.typed;
        EXPECT_EQ(w->Tree->currentItem(), Folder(0));
        EXPECT_TRUE(w->Suche->text().isEmpty());
        EXPECT_FALSE(w->Suche->isVisible());
    }
    EXPECT_TRUE(sys.starter.started.empty());

    // Backspace edits the text; deleting the last letter ends the find.
    KeyText(w->Tree, QStringLiteral("lohx"));
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    QTest::keyClick(w->Tree, Qt::Key_Backspace);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Ablage", "  Lohnabrechnung"}));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w->Tree, Qt::Key_Backspace);
    EXPECT_EQ(Shown(), whole);
    EXPECT_FALSE(w->Suche->isVisible());
}

TEST_F(Keys, EnterStartsTheFirstFoundEntryAndEndsTheFind) {
    // Nothing found: Enter starts nothing.
    KeyText(w->Tree, QStringLiteral("xyz"));
    QTest::keyClick(w->Tree, Qt::Key_Return);
    EXPECT_TRUE(sys.starter.started.empty());
    QTest::keyClick(w->Tree, Qt::Key_Escape);

    // A blank after the first letter is part of the text; the keep-open entry found starts,
    // and stays selected in the whole tree, its folder opened: Enter starts it again.
    KeyText(w->Tree, QStringLiteral("büro n"));
    QTest::keyClick(w->Tree, Qt::Key_Return);
    ASSERT_EQ(sys.starter.started.size(), 1u);
    EXPECT_EQ(sys.starter.started[0].args, std::vector<std::string>{"buero"});
    EXPECT_TRUE(w->Suche->text().isEmpty());
    EXPECT_EQ(w->Tree->currentItem(), Entry(0, 0));
    EXPECT_TRUE(Folder(0)->isExpanded());
    EXPECT_FALSE(Folder(1)->isHidden());
    QTest::keyClick(w->Tree, Qt::Key_Return);
    ASSERT_EQ(sys.starter.started.size(), 2u);
    EXPECT_EQ(sys.starter.started[1].args, std::vector<std::string>{"buero"});

    // The tree's shortcuts still act while there is a text.
    KeyText(w->Tree, QStringLiteral("d"));
    const bool tsbox = w->rdpbox->isChecked();
    QTest::keyClick(w->Tree, Qt::Key_T, Qt::ControlModifier);
    EXPECT_NE(w->rdpbox->isChecked(), tsbox);
    EXPECT_EQ(w->Suche->text(), "d");

    // Esc twice: the first ends the find, the second closes the window.
    QTest::keyClick(w->Tree, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(Ends([&] { QTest::keyClick(w->Tree, Qt::Key_Escape); }));
}

TEST_F(Keys, AnotherSetEndsTheFind) {
    KeyText(w->Tree, QStringLiteral("lohn"));
    w->LoadTree();
    EXPECT_TRUE(w->Suche->text().isEmpty());
    EXPECT_FALSE(w->Suche->isVisible());
    KeyText(w->Tree, QStringLiteral("karte"));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Werkzeug", "  Straßenkarte"}));
}

// A closed folder of more entries than anyone scrolls through gets its rows when it is opened
// or when a find looks through the captions; they are the same rows as always.
class ManyEntries : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        std::string set = "[Config]\nfade=0\n[A]\nRoot=Archiv\n";
        for (int i = 0; i < 2500; ++i)
            set += std::to_string(i) + "b=Akte " + std::to_string(100000 + i) + "\n" +
                   std::to_string(i) + "d=/bin/true\n" + std::to_string(i) + "p=akte" +
                   std::to_string(i) + "\n";
        set += "[B]\nRoot=Büro\nexpand=1\n0b=Lohn\n0d=/bin/true\n";
        Write("daten/tavorin.ini", set);
        w = Start();
        ShowActive(*w);
        w->Tree->setFocus();
    }
    QTreeWidgetItem* Archive() const { return w->Tree->topLevelItem(0); }
    std::unique_ptr<TFMain> w;
};

TEST_F(ManyEntries, OpenedByKeyTheFolderShowsItsRows) {
    ASSERT_EQ(Archive()->text(0), "Archiv");
    EXPECT_FALSE(Archive()->isExpanded());
    w->Tree->setCurrentItem(Archive());
    QTest::keyClick(w->Tree, Qt::Key_Right);
    ASSERT_TRUE(Archive()->isExpanded());
    ASSERT_EQ(Archive()->childCount(), 2500);
    EXPECT_EQ(Archive()->child(2499)->text(0), "Akte 102499");
    QTest::keyClick(w->Tree, Qt::Key_Down);
    EXPECT_EQ(w->Tree->currentItem(), Archive()->child(0));
    EXPECT_TRUE(EndsProgram(*w, [&] { QTest::keyClick(w->Tree, Qt::Key_Return); }));
    ASSERT_EQ(sys.starter.started.size(), 1u);
    EXPECT_EQ(sys.starter.started[0].args, std::vector<std::string>{"akte0"});
}

TEST_F(ManyEntries, AFindLooksIntoTheFolderBeforeItWasOpened) {
    KeyText(w->Tree, QStringLiteral("akte 102"));
    const QTreeWidgetItem* selected = w->Tree->currentItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text(0), "Akte 102000");
    EXPECT_TRUE(Archive()->isExpanded());
    QTest::keyClick(w->Tree, Qt::Key_Escape);
    EXPECT_FALSE(Archive()->isExpanded());
    EXPECT_EQ(Archive()->childCount(), 2500);
}

} // namespace
} // namespace tavorin
