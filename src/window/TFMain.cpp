#include "TFMain.h"

#include "Application.h"
#include "TreeFind.h"
#include "Widgets.h"
#include "instance/Checkapp.h"
#include "instance/WindowList.h"
#include "rdp/DisplaySizes.h"
#include "rdp/QuickConnect.h"
#include "rdp/SessionStart.h"
#include "screen/Screen.h"
#include "settings/Settings.h"
#include "tools/Mtools.h"
#include "tools/Shell.h"
#include "tools/TextDecode.h"
#include "tree/Activation.h"
#include "tree/ConfigSets.h"
#include "update/VersionInfo.h"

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
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace tavorin {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// An entry's item carries its record and shows its caption from there, so a set of a million
// entries keeps each caption once; a folder's item is a plain one.
class EntryItem : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType;
    explicit EntryItem(const TreeEntry& entry) : QTreeWidgetItem(Type), entry(entry) {}
    QVariant data(int column, int role) const override {
        if (column == 0 && role == Qt::DisplayRole)
            return Q(entry.caption);
        return QTreeWidgetItem::data(column, role);
    }
    const TreeEntry& entry;
};

// A closed folder of more entries than anyone scrolls through gets its rows when it is first
// opened: the rows of a million entries would take seconds and hundreds of megabytes before
// the window could show.
constexpr size_t kRowsMadeAtLoad = 2000;

void AddEntryRows(QTreeWidgetItem* node, const TreeFolder& folder) {
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(folder.entries.size()));
    for (const TreeEntry& entry : folder.entries)
        children.append(new EntryItem(entry));
    node->addChildren(children);
}

// Return, the keypad's Enter and Space, without Ctrl, Alt or Shift.
bool IsEnterKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter ||
                                      key.key() == Qt::Key_Space);
}

QTreeWidgetItem* TreeItem(const std::string& caption, QTreeWidgetItem* item) {
    item->setText(0, Q(caption));
    return item;
}

} // namespace

TFMain::TFMain(System& system, std::vector<std::string> args, std::string programDir,
               QWidget* parent)
    : QWidget(parent), m_system(system), m_programDir(std::move(programDir)),
      m_args(std::move(args)) {
    BuildDesign();
    BuildMenus();
    m_busyConnecting =
        std::make_unique<BusyWhileConnecting>(m_system.certificates, *this, *rdphost);
    SelectTextOnFocus(rdphost);
    // The labels tell the toggles' state from the start, also when reading the settings stops
    // before it sets them.
    LabelStyle(lconsole, Console->isChecked());
    LabelStyle(lrdp, StandardRDP->isChecked());
    Guarded([this] { FormCreate(); });
}

TFMain::~TFMain() {
    if (m_menuStyle)
        Menu1->setStyle(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TFMain::FormCreate() {
    FillSizeBox();
    DataDir = ChooseDataDir(m_programDir);
    Bearbeiten1->setEnabled(m_system.files.FileExists(m_programDir + kEditorFile));
    FirstActivation = true;
    // Once per start, where the user looks; standard error says it at the first access.
    if (const std::string problem = StoreProblem(m_system.store); !problem.empty())
        m_system.dialogs.ErrorBox(AppTitle().toStdString(), problem);
    // A set named on the command line replaces only the stored one; the other settings of the
    // group are the user's all the same.
    const bool named = m_args.size() == 1;
    ReadStartSettings(named ? std::optional(m_args.front()) : std::nullopt);
    if (ConfigSetFiles(DataDir, ConfigName).empty()) {
        if (named)
            std::fprintf(stderr, "tavorin: Konfigurationssatz %s nicht gefunden in %s\n",
                         ConfigName.c_str(), DataDir.c_str());
        else
            ConfigName = "tavorin.ini"; // removed or renamed by the administrator: not stored
    }
    LoadHostHistory();
    ReadClientSettings();
    ShowTabs();
    LoadTree();
}

// Runs once, before the window first appears: a second instance of this program file name
// says so and ends, writing nothing.
void TFMain::FormShow() {
    WatchUserTime();
    EndIfAnotherRuns();
}

bool TFMain::EndIfAnotherRuns() {
    if (m_checkFailed) {
        m_checkFailed = false; // said when it failed; the start goes on
        return false;
    }
    const std::unique_ptr<Tfappinfo> fappinfo =
        m_instanceCheck ? std::move(m_instanceCheck)
                        : std::make_unique<Tfappinfo>(m_system.windows, m_system.clock);
    if (!fappinfo->AlreadyRunning())
        return false;
    ShowMessage(m_system.dialogs, kAlreadyRunningMessage);
    // The user then finds the running one at the front: asked with the time of the key or
    // click that confirmed the message, which window managers want before they comply.
    if (const std::uint32_t running = fappinfo->RunningWindow())
        m_system.windows.Activate(running, LastUserTime());
    Terminate();
    return true;
}

void TFMain::FormActivate() {
    if (!FirstActivation || !FadeEnabled || nofade->isChecked())
        return;
    if (ScreenColorDepth() == 32) {
        // Each step must reach the X server at once; Qt would send it only with the next event
        // it handles, and after the last step none may come, leaving the window transparent.
        const auto blend = [this](double opacity) {
            setWindowOpacity(opacity);
            SyncWithServer();
        };
        blend(0.0);
        FirstActivation = false;
        for (int v = 1; v < 255; v += 5) {
            blend(v / 255.0);
            Delay(m_system.clock, 3);
        }
        blend(1.0);
    } else {
        SetTreeColours(Tree, QColor(212, 208, 200), Qt::black); // a fixed colour, its own text
    }
}

// Runs on every close. An error it lets out keeps the window open.
void TFMain::FormClose() {
    if (SaveHostHistory())
        SaveSettings();
}

void TFMain::Close() {
    close();
}

bool TFMain::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::ApplicationPaletteChange)
        ApplyColours(); // a new theme
    if (e->type() == QEvent::WinIdChange)
        ShowTitleInTaskbar(); // the X window exists from here on, before it is first shown
    if (e->type() == QEvent::WindowActivate) {
        // The window manager has framed the window by now; place the frame, once.
        if (windowHandle() && windowHandle()->frameMargins() != m_fittedFrame)
            FitFrameToOuter();
        // After the activation is complete: Qt gives the focus back only once this event is
        // handled, and keys typed during the fade would otherwise reach no control.
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { FormActivate(); }); }, Qt::QueuedConnection);
    }
    return handled;
}

// The taskbar button shows the application title, as the message boxes do, not the caption.
void TFMain::ShowTitleInTaskbar() {
    SetTaskbarText(internalWinId(), AppTitle().toStdString());
}

void TFMain::setVisible(bool visible) {
    if (visible && !m_shown && !m_instanceCheck && !isVisible()) {
        // The instance counts for the others from here on, although its window reaches the
        // screen only after FormShow; once it is there, the window itself is what they see.
        // The list is taken now: the window's native parts are made while its second runs.
        m_system.windows.PresentInstance();
        m_checkFailed = !Guarded([this] {
            m_instanceCheck = std::make_unique<Tfappinfo>(m_system.windows, m_system.clock);
        });
    }
    QWidget::setVisible(visible);
}

void TFMain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        if (QWindow* window = windowHandle()) {
            window->installEventFilter(this);
            // Qt reads the pointer's shape from the cursor theme's files when it first sets
            // it, as the window appears; read here, within the check's second instead.
            window->setCursor(cursor());
        }
        Guarded([this] { FormShow(); });
    }
}

void TFMain::closeEvent(QCloseEvent* e) {
    if (!Guarded([this] { FormClose(); })) {
        e->ignore();
        return;
    }
    e->accept();
    if (m_session) {
        // The window goes at once; the program stays, unseen, until the session shows (it then
        // ends) or the client has said why it ended (the window then comes back). Meanwhile it
        // counts as no running instance.
        m_closed = true;
        m_system.windows.WithdrawInstance();
        return;
    }
    Terminate();
}

// ---------------------------------------------------------------------------------------------
// Settings and host history

void TFMain::ReadStartSettings(const std::optional<std::string>& argument) {
    StartSettings s{ConfigName,
                    dontclose->isChecked(),
                    Startrechts->isChecked(),
                    AdminLogon,
                    UserLogon,
                    LastSize,
                    FitHeight,
                    FitWidth};
    const bool ok = tavorin::ReadStartGroup(m_system.store, s, &m_unread, argument);
    ConfigName = s.configName;
    dontclose->setChecked(s.dontClose);
    Startrechts->setChecked(s.startrechts);
    AdminLogon = s.adminLogon;
    UserLogon = s.userLogon;
    LastSize = s.lastSize;
    FitHeight = s.fitHeight;
    FitWidth = s.fitWidth;
    if (!ok)
        ShowMessage(m_system.dialogs, "Ups - da ist wohl was schief gelaufen. Bitte das Programm "
                                      "beenden und neu starten.");
}

void TFMain::LoadHostHistory() {
    std::vector<std::string> hosts;
    const auto show = [this, &hosts] {
        for (const std::string& host : hosts)
            rdphost->addItem(Q(host));
    };
    try {
        tavorin::ReadHostHistory(m_system.store, hosts, &m_unread);
    } catch (...) {
        show();
        rdphost->setCurrentIndex(-1); // the hosts read so far are listed, none is chosen
        throw;
    }
    show();
    if (!hosts.empty())
        rdphost->setCurrentIndex(0);
}

void TFMain::ReadClientSettings() {
    ClientSettings s{nofade->isChecked(), Console->isChecked(), MstscPath};
    const auto apply = [this, &s] {
        nofade->setChecked(s.nofade);
        Console->setChecked(s.console);
        MstscPath = s.mstscPath;
        LabelStyle(lconsole, Console->isChecked());
        LabelStyle(lrdp, StandardRDP->isChecked());
    };
    try {
        tavorin::ReadClientGroup(m_system.store, m_system.machine.ClientSystemDir(), s, &m_unread);
    } catch (...) {
        apply();
        throw;
    }
    apply();
}

// Plain while the toggle is on, struck through alone while it is off.
void TFMain::LabelStyle(QWidget* label, bool on) {
    QFont f = label->font();
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(!on);
    label->setFont(f);
}

bool TFMain::SaveHostHistory() {
    return tavorin::WriteHostHistory(m_system.store, rdphost->currentText().toStdString());
}

void TFMain::SaveSettings() {
    tavorin::WriteSettings(m_system.store,
                           {Console->isChecked(), nofade->isChecked(), ConfigName,
                            dontclose->isChecked(), Startrechts->isChecked(), abox->currentIndex(),
                            FitWidth, FitHeight},
                           m_unread);
}

void TFMain::LogonNamen1Click() {
    std::string user = m_system.machine.UserName();
    std::string admin = DerivedAdminName(user);
    if (!m_system.dialogs.InputQuery("Standard-Benutzer", "Logon", user) ||
        !m_system.dialogs.InputQuery("Admin-Benutzer", "Logon", admin))
        return;
    WriteLogonNames(m_system.store, user, admin);
}

void TFMain::MSTSCPfadVista1Click() {
    std::string dir;
    if (m_system.dialogs.SelectDirectory("Verzeichniswahl", dir))
        WriteMstscPath(m_system.store, dir);
}

void TFMain::HostListelschen1Click() {
    if (!m_system.dialogs.Confirm("Wollen sie die RDP-Host-Liste wirklich löschen?"))
        return;
    DeleteHostHistory(m_system.store);
    rdphost->setEditText(QString()); // the list keeps what it loaded at start
}

// ---------------------------------------------------------------------------------------------
// Configuration sets and the tree

void TFMain::ShowTabs() {
    const TabSet tabs = FindTabs(ListDirectory(DataDir), ConfigName);
    QTabBar* bar = tab->tabs();
    const QSignalBlocker block(bar); // selecting here is not a tab switch
    m_tabNames = tabs.texts;
    for (const std::string& text : tabs.texts)
        bar->addTab(Q(DecodeFileName(text)));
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
    Suche->Forget();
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
        QTreeWidgetItem* node = TreeItem(folder.caption, new QTreeWidgetItem);
        if (folder.expand || folder.entries.size() <= kRowsMadeAtLoad)
            AddEntryRows(node, folder);
        else
            node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        top.append(node);
    }
    Tree->addTopLevelItems(top);
    for (size_t i = 0; i < m_folders.size(); ++i)
        if (m_folders[i].expand)
            Tree->topLevelItem(static_cast<int>(i))->setExpanded(true);
    SelectFirstNode();
}

// A folder still without its rows (see kRowsMadeAtLoad) gets them, when it is opened and
// before a find looks through the captions.
void TFMain::MakeRows(QTreeWidgetItem* folder) {
    if (folder->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator)
        return;
    folder->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    AddEntryRows(folder, m_folders[static_cast<size_t>(Tree->indexOfTopLevelItem(folder))]);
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
    // The work area on this screen, in the server's pixels and in Qt's scaled units.
    const double scale = screen ? screen->devicePixelRatio() : 1.0;
    const std::optional<DeviceRect> reported = WorkArea();
    QRect device;
    std::optional<ScreenArea> work;
    if (reported && screen) {
        const QRect onScreen(qRound(area.x() * scale), qRound(area.y() * scale),
                             qRound(area.width() * scale), qRound(area.height() * scale));
        device = QRect(reported->left, reported->top, reported->width, reported->height) & onScreen;
        work =
            ScreenArea{qRound(device.x() / scale) - area.x(), qRound(device.y() / scale) - area.y(),
                       qRound(device.width() / scale), qRound(device.height() / scale)};
    }
    const WindowPlacement p =
        PlaceWindow(config.width, tab->tabs()->count() > 0, dpi, area.width(), area.height(), work);
    m_workArea.reset();
    if (p.inWorkArea)
        m_workArea = DeviceRect{device.x(), device.y(), device.width(), device.height()};
    SetOuterGeometry(QRect(area.x() + p.left, area.y() + p.top, p.width, p.height), true);

    SetAppTitle(Q(config.title));
    setWindowTitle(QStringLiteral("%1 (%2)").arg(Q(m_system.machine.HostName()), AppTitle()));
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
    const QTreeWidgetItem* item = SelectedRow(*Tree);
    if (!item || item->type() != EntryItem::Type)
        return nullptr;
    // m_folders is rebuilt only together with the items.
    return &static_cast<const EntryItem*>(item)->entry.data;
}

// ---------------------------------------------------------------------------------------------
// Entry activation

void TFMain::TreeClick() {
    QTreeWidgetItem* item = SelectedRow(*Tree);
    const std::string caption = item ? item->text(0).toStdString() : std::string();
    const auto launchRdp = [this, &caption](const std::string& params) {
        LaunchRdpSession(params, "Eintrag '" + caption + "'");
    };
    switch (ActivateEntry(SelectedEntry(), m_system.starter, launchRdp, caption)) {
    case AfterActivation::Close:
        Close();
        break;
    case AfterActivation::SelectFirst:
        // Found and started: the selection stays on it, to start it again or to see where it is.
        if (Suche->Finding())
            Suche->End(item);
        else
            SelectFirstNode();
        break;
    case AfterActivation::Nothing:
        break;
    }
}

void TFMain::LaunchRdpSession(const std::string& params, const std::string& what) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(1024, 768);
    auto session = std::make_unique<RdpSession>(
        RdpServices{m_system.dialogs, *m_busyConnecting, m_system.trust, m_system.keyring,
                    m_system.clients, m_system.windows, m_system.clock},
        AppTitle().toStdString());
    if (!session->Begin({params, abox->currentIndex(), size.width(), size.height(), FitWidth,
                         FitHeight, UserLogon, AdminLogon, what, m_system.machine.UserName(),
                         m_system.machine.ClientSystemDir()},
                        MstscPath))
        throw SilentAbort();
    // An earlier session still starting is left to itself.
    m_session = std::move(session);
    WatchSession();
}

void TFMain::WatchSession() {
    if (!m_sessionWatch) {
        m_sessionWatch = new QTimer(this);
        m_sessionWatch->setInterval(100);
        connect(m_sessionWatch, &QTimer::timeout, this,
                [this] { Guarded([this] { SessionSettled(); }); });
    }
    m_sessionWatch->start();
}

// Looks at the session once: when it showed (or the wait is over) the watch ends, and so does
// a program whose window has closed; a client that ended first is explained, and a wrong
// logon asked again.
void TFMain::SessionSettled() {
    if (!m_session)
        return;
    const RdpSession::State state = m_session->Look();
    if (state == RdpSession::State::Starting)
        return;
    m_sessionWatch->stop();
    if (state == RdpSession::State::Ended) {
        const ClientEnd end = m_session->Why();
        std::fprintf(stderr, "tavorin: %s\n", end.message.c_str());
        if (end.wrongLogon) {
            if (m_system.dialogs.Confirm(end.message + "\n\nErneut anmelden?")) {
                bool started = false;
                Guarded([&] { started = m_session->Retry(end.message); });
                if (started) {
                    m_sessionWatch->start();
                    return;
                }
            }
        } else {
            m_system.dialogs.ErrorBox(AppTitle().toStdString(), end.message);
        }
    }
    m_session.reset();
    if (!m_closed)
        return;
    m_closed = false;
    if (state == RdpSession::State::Ended)
        ComeBack();
    else
        Terminate();
}

// The window closed for a session that then failed: it comes back as it was before the start,
// the same set and the host still in its box, for another try. A launcher started meanwhile
// keeps the desktop; this one then says so and ends, as a second instance does.
void TFMain::ComeBack() {
    m_system.windows.PresentInstance();
    if (EndIfAnotherRuns())
        return;
    if (QWindow* window = windowHandle())
        window->installEventFilter(this); // the window is the listed one again once it is shown
    show();
    raise();
    activateWindow();
}

void TFMain::Kennwoerterloeschen1Click() {
    std::string why;
    if (!m_system.keyring.Available(why)) {
        ShowMessage(m_system.dialogs, why);
        return;
    }
    const int kept = m_system.keyring.Count();
    if (kept == 0) {
        ShowMessage(m_system.dialogs, "Keine gespeicherten Kennwörter.");
        return;
    }
    if (!m_system.dialogs.Confirm(kept == 1
                                      ? "Wollen Sie 1 gespeichertes Kennwort wirklich löschen?"
                                      : "Wollen Sie " + std::to_string(kept) +
                                            " gespeicherte Kennwörter wirklich löschen?"))
        return;
    if (m_system.keyring.RemoveAll() == 0)
        throw Error("Der Schlüsselbund hat das Löschen der gespeicherten Kennwörter abgelehnt");
}

// ---------------------------------------------------------------------------------------------
// The TS box

void TFMain::gordpClick() {
    LaunchRdpSession(QuickConnectOptions(rdphost->currentText().toStdString(), Console->isChecked(),
                                         StandardRDP->isChecked()),
                     "Verbindung");
    Close();
}

void TFMain::rdphostKeyPress(QChar key) {
    if (key.unicode() == 13)
        gordpClick();
}

void TFMain::rdphostKeyDown(int key) {
    switch (key) {
    case Qt::Key_F10:
        Ping1Click();
        break;
    case Qt::Key_F11:
        gordpClick();
        break;
    case Qt::Key_F12:
        StandardRDP->setChecked(true);
        StandardRDPClick();
        gordpClick();
        break;
    default:
        break;
    }
}

void TFMain::Ping1Click() {
    StartPing(m_system.starter, rdphost->currentText().toStdString());
}

void TFMain::ConsoleClick() {
    LabelStyle(lconsole, Console->isChecked());
}

void TFMain::StandardRDPClick() {
    LabelStyle(lrdp, StandardRDP->isChecked());
}

void TFMain::lconsoleClick() {
    Console->setChecked(!Console->isChecked());
    ConsoleClick();
}

void TFMain::lrdpClick() {
    StandardRDP->setChecked(!StandardRDP->isChecked());
    StandardRDPClick();
}

void TFMain::WindowFitKorrektur1Click() {
    EditFitCorrections(m_system.dialogs, FitWidth, FitHeight);
}

// ---------------------------------------------------------------------------------------------
// Keys, menus and buttons

bool TFMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == windowHandle() && e->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        m_system.windows.MainWindowShown();
    }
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
        } else if (watched == Tree && Suche->Key(*key)) {
            return true;
        } else if (watched == Tree && IsEnterKey(*key)) {
            Guarded([this] { TreeEnter(); });
            return true;
        } else if (watched == Tree && !key->text().isEmpty()) {
            Guarded([this, key] { TreeKeyPress(key->text().front()); });
        } else if (watched == rdphost) {
            // The key goes on to the box afterwards, Enter included.
            Guarded([this, key] { rdphostKeyDown(key->key()); });
            if (!key->text().isEmpty())
                Guarded([this, key] { rdphostKeyPress(key->text().front()); });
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

// Enter and Space start an entry as a click does; on a folder they open or close it.
void TFMain::TreeEnter() {
    QTreeWidgetItem* item = SelectedRow(*Tree);
    if (!item)
        return;
    if (item->type() == EntryItem::Type)
        TreeClick();
    else
        item->setExpanded(!item->isExpanded());
}

void TFMain::TreeContextMenu(const QPoint& pos) {
    if (QTreeWidgetItem* item = Tree->itemAt(pos))
        Tree->setCurrentItem(item);
    Menu1->popup(Tree->viewport()->mapToGlobal(pos));
}

// From the keyboard (menu key, Shift+F10) the menu opens below the selected row, which stays
// selected; the point Qt gives for the key lies over some other row.
void TFMain::TreeKeyboardMenu() {
    const QRect row = Tree->visualItemRect(SelectedRow(*Tree));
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
// Updates, the editor and the version

UpdateEnv TFMain::Updates() {
    return {m_busyFiles, m_system.starter, m_system.dialogs, AppTitle().toStdString()};
}

void TFMain::Follow(AfterUpdate after) {
    switch (after) {
    case AfterUpdate::End:
        Terminate();
        break;
    case AfterUpdate::ReloadTree:
        LoadTree();
        break;
    case AfterUpdate::Nothing:
        break;
    }
}

bool TFMain::CheckUpdateDir() {
    return tavorin::EnsureUpdateDir(m_system.dialogs, UpdateDir);
}

void TFMain::NurProgramm1Click() {
    if (!CheckUpdateDir())
        return;
    UpdateEnv env = Updates();
    Follow(UpdateProgram(env, UpdateDir, m_system.machine.ProgramFile(), ConfigName));
}

void TFMain::NurKonfiguration1Click() {
    if (!CheckUpdateDir())
        return;
    UpdateEnv env = Updates();
    Follow(UpdateConfiguration(env, UpdateDir, DataDir, ConfigName));
}

void TFMain::Serverdateibearbeiten1Click() {
    UpdateEnv env = Updates();
    Follow(EditServerFile(env, UpdateDir, ConfigName));
}

void TFMain::Bearbeiten1Click() {
    Follow(EditLocalFile(m_system.starter, m_programDir, ConfigName));
}

void TFMain::Programmpfadffnen1Click() {
    RunFile(m_system.starter, m_programDir, "Programmpfad");
}

void TFMain::VersionsInfo1Click() {
    ShowVersionInfo(m_system.dialogs, m_system.machine.ProgramVersion());
}

// ---------------------------------------------------------------------------------------------
// Geometry: the placement names the frame; Qt places the client area inside it.

void TFMain::SetOuterGeometry(const QRect& outer, bool dockedRight) {
    m_outer = outer;
    m_dockedRight = dockedRight;
    FitFrameToOuter();
}

// The design's place is kept where it fits the screen; on a smaller screen the window is moved
// just enough to lie on it, rather than show a strip of itself.
void TFMain::SetDesignPlace(const QRect& outer) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : outer;
    const ScreenPoint at = KeepOnScreen(outer.x() - area.x(), outer.y() - area.y(), outer.width(),
                                        outer.height(), area.width(), area.height());
    SetOuterGeometry(QRect(QPoint(area.x() + at.left, area.y() + at.top), outer.size()));
}

void TFMain::FitFrameToOuter() {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    m_fittedFrame = frame;
    const QRect client = m_outer.marginsRemoved(frame);
    if (geometry() != client)
        setGeometry(client);
    // Under Qt's scaling the scaled units cannot name every screen pixel, and the frame would
    // stop a pixel short of the right edge: the X server's pixels place it flush.
    const double scale = devicePixelRatioF();
    if (m_dockedRight && scale != 1.0 && internalWinId() && windowHandle() &&
        windowHandle()->isExposed()) {
        const DeviceSize root = RootSize(internalWinId());
        const QScreen* screen = windowHandle()->screen();
        const int width = qRound(m_outer.width() * scale);
        if (m_workArea) {
            const DeviceRect& work = *m_workArea;
            PlaceFrame(internalWinId(), work.left + work.width - width, work.top, width,
                       work.height);
        } else if (root.width > 0 && screen) {
            const int gap = qRound((screen->geometry().bottom() - m_outer.bottom()) * scale);
            PlaceFrame(internalWinId(), root.width - width, 0, width, root.height - gap);
        }
    }
}

} // namespace tavorin
