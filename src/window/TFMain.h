#pragma once
// The launcher's main window: the tree of launch entries, the tab control that switches
// configuration sets, and the TS box at the bottom. Handlers stay short and call into the
// subsystems; each runs guarded, so an error it lets out is shown in the standard error box.
//
// Start-up order (FormCreate): fill the size box; choose DataDir; enable the editor entry when
// the editor exists; arm the fade-in; read the first settings group, ConfigName from the single
// argument when there is one; load the host history, then the second settings group; discover the
// tabs; load the tree (which applies the Config section). FormShow runs before the window first
// appears, FormActivate at every activation, FormClose (host history, then settings) on every
// close.
//
// Two ways of ending: Close() runs FormClose and then ends the program (an error in FormClose
// keeps the window open); Terminate() ends it without FormClose. Both take effect only after
// the running handler returns.
#include "Application.h"
#include "System.h"
#include "Widgets.h"
#include "rdp/SessionStart.h"
#include "screen/Screen.h"
#include "tree/TreeFile.h"
#include "update/Update.h"

#include <QMargins>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QStyle;

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QTabBar;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace tavorin {

class TabControl;
class Tfappinfo;
class ToggleLabel;
class TreeFind;

class TFMain : public QWidget {
    Q_OBJECT

public:
    // `system`: what the window asks of the system and the user (it outlives the window);
    // `args`: the command-line arguments without the program, as the system passed them;
    // `programDir`: the directory of the program file, ending in "/". Builds the window and
    // runs FormCreate.
    TFMain(System& system, std::vector<std::string> args, std::string programDir,
           QWidget* parent = nullptr);
    ~TFMain() override;

    // Closes the window through FormClose; the program then ends.
    void Close();

    // Rebuilds the tree from the configuration set DataDir + ConfigName.
    void LoadTree();

    // Starts a remote desktop session from an option string: certificate and logon asked,
    // client started, and watched until its session shows; `what` names who asked in the
    // message when the client cannot be started. A cancel by the person raises SilentAbort, so
    // the caller neither closes nor goes on. When the client fails after the window closed, the
    // window comes back once the person has read why.
    void LaunchRdpSession(const std::string& params, const std::string& what = {});

    // A session started and not yet shown (its client is watched).
    bool SessionPending() const { return m_session != nullptr; }

    // The entry record of the selected node; null for a folder or when nothing is selected.
    const Tdaten* SelectedEntry() const;

    // Where the window's frame should stand (the Config section's placement).
    QRect OuterGeometry() const { return m_outer; }

    // Fields, in their declared order.
    bool FadeEnabled = false;
    bool FirstActivation = false;
    std::int32_t LastSize = 0;
    std::int32_t FitWidth = 20;
    std::int32_t FitHeight = 80;
    std::string DataDir;
    std::string MstscPath;
    std::string UpdateDir;
    std::string ConfigName;
    std::string AdminLogon;
    std::string UserLogon;

    // Controls.
    QFrame* tsc = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* rdphost = nullptr;
    QToolButton* gordp = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QComboBox* abox = nullptr;
    ToggleLabel* lconsole = nullptr;
    ToggleLabel* lrdp = nullptr;
    TabControl* tab = nullptr;
    QTreeWidget* Tree = nullptr;
    TreeFind* Suche = nullptr; // the find line above the tree

    // Menu1: the context menu of the tree and of the settings button.
    QMenu* Menu1 = nullptr;
    QAction* rdpbox = nullptr;
    QAction* HostListelschen1 = nullptr;
    QAction* Kennwoerterloeschen1 = nullptr;
    QAction* Console = nullptr;
    QAction* StandardRDP = nullptr;
    QAction* Ping1 = nullptr;
    QAction* Startrechts = nullptr;
    QAction* WindowFitKorrektur1 = nullptr;
    QAction* dontclose = nullptr;
    QAction* ConfigAuswahl1 = nullptr;
    QAction* nofade = nullptr;
    QAction* LogonNamen1 = nullptr;
    QAction* MSTSCPfadVista1 = nullptr;
    QAction* Bearbeiten1 = nullptr;
    QAction* Serverdateibearbeiten1 = nullptr;
    QMenu* AktualisierungMenu = nullptr;
    QAction* Aktualisierung1 = nullptr;
    QAction* NurKonfiguration1 = nullptr;
    QAction* NurProgramm1 = nullptr;
    QAction* Programmpfadffnen1 = nullptr;
    QAction* VersionsInfo1 = nullptr;
    QAction* Beenden1 = nullptr;

    // rdpmenu: the context menu of the connect button.
    QMenu* rdpmenu = nullptr;
    QAction* alterRDPClient1 = nullptr;
    QAction* neuerRDPClient1 = nullptr;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void TreeClick();
    void TreeKeyPress(QChar key);
    void TreeEnter();
    void tabChange(int index);
    void SpeedButton1Click();
    void rdpboxClick();
    void Beenden1Click();
    void LogonNamen1Click();
    void MSTSCPfadVista1Click();
    void HostListelschen1Click();
    void Kennwoerterloeschen1Click();

    // Settings and host history (the steps of FormCreate and FormClose).
    // `argument`: the set named on the command line, which replaces the stored one.
    void ReadStartSettings(const std::optional<std::string>& argument = std::nullopt);
    void LoadHostHistory();
    void ReadClientSettings();
    bool SaveHostHistory();
    void SaveSettings();

    // Updates and the editor (the program update and the editor hand-offs end the program
    // through Terminate, without writing the settings).
    bool CheckUpdateDir();
    void NurProgramm1Click();
    void NurKonfiguration1Click();
    void Serverdateibearbeiten1Click();
    void Bearbeiten1Click();
    void Programmpfadffnen1Click();
    void VersionsInfo1Click();
    void gordpClick();
    void rdphostKeyPress(QChar key);
    void rdphostKeyDown(int key);
    void Ping1Click();
    void ConsoleClick();
    void StandardRDPClick();
    void lconsoleClick();
    void lrdpClick();
    void WindowFitKorrektur1Click();

    // The first show begins the single-instance check, which FormShow ends.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Runs a handler; an error it lets out is shown in the standard error box.
    template <class F> bool Guarded(F&& handler) {
        return tavorin::Guarded(m_system.dialogs, std::forward<F>(handler));
    }

    // Plain while `on`, struck out while off.
    static void LabelStyle(QWidget* label, bool on);

    void BuildDesign();
    void BuildMenus();
    void ApplyColours();
    void NameForScreenReaders();
    void FillSizeBox();
    void ShowTabs();
    void ApplyConfig(const TreeConfig& config);
    void SelectFirstNode();
    void SetOuterGeometry(const QRect& outer, bool dockedRight = false);
    void SetDesignPlace(const QRect& outer);
    void ShowTitleInTaskbar();
    void FitTreeColumnLater();
    void MakeRows(QTreeWidgetItem* folder);
    void FitFrameToOuter();
    void TreeContextMenu(const QPoint& pos);
    void TreeKeyboardMenu();
    UpdateEnv Updates();
    void Follow(AfterUpdate after);
    void WatchSession();
    void SessionSettled();
    void ComeBack();
    // The single-instance check: when another instance runs, says so, brings it to the front
    // and asks this one to end; true then. Counts with the check begun by the first show, when
    // there is one, else begins one itself.
    bool EndIfAnotherRuns();

    System& m_system;
    std::string m_programDir;
    std::vector<std::string> m_args;
    // Settings a bad value kept the start from reading; the close leaves them as stored.
    std::vector<std::string> m_unread;
    std::vector<std::string> m_tabNames; // file names of the tabs, as the directory has them
    std::vector<TreeFolder> m_folders;   // entry items point into it
    QRect m_outer;
    QMargins m_fittedFrame;
    bool m_dockedRight = false; // the Config section's placement, flush with the right edge
    std::optional<DeviceRect> m_workArea; // the work area it fills, in the server's pixels
    bool m_shown = false;
    // Taken as the first show begins, so that the window is made ready within the check's
    // second; counted and released in FormShow. Null once counted, or when taking it failed.
    std::unique_ptr<Tfappinfo> m_instanceCheck;
    bool m_checkFailed = false;
    bool m_fitPending = false;
    std::unique_ptr<QStyle> m_menuStyle;   // Menu1's; it leaves the menu before it goes
    std::unique_ptr<RdpSession> m_session; // the session being watched until it shows
    QTimer* m_sessionWatch = nullptr;
    bool m_closed = false; // closed while a session was pending: the window comes back or ends
    BusyWhileCopying m_busyFiles{m_system.files};
    std::unique_ptr<BusyWhileConnecting> m_busyConnecting; // made with the host box
};

} // namespace tavorin
