#include "Widgets.h"

#include "x11/X11.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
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

namespace tavorin {

namespace {

// Only a click or the keyboard chooses a tab: the wheel would switch sets, and each switch
// reloads the tree and moves the window back into place, under the pointer.
class TabStrip : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};

} // namespace

TabControl::TabControl(QWidget* parent) : QWidget(parent), m_tabs(new TabStrip(this)) {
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

ToggleLabel::ToggleLabel(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onClick)
            onClick();
    });
}

QSize ToggleLabel::sizeHint() const {
    return fontMetrics().size(Qt::TextSingleLine, text());
}

void ToggleLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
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

namespace {

// Watches the box (which takes the focus) and its edit field (which takes the clicks).
class FocusSelector : public QObject {
public:
    explicit FocusSelector(QComboBox* box) : QObject(box), m_edit(box->lineEdit()) {}

    bool eventFilter(QObject*, QEvent* e) override {
        // Nothing while the box and its edit field are being destroyed.
        auto* edit = qobject_cast<QLineEdit*>(m_edit.data());
        if (!edit)
            return false;
        switch (e->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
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
                QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
            }
            break;
        case QEvent::FocusOut:
            m_byMouse = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QObject> m_edit;
    bool m_byMouse = false;
};

} // namespace

void SelectTextOnFocus(QComboBox* box) {
    auto* selector = new FocusSelector(box);
    box->installEventFilter(selector);
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(selector);
}

namespace {

QColor Mix(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

double Luminance(const QColor& c) {
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

} // namespace

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableGrey(const QColor& text, const QColor& background) {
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
    for (double share = 0.05; Contrast(c, text) < 4.6 && share <= 1.0; share += 0.05)
        c = Mix(background, away, share);
    return c;
}

void SetTreeColours(QWidget* tree, const QColor& base, const QColor& text) {
    QPalette p = tree->palette();
    // The theme's own selection, made darker or lighter where its text would not stand out.
    p.setColor(QPalette::Active, QPalette::Highlight,
               ReadableBehind(QApplication::palette().color(QPalette::Active, QPalette::Highlight),
                              p.color(QPalette::Active, QPalette::HighlightedText)));
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Midlight, Mix(base, text, 0.1)); // the row under the mouse
    // The selection while the tree does not have the focus: a grey of the tree's own colours.
    p.setColor(QPalette::Inactive, QPalette::Highlight, Mix(base, text, 0.25));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    tree->setPalette(p);
}

std::optional<CopyFailure> BusyWhileCopying::ReplaceWithCopy(const std::string& source,
                                                             const std::string& target) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SyncWithServer(); // no event is handled before the copy ends
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    return m_files.ReplaceWithCopy(source, target);
}

} // namespace tavorin
