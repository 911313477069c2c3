#pragma once
// The window's own small widgets and its design fonts.
#include "rdp/ClientLogon.h"
#include "update/Update.h"

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <functional>

class QComboBox;
class QTabBar;

namespace tavorin {

// "Konsole" and "RDP Standard": to the eye a label, struck through while its switch is off; to
// the keyboard and a screen reader a check box with the switch's state. The switch (a menu
// entry) is the one place that state lives: a click or Space only reports itself, and the
// owner sets the state shown.
class ToggleLabel : public QCheckBox {
public:
    ToggleLabel(const QString& text, QWidget* parent);
    std::function<void()> onClick;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void nextCheckState() override {}
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent* e) override;
};

// Tab control: a client area with the tabs on its right side; the tabs are hidden while there
// are none.
class TabControl : public QWidget {
public:
    explicit TabControl(QWidget* parent);
    QTabBar* tabs() const { return m_tabs; }
    void setClient(QWidget* client);

private:
    QTabBar* m_tabs;
};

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

// The tree's selected row, the one an action works on; null for none.
QTreeWidgetItem* SelectedRow(const QTreeWidget& tree);

// Tells when the rows have been laid out anew: a folder opened or closed, new items, another
// font or size. One hook for all the changes that can alter the width the rows need.
//
// A row is current only while the tree is the control of its window with the keyboard focus:
// screen readers take the current row for the focus, wherever the focus really is. The selected
// row stays meanwhile (SelectedRow), and becomes current again when the focus comes back. The
// window's own choice counts, not whether it is active: a click that activates the window gives
// the tree the focus before the window has it, and must still make its row current.
class LaidOutTree : public QTreeWidget {
public:
    LaidOutTree(QWidget* parent, std::function<void()> laidOut)
        : QTreeWidget(parent), m_laidOut(std::move(laidOut)) {}

protected:
    void updateGeometries() override {
        QTreeWidget::updateGeometries();
        m_laidOut();
    }
    // As in the tree views of Windows, the selection shows in the inactive colour while the
    // tree does not have the keyboard focus, so the user sees where the focus is.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override {
        QStyleOptionViewItem row = option;
        if (!hasFocus())
            row.state &= ~QStyle::State_Active;
        QTreeWidget::drawRow(painter, row, index);
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        // A hidden tree is painted whole when shown. QTreeView's own handler would lay out the
        // rows now, loading the tree's font before the window is shown, only to find the two
        // rows to repaint.
        if (isVisible())
            QTreeWidget::currentChanged(current, previous);
        else
            QAbstractItemView::currentChanged(current, previous);
        if (current.isValid() && !FocusedInWindow())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    void focusInEvent(QFocusEvent* e) override {
        QTreeWidget::focusInEvent(e);
        if (QTreeWidgetItem* selected = SelectedRow(*this))
            selectionModel()->setCurrentIndex(indexFromItem(selected),
                                              QItemSelectionModel::NoUpdate);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QTreeWidget::focusOutEvent(e);
        if (!FocusedInWindow())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        viewport()->update();
    }

private:
    bool FocusedInWindow() const { return window()->focusWidget() == this; }

    std::function<void()> m_laidOut;
};

// As on Windows, a disabled menu entry can be highlighted, by the arrow keys and by its access
// key, so the user finds it there although it cannot be chosen.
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

// Design fonts: "MS Sans Serif" and "Arial", 8 points, or a metric-compatible face, so that
// the designed control sizes hold their texts. The first installed face is picked here: given
// the whole list, Qt asks fontconfig for substitutes of a missing first family and again for
// the face it settles on, a millisecond or more at every start.
QFont DesignFont(const QString& family);

// The text of the editable `box` is selected whenever the box takes the focus (at start, by
// Tab, by a click into its frame), so that typing replaces the remembered text, as on the
// original platform; not when the focus comes back from its own list or a menu.
void SelectTextOnFocus(QComboBox* box);

// The contrast of two colours as the accessibility guidelines define it, from 1 to 21.
double Contrast(const QColor& a, const QColor& b);

// A grey between `text` and `background` as far from `text` as a contrast of 4.5 to the
// background allows, up to halfway: the design's grey text, readable on light and dark
// backgrounds alike.
QColor ReadableGrey(const QColor& text, const QColor& background);

// `background`, darkened or lightened just enough for `text` on it to have a contrast of 4.5.
QColor ReadableBehind(const QColor& background, const QColor& text);

// The design's warning red, lightened on a dark background as far as a contrast of 4.5 needs.
QColor WarningColour(const QColor& background);

// The light and dark edges of a sunken or raised frame in shades of the widget's own window
// colour, as a light theme has them; a dark theme that leaves them at the light theme's white
// would draw a glaring line.
void ShadesFromWindow(QWidget* widget);

// The tree's colours: its background and text, and the colours drawn under the text (the row
// under the mouse, the selection while the tree lacks the focus) made from the two, so the
// text stays readable whichever pair is given.
void SetTreeColours(QWidget* tree, const QColor& base, const QColor& text);

// The update commands' files, with the busy cursor shown while a copy runs: from a slow share
// the window stands still meanwhile.
class BusyWhileCopying : public UpdateFiles {
public:
    explicit BusyWhileCopying(UpdateFiles& files) : m_files(files) {}
    bool FileExists(const std::string& path) override { return m_files.FileExists(path); }
    std::int64_t FileAge(const std::string& path) override { return m_files.FileAge(path); }
    std::optional<CopyFailure> ReplaceWithCopy(const std::string& source,
                                               const std::string& target) override;

private:
    UpdateFiles& m_files;
};

// The certificate fetch as the window waits for it: the window is drawn meanwhile, shows the
// busy cursor and "Verbinde mit <host> …" in the host box, and takes no command, which would
// start another session inside this one's wait. Esc gives up the fetch, and so does the
// window's close, which then follows once the fetch has returned.
class BusyWhileConnecting : public CertificateProbe, private QObject {
public:
    BusyWhileConnecting(CertificateProbe& probe, QWidget& window, QComboBox& hostBox)
        : m_probe(probe), m_window(window), m_hostBox(hostBox) {}
    std::optional<ServerCertificate> Fetch(const HostPort& host) override;
    void Cancel() override { m_probe.Cancel(); }

private:
    bool eventFilter(QObject* watched, QEvent* e) override;

    CertificateProbe& m_probe;
    QWidget& m_window;
    QComboBox& m_hostBox;
    bool m_closeAfter = false;
};

} // namespace tavorin
