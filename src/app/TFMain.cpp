#include "app/TFMain.h"

#include "app/Application.h"
#include "app/Widgets.h"
#include "instance/Checkapp.h"
#include "instance/WindowList.h"
#include "tools/LinuxSystem.h"
#include "tools/TextDecode.h"
#include "tools/X11.h"
#include "tree/Activation.h"
#include "tree/ConfigSets.h"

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

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// An entry's item carries the address of its record; a folder's carries none.
constexpr int kEntryRole = Qt::UserRole;

QTreeWidgetItem* TreeItem(const std::string& caption, const Tdaten* entry = nullptr) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, Q(caption));
    if (entry)
        item->setData(0, kEntryRole, QVariant::fromValue(reinterpret_cast<quintptr>(entry)));
    return item;
}

} // namespace

TFMain::TFMain(System& system, std::vector<std::string> args, std::string programDir,
               QWidget* parent)
    : QWidget(parent), m_system(system), m_programDir(std::move(programDir)),
      m_args(std::move(args)) {
    BuildDesign();
    BuildMenus();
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
    std::error_code noFile;
    Bearbeiten1->setEnabled(std::filesystem::is_regular_file(m_programDir + "settavorin", noFile));
    FirstActivation = true;
    ConfigName = m_args.size() == 1 ? m_args.front() : std::string("tavorin.ini");
    ShowTabs();
    LoadTree();
}

// Runs once, before the window first appears: a second instance of this program file name
// says so and ends, writing nothing.
void TFMain::FormShow() {
    const auto fappinfo = std::make_unique<Tfappinfo>(m_system.windows, m_system.clock);
    if (fappinfo->AlreadyRunning()) {
        ShowMessage(m_system.dialogs, kAlreadyRunningMessage);
        Terminate();
    }
}

void TFMain::FormActivate() {
    if (!FirstActivation || !FadeEnabled || nofade->isChecked())
        return;
    if (ScreenColorDepth() == 32) {
        setWindowOpacity(0.0);
        FirstActivation = false;
        for (int v = 1; v < 255; v += 5) {
            setWindowOpacity(v / 255.0);
            Delay(m_system.clock, 3);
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
        // The instance counts for the others from here on, although its window reaches the
        // screen only after FormShow; once it is there, the window itself is what they see.
        m_system.windows.PresentInstance();
        if (QWindow* window = windowHandle())
            window->installEventFilter(this);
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

void TFMain::ShowTabs() {
    const TabSet tabs = FindTabs(ListDirectory(DataDir), ConfigName);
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
            children.append(TreeItem(entry.caption, &entry.data));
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
    if (!item || !item->isSelected())
        return nullptr;
    // m_folders is rebuilt only together with the items.
    return reinterpret_cast<const Tdaten*>(item->data(0, kEntryRole).value<quintptr>());
}

// ---------------------------------------------------------------------------------------------
// Entry activation

void TFMain::TreeClick() {
    const auto launchRdp = [this](const std::string& params) { LaunchRdpSession(params); };
    switch (ActivateEntry(SelectedEntry(), m_system.starter, launchRdp)) {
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
