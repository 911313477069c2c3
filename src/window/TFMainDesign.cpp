// Construction of the window's controls and menus, as designed.
#include "TFMain.h"

#include "Pictures.h"
#include "TreeFind.h"
#include "Widgets.h"
#include "rdp/DisplaySizes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavorin {

void TFMain::BuildDesign() {
    setObjectName(QStringLiteral("FMain"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Start-Menü"));
    const QFont designFont = DesignFont(QStringLiteral("MS Sans Serif"));
    setFont(designFont);
    // A line edit lays its empty text out once in the application's font before it takes its
    // own. While the controls are made that is the design's, so no other font is loaded for it
    // (with its fallbacks, the largest single cost of making the window). QGuiApplication's:
    // QApplication's would also drop the fonts the platform gives dialogs, menus and tooltips.
    const QFont applicationFont = QGuiApplication::font();
    QGuiApplication::setFont(designFont);
    const auto restore =
        qScopeGuard([&applicationFont] { QGuiApplication::setFont(applicationFont); });

    auto* layout = new QVBoxLayout(this);
    // The placement decides the window's size, however narrow; what does not fit is cut.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tsc = new QFrame(this);
    tsc->setObjectName(QStringLiteral("tsc"));
    tsc->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    tsc->setFixedHeight(55);

    Label2 = new QLabel(QStringLiteral("Host"), tsc);
    Label2->setGeometry(1, 5, 22, 13);

    rdphost = new QComboBox(tsc);
    rdphost->setObjectName(QStringLiteral("rdphost"));
    rdphost->setEditable(true);
    rdphost->setInsertPolicy(QComboBox::NoInsert);
    rdphost->setMaxVisibleItems(10);
    rdphost->setToolTip(QStringLiteral("Host auswählen / eingeben"));
    rdphost->setGeometry(27, 2, 96, 21);
    rdphost->installEventFilter(this);

    gordp = new QToolButton(tsc);
    gordp->setObjectName(QStringLiteral("gordp"));
    gordp->setAutoRaise(true);
    gordp->setFocusPolicy(Qt::NoFocus);
    gordp->setIcon(CheckMarkIcon());
    gordp->setToolTip(QStringLiteral("Host öffnen"));
    gordp->setGeometry(130, 4, 19, 19);

    SpeedButton1 = new QToolButton(tsc);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setIcon(ToolsIcon());
    SpeedButton1->setToolTip(QStringLiteral("Einstellungen"));
    SpeedButton1->setGeometry(0, 22, 23, 22);

    abox = new QComboBox(tsc);
    abox->setObjectName(QStringLiteral("abox"));
    abox->setMaxVisibleItems(10);
    abox->setToolTip(QStringLiteral("Auflösung wählen"));
    abox->setGeometry(27, 26, 85, 21);
    abox->installEventFilter(this);

    lconsole = new ToggleLabel(QStringLiteral("Konsole"), tsc);
    lconsole->setObjectName(QStringLiteral("lconsole"));
    lconsole->setToolTip(QStringLiteral("Konsolen-Sitzung (nur Windows 2003 Server)"));
    lconsole->setGeometry(120, 25, 38, 13);
    lrdp = new ToggleLabel(QStringLiteral("RDP Standard"), tsc);
    lrdp->setObjectName(QStringLiteral("lrdp"));
    lrdp->setGeometry(120, 40, 69, 13);
    for (ToggleLabel* label : {lconsole, lrdp})
        label->setFont(designFont);
    // Labels size themselves to their text, from their designed top-left corner.
    for (QWidget* label : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(lconsole),
                           static_cast<QWidget*>(lrdp)})
        label->adjustSize();

    tab = new TabControl(this);
    tab->setObjectName(QStringLiteral("tab"));
    tab->tabs()->setToolTip(QStringLiteral("Schaltet die Struktur um")); // the tree has none

    // The find line stands above the tree, shown only while there is a find text.
    auto* treeBox = new QWidget(tab);
    auto* treeLayout = new QVBoxLayout(treeBox);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    Tree = new LaidOutTree(treeBox, [this] { FitTreeColumnLater(); });
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setColumnCount(1);
    Tree->setHeaderHidden(true);
    Tree->setFrameShape(QFrame::NoFrame);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree->setAllColumnsShowFocus(true);
    Tree->setMouseTracking(true);
    Tree->viewport()->setAttribute(Qt::WA_Hover);
    Tree->setItemDelegate(new HotTrackDelegate(Tree));
    Tree->setIndentation(19);
    Tree->setUniformRowHeights(true);
    Tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    Tree->header()->setStretchLastSection(false); // the column's width is fitted, see below
    Tree->header()->setMinimumSectionSize(1);
    Tree->setSortingEnabled(false); // sorted by the loader with the locale's collation
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    Tree->setFont(DesignFont(QStringLiteral("Arial")));
    Tree->installEventFilter(this);
    Suche = new TreeFind(Tree, treeBox);
    treeLayout->addWidget(Suche);
    treeLayout->addWidget(Tree, 1);
    tab->setClient(treeBox);
    ApplyColours();
    NameForScreenReaders();

    layout->addWidget(tab, 1);
    layout->addWidget(tsc, 0);

    // Tab order: the TS box first (host box, then size box), then the tab control.
    setTabOrder(rdphost, abox);
    setTabOrder(abox, lconsole);
    setTabOrder(lconsole, lrdp);
    setTabOrder(lrdp, tab->tabs());
    setTabOrder(tab->tabs(), Tree);
    rdphost->setFocus();

    connect(Tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A click on a folder's expander must not start an entry selected earlier.
        if (item == Tree->currentItem())
            Guarded([this] { TreeClick(); });
    });
    connect(Tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { TreeContextMenu(pos); });
    connect(Tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!item->parent())
            MakeRows(item);
    });
    Suche->BeforeFirstLetter([this] {
        for (int i = 0; i < Tree->topLevelItemCount(); ++i)
            MakeRows(Tree->topLevelItem(i));
    });
    connect(tab->tabs(), &QTabBar::currentChanged, this,
            [this](int index) { Guarded([this, index] { tabChange(index); }); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { Guarded([this] { SpeedButton1Click(); }); });

    SetDesignPlace(QRect(825, 382, 211, 325));
}

void TFMain::BuildMenus() {
    auto entry = [](QMenu* menu, const char* name, const QString& caption,
                    const QKeySequence& shortcut = {}, bool checkable = false) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setCheckable(checkable);
        return a;
    };

    Menu1 = new QMenu(this);
    // Set when first shown: a style of its own costs start-up time.
    connect(Menu1, &QMenu::aboutToShow, this, [this] {
        if (!m_menuStyle) {
            m_menuStyle = std::make_unique<MenuStyle>(QStyleFactory::create(style()->name()));
            Menu1->setStyle(m_menuStyle.get());
        }
    });
    Menu1->setObjectName(QStringLiteral("Menu1"));
    rdpbox = entry(Menu1, "rdpbox", QStringLiteral("TS-Box anzeigen"),
                   QKeySequence(Qt::CTRL | Qt::Key_T), true);
    HostListelschen1 = entry(Menu1, "HostListelschen1", QStringLiteral("&Host-Liste löschen"));
    Kennwoerterloeschen1 =
        entry(Menu1, "Kennwoerterloeschen1", QStringLiteral("&Gespeicherte Kennwörter löschen"));
    Console = entry(Menu1, "Console", QStringLiteral("&Konsolen-Sitzung"),
                    QKeySequence(Qt::CTRL | Qt::Key_K), true);
    StandardRDP = entry(Menu1, "StandardRDP", QStringLiteral("Standard-&RDP-Client"),
                        QKeySequence(Qt::CTRL | Qt::Key_R), true);
    StandardRDP->setChecked(true);
    Ping1 = entry(Menu1, "Ping1", QStringLiteral("Ping"), QKeySequence(Qt::Key_F10));
    Menu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    // Qt turns a checkable entry's mark over before its action runs, which is all that
    // "Startmenü rechts", "Programm nicht schließen" and "&Listen-Auswahl" do.
    Startrechts = entry(Menu1, "Startrechts", QStringLiteral("Startmenü rechts"), {}, true);
    WindowFitKorrektur1 =
        entry(Menu1, "WindowFitKorrektur1", QStringLiteral("Window-Fit Korrektur"));
    dontclose = entry(Menu1, "dontclose", QStringLiteral("Programm nicht schließen"), {}, true);
    ConfigAuswahl1 = entry(Menu1, "ConfigAuswahl1", QStringLiteral("&Listen-Auswahl"), {}, true);
    nofade = entry(Menu1, "nofade", QStringLiteral("kein Einblendeffekt"), {}, true);
    Menu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    LogonNamen1 = entry(Menu1, "LogonNamen1", QStringLiteral("Logon-Namen festlegen"));
    MSTSCPfadVista1 = entry(Menu1, "MSTSCPfadVista1", QStringLiteral("&MSTSC-Pfad angeben"));
    Bearbeiten1 = entry(Menu1, "Bearbeiten1", QStringLiteral("&Bearbeiten"),
                        QKeySequence(Qt::CTRL | Qt::Key_B));
    Serverdateibearbeiten1 =
        entry(Menu1, "Serverdateibearbeiten1", QStringLiteral("&Serverdatei bearbeiten"));
    AktualisierungMenu = Menu1->addMenu(QStringLiteral("&Aktualisierung"));
    Aktualisierung1 = AktualisierungMenu->menuAction();
    Aktualisierung1->setObjectName(QStringLiteral("Aktualisierung1"));
    NurKonfiguration1 =
        entry(AktualisierungMenu, "NurKonfiguration1", QStringLiteral("Konfiguration"));
    NurProgramm1 = entry(AktualisierungMenu, "NurProgramm1", QStringLiteral("Programm"));
    AktualisierungMenu->addSeparator()->setObjectName(QStringLiteral("N4"));
    Programmpfadffnen1 =
        entry(AktualisierungMenu, "Programmpfadffnen1", QStringLiteral("Programmpfad öffnen"));
    Menu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    VersionsInfo1 = entry(Menu1, "VersionsInfo1", QStringLiteral("Versions-Info"),
                          QKeySequence(Qt::CTRL | Qt::Key_I));
    // Each access key names one entry, so that it chooses it rather than only highlighting it.
    Beenden1 =
        entry(Menu1, "Beenden1", QStringLiteral("B&eenden"), QKeySequence(Qt::ALT | Qt::Key_F4));

    rdpmenu = new QMenu(this);
    rdpmenu->setObjectName(QStringLiteral("rdpmenu"));
    alterRDPClient1 = entry(rdpmenu, "alterRDPClient1", QStringLiteral("&alter RDP Client"),
                            QKeySequence(Qt::Key_F11));
    neuerRDPClient1 = entry(rdpmenu, "neuerRDPClient1", QStringLiteral("&neuer RDP Client"),
                            QKeySequence(Qt::Key_F12));

    // The shortcuts of Menu1 act while the tree has the focus; those of rdpmenu never act
    // through the menu, since its button takes no focus.
    for (QAction* a : Menu1->actions())
        if (!a->isSeparator() && !a->menu())
            Tree->addAction(a);

    auto popupOn = [this](QWidget* holder, QMenu* menu) {
        holder->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(holder, &QWidget::customContextMenuRequested, this,
                [holder, menu](const QPoint& pos) { menu->popup(holder->mapToGlobal(pos)); });
    };
    popupOn(gordp, rdpmenu);
    popupOn(SpeedButton1, Menu1);

    // Each menu entry runs its handler guarded.
    const auto handle = [this](QAction* action, void (TFMain::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    handle(rdpbox, &TFMain::rdpboxClick);
    handle(Beenden1, &TFMain::Beenden1Click);
    handle(LogonNamen1, &TFMain::LogonNamen1Click);
    handle(MSTSCPfadVista1, &TFMain::MSTSCPfadVista1Click);
    handle(HostListelschen1, &TFMain::HostListelschen1Click);
    handle(Kennwoerterloeschen1, &TFMain::Kennwoerterloeschen1Click);
    handle(NurProgramm1, &TFMain::NurProgramm1Click);
    handle(NurKonfiguration1, &TFMain::NurKonfiguration1Click);
    handle(Serverdateibearbeiten1, &TFMain::Serverdateibearbeiten1Click);
    handle(Bearbeiten1, &TFMain::Bearbeiten1Click);
    handle(Programmpfadffnen1, &TFMain::Programmpfadffnen1Click);
    handle(VersionsInfo1, &TFMain::VersionsInfo1Click);
    handle(Console, &TFMain::ConsoleClick);
    handle(StandardRDP, &TFMain::StandardRDPClick);
    handle(Ping1, &TFMain::Ping1Click);
    handle(WindowFitKorrektur1, &TFMain::WindowFitKorrektur1Click);
    handle(alterRDPClient1, &TFMain::gordpClick);
    // The same as F12 in the host box: the standard client on, then connect.
    connect(neuerRDPClient1, &QAction::triggered, this,
            [this] { Guarded([this] { rdphostKeyDown(Qt::Key_F12); }); });
    connect(gordp, &QToolButton::clicked, this, [this] { Guarded([this] { gordpClick(); }); });
    lconsole->onClick = [this] { Guarded([this] { lconsoleClick(); }); };
    lrdp->onClick = [this] { Guarded([this] { lrdpClick(); }); };
    // The labels show their switch's state to screen readers, whoever turns it over.
    lconsole->setChecked(Console->isChecked());
    lrdp->setChecked(StandardRDP->isChecked());
    connect(Console, &QAction::toggled, lconsole, &QAbstractButton::setChecked);
    connect(StandardRDP, &QAction::toggled, lrdp, &QAbstractButton::setChecked);
}

// The tree's colour is the menus', and so is its text: under a dark theme a fixed black would
// stand on a dark background. The labels' grey is made from the window's colours likewise.
void TFMain::ApplyColours() {
    const QPalette menu = QApplication::palette("QMenu");
    SetTreeColours(Tree, menu.color(QPalette::Window), menu.color(QPalette::WindowText));
    ShadesFromWindow(tsc);
    QPalette grey = tsc->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        grey.setColor(group, QPalette::WindowText,
                      ReadableGrey(grey.color(group, QPalette::WindowText),
                                   grey.color(group, QPalette::Window)));
    }
    for (ToggleLabel* label : {lconsole, lrdp}) {
        QPalette p = label->palette();
        p.setColor(QPalette::Active, QPalette::WindowText,
                   grey.color(QPalette::Active, QPalette::WindowText));
        p.setColor(QPalette::Inactive, QPalette::WindowText,
                   grey.color(QPalette::Inactive, QPalette::WindowText));
        label->setPalette(p);
    }
}

// What a screen reader reads for each control, in German.
void TFMain::NameForScreenReaders() {
    Tree->setAccessibleName(QStringLiteral("Startliste"));
    // A reader sees the column's header although it is hidden; without a name it would read
    // the column's number.
    Tree->setHeaderLabel(QStringLiteral("Einträge"));
    rdphost->setAccessibleName(QStringLiteral("Host"));
    abox->setAccessibleName(QStringLiteral("Auflösung"));
    gordp->setAccessibleName(QStringLiteral("Verbinden"));
    SpeedButton1->setAccessibleName(QStringLiteral("Einstellungen"));
    tab->tabs()->setAccessibleName(QStringLiteral("Listen"));
    Label2->setBuddy(rdphost); // read as the host box's label
    // The size box has no caption on screen; a reader takes one from a label that is never shown.
    auto* sizeLabel = new QLabel(QStringLiteral("Auflösung"), abox->parentWidget());
    sizeLabel->hide();
    sizeLabel->setBuddy(abox);
    lconsole->setAccessibleName(QStringLiteral("Konsole"));
    lconsole->setAccessibleDescription(lconsole->toolTip());
    lrdp->setAccessibleName(QStringLiteral("RDP Standard"));
    lrdp->setAccessibleDescription(
        QStringLiteral("RDP-Client aus dem Systemverzeichnis (nötig für Window Fit)"));
}

void TFMain::FillSizeBox() {
    abox->clear();
    for (int row = 0; row < kSizeRows; ++row)
        abox->addItem(QString::fromStdString(SizeBoxText(row)));
    abox->setCurrentIndex(-1); // until a set selects a row
}

} // namespace tavorin
