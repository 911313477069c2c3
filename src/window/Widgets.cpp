#include "Widgets.h"

#include "x11/X11.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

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
