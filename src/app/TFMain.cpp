#include "app/TFMain.h"

#include "app/Application.h"
#include "app/Pictures.h"
#include "rdp/DisplaySizes.h"
#include "tools/Mtools.h"
#include "tools/Shell.h"
#include "tree/ConfigSets.h"
#include "tree/TextDecode.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <functional>

namespace tavorin {

class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        if (onClick && rect().contains(e->position().toPoint()))
            onClick();
    }
};

TabControl::TabControl(QWidget* parent) : QWidget(parent), m_tabs(new QTabBar(this)) {
    m_tabs->setShape(QTabBar::RoundedEast);
    m_tabs->setExpanding(false);
    // More sets than the height holds scroll, rather than stretch the window past the screen.
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setSizePolicy(m_tabs->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    for (QToolButton* arrow : m_tabs->findChildren<QToolButton*>())
        arrow->setFocusPolicy(Qt::NoFocus); // not a stop of the Tab key
    m_tabs->setAttribute(Qt::WA_Hover);
    m_tabs->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(m_tabs, 0, Qt::AlignTop);
}

void TabControl::setClient(QWidget* client) {
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    delete layout->takeAt(0); // the placeholder stretch
    layout->insertWidget(0, client, 1);
}

namespace {

// The row under the mouse lights up. Painted here rather than by a style sheet, which would
// put a slower style in front of every widget of the tree before the window first shows.
class HotTrackDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if ((option.state & QStyle::State_MouseOver) && !(option.state & QStyle::State_Selected))
            painter->fillRect(option.rect, option.palette.color(QPalette::Midlight));
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// Tells when the rows have been laid out anew: a folder opened or closed, new items, another
// font or size. One hook for all the changes that can alter the width the rows need.
class LaidOutTree : public QTreeWidget {
public:
    LaidOutTree(QWidget* parent, std::function<void()> laidOut)
        : QTreeWidget(parent), m_laidOut(std::move(laidOut)) {}

protected:
    void updateGeometries() override {
        QTreeWidget::updateGeometries();
        m_laidOut();
    }

private:
    std::function<void()> m_laidOut;
};

// As on Windows, a disabled menu entry can be highlighted. An access key shared by a disabled
// entry and others ("&Bearbeiten", "&Beenden") then moves on from entry to entry; otherwise it
// would stop at the disabled one for good.
class MenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QTreeWidgetItem* TreeItem(const std::string& caption) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, Q(caption));
    return item;
}

// Design fonts: "MS Sans Serif" and "Arial", 8 points, or a metric-compatible face, so that
// the designed control sizes hold their texts. The first installed face is picked here: given
// the whole list, Qt asks fontconfig for substitutes of a missing first family and again for
// the face it settles on, a millisecond or more at every start.
QFont DesignFont(const QString& family) {
    const QStringList wanted{family, QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                             QStringLiteral("Nimbus Sans")};
    static const QStringList installed = [] {
        QStringList names = QFontDatabase::families();
        for (QString& name : names)
            name = name.section(QStringLiteral(" ["), 0, 0); // without the foundry
        return names;
    }();
    QFont f;
    const auto found = std::find_if(wanted.begin(), wanted.end(), [&](const QString& name) {
        return installed.contains(name, Qt::CaseInsensitive);
    });
    if (found != wanted.end())
        f.setFamily(*found);
    else
        f.setFamilies(wanted); // fontconfig's choice for the first one
    f.setPointSize(8);
    return f;
}

} // namespace

TFMain::TFMain(std::vector<std::string> args, std::string programDir, QWidget* parent)
    : QWidget(parent), m_programDir(std::move(programDir)), m_args(std::move(args)) {
    BuildDesign();
    BuildMenus();
    Guarded([this] { FormCreate(); });
}

TFMain::~TFMain() {
    if (m_menuStyle)
        Menu1->setStyle(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Design

void TFMain::BuildDesign() {
    setObjectName(QStringLiteral("FMain"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Start-Menü"));
    const QFont designFont = DesignFont(QStringLiteral("MS Sans Serif"));
    setFont(designFont);

    auto* layout = new QVBoxLayout(this);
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

    QPalette grey;
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    lconsole = new ClickLabel(QStringLiteral("Konsole"), tsc);
    lconsole->setObjectName(QStringLiteral("lconsole"));
    lconsole->setToolTip(QStringLiteral("Konsolen-Sitzung (nur Windows 2003 Server)"));
    lconsole->setGeometry(120, 25, 38, 13);
    lrdp = new ClickLabel(QStringLiteral("RDP Standard"), tsc);
    lrdp->setObjectName(QStringLiteral("lrdp"));
    lrdp->setGeometry(120, 40, 69, 13);
    for (ClickLabel* label : {lconsole, lrdp}) {
        label->setFont(designFont);
        label->setPalette(grey);
    }
    // Labels size themselves to their text, from their designed top-left corner.
    for (QLabel* label : {Label2, static_cast<QLabel*>(lconsole), static_cast<QLabel*>(lrdp)})
        label->adjustSize();

    tab = new TabControl(this);
    tab->setObjectName(QStringLiteral("tab"));
    tab->tabs()->setToolTip(QStringLiteral("Schaltet die Struktur um")); // the tree has none

    Tree = new LaidOutTree(tab, [this] { FitTreeColumnLater(); });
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
    QPalette treePalette = Tree->palette();
    treePalette.setColor(QPalette::Base, QApplication::palette("QMenu").color(QPalette::Window));
    treePalette.setColor(QPalette::Text, Qt::black);
    Tree->setPalette(treePalette);
    Tree->installEventFilter(this);
    tab->setClient(Tree);

    layout->addWidget(tab, 1);
    layout->addWidget(tsc, 0);

    // Tab order: the TS box first (host box, then size box), then the tab control.
    setTabOrder(rdphost, abox);
    setTabOrder(abox, tab->tabs());
    setTabOrder(tab->tabs(), Tree);
    rdphost->setFocus();

    connect(Tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A click on a folder's expander must not start an entry selected earlier.
        if (item == Tree->currentItem())
            Guarded([this] { TreeClick(); });
    });
    connect(Tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { TreeContextMenu(pos); });
    connect(tab->tabs(), &QTabBar::currentChanged, this,
            [this](int index) { Guarded([this, index] { tabChange(index); }); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { Guarded([this] { SpeedButton1Click(); }); });

    SetOuterGeometry(QRect(825, 382, 211, 325));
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
    Beenden1 =
        entry(Menu1, "Beenden1", QStringLiteral("&Beenden"), QKeySequence(Qt::ALT | Qt::Key_F4));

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

    connect(rdpbox, &QAction::triggered, this, [this] { Guarded([this] { rdpboxClick(); }); });
    connect(Beenden1, &QAction::triggered, this, [this] { Guarded([this] { Beenden1Click(); }); });
}

void TFMain::FillSizeBox() {
    abox->clear();
    for (int row = 0; row < kSizeRows; ++row)
        abox->addItem(Q(SizeBoxText(row)));
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TFMain::FormCreate() {
    FillSizeBox();
    DataDir = ChooseDataDir(m_programDir);
    std::error_code noFile;
    Bearbeiten1->setEnabled(std::filesystem::is_regular_file(m_programDir + "settavorin", noFile));
    FirstActivation = true;
    ConfigName = m_args.size() == 1 ? m_args.front() : std::string("tavorin.ini");
    DiscoverTabs();
    LoadTree();
}

// Runs once, before the window first appears; the single-instance check belongs here.
void TFMain::FormShow() {}

void TFMain::FormActivate() {
    if (!FirstActivation || !FadeEnabled || nofade->isChecked())
        return;
    if (ScreenColorDepth() == 32) {
        setWindowOpacity(0.0);
        FirstActivation = false;
        for (int v = 1; v < 255; v += 5) {
            setWindowOpacity(v / 255.0);
            Delay(3);
        }
        setWindowOpacity(1.0);
    } else {
        QPalette p = Tree->palette();
        p.setColor(QPalette::Base, QColor(212, 208, 200));
        Tree->setPalette(p);
    }
}

// Runs on every close; writing the host history and the settings belongs here. An error it
// lets out keeps the window open.
void TFMain::FormClose() {}

void TFMain::Close() {
    close();
}

bool TFMain::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::WinIdChange)
        ShowTitleInTaskbar(); // the X window exists from here on, before it is first shown
    if (e->type() == QEvent::WindowActivate) {
        // The window manager has framed the window by now; place the frame, once.
        if (windowHandle() && windowHandle()->frameMargins() != m_fittedFrame)
            FitFrameToOuter();
        Guarded([this] { FormActivate(); });
    }
    return handled;
}

// The taskbar button shows the application title, as the message boxes do, not the caption.
void TFMain::ShowTitleInTaskbar() {
    SetTaskbarText(internalWinId(), AppTitle().toStdString());
}

void TFMain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        Guarded([this] { FormShow(); });
    }
}

void TFMain::closeEvent(QCloseEvent* e) {
    if (!Guarded([this] { FormClose(); })) {
        e->ignore();
        return;
    }
    e->accept();
    Terminate();
}

// ---------------------------------------------------------------------------------------------
// Configuration sets and the tree

void TFMain::DiscoverTabs() {
    const TabSet tabs = tavorin::DiscoverTabs(ListDirectory(DataDir), ConfigName);
    QTabBar* bar = tab->tabs();
    const QSignalBlocker block(bar); // selecting here is not a tab switch
    m_tabNames = tabs.texts;
    for (const std::string& text : tabs.texts)
        bar->addTab(Q(DecodeTreeText(text))); // a name from elsewhere may be Windows-1252
    if (tabs.selected >= 0)
        bar->setCurrentIndex(tabs.selected);
    bar->setVisible(bar->count() > 0);
}

void TFMain::tabChange(int index) {
    if (index < 0 || index >= static_cast<int>(m_tabNames.size()))
        return;
    ConfigName = m_tabNames[static_cast<size_t>(index)] + ".ini";
    LoadTree();
}

void TFMain::LoadTree() {
    Tree->clear();
    m_folders.clear();
    for (const std::string& path : ConfigSetFiles(DataDir, ConfigName)) {
        TreeFileContent content = tavorin::LoadTreeFile(path);
        if (content.config)
            ApplyConfig(*content.config);
        for (TreeFolder& folder : content.folders)
            m_folders.push_back(std::move(folder));
    }
    SortTree(m_folders);

    QList<QTreeWidgetItem*> top;
    top.reserve(static_cast<qsizetype>(m_folders.size()));
    for (const TreeFolder& folder : m_folders) {
        QTreeWidgetItem* node = TreeItem(folder.caption);
        QList<QTreeWidgetItem*> children;
        children.reserve(static_cast<qsizetype>(folder.entries.size()));
        for (const TreeEntry& entry : folder.entries)
            children.append(TreeItem(entry.caption));
        node->addChildren(children);
        top.append(node);
    }
    Tree->addTopLevelItems(top);
    for (size_t i = 0; i < m_folders.size(); ++i)
        if (m_folders[i].expand)
            Tree->topLevelItem(static_cast<int>(i))->setExpanded(true);
    SelectFirstNode();
}

// Captions longer than the tree is wide widen its one column, and the tree scrolls sideways;
// the column never gets narrower than the tree, so a selected row stays lit across. Measured
// once the changes of the running handler are all made.
void TFMain::FitTreeColumnLater() {
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitPending = false;
            const int content = static_cast<const QAbstractItemView*>(Tree)->sizeHintForColumn(0);
            Tree->header()->resizeSection(0, std::max(content, Tree->viewport()->width()));
        },
        Qt::QueuedConnection);
}

void TFMain::ApplyConfig(const TreeConfig& config) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const WindowPlacement p =
        PlaceWindow(config.width, tab->tabs()->count() > 0, dpi, area.width(), area.height());
    SetOuterGeometry(QRect(area.x() + p.left, area.y() + p.top, p.width, p.height));

    SetAppTitle(Q(config.title));
    setWindowTitle(QStringLiteral("%1 (%2)").arg(Q(GetMachineName()), AppTitle()));
    ShowTitleInTaskbar();
    UpdateDir = config.update;

    // Disabling is never undone by a later load.
    const UpdateLocks locks = LocksForUpdateTyp(config.updatetyp);
    if (locks.aktualisierung)
        Aktualisierung1->setEnabled(false);
    if (locks.serverdatei)
        Serverdateibearbeiten1->setEnabled(false);
    if (locks.konfiguration)
        NurKonfiguration1->setEnabled(false);
    if (locks.programm)
        NurProgramm1->setEnabled(false);

    gordp->move(p.gordpLeft, gordp->y());
    rdphost->resize(p.rdphostWidth, rdphost->height());

    if (config.onTop && !(windowFlags() & Qt::WindowStaysOnTopHint)) {
        const Qt::WindowFlags flags = windowFlags() | Qt::WindowStaysOnTopHint;
        if (QWindow* window = windowHandle()) {
            // Told to the existing window: new widget flags would hide it and show it again,
            // taking away its focus.
            overrideWindowFlags(flags);
            window->setFlags(flags);
        } else {
            setWindowFlags(flags);
        }
    }
    FadeEnabled = config.fade;

    const std::int32_t row = config.lastsize ? LastSize : config.tsSize;
    abox->setCurrentIndex(row >= 0 && row < abox->count() ? row : -1);

    // A size of nothing takes the design's, not the one the set before left behind.
    QFont f = Tree->font();
    f.setPointSize(config.fontSize > 0 ? config.fontSize : TreeConfig{}.fontSize);
    Tree->setFont(f);

    tsc->setVisible(config.tsbox);
    rdpbox->setChecked(!tsc->isHidden());
}

void TFMain::SelectFirstNode() {
    if (Tree->topLevelItemCount() > 0)
        Tree->setCurrentItem(Tree->topLevelItem(0));
}

const Tdaten* TFMain::SelectedEntry() const {
    QTreeWidgetItem* item = Tree->currentItem();
    if (!item || !item->isSelected() || !item->parent())
        return nullptr;
    const int folder = Tree->indexOfTopLevelItem(item->parent());
    const int entry = item->parent()->indexOfChild(item);
    if (folder < 0 || entry < 0)
        return nullptr;
    return &m_folders[static_cast<size_t>(folder)].entries[static_cast<size_t>(entry)].data;
}

// ---------------------------------------------------------------------------------------------
// Entry activation

void TFMain::TreeClick() {
    switch (ActivateEntry(SelectedEntry(), *this)) {
    case AfterActivation::Close:
        Close();
        break;
    case AfterActivation::SelectFirst:
        SelectFirstNode();
        break;
    case AfterActivation::Nothing:
        break;
    }
}

void TFMain::LaunchRdpSession(const std::string&) {
    throw Error("Remote-Desktop-Sitzungen werden von dieser Version noch nicht unterstützt");
}

void TFMain::RunWithParams(const std::string& file, const std::string& params) {
    tavorin::RunWithParams(file, params);
}

// ---------------------------------------------------------------------------------------------
// Keys, menus and buttons

bool TFMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Tree && e->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(e)->reason() == QContextMenuEvent::Keyboard) {
        TreeKeyboardMenu();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (watched == Tree && key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            TreeKeyboardMenu();
            return true;
        } else if (watched == Tree && !key->text().isEmpty()) {
            Guarded([this, key] { TreeKeyPress(key->text().front()); });
        } else if (watched == abox && !key->text().isEmpty() && key->text().front().isPrint() &&
                   !abox->view()->isVisible()) {
            abox->showPopup(); // the list drops down as soon as the user types
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TFMain::TreeKeyPress(QChar key) {
    if (key.unicode() == 27)
        Close();
}

void TFMain::TreeContextMenu(const QPoint& pos) {
    if (QTreeWidgetItem* item = Tree->itemAt(pos))
        Tree->setCurrentItem(item);
    Menu1->popup(Tree->viewport()->mapToGlobal(pos));
}

// From the keyboard (menu key, Shift+F10) the menu opens below the selected row, which stays
// selected; the point Qt gives for the key lies over some other row.
void TFMain::TreeKeyboardMenu() {
    const QRect row = Tree->visualItemRect(Tree->currentItem());
    const QPoint at = row.isValid() ? QPoint(row.left(), row.bottom()) : QPoint(0, 0);
    Menu1->popup(Tree->viewport()->mapToGlobal(at));
}

void TFMain::SpeedButton1Click() {
    const QRect frame = frameGeometry();
    Menu1->popup(QPoint(frame.left(), frame.top() + frame.height() - 50));
}

void TFMain::rdpboxClick() {
    tsc->setVisible(rdpbox->isChecked());
}

void TFMain::Beenden1Click() {
    Terminate();
}

// ---------------------------------------------------------------------------------------------
// Geometry: the placement names the frame; Qt places the client area inside it.

void TFMain::SetOuterGeometry(const QRect& outer) {
    m_outer = outer;
    FitFrameToOuter();
}

void TFMain::FitFrameToOuter() {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    m_fittedFrame = frame;
    const QRect client = m_outer.marginsRemoved(frame);
    if (geometry() != client)
        setGeometry(client);
}

} // namespace tavorin
