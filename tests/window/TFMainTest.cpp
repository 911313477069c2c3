// The main window in-process: start-up, configuration sets, keys, menus, ending.
#include "TFMain.h"
#include "Application.h"
#include "Pictures.h"
#include "Widgets.h"
#include "instance/Checkapp.h"
#include "screen/Screen.h"
#include "support/Fakes.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/WindowFixture.h"
#include "support/Xcb.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontInfo>
#include <QFrame>
#include <QHeaderView>
#include <QHoverEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace tavorin {
namespace {

using test::ScopedEnv;

const char* kMainSet = "[Config]\nWidth=100\nTitle=Testmenü\nUpdate=/srv/upd\nupdatetyp=1\n"
                       "fade=0\nTSsize=3\nfontsize=12\ntsbox=1\n"
                       "[A]\nRoot=Zeiterfassung\n0b=stempeln\n0d=/bin/true\n"
                       "[B]\nRoot=Abrechnung\nexpand=1\n0b=Zebra\n0d=/bin/true\n0dc=1\n"
                       "1b=apfel\n1d=?tsc\n1p=/h:srv01\n"
                       "[C]\nRoot=mail\n";

class Window : public test::WindowTest {
protected:
    static std::vector<std::string> TopCaptions(const TFMain& w) {
        std::vector<std::string> out;
        for (int i = 0; i < w.Tree->topLevelItemCount(); ++i)
            out.push_back(w.Tree->topLevelItem(i)->text(0).toStdString());
        return out;
    }
    static xcb_connection_t* X() {
        return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    }
    static xcb_atom_t Atom(const char* name) { return test::InternAtom(X(), name); }
    // A property of the window as the X server holds it, as bytes.
    static std::string Property(const QWidget& w, const char* name, const char* type) {
        return test::GetProperty(X(), w.winId(), Atom(name), Atom(type));
    }
    // What a taskbar reads as the window's text.
    static std::string TaskbarText(const QWidget& w) {
        return Property(w, "_NET_WM_ICON_NAME", "UTF8_STRING");
    }
    static bool StaysAbove(const QWidget& w) {
        const std::string state = Property(w, "_NET_WM_STATE", "ATOM");
        const xcb_atom_t above = Atom("_NET_WM_STATE_ABOVE");
        for (size_t i = 0; i + sizeof above <= state.size(); i += sizeof above)
            if (std::memcmp(state.data() + i, &above, sizeof above) == 0)
                return true;
        return false;
    }
    // The frame as the X server holds it: the client window in root coordinates, grown by the
    // window manager's _NET_FRAME_EXTENTS; and the root window's size, both in the server's
    // own pixels.
    static QRect ServerFrame(const QWidget& w) {
        xcb_connection_t* conn = X();
        const auto id = static_cast<xcb_window_t>(w.winId());
        const test::XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(conn, xcb_get_geometry(conn, id), nullptr));
        if (!geometry)
            return {};
        const test::XcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            conn, xcb_translate_coordinates(conn, id, geometry->root, 0, 0), nullptr));
        std::uint32_t e[4] = {}; // left, right, top, bottom
        const std::string extents = Property(w, "_NET_FRAME_EXTENTS", "CARDINAL");
        if (!at || extents.size() != sizeof e)
            return {};
        std::memcpy(e, extents.data(), sizeof e);
        return QRect(at->dst_x - int(e[0]), at->dst_y - int(e[2]), geometry->width + e[0] + e[1],
                     geometry->height + e[2] + e[3]);
    }
    static QSize ServerRootSize(const QWidget& w) {
        xcb_connection_t* conn = X();
        const test::XcbReply<xcb_get_geometry_reply_t> own(xcb_get_geometry_reply(
            conn, xcb_get_geometry(conn, static_cast<xcb_window_t>(w.winId())), nullptr));
        const test::XcbReply<xcb_get_geometry_reply_t> root(
            xcb_get_geometry_reply(conn, xcb_get_geometry(conn, own->root), nullptr));
        return QSize(root->width, root->height);
    }

    test::ScriptedDialogs& dialogs = sys.dialogs;
};

// The suites that the screen variants of CTest run again on their screens (tests/CMakeLists.txt
// names them): a test that depends on the screen goes into the suite of what it depends on.
class DepthSensitive : public Window {}; // the colour depth: 16 bits vs. 32
class FadeIn : public Window {};         // the fade: depth and scaling both
class ScaleSensitive : public Window {}; // sizes and frames on a scaled screen
class SmallScreen : public Window {};    // a screen smaller than the design's place

TEST_F(DepthSensitive, StartUpAppliesTheSetInOrder) {
    Write("daten/tavorin.ini", kMainSet);
    Write("daten/tavorin.old", "[Config]\nTitle=Alt\n[A]\nRoot=Archiv\n");
    Write("daten/technik.ini", "[A]\nRoot=Technik\n");
    Write("daten/notiz.txt", "");
    auto w = Start();

    EXPECT_EQ(w->DataDir, Program() + "daten/");
    EXPECT_EQ(w->ConfigName, "tavorin.ini");
    EXPECT_TRUE(w->FirstActivation);
    ASSERT_EQ(w->tab->tabs()->count(), 2);
    EXPECT_EQ(w->tab->tabs()->tabText(0), "tavorin");
    EXPECT_EQ(w->tab->tabs()->tabText(1), "technik");
    EXPECT_EQ(w->tab->tabs()->currentIndex(), 0);

    // Folders of both files, sorted with the locale, the first one selected and not expanded.
    EXPECT_EQ(TopCaptions(*w),
              (std::vector<std::string>{"Abrechnung", "Archiv", "mail", "Zeiterfassung"}));
    EXPECT_EQ(SelectedRow(*w->Tree), w->Tree->topLevelItem(0));
    EXPECT_EQ(w->Tree->topLevelItem(0)->child(0)->text(0), "apfel");
    EXPECT_TRUE(w->Tree->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(w->Tree->topLevelItem(3)->isExpanded());

    // Config of the ".ini" file only; the tabs made the window 30 pixels wider.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int extra = screen->logicalDotsPerInch() > 96 ? 50 : 0;
    const int width = 100 + 20 + 30 + extra;
    EXPECT_EQ(w->OuterGeometry(), QRect(screen->geometry().width() - width, 0, width,
                                        screen->geometry().height() - 30));
    EXPECT_EQ(AppTitle(), "Testmenü");
    EXPECT_EQ(w->windowTitle(), "testrechner (Testmenü)");
    EXPECT_EQ(w->UpdateDir, "/srv/upd");
    EXPECT_FALSE(w->NurKonfiguration1->isEnabled());
    EXPECT_TRUE(w->NurProgramm1->isEnabled());
    EXPECT_TRUE(w->Aktualisierung1->isEnabled());
    EXPECT_FALSE(w->Bearbeiten1->isEnabled()); // no editor beside the program
    EXPECT_FALSE(w->FadeEnabled);
    EXPECT_EQ(w->abox->count(), 10);
    EXPECT_EQ(w->abox->currentIndex(), 3);
    EXPECT_EQ(w->Tree->font().pointSize(), 12);
    EXPECT_EQ(w->gordp->x(), width - 38);
    EXPECT_EQ(w->rdphost->width(), width - 70);
    EXPECT_FALSE(w->tsc->isHidden());
    EXPECT_TRUE(w->rdpbox->isChecked());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Window, WithoutFilesTheDesignStays) {
    Write("liste.ini", "[A]\nRoot=nicht geladen\n");
    auto w = Start();
    EXPECT_EQ(w->DataDir, Program()); // no "daten" directory
    EXPECT_EQ(w->Tree->topLevelItemCount(), 0);
    EXPECT_EQ(w->tab->tabs()->count(), 0);
    EXPECT_EQ(w->windowTitle(), "Start-Menü");
    EXPECT_EQ(AppTitle(), "Tavorin");
    EXPECT_EQ(w->OuterGeometry(), QRect(825, 382, 211, 325));
    EXPECT_FALSE(w->tsc->isHidden());
    EXPECT_FALSE(w->rdpbox->isChecked());
    EXPECT_TRUE(w->StandardRDP->isChecked());
    EXPECT_EQ(w->abox->currentIndex(), -1); // no set chose a size
}

TEST_F(Window, DesignFacesAreThoseOfTheFontLists) {
    // The window picks the first installed face of each list itself; what it shows must be the
    // face that Qt makes of the whole list.
    auto face = [](const char* first) {
        QFont f;
        f.setFamilies({QString::fromLatin1(first), QStringLiteral("Liberation Sans"),
                       QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans")});
        f.setPointSize(8);
        return QFontInfo(f).family().toStdString();
    };
    auto w = Start();
    auto shown = [](const QWidget* widget) {
        return QFontInfo(widget->font()).family().toStdString();
    };
    EXPECT_EQ(shown(w.get()), face("MS Sans Serif"));
    EXPECT_EQ(shown(w->lconsole), face("MS Sans Serif"));
    EXPECT_EQ(shown(w->Tree), face("Arial"));
    EXPECT_EQ(w->font().pointSize(), 8);
    EXPECT_EQ(w->Tree->font().pointSize(), 8);
}

TEST_F(Window, EveryLoadSetsTheTreeFontSize) {
    Write("daten/a.ini", "[Config]\nfontsize=20\n[A]\nRoot=a\n");
    Write("daten/b.ini", "[Config]\nfontsize=0\n[A]\nRoot=b\n");
    Write("daten/c.ini", "[Config]\nfontsize=14\n[A]\nRoot=c\n");
    Write("daten/d.ini", "[Config]\nfontsize=-3\n[A]\nRoot=d\n");
    auto w = Start({"a.ini"});
    EXPECT_EQ(w->Tree->font().pointSize(), 20);
    for (const auto& [tab, size] : {std::pair{1, 8}, {2, 14}, {3, 8}}) {
        w->tab->tabs()->setCurrentIndex(tab);
        EXPECT_EQ(w->Tree->font().pointSize(), size) << tab;
    }
}

TEST_F(Window, OneArgumentNamesTheSetTwoAreIgnored) {
    Write("daten/Buero.ini", "[A]\nRoot=Büro\n");
    Write("daten/Technik.ini", "[A]\nRoot=Technik\n");
    sys.files.ages[Program() + "settavorin"] = 0;
    auto one = Start({"technik.ini"});
    EXPECT_EQ(one->ConfigName, "technik.ini");
    EXPECT_EQ(one->tab->tabs()->currentIndex(), 1);
    EXPECT_EQ(TopCaptions(*one), std::vector<std::string>{"Technik"});
    EXPECT_TRUE(one->Bearbeiten1->isEnabled());

    auto two = Start({"Technik.ini", "x"});
    EXPECT_EQ(two->ConfigName, "tavorin.ini");
    EXPECT_EQ(two->tab->tabs()->currentIndex(), 0); // no tab matches: the first
    EXPECT_EQ(two->Tree->topLevelItemCount(), 0);
}

TEST_F(Window, TabSwitchReloadsAndKeepsWhatMayNotBeUndone) {
    Write("daten/Buero.ini", "[Config]\nupdatetyp=0\nonTop=1\nTitle=Büro\n[A]\nRoot=Büro\n0b=x\n");
    Write("daten/Technik.ini", "[Config]\nupdatetyp=3\nonTop=0\nTitle=Technik\ntsbox=1\n"
                               "[A]\nRoot=Technik\n");
    auto w = Start({"buero.ini"});
    EXPECT_FALSE(w->Aktualisierung1->isEnabled());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    w->Tree->setCurrentItem(w->Tree->topLevelItem(0)->child(0));

    w->tab->tabs()->setCurrentIndex(1);
    EXPECT_EQ(w->ConfigName, "Technik.ini");
    EXPECT_EQ(TopCaptions(*w), std::vector<std::string>{"Technik"});
    EXPECT_EQ(SelectedRow(*w->Tree), w->Tree->topLevelItem(0));
    EXPECT_EQ(AppTitle(), "Technik");
    EXPECT_FALSE(w->Aktualisierung1->isEnabled());
    EXPECT_FALSE(w->Serverdateibearbeiten1->isEnabled());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->rdpbox->isChecked());
}

TEST_F(Window, ASetThatKeepsTheWindowOnTopLeavesItActiveWithItsFocus) {
    Write("daten/Buero.ini", "[Config]\nonTop=0\n[A]\nRoot=Büro\n");
    Write("daten/Technik.ini", "[Config]\nonTop=1\n[A]\nRoot=Technik\n");
    auto w = Start({"buero.ini"});
    ShowActive(*w);
    w->Tree->setFocus();
    ASSERT_FALSE(StaysAbove(*w));
    int hides = 0;
    struct HideCounter : QObject {
        int& hides;
        explicit HideCounter(int& h) : hides(h) {}
        bool eventFilter(QObject*, QEvent* e) override {
            hides += e->type() == QEvent::Hide;
            return false;
        }
    } counter(hides);
    w->installEventFilter(&counter);

    w->tab->tabs()->setCurrentIndex(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return StaysAbove(*w); }));
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(w->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), w->Tree);
    w->removeEventFilter(&counter);
}

TEST_F(Window, TaskbarShowsTheApplicationTitle) {
    Write("daten/Buero.ini", "[Config]\nTitle=Büro\n[A]\nRoot=Büro\n");
    Write("daten/Technik.ini", "[Config]\nTitle=Technik\n[A]\nRoot=Technik\n");
    auto w = Start({"buero.ini"});
    ShowActive(*w);
    EXPECT_EQ(TaskbarText(*w), "Büro"); // the title loaded before the window existed
    w->tab->tabs()->setCurrentIndex(1);
    EXPECT_EQ(TaskbarText(*w), "Technik");
}

// The drawing compiled in, in each size the window hands the window manager: drawn, on a
// transparent ground.
TEST(AppIcon, EverySizeIsTheDrawing) {
    const QIcon icon = AppIcon();
    for (int size : {16, 32, 64}) {
        SCOPED_TRACE(size);
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        int opaque = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255;
        EXPECT_GT(opaque, size * size / 4);
    }
}

TEST_F(Window, ManySetsStillFitTheWindowToTheScreen) {
    for (const char* name : {"Abrechnung", "Buchhaltung", "Controlling", "Disposition", "Einkauf",
                             "Fertigung", "Geschaeftsfuehrung", "Hausverwaltung", "Inventur",
                             "Justiziariat", "Kantine", "Logistik", "Marketing", "Nachwuchs",
                             "Organisation", "Personal", "Qualitaet", "Revision", "Zentrale"})
        Write(std::string("daten/") + name + ".ini", "[Config]\ntsbox=1\n[A]\nRoot=x\n");
    auto w = Start({"zentrale.ini"});
    ShowActive(*w);
    const QRect placed = w->OuterGeometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry() == placed; }))
        << w->frameGeometry().height() << " > " << placed.height();
    const QRect tsc(w->tsc->mapToGlobal(QPoint(0, 0)), w->tsc->size());
    EXPECT_TRUE(w->screen()->geometry().contains(tsc));
    // The selected tab, the last, can be seen.
    QTabBar* bar = w->tab->tabs();
    const int last = bar->count() - 1;
    EXPECT_EQ(bar->tabText(last), "Zentrale");
    EXPECT_EQ(bar->currentIndex(), last);
    EXPECT_TRUE(bar->rect().contains(bar->tabRect(last)));
    // The strip's scroll arrows are no stops of the Tab key.
    w->rdphost->setFocus();
    std::vector<QWidget*> visited;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited,
              (std::vector<QWidget*>{w->abox, w->lconsole, w->lrdp, bar, w->Tree, w->rdphost}));
}

// Read from the X server, in its own pixels: also under Qt's scaling (the "app_scaled" run),
// where the scaled units cannot name every pixel, and for widths below what the controls want.
TEST_F(ScaleSensitive, TheFrameKeepsThePlacedWidthFlushWithTheRightEdge) {
    for (const char* width : {"150", "40"}) {
        Write("daten/tavorin.ini",
              std::string("[Config]\nfade=0\ntsbox=1\nWidth=") + width + "\n[A]\nRoot=a\n");
        auto w = Start();
        ShowActive(*w);
        const double scale = w->devicePixelRatioF();
        const QSize root = ServerRootSize(*w);
        const int placed = qRound(w->OuterGeometry().width() * scale);
        const QRect expected(root.width() - placed, 0, placed, root.height() - qRound(30 * scale));
        QRect frame;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (frame = ServerFrame(*w)) == expected; }))
            << "Width=" << width << ": " << frame.x() << "," << frame.y() << " " << frame.width()
            << "x" << frame.height() << " on " << root.width() << "x" << root.height();
    }
}

// A panel as the desktop reports it: the root window's _NET_WORKAREA, one area a desktop, in
// the server's pixels; the area before is put back afterwards.
class Panel {
public:
    Panel(xcb_connection_t* conn, xcb_window_t root, const QRect& work)
        : m_conn(conn), m_root(root), m_atom(test::InternAtom(conn, "_NET_WORKAREA")),
          m_before(test::GetProperty(conn, root, m_atom, XCB_ATOM_CARDINAL)) {
        const std::uint32_t one[] = {std::uint32_t(work.x()), std::uint32_t(work.y()),
                                     std::uint32_t(work.width()), std::uint32_t(work.height())};
        std::vector<std::uint32_t> all;
        for (size_t i = 0; i < std::max<size_t>(1, m_before.size() / sizeof one); ++i)
            all.insert(all.end(), std::begin(one), std::end(one));
        Set(all.data(), all.size());
    }
    ~Panel() {
        if (m_before.empty())
            xcb_delete_property(m_conn, m_root, m_atom);
        else
            Set(m_before.data(), m_before.size() / 4);
        xcb_flush(m_conn);
    }

private:
    void Set(const void* values, size_t count) {
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_root, m_atom, XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(count), values);
        const test::XcbReply<xcb_get_input_focus_reply_t> done(
            xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    }
    xcb_connection_t* m_conn;
    xcb_window_t m_root;
    xcb_atom_t m_atom;
    std::string m_before;
};

// Also under Qt's scaling (the "window_scaled" run): the frame is read from the X server.
TEST_F(ScaleSensitive, APanelLeavesTheFrameTheWorkAreasHeightAtItsRightEdge) {
    Write("daten/tavorin.ini", "[Config]\nfade=0\ntsbox=1\nWidth=150\n[A]\nRoot=a\n");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(X())).data->root;
    const QSize screen = ServerRootSize(*Start());
    struct Case {
        const char* panels;
        QRect work;
    };
    for (const Case& c :
         {Case{"bottom", QRect(0, 0, screen.width(), screen.height() - 48)},
          Case{"top and right", QRect(0, 32, screen.width() - 64, screen.height() - 32)}}) {
        const Panel panel(X(), root, c.work);
        auto w = Start();
        ShowActive(*w);
        const int placed = qRound(w->OuterGeometry().width() * w->devicePixelRatioF());
        const QRect expected(c.work.right() + 1 - placed, c.work.y(), placed, c.work.height());
        QRect frame;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (frame = ServerFrame(*w)) == expected; }))
            << c.panels << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height();
    }
}

TEST_F(SmallScreen, TheDesignPlaceIsKeptWhereItFitsTheScreen) {
    auto w = Start(); // no set: the design's place
    ShowActive(*w);
    const QRect screen = w->screen()->geometry();
    const QRect design(825, 382, 211, 325);
    // The "app_small_screen" run has 800 x 600: moved just enough to lie on it.
    const QRect expected = screen.contains(design) ? design : QRect(589, 275, 211, 325);
    ASSERT_TRUE(screen.contains(expected)) << "a screen of neither size";
    EXPECT_EQ(w->OuterGeometry(), expected);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerFrame(*w) == expected; }));
}

// The fade's last step must reach the X server although no event follows it; read through a
// connection of our own, which does not send what the window's connection still holds.
TEST_F(ScaleSensitive, AfterTheFadeTheServerHoldsTheWindowOpaque) {
    if (ScreenColorDepth() != 32)
        GTEST_SKIP() << "needs a 32 bits-per-pixel screen";
    Write("daten/tavorin.ini", "[Config]\nWidth=40\ntsbox=1\n[A]\nRoot=a\n");
    auto w = Start();
    w->nofade->setChecked(true); // the fade runs below, as the handler, not at the activation
    ShowActive(*w);
    w->nofade->setChecked(false);
    ASSERT_TRUE(w->FirstActivation);
    w->FormActivate();
    ASSERT_FALSE(w->FirstActivation);
    EXPECT_EQ(w->windowOpacity(), 1.0);

    xcb_connection_t* own = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(own));
    const std::string value =
        test::GetProperty(own, static_cast<xcb_window_t>(w->winId()),
                          test::InternAtom(own, "_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL);
    xcb_disconnect(own);
    ASSERT_EQ(value.size(), 4u);
    std::uint32_t opacity = 0;
    std::memcpy(&opacity, value.data(), 4);
    EXPECT_EQ(opacity, 0xFFFFFFFFu) << std::hex << opacity;
}

TEST_F(Window, TheWheelOverTheTabsChoosesNoSet) {
    Write("daten/Buero.ini", "[A]\nRoot=Büro\n");
    Write("daten/Lager.ini", "[A]\nRoot=Lager\n");
    Write("daten/Technik.ini", "[A]\nRoot=Technik\n");
    auto w = Start({"lager.ini"});
    ShowActive(*w);
    QTabBar* bar = w->tab->tabs();
    ASSERT_EQ(bar->currentIndex(), 1);
    const QPoint at = bar->tabRect(1).center();
    for (int notch : {-120, -120, 120}) {
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
    }
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(w->ConfigName, "lager.ini");
    EXPECT_EQ(TopCaptions(*w), std::vector<std::string>{"Lager"});
}

TEST_F(ScaleSensitive, TheSelectionShowsWhetherTheTreeHasTheFocus) {
    Write("daten/tavorin.ini", "[Config]\nfade=0\ntsbox=1\n[A]\nRoot=a\n[B]\nRoot=b\n");
    auto w = Start();
    ShowActive(*w);
    // The right end of the selected row, where no text is drawn.
    const auto selectedColour = [&] {
        const QRect r = w->Tree->visualItemRect(SelectedRow(*w->Tree));
        const int x = std::min(r.right(), w->Tree->viewport()->width() - 1) - 2;
        return w->Tree->viewport()->grab().toImage().pixel(x, r.center().y());
    };
    const QRgb inactive = w->Tree->palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    ASSERT_NE(inactive, w->Tree->palette().color(QPalette::Base).rgb());
    w->Tree->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Tree->hasFocus(); }));
    const QRgb focused = selectedColour();
    EXPECT_NE(focused, inactive);
    w->rdphost->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Tree->hasFocus(); }));
    EXPECT_EQ(selectedColour(), inactive);
    w->Tree->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return selectedColour() == focused; }));
}

TEST_F(Window, LongCaptionsScrollSidewaysShortRowsSpanTheTree) {
    const QString longCaption =
        QStringLiteral("Ein sehr langer Eintrag, der weit über den Rand des Baums hinausreicht");
    Write("daten/tavorin.ini",
          "[A]\nRoot=Lang\nexpand=1\n0b=" + longCaption.toStdString() + "\n[B]\nRoot=Kurz\n0b=x\n");
    auto w = Start();
    ShowActive(*w);
    QTreeWidgetItem* folder = w->Tree->findItems(QStringLiteral("Lang"), Qt::MatchExactly)[0];
    const QTreeWidgetItem* entry = folder->child(0);
    const auto shownWhole = [&] {
        const QRect row = w->Tree->visualItemRect(entry);
        return row.isValid() &&
               w->Tree->header()->sectionSize(0) >=
                   row.left() + w->Tree->fontMetrics().horizontalAdvance(longCaption);
    };
    EXPECT_TRUE(QTest::qWaitFor(shownWhole));
    EXPECT_GT(w->Tree->horizontalScrollBar()->maximum(), 0);

    folder->setExpanded(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Tree->horizontalScrollBar()->maximum() == 0; }));
    EXPECT_GE(w->Tree->header()->sectionSize(0), w->Tree->viewport()->width());
}

TEST_F(Window, TheTabsHaveAHintTheTreeHasNone) {
    Write("daten/Buero.ini", "[A]\nRoot=Büro\n");
    Write("daten/Technik.ini", "[A]\nRoot=Technik\n");
    auto w = Start({"buero.ini"});
    ShowActive(*w);
    const auto hintOver = [](QWidget* widget) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QPoint pos(5, 5);
        QHelpEvent e(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
        QApplication::sendEvent(widget, &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hintOver(w->tab->tabs()), "Schaltet die Struktur um");
    EXPECT_EQ(hintOver(w->Tree->viewport()), "");
    QToolTip::hideText();
}

TEST_F(Window, TheFirstVisibleControlOfTheTabOrderHasTheFocusAtStart) {
    struct Case {
        bool tsbox, twoSets;
        std::function<QWidget*(TFMain&)> expected;
    };
    for (const Case& c : {
             Case{true, true, [](TFMain& w) -> QWidget* { return w.rdphost; }},
             Case{false, true, [](TFMain& w) -> QWidget* { return w.tab->tabs(); }},
             Case{false, false, [](TFMain& w) -> QWidget* { return w.Tree; }},
         }) {
        Write("daten/a.ini",
              std::string("[Config]\ntsbox=") + (c.tsbox ? "1" : "0") + "\n[A]\nRoot=a\n");
        std::filesystem::remove(Program() + "daten/b.ini");
        if (c.twoSets)
            Write("daten/b.ini", "[A]\nRoot=b\n");
        auto w = Start({"a.ini"});
        ShowActive(*w);
        EXPECT_EQ(QApplication::focusWidget(), c.expected(*w)) << c.tsbox << c.twoSets;
    }
}

// The two switches of the TS box are stops of the Tab key too, so the keyboard reaches them.
TEST_F(Window, TabKeyGoesFromTheTsBoxToTheTabsThenTheTree) {
    Write("daten/Buero.ini", "[Config]\ntsbox=1\n[A]\nRoot=Büro\n");
    Write("daten/Technik.ini", "[A]\nRoot=Technik\n");
    auto w = Start({"Buero.ini"});
    ShowActive(*w);
    ASSERT_EQ(QApplication::focusWidget(), w->rdphost);
    std::vector<QWidget*> visited;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited,
              (std::vector<QWidget*>{w->abox, w->lconsole, w->lrdp, w->tab->tabs(), w->Tree}));
}

TEST_F(Window, TabOfASetNamedInWindows1252SwitchesToThatSet) {
    Write("daten/B\xFCro.ini", "[A]\nRoot=Büro\n");
    Write("daten/Technik.ini", "[A]\nRoot=Technik\n");
    auto w = Start({"technik.ini"});
    EXPECT_EQ(w->tab->tabs()->tabText(0), QStringLiteral("Büro"));
    w->tab->tabs()->setCurrentIndex(0);
    EXPECT_EQ(w->ConfigName, "B\xFCro.ini");
    EXPECT_EQ(TopCaptions(*w), std::vector<std::string>{"Büro"});
}

TEST_F(Window, ConfigSizeRowOutsideTheBoxSelectsNothing) {
    Write("daten/tavorin.ini", "[Config]\nTSsize=10\n");
    EXPECT_EQ(Start()->abox->currentIndex(), -1);
    Write("daten/tavorin.ini", "[Config]\nlastsize=1\nTSsize=5\n");
    EXPECT_EQ(Start()->abox->currentIndex(), 0); // LastSize before any setting is read
}

TEST_F(Window, ClicksOnFoldersAndEntries) {
    Write("daten/tavorin.ini", kMainSet);
    auto w = Start();
    ShowActive(*w);
    QTreeWidgetItem* abrechnung = w->Tree->topLevelItem(0);

    // A folder starts nothing and the launcher stays.
    w->TreeClick();
    EXPECT_TRUE(w->isVisible());

    // A session whose connection file cannot be written fails visibly and keeps the launcher
    // open.
    {
        const ScopedEnv gone("XDG_RUNTIME_DIR", Program() + "fehlt");
        w->Tree->setCurrentItem(abrechnung->child(0));
        dialogs.answers = {{.trust = CertificateTrust::ThisTime},
                           {.value = "anna", .password = "x"}};
        Guarded(dialogs, [&] { w->TreeClick(); });
    }
    ASSERT_EQ(dialogs.shown.size(), 3u); // certificate, logon, error
    EXPECT_EQ(dialogs.shown[2],
              (test::ScriptedDialogs::Shown{"error", "Testmenü", "Ungültiger Dateiname."}));
    EXPECT_TRUE(sys.clients.runs.empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(SelectedRow(*w->Tree), abrechnung->child(0));

    EXPECT_TRUE(sys.starter.started.empty());

    // A keep-open entry starts and selects the first node again.
    w->Tree->setCurrentItem(abrechnung->child(1));
    w->TreeClick();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(SelectedRow(*w->Tree), abrechnung);
    EXPECT_EQ(sys.starter.started, (std::vector<StartPlan>{{"/bin/true", {}, ""}}));

    // Any other entry closes the launcher, and the program ends.
    w->Tree->setCurrentItem(w->Tree->topLevelItem(2)->child(0));
    QTimer::singleShot(0, w.get(), [&] { w->TreeClick(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(w->isVisible());
}

// The click that activates the window starts the entry too: the row it makes current stays
// current, although the tree has the focus before the window has it.
TEST_F(Window, AClickIntoTheInactiveWindowStartsTheEntry) {
    Write("daten/tavorin.ini", kMainSet);
    auto w = Start();
    ShowActive(*w);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTreeWidgetItem* zebra = w->Tree->topLevelItem(0)->child(1); // keep-open
    ASSERT_EQ(zebra->text(0), "Zebra");
    QTest::mouseClick(w->Tree->viewport(), Qt::LeftButton, {},
                      w->Tree->visualItemRect(zebra).center());
    EXPECT_EQ(sys.starter.started, (std::vector<StartPlan>{{"/bin/true", {}, ""}}));
}

TEST_F(Window, RightClickSelectsBeforeTheMenuOpens) {
    Write("daten/tavorin.ini", kMainSet);
    auto w = Start();
    ShowActive(*w);
    QTreeWidgetItem* target = w->Tree->topLevelItem(0)->child(1);
    const QPoint at = w->Tree->visualItemRect(target).center();
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, at,
                                  w->Tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w->Tree->viewport(), &menuRequest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Menu1->isVisible(); }));
    EXPECT_EQ(SelectedRow(*w->Tree), target);
    w->Menu1->hide();
}

TEST_F(Window, MenuKeyAndShiftF10OpenTheMenuForTheSelectedRow) {
    Write("daten/tavorin.ini", kMainSet);
    auto w = Start();
    ShowActive(*w);
    QTreeWidgetItem* selected = w->Tree->topLevelItem(0)->child(1);
    w->Tree->setCurrentItem(selected);
    w->Tree->setFocus();
    const std::vector<std::function<void()>> keys = {
        [&] { // the menu key, as Qt passes it on: a point over the first rows
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                      w->Tree->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(w->Tree, &menuKey);
        },
        [&] { QTest::keyClick(w->Tree, Qt::Key_F10, Qt::ShiftModifier); },
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i]();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->Menu1->isVisible(); })) << i;
        EXPECT_EQ(SelectedRow(*w->Tree), selected) << i;
        const QRect row = w->Tree->visualItemRect(selected);
        // Below the row; sideways the screen's edge may push it.
        EXPECT_EQ(w->Menu1->pos().y(), w->Tree->viewport()->mapToGlobal(row.bottomLeft()).y()) << i;
        w->Menu1->hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Menu1->isVisible(); }));
    }
}

TEST_F(Window, TheRowUnderTheMouseLightsUpUnlessSelected) {
    Write("daten/tavorin.ini", kMainSet);
    auto w = Start();
    ShowActive(*w);
    const QRgb lit = w->Tree->palette().color(QPalette::Midlight).rgb();
    const QRgb plain = w->Tree->palette().color(QPalette::Base).rgb();
    ASSERT_NE(lit, plain);
    // Sample the right end of a row in view, where no text is drawn.
    auto colourOf = [&](QTreeWidgetItem* item) {
        const QRect r = w->Tree->visualItemRect(item);
        const int x = std::min(r.right(), w->Tree->viewport()->width() - 1) - 2;
        return w->Tree->viewport()->grab().toImage().pixel(x, r.center().y());
    };
    QTreeWidgetItem* selected = SelectedRow(*w->Tree);
    QTreeWidgetItem* other = w->Tree->topLevelItem(1);
    ASSERT_NE(selected, other);
    // The real pointer stays off the window, or its hover would race with ours.
    QCursor::setPos(w->screen()->geometry().topLeft());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Tree->viewport()->underMouse(); }));

    // The view learns of the mouse through hover events, sent here as the pointer would.
    QPoint last(-1, -1);
    auto hover = [&](QTreeWidgetItem* item) {
        const QPoint at = w->Tree->visualItemRect(item).center();
        QHoverEvent move(QEvent::HoverMove, at, w->Tree->viewport()->mapToGlobal(at), last);
        QApplication::sendEvent(w->Tree->viewport(), &move);
        last = at;
    };
    hover(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return colourOf(other) == lit; }));
    hover(selected);
    EXPECT_TRUE(QTest::qWaitFor([&] { return colourOf(other) == plain; }));
    EXPECT_NE(colourOf(selected), lit);
}

TEST_F(Window, SettingsButtonOpensTheMenuAboveTheBottomLeftCorner) {
    auto w = Start(); // design geometry: the menu fits below the point
    ShowActive(*w);
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Menu1->isVisible(); }));
    const QRect frame = w->frameGeometry();
    EXPECT_EQ(w->Menu1->pos(), QPoint(frame.left(), frame.bottom() + 1 - 50));
    w->Menu1->hide();
}

TEST_F(Window, MenuShortcutsActOnlyWhileTheTreeHasTheFocus) {
    Write("daten/tavorin.ini", "[Config]\ntsbox=1\n[A]\nRoot=a\n");
    auto w = Start();
    ShowActive(*w);
    w->rdphost->setFocus();
    QTest::keyClick(w->rdphost, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(w->tsc->isHidden());

    w->Tree->setFocus();
    QTest::keyClick(w->Tree, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(w->rdpbox->isChecked());
    EXPECT_TRUE(w->tsc->isHidden());
    QTest::keyClick(w->Tree, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(w->rdpbox->isChecked());
    EXPECT_FALSE(w->tsc->isHidden());

    const bool console = w->Console->isChecked();
    QTest::keyClick(w->Tree, Qt::Key_K, Qt::ControlModifier);
    EXPECT_NE(w->Console->isChecked(), console);
    QTest::keyClick(w->Tree, Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(w->StandardRDP->isChecked());

    // Checks that only turn over.
    for (QAction* a : {w->ConfigAuswahl1, w->dontclose, w->Startrechts, w->nofade}) {
        const bool before = a->isChecked();
        a->trigger();
        EXPECT_NE(a->isChecked(), before) << a->objectName().toStdString();
    }
}

TEST_F(Window, ADisabledEntryIsHighlightedByItsAccessKeyAndChoosesNothing) {
    auto w = Start(); // no editor beside the program: "&Bearbeiten" is disabled
    ASSERT_FALSE(w->Bearbeiten1->isEnabled());
    ShowActive(*w);
    QTimer::singleShot(0, w.get(), [&] {
        w->Menu1->popup(w->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->Menu1));
        QTest::keyClick(w->Menu1, Qt::Key_B); // "&Bearbeiten", highlighted only
        EXPECT_EQ(w->Menu1->activeAction(), w->Bearbeiten1);
        QTest::keyClick(w->Menu1, Qt::Key_E); // "B&eenden"
    });
    QTimer guard; // in case it never ends; gone with the test
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(Window, EscInTheTreeClosesEscInTheHostBoxDoesNot) {
    Write("daten/tavorin.ini", "[Config]\ntsbox=1\n[A]\nRoot=a\n");
    auto w = Start();
    ShowActive(*w);
    w->rdphost->setFocus();
    QTest::keyClick(w->rdphost, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());

    w->Tree->setFocus();
    QTimer::singleShot(0, w.get(), [&] { QTest::keyClick(w->Tree, Qt::Key_Escape); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(w->isVisible()); // closed through FormClose
}

TEST_F(Window, AltF4InTheTreeEndsWithoutClosingTheWindow) {
    Write("daten/tavorin.ini", "[A]\nRoot=a\n");
    auto w = Start();
    ShowActive(*w);
    w->Tree->setFocus();
    bool ranToTheEnd = false;
    QTimer::singleShot(0, w.get(), [&] {
        QTest::keyClick(w->Tree, Qt::Key_F4, Qt::AltModifier);
        ranToTheEnd = true; // the end waits for the handler
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ranToTheEnd);
    EXPECT_TRUE(w->isVisible()); // terminated: no close, no FormClose
}

TEST_F(Window, SessionEndEndsWithoutClosingTheWindow) {
    auto w = Start();
    ShowActive(*w);
    bool ranToTheEnd = false;
    QTimer::singleShot(0, w.get(), [&] {
        QEvent quit(QEvent::Quit); // how the session manager's "die" reaches the application
        QCoreApplication::sendEvent(qApp, &quit);
        ranToTheEnd = true;
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ranToTheEnd);
    EXPECT_TRUE(w->isVisible()); // no close, no FormClose
}

// The single-instance check runs as the window is first shown, against a scripted display:
// this instance runs /opt/Start/tavorin as process 1.
TEST_F(Window, ALoneInstanceRunsAndItsWindowTakesOverFromThePresentedOne) {
    sys.windows.files[1] = "/opt/Start/tavorin";
    sys.windows.windows.push_back({.wnd = 2, .visible = true, .processId = 2});
    sys.windows.files[2] = "/opt/Start/tavorin-test";
    auto w = Start();
    // The list is taken before the window's native parts are made, so they are made within
    // the check's second instead of after it.
    bool nativeAtList = true;
    sys.windows.onList = [&] { nativeAtList = w->internalWinId() != 0; };
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_FALSE(nativeAtList);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(sys.clock.slept, (std::vector<std::uint32_t>{1000}));
    EXPECT_EQ(sys.windows.listed, 1); // with the presented window of its own in it
    EXPECT_TRUE(sys.windows.mainWindowShown);
    EXPECT_FALSE(sys.windows.presenting);
}

TEST_F(Window, ASecondInstanceSaysSoAndEndsWithoutClosingTheWindow) {
    sys.windows.files[1] = "/opt/Start/tavorin";
    sys.windows.windows.push_back({.wnd = 2, .visible = true, .processId = 2});
    sys.windows.files[2] = "/home/anna/TAVORIN";
    auto w = Start();
    QTimer guard; // in case it never ends; gone with the test
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    w->show();
    EXPECT_EQ(dialogs.shown, (std::vector<test::ScriptedDialogs::Shown>{
                                 {"message", "Tavorin", kAlreadyRunningMessage}}));
    // Then the running instance's window is brought to the front (no key in this test).
    EXPECT_EQ(sys.windows.activated,
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, LastUserTime()}}));
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(w->isVisible()); // terminated: no close, no FormClose
}

// What a refused start hands the window manager: the X server's time of the user's latest key,
// here one typed through the server (XTEST), as a keyboard would.
TEST_F(Window, TheTimeOfTheUsersLatestKeyIsKept) {
    auto w = Start();
    ShowActive(*w); // FormShow starts watching
    const std::uint32_t before = LastUserTime();
    ASSERT_EQ(std::system("xdotool key shift"), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return LastUserTime() > before; }));
}

TEST_F(Window, CloseEndsTheProgramAfterTheRunningHandler) {
    auto w = Start();
    ShowActive(*w);
    bool ranToTheEnd = false;
    QTimer::singleShot(0, w.get(), [&] {
        w->Close();
        ranToTheEnd = true;
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ranToTheEnd);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(FadeIn, FadeInAtThirtyTwoBitsRunsOnceAndLeavesTheWindowOpaque) {
    if (ScreenColorDepth() != 32)
        GTEST_SKIP() << "needs a 32 bits-per-pixel screen";
    Write("daten/tavorin.ini", "[Config]\nfade=1\n[A]\nRoot=a\n");
    auto w = Start();
    const QColor treeColour = w->Tree->palette().color(QPalette::Base);
    // The fade processes events between its steps: a zero timer sees each step.
    std::vector<double> steps;
    QTimer sampler;
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const double o = w->windowOpacity();
        if ((!steps.empty() || o < 1.0) && (steps.empty() || steps.back() != o))
            steps.push_back(o);
    });
    sampler.start();
    ShowActive(*w);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !steps.empty() && steps.back() == 1.0; }));
    std::vector<double> expected;
    for (int v = 1; v < 255; v += 5)
        expected.push_back(v / 255.0);
    expected.push_back(1.0);
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(w->FirstActivation);
    EXPECT_EQ(w->Tree->palette().color(QPalette::Base), treeColour);

    // Later activations do not fade again: a fade would pause through the clock.
    steps.clear();
    auto other = Start();
    ShowActive(*other); // fades in itself
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !other->FirstActivation && other->windowOpacity() == 1.0; }));
    const int paused = sys.clock.processed;
    ShowActive(*w);
    EXPECT_EQ(sys.clock.processed, paused);
    EXPECT_TRUE(steps.empty());
}

// The fade-in takes about a second; what the user types meanwhile reaches the focused control.
TEST_F(FadeIn, KeysTypedDuringTheFadeInReachTheTree) {
    if (ScreenColorDepth() != 32)
        GTEST_SKIP() << "needs a 32 bits-per-pixel screen";
    Write("daten/tavorin.ini", "[Config]\nfade=1\n[A]\nRoot=a\n");
    auto w = Start();
    w->Tree->setFocus();
    bool typed = false;
    sys.clock.onProcess = [&] {
        if (!typed && w->windowOpacity() < 1.0) {
            typed = true; // once, in the middle of the fade, as the window system delivers it
            QTest::keyClick(w->windowHandle(), Qt::Key_I, Qt::ControlModifier);
        }
        QCoreApplication::processEvents();
    };
    ShowActive(*w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->FirstActivation && w->windowOpacity() == 1.0; }));
    EXPECT_TRUE(typed);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "information"); // Ctrl+I: the version dialog
}

TEST_F(FadeIn, FadeInIsSuppressedByTheConfigAndByTheMenu) {
    Write("daten/tavorin.ini", "[Config]\nfade=0\n[A]\nRoot=a\n");
    auto off = Start();
    const QColor treeColour = off->Tree->palette().color(QPalette::Base);
    ShowActive(*off);
    EXPECT_TRUE(off->FirstActivation);
    EXPECT_EQ(off->Tree->palette().color(QPalette::Base), treeColour); // not even at 16 bits
    off->hide();

    Write("daten/tavorin.ini", "[Config]\nfade=1\n[A]\nRoot=a\n");
    auto menu = Start();
    menu->nofade->setChecked(true);
    ShowActive(*menu);
    EXPECT_TRUE(menu->FirstActivation);
}

TEST_F(DepthSensitive, BelowThirtyTwoBitsTheTreeTakesTheFixedColour) {
    if (const char* expected = std::getenv("TAVORIN_EXPECT_BPP")) { // the runner knows the screen
        ASSERT_EQ(ScreenColorDepth(), std::atoi(expected));
    }
    if (ScreenColorDepth() == 32)
        GTEST_SKIP() << "needs a screen of another depth";
    Write("daten/tavorin.ini", "[Config]\nfade=1\n[A]\nRoot=a\n");
    auto w = Start();
    ShowActive(*w);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w->Tree->palette().color(QPalette::Base) == QColor(212, 208, 200); }));
    EXPECT_TRUE(w->FirstActivation);
}

} // namespace
} // namespace tavorin

namespace tavorin {
namespace {

// The TS box: a stand-in client in the machine's client folder; the starter records instead
// of starting.
class TsBox : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        sys.machine.clientDir = Program() + "bin";
        Write("bin/xfreerdp", "#!/bin/sh\n");
        std::filesystem::permissions(Program() + "bin/xfreerdp", std::filesystem::perms::owner_all);
        Write("daten/tavorin.ini", "[Config]\nTitle=TS\nTSsize=3\ntsbox=1\n[A]\nRoot=a\n");
        // Servers without TLS: no certificate to ask about, and the client told to refuse one.
        sys.certificates.certificate.reset();
        w = Start();
        ShowActive(*w);
        w->rdphost->setFocus();
    }
    // Runs `action` inside the event loop, the logon dialog answered with OK; true when it
    // closed the window and so ended the program (once the session showed).
    bool Ends(const std::function<void()>& action) {
        dialogs.answers.push_back({.ok = true, .value = "anna", .password = "Geheim"});
        QTimer::singleShot(0, w.get(), [&] {
            action();
            if (w->isVisible())
                QCoreApplication::exit(7);
        });
        return QCoreApplication::exec() == 0;
    }
    std::string ConnectionFile() const {
        return test::TempDir::Read(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/!.rdp");
    }
    StartPlan Client() const {
        return {Program() + "bin/xfreerdp",
                {std::string(std::getenv("XDG_RUNTIME_DIR")) + "/!.rdp"}};
    }
    std::vector<StartPlan> Clients() const {
        std::vector<StartPlan> plans;
        for (const auto& run : sys.clients.runs)
            plans.push_back(run.plan);
        return plans;
    }
    static bool Struck(const QWidget* label) { return label->font().strikeOut(); }
    static constexpr const char* kClientLines =
        "connection type:i:6\r\n/from-stdin:force\r\n/cert:deny\r\n";

    std::unique_ptr<TFMain> w;
};

TEST_F(TsBox, EnterInTheHostBoxConnectsAndCloses) {
    QTest::keyClicks(w->rdphost, " srv01 ");
    EXPECT_TRUE(Ends([&] { QTest::keyClick(w->rdphost, Qt::Key_Return); }));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Clients(), std::vector<StartPlan>{Client()});
    EXPECT_TRUE(sys.starter.started.empty());
    const std::string file = ConnectionFile();
    EXPECT_TRUE(file.starts_with("screen mode id:i:1\r\ndesktopwidth:i:1024\r\n"
                                 "desktopheight:i:768\r\nsession bpp:i:24\r\n"
                                 "full address:s:srv01\r\n"))
        << file;
    EXPECT_TRUE(file.ends_with("redirectdrives:i:0\r\n" + std::string(kClientLines))) << file;
    EXPECT_EQ(dialogs.shown, (std::vector<test::ScriptedDialogs::Shown>{{"logon", "TS", "srv01"}}));
}

TEST_F(TsBox, FunctionKeysPingConnectAndSwitchToTheStandardClient) {
    QTest::keyClicks(w->rdphost, "my host ");
    QTest::keyClick(w->rdphost, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(sys.starter.started.size(), 1u);
    EXPECT_EQ(sys.starter.started[0].args.back(), "my host "); // untrimmed, one argument
    EXPECT_TRUE(w->isVisible());

    // Without ping, no terminal: the user reads why, and where ping comes from.
    sys.starter.missing = {"ping"};
    QTest::keyClick(w->rdphost, Qt::Key_F10);
    w->Ping1->trigger();
    EXPECT_EQ(sys.starter.started.size(), 1u);
    EXPECT_EQ(dialogs.shown,
              (std::vector<test::ScriptedDialogs::Shown>(2, {"error", "TS", kPingMissing})));
    EXPECT_TRUE(w->isVisible());

    // F12: the standard client on, its label plain, then the connect with the console.
    w->lrdpClick();
    w->lconsoleClick();
    ASSERT_FALSE(w->StandardRDP->isChecked());
    EXPECT_TRUE(Struck(w->lrdp));
    EXPECT_TRUE(Ends([&] { QTest::keyClick(w->rdphost, Qt::Key_F12); }));
    EXPECT_TRUE(w->StandardRDP->isChecked());
    EXPECT_FALSE(Struck(w->lrdp));
    ASSERT_EQ(sys.clients.runs.size(), 1u);
    const std::string file = ConnectionFile();
    EXPECT_NE(file.find("full address:s:my\r\n"), std::string::npos) << file;
    EXPECT_TRUE(file.ends_with("administrative session:i:1\r\n" + std::string(kClientLines)))
        << file;
}

TEST_F(TsBox, ConnectWithTheTogglesAsTheyAre) {
    struct Case {
        std::function<void(TFMain&)> connect;
        const char* lastSetting;
    };
    for (const Case& c : {
             Case{[](TFMain& w) { QTest::keyClick(w.rdphost, Qt::Key_F11); },
                  "connect to console:i:1"},
             Case{[](TFMain& w) { w.alterRDPClient1->trigger(); }, "connect to console:i:1"},
             Case{[](TFMain& w) { QTest::mouseClick(w.gordp, Qt::LeftButton); },
                  "connect to console:i:1"},
             Case{[](TFMain& w) { w.neuerRDPClient1->trigger(); }, "administrative session:i:1"},
         }) {
        w = Start();
        ShowActive(*w);
        w->rdphost->setEditText(QStringLiteral("srv01"));
        w->Console->setChecked(true);
        w->StandardRDP->setChecked(false);
        EXPECT_TRUE(Ends([&] { c.connect(*w); })) << c.lastSetting;
        EXPECT_TRUE(ConnectionFile().ends_with(std::string(c.lastSetting) + "\r\n" + kClientLines))
            << ConnectionFile();
    }
    EXPECT_EQ(sys.clients.runs.size(), 4u);
}

TEST_F(TsBox, AFailedSessionShowsTheErrorAndKeepsTheHost) {
    // The host text "x /f:y" makes the option string "/h:x /f:y /a:-1 /rdp32".
    w->rdphost->setEditText(QStringLiteral("x /f:y"));
    EXPECT_FALSE(Ends([&] { QTest::keyClick(w->rdphost, Qt::Key_Return); }));
    dialogs.answers.clear();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->rdphost->currentText(), "x /f:y");
    EXPECT_EQ(dialogs.shown, (std::vector<test::ScriptedDialogs::Shown>{
                                 {"error", "TS", "'y' ist kein gültiger Integerwert."}}));
    EXPECT_TRUE(sys.clients.runs.empty());
}

TEST_F(TsBox, LabelsFollowTheirToggles) {
    ASSERT_FALSE(w->Console->isChecked());
    w->lconsoleClick();
    EXPECT_TRUE(w->Console->isChecked());
    EXPECT_FALSE(Struck(w->lconsole));
    QTest::mouseClick(w->lconsole, Qt::LeftButton);
    EXPECT_FALSE(w->Console->isChecked());
    EXPECT_TRUE(Struck(w->lconsole));

    // The menu entry turns its mark over first, then restyles the label.
    w->Console->trigger();
    EXPECT_TRUE(w->Console->isChecked());
    EXPECT_FALSE(Struck(w->lconsole));
    w->StandardRDP->trigger();
    EXPECT_FALSE(w->StandardRDP->isChecked());
    EXPECT_TRUE(Struck(w->lrdp));
    EXPECT_FALSE(w->lrdp->font().bold() || w->lrdp->font().italic() || w->lrdp->font().underline());
}

TEST_F(TsBox, WindowFitCorrectionsFromTheMenu) {
    dialogs.answers = {{false, ""}, {true, "40"}};
    w->WindowFitKorrektur1->trigger();
    EXPECT_EQ(w->FitWidth, 20);
    EXPECT_EQ(w->FitHeight, 40);

    dialogs.answers = {{true, "abc"}};
    w->WindowFitKorrektur1->trigger();
    EXPECT_EQ(dialogs.shown.back(), (test::ScriptedDialogs::Shown{
                                        "error", "TS", "'abc' ist kein gültiger Integerwert."}));
    EXPECT_EQ(dialogs.shown.size(), 4u); // two, then one and the error
    EXPECT_EQ(w->FitWidth, 20);
}

} // namespace
} // namespace tavorin
