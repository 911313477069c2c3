/*
 * Supplies parts the windows are built from: a tab strip at the right edge with its own screen
 * reader interface, a clickable text label, focus and font helpers, colours held to a minimum
 * contrast, and wrappers that show the program as busy. The accessible side starts when the tab
 * control's constructor installs a factory; the strip's interface then makes one interface per tab
 * on demand and keeps its id. The colour functions build on each other, from mixing through
 * luminance and contrast to whole palettes. The busy wrappers change the cursor and the window
 * first and undo it in a local destructor, so that an exception restores the same things as a
 * normal return.
 */
#include "Widgets.h"

#include "screen/Screen.h"
#include "tools/Error.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QStyleOptionFocusRect>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tavorin {

namespace {

// Only a click or the keyboard chooses a tab: the wheel would switch sets, and each switch
// reloads the tree and moves the window back into place, under the pointer.
class TabStrip : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // An ignored wheel event goes on to the parent widget instead of ending here.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};

// A tab's text as read aloud: without the "&" of its shortcut.
QString TabName(const QTabBar& bar, int index) {
    return QString(bar.tabText(index)).remove(QLatin1Char('&'));
}

// One tab of the strip, as a screen reader sees it.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The index is a position, not a tab's identity: after tabs are moved or removed, the same
    // object describes whichever tab now stands there.
    TabAccessible(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    // With two base classes the action part lies at another address than the object itself, and
    // void* loses the type: the cast must be made before the pointer is returned.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    // The accessibility cache can outlive a tab or the whole strip, so the methods that read a tab
    // check this first. A negative index needs no check, as TabStripAccessible::child refuses it.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    // Qt keeps one interface per object, so this yields the same pointer each time;
    // TabStripAccessible::indexOfChild compares it with itself.
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_bar.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    int index() const { return m_index; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return TabName(*m_bar, m_index);
        case QAccessible::Description:
            return m_bar->tabToolTip(m_index);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    // Only the strip can hold the keyboard focus, so its focus is reported on the current tab.
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool current = m_index == m_bar->currentIndex();
        s.selectable = s.focusable = true;
        s.selected = current;
        s.focused = current && m_bar->hasFocus();
        s.disabled = !m_bar->isTabEnabled(m_index);
        s.invisible = !m_bar->isVisible();
        // A tab scrolled out of the strip has a rectangle outside it: in a strip 200 pixels high,
        // a tab starting at 240 is off screen although the strip is visible.
        s.offscreen = s.invisible || !m_bar->rect().intersects(m_bar->tabRect(m_index));
        return s;
    }
    // Accessible rectangles are in screen coordinates, while tabRect counts from the strip's
    // corner.
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }

    QStringList actionNames() const override { return {pressAction()}; }
    // Goes through setCurrentIndex, so listeners to the strip's change signal hear of it as they
    // do after a click.
    void doAction(const QString& name) override {
        if (isValid() && name == pressAction())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Becomes null when the strip is destroyed, which turns isValid false.
    QPointer<QTabBar> m_bar;
    int m_index;
};

// Qt names a tab list after its current tab, so a reader would announce a set's name where it
// should say what the list is; the widget's own accessible name is used instead. The tabs come
// first, then the strip's scroll buttons.
class TabStripAccessible : public QAccessibleWidget {
public:
    explicit TabStripAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabStripAccessible() override {
        // The tabs have no QObject whose end would remove them from Qt's cache, so they are
        // removed here. An id of 0 marks a position that was never asked for.
        for (QAccessible::Id id : m_tabs)
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString name = bar()->accessibleName();
        // Without an accessible name the current tab's text stands in, so the list is not left
        // nameless.
        return name.isEmpty() ? TabName(*bar(), bar()->currentIndex()) : name;
    }
    // With 5 tabs and 2 child widgets there are 7 children: 0 to 4 are tabs, and 5 and 6 are
    // passed to the base class as 0 and 1. The method indexOfChild adds the 5 back, and the two
    // must stay in step.
    int childCount() const override { return bar()->count() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0)
            return nullptr;
        if (index >= bar()->count())
            return QAccessibleWidget::child(index - bar()->count());
        // Grows to the highest position asked for and does not shrink with the tabs; the interface
        // of a vanished position reports itself invalid and serves again if a tab returns there.
        if (index >= static_cast<int>(m_tabs.size()))
            m_tabs.resize(index + 1, 0);
        if (!m_tabs[index]) {
            auto* tab = new TabAccessible(bar(), index);
            // Registering hands the object to Qt's cache, which owns it from then on; only the id
            // is kept here.
            m_tabs[index] = QAccessible::registerAccessibleInterface(tab);
        }
        return QAccessible::accessibleInterface(m_tabs[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        // Tabs are told from the scroll buttons by having no object behind them, since the buttons
        // are real widgets.
        if (child->role() == QAccessible::PageTab && !child->object()) {
            const auto* tab = static_cast<const TabAccessible*>(child);
            return child->parent() == this ? tab->index() : -1;
        }
        const int other = QAccessibleWidget::indexOfChild(child);
        return other < 0 ? -1 : bar()->count() + other;
    }

private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
    // Mutable because child() is const but fills it on demand.
    mutable std::vector<QAccessible::Id> m_tabs;
};

QAccessibleInterface* TabStripAccessibleFactory(const QString& className, QObject* object) {
    // TabStrip declares no meta-object of its own, so Qt asks for it under the name "QTabBar". The
    // dynamic_cast leaves other tab bars out; null lets Qt try its further factories.
    if (className == QLatin1String("QTabBar") && dynamic_cast<TabStrip*>(object))
        return new TabStripAccessible(static_cast<QTabBar*>(object));
    return nullptr;
}

} // namespace

TabControl::TabControl(QWidget* parent) : QWidget(parent), m_tabs(new TabStrip(this)) {
    // A static initialiser runs once per process, so further tab controls do not install the
    // factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&TabStripAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    m_tabs->setShape(QTabBar::RoundedEast);
    m_tabs->setExpanding(false);
    // More sets than the height holds scroll, rather than stretch the window past the screen.
    m_tabs->setUsesScrollButtons(true);
    // An ignored height hint gives the layout no minimum height for the strip, however many tabs
    // it has.
    m_tabs->setSizePolicy(m_tabs->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    for (QToolButton* arrow : m_tabs->findChildren<QToolButton*>())
        arrow->setFocusPolicy(Qt::NoFocus); // not a stop of the Tab key
    m_tabs->setAttribute(Qt::WA_Hover);
    m_tabs->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Keeps the strip at the right edge until there is a client. It must stay the layout's first
    // item, because setClient removes item 0.
    layout->addStretch(1);
    layout->addWidget(m_tabs, 0, Qt::AlignTop);
}

// To be called once: item 0 is the placeholder only until then. An item taken from a layout
// belongs to the caller, hence the delete; inserting the client makes it a child of this widget.
void TabControl::setClient(QWidget* client) {
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    delete layout->takeAt(0); // the placeholder stretch
    layout->insertWidget(0, client, 1);
}

ToggleLabel::ToggleLabel(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    // The callback is looked up at each click, so it may be set or replaced after construction.
    // The clicked signal comes from the user or click(), not from setChecked().
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onClick)
            onClick();
    });
}

// Measures the text alone, because paintEvent draws no check box beside it.
QSize ToggleLabel::sizeHint() const {
    return fontMetrics().size(Qt::TextSingleLine, text());
}

void ToggleLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // No mnemonic flag is given, here or in sizeHint, so an "&" in the text is drawn and measured
    // as a plain character.
    style()->drawItemText(&p, rect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          text(), QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

QFont DesignFont(const QString& family) {
    const QStringList wanted{family, QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                             QStringLiteral("Nimbus Sans")};
    // Read once per process: a font installed later is not noticed until the next start.
    static const QStringList installed = [] {
        QStringList names = QFontDatabase::families();
        for (QString& name : names)
            name = name.section(QStringLiteral(" ["), 0, 0); // without the foundry
        return names;
    }();
    QFont f;
    // The order of the wanted list decides: the requested family first, then the substitutes,
    // whatever the case of the letters.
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

namespace {

// Watches the box (which takes the focus) and its edit field (which takes the clicks).
class FocusSelector : public QObject {
public:
    // The box owns the selector and deletes it. The edit field is taken once, so a field set later
    // would not be watched.
    explicit FocusSelector(QComboBox* box) : QObject(box), m_edit(box->lineEdit()) {}

    bool eventFilter(QObject*, QEvent* e) override {
        // Nothing while the box and its edit field are being destroyed.
        auto* edit = qobject_cast<QLineEdit*>(m_edit.data());
        // Also the way out for a box that has no edit field.
        if (!edit)
            return false;
        switch (e->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            // Focus returning from a closed popup leaves cursor and selection as they were.
            if (reason == Qt::PopupFocusReason)
                break;
            // The press that brought the focus places the cursor; select after its release.
            m_byMouse = reason == Qt::MouseFocusReason;
            if (!m_byMouse)
                edit->selectAll();
            break;
        }
        case QEvent::MouseButtonRelease:
            if (m_byMouse) {
                m_byMouse = false;
                // The filter sees the release before the edit field does; queued, the selection
                // comes after the field has handled it. With the flag cleared, later clicks place
                // the cursor as usual.
                QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
            }
            break;
        case QEvent::FocusOut:
            // Focus lost between press and release must not leave a selection waiting for some
            // later release.
            m_byMouse = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Held as a plain QObject so that the cast in eventFilter tests what the object still is: once
    // the QLineEdit part is destroyed, it gives null.
    QPointer<QObject> m_edit;
    bool m_byMouse = false;
};

} // namespace

// The item still belongs to the tree, so a caller that keeps the pointer must drop it when the
// rows are rebuilt, as TreeFind::Forget does.
QTreeWidgetItem* SelectedRow(const QTreeWidget& tree) {
    const QList<QTreeWidgetItem*> selected = tree.selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

// Call it after the box has been made editable. Both filters are needed: the focus events arrive
// at the box, the mouse release at the field.
void SelectTextOnFocus(QComboBox* box) {
    auto* selector = new FocusSelector(box);
    box->installEventFilter(selector);
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(selector);
}

namespace {

// Share 0 gives the first colour and 1 the second; white mixed with black at 0.25 has 0.75 in each
// channel. Shares outside 0 to 1 could leave the range QColor accepts.
QColor Mix(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// Relative luminance of an sRGB colour: each channel is made linear first, then weighted. The
// weights add up to 1, so black gives 0 and white 1.
double Luminance(const QColor& c) {
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

} // namespace

// Runs from 1 for equal colours to 21 for black and white, (1 + 0.05) / (0 + 0.05). The larger
// luminance goes on top, so the order of the arguments does not matter.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableGrey(const QColor& text, const QColor& background) {
    // Starts halfway to the background and moves back towards the text, so the palest grey that
    // passes wins. Black on white: 0.5 gives a contrast of about 3.98, and 0.44 is the first share
    // to pass, with about 4.9. If none passes, the text colour itself is returned.
    for (double share = 0.5; share > 0; share -= 0.02) {
        const QColor grey = Mix(text, background, share);
        if (Contrast(grey, background) >= 4.6) // a margin for the rounding to 8 bits
            return grey;
    }
    return text;
}

QColor ReadableBehind(const QColor& background, const QColor& text) {
    const QColor away = Luminance(text) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    QColor c = background;
    // A background that already has the contrast is returned unchanged. Each step mixes from the
    // original background, so the steps do not add up on one another.
    for (double share = 0.05; Contrast(c, text) < 4.6 && share <= 1.0; share += 0.05)
        c = Mix(background, away, share);
    return c;
}

QColor WarningColour(const QColor& background) {
    // The contrast is symmetric: the red moves away from the background as a background would
    // from its text.
    return ReadableBehind(QColor(0xa0, 0, 0), background);
}

void ShadesFromWindow(QWidget* widget) {
    QPalette p = widget->palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Each group is derived from its own window colour: a grey of 120 gives 180 for Light and
        // 80 for Dark.
        const QColor window = p.color(group, QPalette::Window);
        p.setColor(group, QPalette::Light, window.lighter(150));
        p.setColor(group, QPalette::Dark, window.darker(150));
    }
    widget->setPalette(p);
}

void SetTreeColours(QWidget* tree, const QColor& base, const QColor& text) {
    // The highlight below starts from the application's palette, not from this one, so repeated
    // calls do not shift an already adjusted colour further.
    QPalette p = tree->palette();
    // The theme's own selection, made darker or lighter where its text would not stand out.
    p.setColor(QPalette::Active, QPalette::Highlight,
               ReadableBehind(QApplication::palette().color(QPalette::Active, QPalette::Highlight),
                              p.color(QPalette::Active, QPalette::HighlightedText)));
    // Without a group, setColor sets the role for the active, inactive and disabled states alike.
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Midlight, Mix(base, text, 0.1)); // the row under the mouse
    // The selection while the tree does not have the focus: a grey of the tree's own colours.
    p.setColor(QPalette::Inactive, QPalette::Highlight, Mix(base, text, 0.25));
    // The grey selection is mixed from base and text, so the tree's own text colour goes with it
    // rather than the theme's.
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    tree->setPalette(p);
}

std::optional<CopyFailure> BusyWhileCopying::ReplaceWithCopy(const std::string& source,
                                                             const std::string& target) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SyncWithServer(); // no event is handled before the copy ends
    // Declared after the cursor is set, so the cursor is put back whether the copy returns or
    // throws.
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    return m_files.ReplaceWithCopy(source, target);
}

std::optional<ServerCertificate> BusyWhileConnecting::Fetch(const HostPort& host) {
    QLineEdit* line = m_hostBox.lineEdit();
    // Copied before the progress message replaces it; Restore puts it back.
    const QString typed = m_hostBox.currentText();
    const bool wasReadOnly = line && line->isReadOnly();
    QString where = QString::fromStdString(host.name);
    // The port is shown only when it differs from the default of HostPort.
    if (host.port != HostPort().port)
        where += QStringLiteral(":%1").arg(host.port);
    m_hostBox.setEditText(QStringLiteral("Verbinde mit %1 …").arg(where));
    if (line)
        line->setReadOnly(true);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // On the application object the filter sees events before their receivers do; eventFilter
    // narrows them to this window. It stays installed only until Restore runs.
    QCoreApplication::instance()->installEventFilter(this);
    // Reset for every fetch, so a close during an earlier one has no effect here.
    m_closeAfter = false;
    struct Restore {
        BusyWhileConnecting& busy;
        const QString& typed;
        bool wasReadOnly;
        ~Restore() {
            // Removed first, because the filter would swallow the close posted below.
            QCoreApplication::instance()->removeEventFilter(&busy);
            QGuiApplication::restoreOverrideCursor();
            if (QLineEdit* line = busy.m_hostBox.lineEdit())
                line->setReadOnly(wasReadOnly);
            busy.m_hostBox.setEditText(typed);
            if (busy.m_closeAfter)
                QMetaObject::invokeMethod(
                    &busy.m_window, [window = &busy.m_window] { window->close(); },
                    Qt::QueuedConnection);
        }
    } restore{*this, typed, wasReadOnly};
    std::optional<ServerCertificate> certificate = m_probe.Fetch(host);
    if (m_closeAfter) // the answer came with the close: the person has left
        throw SilentAbort();
    return certificate;
}

bool BusyWhileConnecting::eventFilter(QObject* watched, QEvent* e) {
    // Events for other windows, and for objects that are not widgets, pass through untouched.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &m_window)
        return false;
    switch (e->type()) {
    case QEvent::Close:
        m_closeAfter = true;
        m_probe.Cancel();
        // The window stays open for now, since Fetch is still running on its behalf; Restore
        // closes it afterwards.
        e->ignore();
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
            m_probe.Cancel();
        // Every key is swallowed, so nothing can be typed or triggered in the window during the
        // wait.
        return true;
    case QEvent::ShortcutOverride: {
        // Taken here, so that no shortcut of the window acts; Alt+F4 still ends the program.
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::AltModifier)
            return false;
        // Accepting tells Qt to deliver the key as an ordinary press instead of a shortcut, so Esc
        // still reaches the case above.
        e->accept();
        return true;
    }
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        // Painting, resizing, timers and the like go on, so the window keeps drawing itself while
        // it waits.
        return false;
    }
}

} // namespace tavorin
